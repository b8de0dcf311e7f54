// On the real display (Xvfb in CI): the batch window drawn from the Default skin in the middle of
// a run and at its end, as screenshots in the case's shots folder. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BatchTestEnv.h"
#include "controls/FSSkinImage.h"
#include "engine/MediaParallelEncode.h"
#include "foundation/IniConfig.h"
#include "skin/SkinAnimator.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"

using namespace batchwin;

namespace {

class BatchScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Start(TMainWindowEnvOptions::OnScreen({"Controls", "SkinForm"}), Config.Path());
        if (HasFatalFailure() || IsSkipped()) return;
        Out = media::test::MakeTempFolder("batchscreen");
    }
    void TearDown() override {
        if (!Env.Running()) return;
        Mgr.Tasks()->Clear();
        Env.Stop();
        if (!Out.empty()) media::test::RemoveFolder(Out);
    }
    TMainWindowEnv Env;
    TTestFolder Config{"batch-screen-config"};
    TTestFolder Sources{"batch-screen-sources"};
    engine::TMediaTaskMgr Mgr;
    std::string Out;
};

int Percent(TBConverterForm* F, int Row) {
    TFSListItem* r = F->lvEncodeList->Items()->GetItem(Row);
    const std::string s = r && r->SubItems()->Count() > 1 ? r->SubItems()->Get(1) : "";
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos ? std::stoi(s) : -1;
}

// The animators' clock, moved on by the test alone: a fade stands still until it is moved.
std::atomic<DWORD> GSkinTicks{1000};
DWORD SkinTicks() {
    return GSkinTicks.load();
}

std::string Pixels(TControl* C) {
    const TPoint p = C->ClientToScreen(TPoint{0, 0});
    return ScreenPixels(p.X, p.Y, C->Width(), C->Height());
}

// The pointer moved there, and the window layer has taken the move. It comes from a pixel aside:
// a pointer already there (left by a test before on the same display) would send no move.
bool MoveTo(int X, int Y) {
    if (!RunTool({"xdotool", "mousemove", std::to_string(X + 1), std::to_string(Y), "mousemove",
                  std::to_string(X), std::to_string(Y)}))
        return false;
    return PumpUntil([&] {
        POINT p{};
        GetCursorPos(&p);
        return p.X == X && p.Y == Y;
    });
}

// A picture of the control that holds for two looks in a row: what was being drawn is drawn.
std::string SteadyLook(TControl* C) {
    std::string seen;
    PumpUntil([&] {
        std::string now = Pixels(C);
        const bool held = now == seen;
        seen = std::move(now);
        return held;
    });
    return seen;
}

} // namespace

