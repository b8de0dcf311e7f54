// On a real display (Xvfb in CI): a video track bar with a cut range, a page control with three
// sheets and a message box of each style, checked on the screen's pixels and saved under screens/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "controls/QZMsgBox.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"

#include "ControlsScreenFixture.h"
#include "tests/common/PrivateDisplay.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/common/ToolRun.h"
#include "tests/common/WindowManager.h"

class PanelsScreen : public ControlsScreenTest {
protected:
    // UnderManager: a window manager runs, and a window takes the mouse only once it manages it.
    void DockedSheetScene(const std::string& Suffix, bool UnderManager);
};

// A display of the test's own with openbox on it, made before the fixture and gone after it,
// so the fixture's connections end first.
struct TManagedDisplay {
    TPrivateDisplay Display;
    TWindowManager Manager;
};

class PanelsScreenUnderWM : private TManagedDisplay, public PanelsScreen {
protected:
    void SetUp() override {
        ASSERT_TRUE(Display.Ok()) << "a private Xvfb could not be started";
        ASSERT_TRUE(Manager.Ok()) << "openbox did not start";
        PanelsScreen::SetUp();
    }
};

TEST_F(PanelsScreen, VideoTrackBarWithACutRange) {
    TForm form(nullptr);
    Stage(form, 100, 100, 400, 44);
    auto* bar = new TFSVideoTrackBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(20, 10, 360, 24);
    bar->SetMax(1000);
    bar->SetShowCuts(true);
    bar->SetCutEndPos(750);
    bar->SetCutStartPos(250);
    bar->SetPosition(400);
    form.Show();
    TPoint o = form.ClientOrigin();
    // The range line runs between the markers on their middle row.
    bool shown = PumpUntil([&] { return Probe.Pixel(o.X + 20 + 180, o.Y + 10 + 12) == 0x0000FF; });
    EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 400, 44, ScreenFile("trackbar-cut-range")));
    EXPECT_TRUE(shown) << "the cut range line shows in blue";
    form.Hide();
}

TEST_F(PanelsScreen, PageControlWithThreeSheets) {
    TForm form(nullptr);
    Stage(form, 100, 100, 380, 260);
    auto* pc = new TFSPageControl(&form);
    pc->SetParent(&form);
    pc->SetBounds(10, 10, 360, 240);
    for (const char* name : {"Video", "Audio", "Subtitles"}) {
        auto* s = new TFSTabSheet(&form);
        s->SetCaption(name);
        s->SetPageControl(pc);
        auto* b = new TFSButton(&form);
        b->SetCaption(std::string(name) + " settings");
        b->SetParent(s);
        b->SetBounds(20, 20, 140, 25);
    }
    pc->SetActivePage(pc->Pages(1));
    form.Show();
    TPoint o = form.ClientOrigin();
    TRect tab = pc->TabRect(1);
    TPoint inTab(o.X + 10 + tab.Left + 3, o.Y + 10 + (tab.Top + tab.Bottom) / 2);
    PumpUntil([&] { return Probe.Pixel(inTab.X, inTab.Y) != 0xF5F6F8 && Painted(form.Handle()); });
    EXPECT_TRUE(Probe.SavePng(o.X, o.Y, 380, 260, ScreenFile("pagecontrol-three-sheets")));
    EXPECT_NE(Probe.Pixel(inTab.X, inTab.Y), 0xF5F6F8u) << "the selected tab is drawn from the skin";
    form.Hide();
}

// Whether the window manager has taken the top-level window in: until then the window may be
// unmapped and mapped again into its frame, and a click there falls on the desktop.
static bool Managed(HWND W) {
    return ToolOutput({"xprop", "-id", std::to_string(WinNativeWindow(W)), "WM_STATE"}).find("Normal") !=
           std::string::npos;
}

