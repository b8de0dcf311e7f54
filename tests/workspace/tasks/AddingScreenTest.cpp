// On the real display: the main window while 300 files are added. Half-way the add-progress
// window shows the file being read and its bar, over a window that still paints; the screenshot
// MainForm_adding.png is taken then. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/MediaFixtures.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaLibs.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/start/AddProgress.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"

namespace {

bool ShotTaken = false;
int ProgressSeen = 0;
void ShootHalfWay(HWND, UINT, UINT_PTR, DWORD) {
    if (ShotTaken || !AddProgressForm || AddProgressForm->GetPosition() < AddProgressForm->GetMax() / 2)
        return;
    ProgressSeen = AddProgressForm->GetPosition();
    ShotTaken = true;
    Shot("MainForm_adding.png");
}

TEST(AddingScreen, TheProgressWindowShowsWhileTheWindowKeepsPainting) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TTestFolder dir("vc-adding-screen");
    // The window's output folder lives under the home: a home of the test's own.
    TEnvGuard home("HOME", dir.Path().c_str());
    TEnvGuard config("XDG_CONFIG_HOME", (dir / ".config").c_str());
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TStringList names;
    for (int i = 0; i < 300; ++i) {
        std::string to = dir / ("holiday clip " + std::to_string(i) + ".mp4");
        std::filesystem::copy_file(clip, to);
        names.Add(to);
    }
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), dir.Path()));
    ASSERT_NO_FATAL_FAILURE(env.ShowProgramWindow());
    PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); });
    Pump(300);

    ShotTaken = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, &ShootHalfWay);
    MainForm->AddFileList(&names, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(ShotTaken) << "the interface thread ran its timer while the files were read";
    EXPECT_GE(ProgressSeen, 150);
    EXPECT_EQ(MainForm->lvFileList->Items()->Count(), 300);
    EXPECT_EQ(AddProgressForm, nullptr);
}

} // namespace
