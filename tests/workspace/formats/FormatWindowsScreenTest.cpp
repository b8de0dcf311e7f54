// On the real display (Xvfb in CI): the format settings and custom formats windows drawn from
// the Default skin as screenshots in build/screens/, closed by a click and by Escape. Skipped
// without DISPLAY.
#include <gtest/gtest.h>

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSComboBox.h"
#include "controls/FSTreeListView.h"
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

} // namespace
