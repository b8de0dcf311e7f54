// On the real display (Xvfb in CI): the properties and about windows drawn from the Default skin as
// screenshots in the case's shots folder, and driven by xdotool: a click on OK, Escape, a link
// clicked. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"
#include "workspace/small/About.h"
#include "workspace/small/Properties.h"
#include "workspace/start/ProgramStart.h"

namespace {

bool KeyTo(TCustomForm* Form, const char* Key) {
    return RunTool({"xdotool", "key", "--window", std::to_string(WinNativeWindow(Form->Handle())), Key});
}

// The program's skin, English texts and shipped configuration.
class SmallWindowsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Start(TMainWindowEnvOptions::OnScreen({"Controls", "SkinForm"}), Config.Path());
    }
    void TearDown() override {
        if (!Env.Running()) return;
        SetShellOpenProgram("");
        Env.Stop();
    }
    TTestFolder Config{"small-windows-config"};
    TMainWindowEnv Env;
};

TEST_F(SmallWindowsScreen, PropertiesOfAGeneratedClipClosedByOKAndByEscape) {
    const std::string clip = media::test::GeneratedFile(
        "props-720p-6ch.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30000/1001:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "6", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(clip.empty());
    engine::TMediaTaskMgr mgr;
    auto* task =
        new engine::TMediaBaseTask(mgr.Tasks(), new engine::TMediaTaskVideoSource(clip, 0), "Holiday 2026");
    mgr.Tasks()->Add(task);

    std::unique_ptr<TPropertiesForm> form(CreateForm<TPropertiesForm>(Application));
    form->SetPosition(poScreenCenter);
    ShowProperties(form.get(), task);
    EXPECT_NE(form->SkinItem(), nullptr);
    bool shot = false, clicked = false;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                Pump(300);
                                shot = Shot("PropertiesForm.png");
                                clicked =
                                    ClickAt(form->btnOk, form->btnOk->Width() / 2, form->btnOk->Height() / 2);
                                EndIfStillOpen(form.get());
                            }),
              mrOk);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(clicked);
    bool keyed = false;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                Pump(200);
                                keyed = KeyTo(form.get(), "Escape");
                                EndIfStillOpen(form.get());
                            }),
              mrOk)
        << "Escape presses OK";
    EXPECT_TRUE(keyed);
    form.reset();
}

TEST_F(SmallWindowsScreen, AboutWithItsLinksOpenedByAClickAndClosedByEscape) {
    TTestFolder dir("about-opener");
    const std::string log = dir / "opened.txt", opener = dir / "opener.sh";
    WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    SetShellOpenProgram(opener);

    std::unique_ptr<TAboutForm> form(CreateForm<TAboutForm>(Application));
    form->SetPosition(poScreenCenter);
    ASSERT_FALSE(form->lblSupurl->Caption().empty()) << "the shipped configuration names the support page";
    bool shot = false, clicked = false, keyed = false;
    EXPECT_EQ(ShowModalWith(form.get(),
                            [&] {
                                Pump(300);
                                shot = Shot("AboutForm.png");
                                clicked = ClickAt(form->lblSupurl, 4, form->lblSupurl->Height() / 2);
                                PumpUntil([&] { return std::filesystem::exists(log); });
                                keyed = KeyTo(form.get(), "Escape");
                                EndIfStillOpen(form.get());
                            }),
              mrCancel);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(keyed);
    EXPECT_EQ(ReadWholeFile(log), form->lblSupurl->Caption() + "\n");
}

} // namespace