// With the pointer on Pause, its fade toward the hot look is still running when Alt+P pauses the
// run: the button shows its new caption at once, not frames blended from pictures of the old
// one; leaving it fades it back, frame by frame, to the end.
TEST_F(BatchScreen, PauseShowsItsNewCaptionAtOnceAndItsFadesRunToTheEnd) {
    Mgr.OutputFolder = Out;
    const std::string held = Sources.Path() + "/held.mp4";
    std::filesystem::copy_file(media::test::HeldClip(), held);
    AddClipTask(Mgr, held, "held.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetPosition(poScreenCenter);
    SetSkinTickSource(&SkinTicks);
    struct TRestore {
        ~TRestore() { SetSkinTickSource(nullptr); }
    } restore;
    TAnswerer answers;
    bool hovered = false, paused = false, redrawn = false, faded = false, ended = false;
    answers.Then([&] { return Percent(f.get(), 0) >= 0 && IsWindowVisible(f->Handle()); },
                 [&] {
                     TFSButton* b = f->btnPause;
                     PumpUntil([&] { return Painted(b->Handle()); });
                     const TPoint c = b->ClientToScreen(TPoint{b->Width() / 2, b->Height() / 2});
                     MoveTo(c.X - 200, c.Y);
                     const std::string plain = SteadyLook(b);
                     MoveTo(c.X, c.Y);
                     hovered = PumpUntil([&] { return Pixels(b) != plain; });
                     // The clock stands: the fade stays on its first frame.
                     const std::string hot = SteadyLook(b);
                     RunTool({"xdotool", "key", "alt+p"});
                     paused = PumpUntil([&] { return f->Paused(); });
                     redrawn = PumpUntil([&] { return Pixels(b) != hot; }, 5);
                     Shot("BatchWindow_paused.png");
                     // Away: the fade toward the plain look moves on as the clock does.
                     MoveTo(c.X - 200, c.Y);
                     const std::string leaving = SteadyLook(b);
                     faded = PumpUntil([&] {
                         GSkinTicks += 20;
                         return Pixels(b) != leaving;
                     });
                     // Resumed, the button ends its fade on the plain look it had before.
                     if (f->Paused()) f->btnPause->Click();
                     ended = PumpUntil([&] {
                         GSkinTicks += 20;
                         return Pixels(b) == plain;
                     });
                     media::test::CutShort(held);
                 });
    CloseWhenEnded(answers);
    f->ShowModal();
    EXPECT_TRUE(hovered) << "the pointer on Pause shows";
    EXPECT_TRUE(paused);
    EXPECT_TRUE(redrawn) << "Pause shows its new caption without the pointer moving";
    EXPECT_TRUE(faded) << "a fade draws its frames";
    EXPECT_TRUE(ended) << "the fade runs to its end";
}

// A run that converted everything: behind its end box nothing is left to pause or cancel.
TEST_F(BatchScreen, AFinishedRunLeavesPauseAndCancelDisabled) {
    Mgr.OutputFolder = Out;
    AddClipTask(Mgr, media::test::FixturePath(media::test::TFixture::Mp4), "one.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetPosition(poScreenCenter);
    TAnswerer answers;
    bool boxed = false, pause = true, cancel = true;
    answers.Then([&] { return CurrentMsgBox() != nullptr; },
                 [&] {
                     boxed = true;
                     pause = f->btnPause->Enabled();
                     cancel = f->btnCancel->Enabled();
                     PumpUntil([] { return CurrentMsgBox() && Painted(CurrentMsgBox()->Handle()); });
                     Shot("BatchWindow_finished.png");
                 });
    EXPECT_EQ(f->ShowModal(), mrOk);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Conversion finished."}));
    EXPECT_FALSE(pause);
    EXPECT_FALSE(cancel);
}

TEST_F(BatchScreen, TheWindowInTheMiddleOfARunAndAtItsEnd) {
    using media::test::FixturePath;
    using media::test::TFixture;
    Mgr.OutputFolder = Out;
    AddClipTask(Mgr, FixturePath(TFixture::Mp4), "Intro.mp4");
    // Converting while the picture is taken, however fast the machine: cut short after it.
    const std::string held = Sources.Path() + "/Holiday 2026.mp4";
    std::filesystem::copy_file(media::test::HeldClip(), held);
    AddClipTask(Mgr, held, "Holiday 2026.mp4");
    // A reason longer than the State column: the row's hint shows it whole.
    const std::string brokenName = "Broken recording of the school concert.mp4";
    engine::TMediaTask* broken = AddClipTask(Mgr, FixturePath(TFixture::Mp4), brokenName);
    broken->GetSource()->FileName = BreakCopy(Sources.Path(), brokenName);
    AddClipTask(Mgr, FixturePath(TFixture::Mkv), "Trailer.mp4");
    // More rows than the list shows: its vertical bar comes, and no horizontal one.
    for (int i = 1; i <= 8; ++i)
        AddClipTask(Mgr, FixturePath(TFixture::Mp4), "Scene " + std::to_string(i) + ".mp4");

    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetPosition(poScreenCenter);
    TAnswerer answers;
    bool running = false, ended = false;
    answers.Then([&] { return Percent(f.get(), 1) >= 1; },
                 [&] {
                     // Held still for the picture; the buttons stay as the user sees them.
                     f->Scheduler()->PauseAllTasks();
                     Pump(400);
                     running = Shot("BatchWindow_running.png");
                     const LONG style = GetWindowLong(f->lvEncodeList->Handle(), GWL_STYLE);
                     EXPECT_TRUE(style & WS_VSCROLL);
                     EXPECT_FALSE(style & WS_HSCROLL) << "the columns fit beside the vertical bar";
                     f->Scheduler()->ResumeAllTasks();
                     media::test::CutShort(held);
                 });
    answers.Then([&] { return CurrentMsgBox() != nullptr; },
                 [&] {
                     // The end message moved below the window, so the rows stay in sight.
                     TMsgBoxForm* box = CurrentMsgBox();
                     box->SetBounds(f->Left() + (f->Width() - box->Width()) / 2, f->Top() + f->Height() + 8,
                                    box->Width(), box->Height());
                     Pump(400);
                     ended = Shot("BatchWindow_end.png");
                 });
    std::string hint;
    answers.Then([&] { return f->Finished() && !answers.Boxes.empty() && !CurrentMsgBox(); },
                 [&] {
                     f->lvEncodeList->Items()->GetItem(2)->MakeVisible(false); // the run scrolled on
                     Pump(200);
                     TRect r = f->lvEncodeList->Items()->GetItem(2)->DisplayRect(LVIR_BOUNDS);
                     TPoint p = f->lvEncodeList->ClientToScreen(TPoint{r.Right - 60, (r.Top + r.Bottom) / 2});
                     RunTool({"xdotool", "mousemove", std::to_string(p.X), std::to_string(p.Y)});
                     THintWindow* h = nullptr;
                     PumpUntil([&] {
                         h = Application->HintWindow();
                         return h && h->HandleAllocated() && IsWindowVisible(h->Handle());
                     });
                     if (!h || !IsWindowVisible(h->Handle())) return;
                     hint = h->Caption();
                     Pump(300);
                     Shot("BatchWindow_failure_hint.png");
                 });
    CloseWhenEnded(answers);
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_TRUE(running);
    EXPECT_TRUE(ended);
    EXPECT_EQ(hint, "Error: cannot read " + Sources.Path() + "/" + brokenName);
    EXPECT_EQ(Rows(f.get())[0], "Intro.mp4|00:00:02|Done|6");
    for (int row : {1, 2})
        EXPECT_EQ(f->lvEncodeList->Items()->GetItem(row)->ImageIndex(), ciFailed) << row;
}

namespace {
// A status icon of the skin's message icons as it shows on a background of that colour: RGB.
std::string SkinIcon(int Column, const std::string& Back) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", static_cast<unsigned char>(Back[0]),
                  static_cast<unsigned char>(Back[1]), static_cast<unsigned char>(Back[2]));
    return ToolOutput({"ffmpeg", "-v", "error", "-i", std::string(VC_PROGRAM_DIR) + "/Skin/Default/Icons.png",
                       "-f", "lavfi", "-i", std::string("color=c=") + colour + ":s=32x32", "-filter_complex",
                       "[0]crop=32:32:" + std::to_string(Column * 32) + ":0[i];[1][i]overlay", "-frames:v",
                       "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}
int Difference(const std::string& A, const std::string& B) {
    if (A.size() != B.size() || A.empty()) return INT_MAX;
    int sum = 0;
    for (size_t i = 0; i < A.size(); ++i)
        sum += std::abs(static_cast<unsigned char>(A[i]) - static_cast<unsigned char>(B[i]));
    return sum;
}
} // namespace

// Cancel clicked in the middle of a run asks whether to stop, with the question's icon.
TEST_F(BatchScreen, TheStopQuestionShowsTheQuestionIcon) {
    ASSERT_TRUE(SkinEngine->LoadSkinFile("Pictures")); // the boxes' icons
    Mgr.OutputFolder = Out;
    const std::string held = Sources.Path() + "/long.mp4";
    std::filesystem::copy_file(media::test::HeldClip(), held);
    AddClipTask(Mgr, held, "long.mp4");
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    f->SetPosition(poScreenCenter);
    TAnswerer answers;
    answers.BoxAnswers = {mrYes};
    bool clicked = false;
    std::string skinName, shown, info, quest;
    answers.Then(
        [&] { return Percent(f.get(), 0) >= 0 && Painted(f->Handle()); },
        [&] { clicked = ClickAt(f->btnCancel, f->btnCancel->Width() / 2, f->btnCancel->Height() / 2); });
    answers.Then([&] { return CurrentMsgBox() != nullptr; },
                 [&] {
                     TMsgBoxForm* box = CurrentMsgBox();
                     PumpUntil([&] { return Painted(box->Handle()); }, 60);
                     skinName = box->imgbase->SkinName();
                     const TPoint p = box->imgbase->ClientToScreen(TPoint{0, 0});
                     shown = ScreenPixels(p.X, p.Y, 32, 32, TSampleDepth::Eight);
                     Shot("BatchWindow_stop_question.png");
                     const std::string corner = shown.substr(0, 3); // outside the round icons
                     info = SkinIcon(0, corner);
                     quest = SkinIcon(1, corner);
                 });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answers.Boxes, std::vector<std::string>({"Do you want to stop converting?"}));
    EXPECT_EQ(skinName, "IconQuest(0)");
    ASSERT_EQ(quest.size(), 32u * 32 * 3) << "the skin's icons read";
    const int toQuest = Difference(shown, quest), toInfo = Difference(shown, info);
    EXPECT_LT(toQuest * 2, toInfo) << "the screen shows the question icon, not the information icon";
}

TEST_F(BatchScreen, TheQuestionAndTheCountdownWindows) {
    std::unique_ptr<TConvertQueryForm> q(CreateConvertQueryForm(
        Application, "The file Holiday 2026.mp4 already exists. Do you want to replace it?"));
    q->SetPosition(poScreenCenter);
    TAnswerer answers;
    bool asked = false, counted = false;
    answers.Then([&] { return q->Visible(); },
                 [&] {
                     Pump(300);
                     asked = Shot("ConvertQuery.png");
                     q->btnNo->Click();
                 });
    EXPECT_EQ(q->ShowModal(), mrNo);
    std::unique_ptr<TShutDownForm> s(CreateForm<TShutDownForm>(Application));
    answers.Then([&] { return s->Visible(); },
                 [&] {
                     Pump(300);
                     counted = Shot("ShutDownCountdown.png");
                     s->btnCancel->Click();
                 });
    EXPECT_EQ(s->ShowModal(), mrCancel);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(counted);
}
