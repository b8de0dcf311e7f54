// On the real display (Xvfb in CI): the batch window drawn from the Default skin in the middle of
// a run and at its end, as screenshots in build/screens/. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BatchTestEnv.h"
#include "engine/MediaParallelEncode.h"
#include "foundation/IniConfig.h"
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

} // namespace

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
                     PumpUntil(
                         [&] {
                             h = Application->HintWindow();
                             return h && h->HandleAllocated() && IsWindowVisible(h->Handle());
                         },
                         20);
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
