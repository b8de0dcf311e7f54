// The running program among other windows (skipped without DISPLAY), by X input through
// xdotool: a key let go while another window had the keyboard (Alt after a window manager's
// Alt+F4, Alt let go in another program) is up when the keyboard comes back; a box with OK
// alone closes with Esc; the format picker closes when the user clicks outside the program or
// another program takes the keyboard.
#include "tests/workspace/common/ProgramEndToEnd.h"

#include <X11/Xlib.h> // after the tests' headers: its macros (None, Bool) clash with them

namespace fs = std::filesystem;
using namespace e2e;

namespace {

bool Keys(std::initializer_list<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), Names);
    return RunTool(argv);
}

// Another program on the display: a plain window of a connection of its own.
class TOtherProgram {
public:
    TOtherProgram(int X, int Y) {
        FDpy = XOpenDisplay(nullptr);
        if (!FDpy) return;
        XSetWindowAttributes a{};
        a.event_mask = StructureNotifyMask;
        a.background_pixel = WhitePixel(FDpy, DefaultScreen(FDpy));
        FWin = XCreateWindow(FDpy, DefaultRootWindow(FDpy), X, Y, 120, 100, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWEventMask | CWBackPixel, &a);
        XStoreName(FDpy, FWin, "Other program");
        XMapRaised(FDpy, FWin);
        XEvent e;
        do
            XWindowEvent(FDpy, FWin, StructureNotifyMask, &e);
        while (e.type != MapNotify);
    }
    ~TOtherProgram() {
        if (FDpy) XCloseDisplay(FDpy);
    }
    TOtherProgram(const TOtherProgram&) = delete;
    TOtherProgram& operator=(const TOtherProgram&) = delete;
    bool Ok() const { return FWin != 0; }
    unsigned long Id() const { return FWin; }
    // Its middle on the screen (a window manager may have framed and moved it).
    std::pair<int, int> Middle() const {
        const TGeometry g = Geometry(FWin);
        return {g.X + g.Width / 2, g.Y + g.Height / 2};
    }

private:
    Display* FDpy = nullptr;
    Window FWin = 0;
};

class OtherWindows : public ProgramEndToEnd {
protected:
    void UnderOpenbox() {
        Manager.emplace();
        if (!Manager->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    // A program's window takes the keyboard as the user gives it: through the window manager
    // when one runs, else straight from the server.
    bool GiveKeyboard(unsigned long Id) {
        if (!RunTool({"xdotool", Manager ? "windowactivate" : "windowfocus", "--sync", std::to_string(Id)}))
            return false;
        return WaitFor([&] { return FocusWindow() == Id; });
    }
    void ClickAddVideo() { ASSERT_TRUE(Click(Left + 12 + 60, Top + 36 + 16)); }
    // The file dialog takes a path typed into it (its name box) and closes with Return; a second
    // time it closes with Esc. Keys pressed with Alt held would do neither.
    void TheFileDialogTakesKeys(const std::string& Clip) {
        ClickAddVideo();
        ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Open") != 0; })) << "the file dialog opens";
        ASSERT_TRUE(WaitFor([&] { return FocusWindow() == FindWindowOf(Pid, "Open"); }));
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", Clip}));
        ASSERT_TRUE(Keys({"Return"}));
        EXPECT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Open") == 0; })) << "the typed name is taken";
        if (FindWindowOf(Pid, "Open") != 0) return;
        WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }));
        ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Main; }));
        ClickAddVideo();
        ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Open") != 0; }));
        ASSERT_TRUE(WaitFor([&] { return FocusWindow() == FindWindowOf(Pid, "Open"); }));
        ASSERT_TRUE(Keys({"Escape"}));
        EXPECT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Open") == 0; })) << "Esc closes the dialog";
    }
    // The picker opened from the format edit; false when it does not show.
    bool OpenPicker() {
        if (!Click(Left + 76 + 100, Top + 520 + 13)) return false;
        pickerclicks::TPickerWindow picker;
        if (!pickerclicks::FindPicker(picker)) return false;
        SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
        return true;
    }
    bool PickerShown() { return FindWindow("ProfilePane") != 0; }
};

} // namespace