// A tool docked as a page, dragged out by its tab with the real mouse: it floats in a window
// of its own; its caption dragged back over the page control, it is a page again.
void PanelsScreen::DockedSheetScene(const std::string& Suffix, bool UnderManager) {
    TForm form(nullptr);
    Stage(form, 100, 100, 380, 260);
    auto* pc = new TFSPageControl(&form);
    pc->SetParent(&form);
    pc->SetBounds(10, 10, 360, 240);
    auto* video = new TFSTabSheet(&form);
    video->SetCaption("Video");
    video->SetPageControl(pc);
    auto* tool = new TForm(&form);
    tool->SetCaption("Filters");
    tool->SetColor(0xF8F6F5);
    auto* b = new TFSButton(tool);
    b->SetCaption("Sharpen");
    b->SetParent(tool);
    b->SetBounds(20, 20, 100, 25);
    tool->SetVisible(true);
    TFSTabSheet* sheet = pc->DockControl(tool);
    ASSERT_NE(sheet, nullptr);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form.Handle()) != 0; }));
    if (UnderManager) {
        ASSERT_TRUE(PumpUntil([&] { return Managed(form.Handle()); })) << WindowManagerState();
    }
    Pump(200);
    TRect tab = pc->TabRect(sheet->TabIndex());
    TPoint at = pc->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
    ASSERT_TRUE(
        RunTool({"xdotool", "mousemove", std::to_string(at.X), std::to_string(at.Y), "mousedown", "1"}));
    // The press on a docked page's tab keeps the mouse with the page control.
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == pc->Handle(); }));
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(at.X + 200), std::to_string(at.Y + 120)}));
    ASSERT_TRUE(RunTool(
        {"xdotool", "mousemove", std::to_string(at.X + 420), std::to_string(at.Y + 160), "mouseup", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return tool->Parent() == nullptr && IsWindowVisible(tool->Handle()); }));
    EXPECT_EQ(pc->PageCount(), 1) << "the sheet went with it";
    if (UnderManager) {
        ASSERT_TRUE(PumpUntil([&] { return Managed(tool->Handle()); })) << WindowManagerState();
    }
    PumpUntil([&] { return Painted(tool->Handle()) && Painted(form.Handle()); });
    EXPECT_TRUE(Probe.SavePng(100, 100, 900, 480, ScreenFile("pagecontrol-floating-sheet" + Suffix)));
    // Dragged by its caption, slowly, over the page control and let go there: a page once more.
    RECT wr;
    GetWindowRect(tool->Handle(), &wr);
    const TPoint grip(wr.Left + 40, wr.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    const TPoint over = pc->ClientToScreen(TPoint(150, 120));
    // The press starts the window's move loop, so the whole gesture runs as one background tool.
    std::vector<std::string> gesture = {"xdotool", "mousemove", std::to_string(grip.X), std::to_string(grip.Y),
                                        "mousedown", "1"};
    for (int step = 1; step <= 4; ++step)
        gesture.insert(gesture.end(), {"sleep", "0.15", "mousemove",
                                       std::to_string(grip.X + (over.X - grip.X) * step / 4),
                                       std::to_string(grip.Y + (over.Y - grip.Y) * step / 4)});
    gesture.insert(gesture.end(), {"sleep", "0.15", "mouseup", "1"});
    pid_t drag = SpawnTool(gesture);
    ASSERT_GT(drag, 0);
    EXPECT_TRUE(PumpUntil([&] { return tool->Parent() != nullptr; }));
    int status = 0;
    waitpid(drag, &status, 0);
    EXPECT_EQ(pc->PageCount(), 2);
    form.Hide();
}

TEST_F(PanelsScreen, ADockedSheetFloatsAndDocksBack) {
    DockedSheetScene("", false);
}

// The same with a window manager on a display of the test's own: the frames are still ours.
TEST_F(PanelsScreenUnderWM, ADockedSheetFloatsAndDocksBack) {
    DockedSheetScene("-openbox", true);
}

TEST_F(PanelsScreen, MessageBoxOfEachStyle) {
    SetAppFolderOverride(std::string(VC_PROGRAM_DIR));
    TStringList files;
    files.Add("/home/user/Videos/holiday.avi");
    files.Add("/home/user/Videos/broken.mkv");
    struct {
        int Style;
        const char* Name;
        const char* Text;
    } styles[] = {{0, "info", "The conversion is complete."},
                  {1, "ok-cancel", "Cancel the running conversion?"},
                  {2, "yes-no-cancel", "Save the changes to the project?"},
                  {3, "yes-no", "Overwrite the existing file?"},
                  {6, "error", "The output folder cannot be written."},
                  {8, "file-list", "These files could not be converted:"},
                  {9, "warning", "The disc is almost full."}};
    for (auto& s : styles) {
        std::unique_ptr<TMsgBoxForm> box(CreateMsgBox("", s.Text, s.Style, &files));
        box->SetPosition(poDesigned);
        box->SetLeft(80);
        box->SetTop(80);
        box->Show();
        TFSButton* ok = box->btnOk->Visible() ? box->btnOk : box->btnYes;
        TPoint o = box->ClientOrigin();
        TPoint mid(o.X + ok->Left() + ok->Width() / 2, o.Y + ok->Top() + ok->Height() / 2);
        PumpUntil([&] { return Probe.Pixel(mid.X, mid.Y) != 0xFFFFFF && Painted(box->Handle()); });
        EXPECT_TRUE(Probe.SavePng(box->Left(), box->Top(), box->Width(), box->Height(),
                                  ScreenFile("msgbox-" + std::string(s.Name))))
            << s.Name;
        EXPECT_NE(Probe.Pixel(mid.X, mid.Y), 0xFFFFFFu) << s.Name << ": the first button is drawn";
        box->Hide();
    }
    SetAppFolderOverride("");
}

