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
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/AddProgress.h"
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

// The screen's pixels under a window (RGB, 3 bytes a pixel).
std::string PixelsOf(HWND W) {
    RECT r{};
    GetWindowRect(W, &r);
    return ToolOutput({"import", "-window", "root", "-crop",
                       std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" +
                           std::to_string(r.Left) + "+" + std::to_string(r.Top),
                       "rgb:-"});
}

// After files come from a dialog (the Add Files box, or the folder box of Add Folder), the
// list shows its rows and nothing of the placeholder that stood where the list now is: what
// the screen shows equals what a full repaint draws.
TEST(AddingScreen, AfterADialogsFilesAreAddedTheListShowsOnlyItsRows) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    TTestFolder dir("vc-adding-placeholder");
    TEnvGuard home("HOME", dir.Path().c_str());
    TEnvGuard config("XDG_CONFIG_HOME", (dir / ".config").c_str());
    const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TStringList names;
    for (int i = 0; i < 40; ++i) {
        std::string to = dir / ("s" + std::to_string(i) + ".mp4");
        std::filesystem::copy_file(clip, to);
        names.Add(to);
    }
    TMainWindowEnv env;
    ASSERT_NO_FATAL_FAILURE(env.Start(TMainWindowEnvOptions::OnScreen(), dir.Path()));
    ASSERT_NO_FATAL_FAILURE(env.ShowProgramWindow());
    PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); });
    Pump(300);
    ASSERT_FALSE(MainForm->lvFileList->Visible()) << "the placeholder stands where the list goes";

    // A dialog over the window closes, and its files are added before the window repainted.
    RECT list{};
    GetWindowRect(MainForm->Handle(), &list);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "TestDialog";
    RegisterClass(&wc);
    HWND dialog = CreateWindowEx(0, "TestDialog", "Open", WS_POPUP | WS_VISIBLE, list.Left + 40,
                                 list.Top + 80, 500, 400, MainForm->Handle(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    Pump(200);
    DestroyWindow(dialog);
    MainForm->AddFileList(&names, 0, 0);
    ASSERT_EQ(MainForm->lvFileList->Items()->Count(), 40);
    Pump(500);
    HWND lv = MainForm->lvFileList->Handle();
    const std::string shown = PixelsOf(lv);
    Shot("MainForm_added_from_dialog.png");

    RedrawWindow(MainForm->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(300);
    const std::string repainted = PixelsOf(lv);
    ASSERT_EQ(shown.size(), repainted.size());
    ASSERT_FALSE(shown.empty());
    size_t differ = 0;
    for (size_t i = 0; i + 2 < shown.size(); i += 3)
        differ += shown.compare(i, 3, repainted, i, 3) != 0;
    EXPECT_EQ(differ, 0u) << "pixels of the list that a repaint changed";
}

} // namespace
