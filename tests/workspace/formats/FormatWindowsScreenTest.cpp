// On the real display (Xvfb in CI): the format settings and custom formats windows drawn from the
// Default skin as screenshots in the case's shots folder, closed by a click and by Escape. Skipped
// without DISPLAY.
#include <gtest/gtest.h>

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSComboBox.h"
#include "controls/FSLabel.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "foundation/FSClasses.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "win/WinSystem.h"
#include "workspace/formats/CustomProfileForm.h"
#include "workspace/formats/SettingsForm.h"
#include "workspace/picker/ProfileEdit.h"

using namespace workspace;

namespace {

class FormatWindowsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Env.Start(TMainWindowEnvOptions::OnScreen(), Config.Path()));
    }
    void TearDown() override {
        if (Env.Running()) Env.Stop();
    }
    TTestFolder Config{"format-windows-config"};
    TMainWindowEnv Env;
};

TEST_F(FormatWindowsScreen, SettingsOfAnHDFormatClosedByCancel) {
    engine::TMediaTaskMgr mgr;
    auto* task = new engine::TMediaBaseTask(mgr.Tasks(), nullptr, "clip");
    mgr.Tasks()->Add(task);
    std::unique_ptr<TSettingsForm> form(CreateForm<TSettingsForm>(Application, task, TMergeAll::No));
    form->SetPosition(poScreenCenter);
    engine::TCustomProfileSettings* s = form->GetCustomSettings();
    s->FormatId = 20; // HD MP4 Video 720p
    s->VideoWidth = 1280;
    s->VideoHeight = 720;
    s->AudioSampleRate = 44100;
    s->Channels = 2;
    EXPECT_NE(form->SkinItem(), nullptr);
    bool shot = false, clicked = false;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                Pump(400);
                                shot = Shot("SettingsForm.png");
                                clicked = ClickAt(form->btnCancel, form->btnCancel->Width() / 2,
                                                  form->btnCancel->Height() / 2);
                                EndIfStillOpen(form.get());
                            }),
              mrCancel);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(form->cboReso->GetText(), "1280*720");
}

TEST_F(FormatWindowsScreen, CustomFormatsClosedByEscape) {
    TProfilePane picker(nullptr);
    picker.LoadDefaultProfiles();
    TIdentList inUse;
    inUse.Add(1, 0);
    std::unique_ptr<TCustomProfileForm> form(CreateForm<TCustomProfileForm>(Application, &inUse, &picker));
    form->SetPosition(poScreenCenter);
    EXPECT_GT(form->lvProfileList->Items()->GetCount(), 6);
    bool shot = false, keyed = false;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                Pump(400);
                                shot = Shot("CustomProfileForm.png");
                                keyed = RunTool({"xdotool", "key", "--window",
                                                 std::to_string(WinNativeWindow(form->Handle())), "Escape"});
                                EndIfStillOpen(form.get());
                            }),
              mrCancel);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(keyed);
}

// Keys through the X server to the window that has the keyboard.
bool Keys(const std::vector<std::string>& Names) {
    std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
    args.insert(args.end(), Names.begin(), Names.end());
    return RunTool(args);
}

// The text of the message box that shows next, which a click on its OK then answers.
std::string GBoxText;
void AnswerTheBox(HWND, UINT, UINT_PTR Id, DWORD) {
    TMsgBoxForm* box = CurrentMsgBox();
    if (!box || !box->Visible() || !Painted(box->Handle())) return;
    KillTimer(nullptr, Id);
    GBoxText = box->lblInfo->Caption();
    Shot("SettingsForm_size_refused.png");
    ClickAt(box->btnOk, box->btnOk->Width() / 2, box->btnOk->Height() / 2);
}

// A check that runs on each tick of a timer until it says it is done.
std::function<bool()> GAfterTheBox;
void LookAfterTheBox(HWND, UINT, UINT_PTR Id, DWORD) {
    if (GAfterTheBox && GAfterTheBox()) {
        KillTimer(nullptr, Id);
        GAfterTheBox = nullptr;
    }
}

engine::TMediaBaseTask* ClipTask(engine::TMediaTaskMgr& Mgr) {
    auto* task = new engine::TMediaBaseTask(Mgr.Tasks(), nullptr, "clip");
    Mgr.Tasks()->Add(task);
    return task;
}

void ChooseMp4(TSettingsForm* Form) {
    engine::TCustomProfileSettings* s = Form->GetCustomSettings();
    s->FormatId = 1; // MP4, H.264
    s->VideoWidth = 640;
    s->VideoHeight = 480;
    s->AudioSampleRate = 44100;
    s->Channels = 2;
}