// A text of any length, in paragraphs or in one long run, wraps inside the box: its last line
// ends above the button row, and the box grows for it. Checked on the screen's pixels in the
// text's first columns, where every line begins.
TEST_F(PanelsScreen, MessageBoxTextOfEveryLengthEndsAboveItsButtons) {
    SetAppFolderOverride(std::string(VC_PROGRAM_DIR));
    const std::string setup =
        "Video Converter is running, please click \"Ok\" to close the application program "
        "\r\n\r\nto finish the setup, and click \"Cancel\" to exit from the setup of the "
        "program.";
    std::string longer = setup + "\r\n\r\n";
    for (int i = 0; i < 6; ++i)
        longer += "Die Konvertierung wird fortgesetzt, sobald das Installationsprogramm beendet ist. ";
    struct {
        const char* Name;
        std::string Text;
    } texts[] = {{"short", "Close the program to finish the setup?"},
                 {"setup", setup},
                 {"long", longer},
                 {"cjk",
                  "\u7a0b\u5e8f\u6b63\u5728\u8fd0\u884c\uff0c\u8bf7\u70b9\u51fb\u201c\u786e\u5b9a\u201d"
                  "\u5173\u95ed\u5e94\u7528\u7a0b\u5e8f\u4ee5\u5b8c\u6210\u5b89\u88c5\uff0c\u70b9\u51fb"
                  "\u201c\u53d6\u6d88\u201d\u9000\u51fa\u5b89\u88c5\u3002\u7a0b\u5e8f\u6b63\u5728\u8fd0"
                  "\u884c\uff0c\u8bf7\u70b9\u51fb\u201c\u786e\u5b9a\u201d\u5173\u95ed\u5e94\u7528\u7a0b"
                  "\u5e8f\u4ee5\u5b8c\u6210\u5b89\u88c5\u3002\r\n\r\n\u70b9\u51fb\u201c\u53d6\u6d88\u201d"
                  "\u9000\u51fa\u5b89\u88c5\u3002"}};
    for (auto& t : texts) {
        SCOPED_TRACE(t.Name);
        std::unique_ptr<TMsgBoxForm> box(CreateMsgBox("Setup", t.Text, 1));
        box->SetPosition(poDesigned);
        box->SetLeft(40);
        box->SetTop(40);
        box->Show();
        TPoint o = box->ClientOrigin();
        TPoint mid(o.X + box->btnOk->Left() + box->btnOk->Width() / 2,
                   o.Y + box->btnOk->Top() + box->btnOk->Height() / 2);
        ASSERT_TRUE(
            PumpUntil([&] { return Probe.Pixel(mid.X, mid.Y) != 0xFFFFFF && Painted(box->Handle()); }));
        EXPECT_TRUE(Probe.SavePng(box->Left(), box->Top(), box->Width(), box->Height(),
                                  ScreenFile("msgbox-text-" + std::string(t.Name))));
        // The lowest line of text in the label's first columns, down to the client's bottom.
        int lowest = -1;
        for (int y = box->lblInfo->Top(); y < box->ClientHeight(); ++y)
            for (int x = box->lblInfo->Left(); x < box->lblInfo->Left() + 12; ++x) {
                const uint32_t p = Probe.Pixel(o.X + x, o.Y + y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 160) lowest = y;
            }
        EXPECT_GT(lowest, box->lblInfo->Top()) << "the text shows";
        EXPECT_LT(lowest, box->btnOk->Top()) << "the text runs into the button row";
        EXPECT_LE(box->btnOk->Top() + box->btnOk->Height(), box->ClientHeight()) << "the buttons show whole";
        box->Hide();
    }
    SetAppFolderOverride("");
}
