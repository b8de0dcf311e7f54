// On the real display: the main window while 300 files are added. Half-way the add-progress
// window shows the file being read and its bar, over a window that still paints; the screenshot
// MainForm_adding.png is taken then. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSTreeListView.h"
#include "controls/FileChooserForm.h"
#include "controls/QZMsgBox.h"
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
#include "vcl/Dialogs.h"
#include "vcl/FileChooser.h"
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

// The main window on the screen, in a folder and home of the test's own (the window's output
// folder lives under the home), and copies of a clip to add.
class AddingScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_NO_FATAL_FAILURE(Env.Start(TMainWindowEnvOptions::OnScreen(), Dir.Path()));
        ASSERT_NO_FATAL_FAILURE(Env.ShowProgramWindow());
        PumpUntil([] { return MainForm->HandleAllocated() && IsWindowVisible(MainForm->Handle()); });
        Pump(300);
    }
    // Copies in Dir, or in a folder of Dir's that holds nothing else.
    void Clips(int Count, const std::string& Prefix, const std::string& Folder = "") {
        const std::string clip = media::test::FixturePath(media::test::TFixture::Mp4);
        ASSERT_FALSE(clip.empty());
        const std::string dir = Folder.empty() ? Dir.Path() : Dir / Folder;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < Count; ++i) {
            std::string to = dir + "/" + Prefix + std::to_string(i) + ".mp4";
            std::filesystem::copy_file(clip, to);
            Names.Add(to);
        }
    }
    TTestFolder Dir{"vc-adding-screen"};
    TEnvGuard Home{"HOME", Dir.Path().c_str()};
    TEnvGuard Config{"XDG_CONFIG_HOME", (Dir / ".config").c_str()};
    TMainWindowEnv Env;
    TStringList Names;
};

TEST_F(AddingScreen, TheProgressWindowShowsWhileTheWindowKeepsPainting) {
    ASSERT_NO_FATAL_FAILURE(Clips(300, "holiday clip "));
    ShotTaken = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, &ShootHalfWay);
    MainForm->AddFileList(&Names, 0, 0);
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
    return ScreenPixels(r.Left, r.Top, r.Width(), r.Height());
}

// What the screen shows of a window equals what a full repaint of the main window draws there.
void ExpectTheScreenAsARepaintShowsIt(HWND W, const char* ShotName) {
    const std::string shown = PixelsOf(W);
    Shot(ShotName);
    RedrawWindow(MainForm->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(300);
    const std::string repainted = PixelsOf(W);
    ASSERT_EQ(shown.size(), repainted.size());
    ASSERT_FALSE(shown.empty());
    size_t differ = 0;
    for (size_t i = 0; i + 2 < shown.size(); i += 3)
        differ += shown.compare(i, 3, repainted, i, 3) != 0;
    EXPECT_EQ(differ, 0u) << "pixels that a repaint changed";
}

// After files come from a dialog (the Add Files box, or the folder box of Add Folder), the
// list shows its rows and nothing of the placeholder that stood where the list now is: what
// the screen shows equals what a full repaint draws.
TEST_F(AddingScreen, AfterADialogsFilesAreAddedTheListShowsOnlyItsRows) {
    ASSERT_NO_FATAL_FAILURE(Clips(40, "s"));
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
    MainForm->AddFileList(&Names, 0, 0);
    ASSERT_EQ(MainForm->lvFileList->Items()->Count(), 40);
    Pump(500);
    ExpectTheScreenAsARepaintShowsIt(MainForm->lvFileList->Handle(), "MainForm_added_from_dialog.png");
}

// The folder road itself: Add Folder's own dialog (the skinned chooser the program uses) opens on
// the clips' folder and its Choose button is clicked; the rows then stand where the placeholder
// was, with nothing of it left on the screen.
TEST_F(AddingScreen, AfterTheFolderDialogTheListShowsOnlyItsRows) {
    // The clips' folder has no folders in it (the test's home has), so the dialog lists nothing
    // to choose but the folder it shows.
    ASSERT_NO_FATAL_FAILURE(Clips(40, "s", "clips"));
    ASSERT_FALSE(MainForm->lvFileList->Visible()) << "the placeholder stands where the list goes";
    MainConfig.WriteString("Output", "RecentVideoFolder", Dir / "clips");
    SetFileChooserFallback(&RunSkinnedFileChooser);
    static bool clicked;
    static std::string shownFolder, boxText;
    clicked = false;
    shownFolder.clear();
    boxText.clear();
    SetDialogShownHook([](TForm* F) {
        auto* chooser = dynamic_cast<TFileChooserForm*>(F);
        if (!chooser) return;
        PumpUntil([&] { return IsWindowVisible(chooser->btnOk->Handle()) != 0; });
        Pump(300);
        shownFolder = chooser->Folder();
        clicked = ClickAt(chooser->btnOk, 20, 10);
    });
    // A message box instead of the rows (no media found) is answered, so the test fails, not hangs.
    const UINT_PTR boxTimer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
        if (TMsgBoxForm* box = CurrentMsgBox(); box && box->ModalResult() == mrNone) {
            boxText = box->Caption();
            box->SetModalResult(mrOk);
        }
    });
    MainForm->mniAddVideoFolderClick(nullptr);
    KillTimer(nullptr, boxTimer);
    SetDialogShownHook(nullptr);
    SetFileChooserFallback(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(shownFolder, Dir / "clips");
    EXPECT_EQ(boxText, "") << "a message box showed";
    ASSERT_EQ(MainForm->lvFileList->Items()->Count(), 40);
    for (int i : {0, 9, 10, 39})
        EXPECT_EQ(MainForm->lvFileList->Items()->GetTotalItem(i)->Caption(), "s" + std::to_string(i) + ".mp4")
            << "in natural name order";
    Pump(500);
    ExpectTheScreenAsARepaintShowsIt(MainForm->lvFileList->Handle(), "MainForm_added_from_folder.png");
}

} // namespace