// A size typed past what the codec makes: OK shows why in a box and the window stays open.
TEST_F(FormatWindowsScreen, OKRefusesATypedSizeTheCodecCannotMakeAndSaysWhy) {
    engine::TMediaTaskMgr mgr;
    std::unique_ptr<TSettingsForm> form(CreateForm<TSettingsForm>(Application, ClipTask(mgr), TMergeAll::No));
    form->SetPosition(poScreenCenter);
    ChooseMp4(form.get());
    GBoxText.clear();
    bool typed = false, stayed = false;
    UINT_PTR answering = 0, looking = 0;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                PumpUntil([&] { return Painted(form->Handle()); }, 60);
                                TFSComboBox* size = form->cboReso;
                                ClickAt(size, size->Width() / 2, size->Height() / 2);
                                PumpUntil([&] { return GetFocus() == size->EditHandle(); }, 60);
                                Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                                      "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
                                RunTool({"xdotool", "type", "--delay", "40", "640x48320"});
                                typed = PumpUntil([&] { return size->GetText() == "640x48320"; }, 60);
                                answering = SetTimer(nullptr, 0, 20, &AnswerTheBox);
                                // The box comes from the window's own loop once OK is taken; after
                                // it is answered the window is looked at again and cancelled.
                                GAfterTheBox = [&] {
                                    if (GBoxText.empty() || CurrentMsgBox() || form->ModalResult() != mrNone)
                                        return false;
                                    stayed = form->Visible();
                                    ClickAt(form->btnCancel, form->btnCancel->Width() / 2,
                                            form->btnCancel->Height() / 2);
                                    return true;
                                };
                                looking = SetTimer(nullptr, 0, 20, &LookAfterTheBox);
                                ClickAt(form->btnOK, form->btnOK->Width() / 2, form->btnOK->Height() / 2);
                            }),
              mrCancel);
    KillTimer(nullptr, answering); // when OK took the size, no box came
    KillTimer(nullptr, looking);
    GAfterTheBox = nullptr;
    EXPECT_TRUE(typed);
    EXPECT_EQ(GBoxText, "The resolution is invalid: H.264/AVC makes pictures of at most 8192*8192.");
    EXPECT_TRUE(stayed) << "the window stays for another size";
}

// In the split size box Ctrl+A takes the whole text, so a digit replaces it; the completion's
// proposed tail is drawn selected, in the highlight colours.
TEST_F(FormatWindowsScreen, CtrlASelectsTheSplitSizeAndTheCompletionShowsSelected) {
    engine::TMediaTaskMgr mgr;
    engine::TMediaBaseTask* task = ClipTask(mgr);
    task->GetEditParams()->SplitMode = engine::smSize;
    task->GetEditParams()->SplitValue = 200 * 1024;
    std::unique_ptr<TSettingsForm> form(CreateForm<TSettingsForm>(Application, task, TMergeAll::No));
    form->SetPosition(poScreenCenter);
    ChooseMp4(form.get());
    std::string text;
    DWORD from = 0, to = 0;
    int highlighted = -1;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                PumpUntil([&] { return Painted(form->Handle()); }, 60);
                                TFSComboBox* split = form->cbSplitMb;
                                ClickAt(split, 8, split->Height() / 2);
                                PumpUntil([&] { return GetFocus() == split->EditHandle(); }, 60);
                                Keys({"End", "ctrl+a", "1"});
                                PumpUntil([&] { return split->GetText().size() >= 4; }, 60);
                                PumpUntil([&] { return Painted(form->Handle()); }, 60);
                                text = split->GetText();
                                SendMessage(split->EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                            reinterpret_cast<LPARAM>(&to));
                                const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
                                const TPoint p = split->ClientToScreen(TPoint{0, 0});
                                const std::string px = ScreenPixels(p.X, p.Y, split->Width(), split->Height(),
                                                                    TSampleDepth::Eight);
                                highlighted = 0;
                                for (size_t i = 0; i + 2 < px.size(); i += 3)
                                    highlighted += static_cast<unsigned char>(px[i]) == GetRValue(hl) &&
                                                   static_cast<unsigned char>(px[i + 1]) == GetGValue(hl) &&
                                                   static_cast<unsigned char>(px[i + 2]) == GetBValue(hl);
                                Shot("SettingsForm_split_completion.png");
                                ClickAt(form->btnCancel, form->btnCancel->Width() / 2,
                                        form->btnCancel->Height() / 2);
                                EndIfStillOpen(form.get());
                            }),
              mrCancel);
    EXPECT_EQ(text, "1000") << "the digit replaced the whole text and the list completed it";
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 4u);
    EXPECT_GT(highlighted, 20) << "the completed tail is drawn on the highlight colour";
}

} // namespace