// Under a window manager, Alt+F4 closes the settings window; the manager takes the F4 and the
// window goes before Alt is let go, so the program never hears Alt go up. The keyboard that
// comes back to the main window types as it should: a path into the file dialog, then Esc.
TEST_F(OtherWindows, AfterAltF4UnderAWindowManagerKeysTypeWithoutAlt) {
    ASSERT_NO_FATAL_FAILURE(UnderOpenbox());
    const std::string clip = PatternClip("e2e-320x240-2s.mp4", 2, "320x240");
    ASSERT_FALSE(clip.empty());
    fs::copy_file(clip, Sources / "typed.mp4");
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_TRUE(Click(Left + 300, Top + 109));           // the row
    ASSERT_TRUE(Click(Left + 504 + 42, Top + 519 + 14)); // Settings
    ASSERT_NE(KeyboardWindow("Settings", 60), 0u) << "the settings window opens";
    ASSERT_TRUE(Keys({"alt+F4"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "Settings") == 0; })) << "Alt+F4 closes it";
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Main; })) << "the main window has the keyboard";
    ASSERT_NO_FATAL_FAILURE(TheFileDialogTakesKeys(Sources / "typed.mp4"));
}

// Without a window manager: Alt held in the program, let go while another program had the
// keyboard, and the keyboard given back.
TEST_F(OtherWindows, AltLetGoInAnotherProgramIsUpWhenTheKeyboardComesBack) {
    const std::string clip = PatternClip("e2e-320x240-2s.mp4", 2, "320x240");
    ASSERT_FALSE(clip.empty());
    fs::copy_file(clip, Sources / "typed.mp4");
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Main; }));
    TOtherProgram other(20, 20);
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(GiveKeyboard(Main));
    // One connection for all: the server takes the steps in this order.
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "alt", "windowfocus", "--sync", std::to_string(other.Id()),
                         "keyup", "alt", "windowfocus", "--sync", std::to_string(Main)}));
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Main; }));
    ASSERT_NO_FATAL_FAILURE(TheFileDialogTakesKeys(Sources / "typed.mp4"));
}

// A box with OK alone (the refusal of a Start without tasks, the list of files that could not
// be added) closes with Esc as with Return and its close button.
TEST_F(OtherWindows, ABoxWithOkAloneClosesWithEsc) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start, with no task
    ASSERT_NE(KeyboardWindow("Information", 60), 0u) << "a box says to add a task first";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; })) << "Esc closes the box";
    if (FindWindow("Information") != 0) ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    const std::string broken = Sources / "broken.mp4";
    std::ofstream(broken) << "not a video";
    TXdndSource drag;
    ASSERT_TRUE(drag.Ok());
    ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, {broken}));
    ASSERT_NE(KeyboardWindow("Information", 60), 0u) << "the file that could not be added is listed";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; })) << "Esc closes the list";
    EXPECT_TRUE(Running());
}

// The picker closes when the user clicks on another program's window or on the desktop, and
// when another program takes the keyboard; with and without a window manager.
class PickerAmongOthers : public OtherWindows, public ::testing::WithParamInterface<bool> {};

TEST_P(PickerAmongOthers, ClosesOnAClickOutsideAndWhenAnotherProgramTakesTheKeyboard) {
    if (GetParam()) {
        ASSERT_NO_FATAL_FAILURE(UnderOpenbox());
    }
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // Below the main window's right part, clear of it and of the picker.
    const TGeometry main = Geometry(Main);
    TOtherProgram other(main.X + main.Width - 200, main.Y + main.Height + 40);
    ASSERT_TRUE(other.Ok());
    ASSERT_TRUE(GiveKeyboard(Main));
    const auto [ox, oy] = other.Middle();
    ASSERT_TRUE(OpenPicker());
    ASSERT_TRUE(Click(ox, oy));
    EXPECT_TRUE(WaitFor([&] { return !PickerShown(); })) << "a click on another program's window closes it";
    if (PickerShown()) ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(WaitFor([&] { return !PickerShown(); }));

    ASSERT_TRUE(GiveKeyboard(Main));
    ASSERT_TRUE(OpenPicker());
    ASSERT_TRUE(Click(main.X + 40, main.Y + main.Height + 40)); // the desktop
    EXPECT_TRUE(WaitFor([&] { return !PickerShown(); })) << "a click on the desktop closes it";
    if (PickerShown()) ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(WaitFor([&] { return !PickerShown(); }));

    ASSERT_TRUE(GiveKeyboard(Main));
    ASSERT_TRUE(OpenPicker());
    ASSERT_TRUE(GiveKeyboard(other.Id()));
    EXPECT_TRUE(WaitFor([&] { return !PickerShown(); })) << "another program taking the keyboard closes it";
    // The program goes on: the picker opens and chooses again.
    if (PickerShown()) ASSERT_TRUE(Click(main.X + 40, main.Y + main.Height + 40));
    ASSERT_TRUE(GiveKeyboard(Main));
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PickerAmongOthers, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Openbox" : "None"; });
