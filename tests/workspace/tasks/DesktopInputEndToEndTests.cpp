// The running program under the user's own mouse and keyboard (skipped without DISPLAY): double
// clicks at the speeds people click, the wheel over a list nobody clicked yet, Space on a row far
// down, Tab through the window, the menus from the keyboard, Ctrl+A in an edit and the in-place
// rename. Every press is an X event through xdotool, as a desktop delivers it.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

void Pause(int Milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}
bool Keys(std::initializer_list<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), Names);
    return RunTool(argv);
}

class DesktopInput : public ProgramEndToEnd {
protected:
    static constexpr int RowHeight = 19;
    static constexpr int SourceX = 100, LengthX = 190, DestinationX = 440;
    int RowY(int Index) const { return Top + 115 + Index * RowHeight; }
    // The Stop button, enabled only while a preview plays or is paused.
    std::string StopButton() { return ScreenPixels(Left + 636, Top + 456, 28, 28); }
    // The visible rows of the task list.
    std::string Rows() { return ScreenPixels(Left + 40, Top + 107, 500, 380); }
    // Count copies of one short clip in the sources folder, named clip_001 and on.
    std::vector<std::string> Clips(int Count) {
        const std::string clip = PatternClip("e2e-input-160x120-1s.mp4", 1, "160x120");
        std::vector<std::string> files;
        for (int i = 1; i <= Count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "clip_%03d.mp4", i);
            files.push_back(Sources / name);
            fs::copy_file(clip, files.back());
        }
        return files;
    }
    bool DoubleClick(int X, int Y, int DelayMs) {
        return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y), "click", "--repeat",
                        "2", "--delay", std::to_string(DelayMs), "1"});
    }
};

} // namespace

// A double click on a row previews it, at the speeds people click, on its name and on its
// length, whether the row was selected before or not.
TEST_F(DesktopInput, ADoubleClickOnARowPreviewsIt) {
    const std::vector<std::string> clips = Clips(2);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    struct TCase {
        int Delay, X;
        bool SelectedBefore;
    };
    const TCase cases[] = {{30, SourceX, false}, {60, LengthX, false}, {100, SourceX, true},
                           {30, LengthX, true},  {60, SourceX, true},  {100, LengthX, false}};
    // The title names the chosen row whether it plays or not: a preview shows by Stop enabled.
    const std::string stopped = StopButton();
    int row = 0;
    for (const TCase& c : cases) {
        ASSERT_TRUE(WaitFor([&] { return StopButton() == stopped; }))
            << "the clip before played to its end";
        if (c.SelectedBefore) {
            ASSERT_TRUE(Click(Left + c.X, RowY(row)));
            Pause(700); // a click of its own, past the double-click time
        }
        ASSERT_TRUE(DoubleClick(Left + c.X, RowY(row), c.Delay));
        EXPECT_TRUE(WaitFor([&] { return StopButton() != stopped; }))
            << "row " << row << " previews after a double click at " << c.Delay << " ms on x " << c.X
            << (c.SelectedBefore ? ", selected before" : "");
        Pause(700);
        row = 1 - row;
    }
}

// The wheel over the task list scrolls it though nobody clicked it: it goes to the window under
// the pointer, not to the one with the focus.
TEST_F(DesktopInput, TheWheelScrollsTheListUnderThePointerUnclicked) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Clips(40)));
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(Left + LengthX), std::to_string(RowY(5))}));
    Pause(300);
    const std::string before = Rows();
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "3", "--delay", "40", "5"}));
    EXPECT_TRUE(WaitFor([&] { return Rows() != before; })) << "the rows scroll down";
    Shot("DesktopInput_wheel.png");
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "3", "--delay", "40", "4"}));
    EXPECT_TRUE(WaitFor([&] { return Rows() == before; })) << "and back up";
}

// Space on a row far down the list unticks it and leaves it selected where it was; a second
// Space ticks it again. Nothing else in the list moves.
TEST_F(DesktopInput, SpaceTogglesTheFocusedRowAndKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Clips(40)));
    // The list scrolled to its end (the wheel over it), then a row there clicked.
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(Left + LengthX), std::to_string(RowY(5))}));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "20", "--delay", "20", "5"}));
    Pause(500);
    ASSERT_NO_FATAL_FAILURE(Click(Left + LengthX, RowY(10)));
    Pause(700);
    Shot("DesktopInput_space_before.png");
    // The list without the row's check box, and the check box alone.
    auto listButBox = [&] {
        // The row's Destination cell (x 407 to 522) is left out too: an unticked row draws none.
        return ScreenPixels(Left + 20, Top + 107, 520, RowY(10) - Top - 107 - 8) +
               ScreenPixels(Left + 20, RowY(10) - 8, 8, 16) + ScreenPixels(Left + 56, RowY(10) - 8, 350, 16) +
               ScreenPixels(Left + 524, RowY(10) - 8, 16, 16) +
               ScreenPixels(Left + 20, RowY(10) + 8, 520, Top + 487 - RowY(10) - 8);
    };
    auto box = [&] { return ScreenPixels(Left + 30, RowY(10) - 8, 24, 16); };
    const std::string list = listButBox(), ticked = box();
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitFor([&] { return box() != ticked; })) << "the row's tick goes";
    Pause(500);
    Shot("DesktopInput_space_after.png");
    EXPECT_TRUE(listButBox() == list) << "the list stays where it was, the same row selected";
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitFor([&] { return box() == ticked; })) << "the tick comes back";
    EXPECT_TRUE(listButBox() == list);
}

// The menus from the keyboard, as on a desktop: Alt+F opens File on its first item, the arrows
// move in it and across the bar, Enter runs the item, Esc closes.
TEST_F(DesktopInput, MenusWorkFromTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    auto runs = [&](std::initializer_list<std::string> Names, const std::string& Window) {
        if (!Keys(Names)) return false;
        if (!WaitFor([&] { return FindWindow(Window) != 0; })) return false;
        Keys({"Escape"});
        return WaitFor([&] { return FindWindow(Window) == 0; });
    };
    // File's first item is "Add Files...", its second "Add Video Folder...".
    EXPECT_TRUE(runs({"alt+f", "Return"}, "Open")) << "Alt+F, Enter runs the first item";
    EXPECT_TRUE(runs({"alt+f", "Down", "Up", "Return"}, "Open")) << "Alt+F, Down, Up, Enter: the first";
    EXPECT_TRUE(runs({"alt+f", "Down", "Return"}, "Select the input folder"))
        << "Alt+F, Down, Enter: the second";
    // Right to Edit, Left back to File, which opens on its first item again.
    EXPECT_TRUE(runs({"alt+f", "Right", "Left", "Return"}, "Open")) << "Left and Right cross the bar";
    // Left from File wraps to Help; Right from there comes back to File.
    EXPECT_TRUE(runs({"alt+f", "Left", "Right", "Return"}, "Open"));
    // Esc closes the menu: the keys after it reach the window, not the menu.
    ASSERT_TRUE(Keys({"alt+f", "Escape"}));
    Pause(300);
    ASSERT_TRUE(Keys({"Down", "Return"}));
    Pause(1000);
    EXPECT_EQ(FindWindow("Select the input folder"), 0u) << "the menu was closed";
    Shot("DesktopInput_menus.png");
}

// Ctrl+A selects all of a spin edit's text: typing then replaces it. The crop width of the
// editor, "160", becomes "80".
TEST_F(DesktopInput, CtrlASelectsAllInASpinEdit) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Clips(1)));
    ASSERT_TRUE(Click(Left + 100, RowY(0)));
    Pause(600);
    ASSERT_TRUE(Click(Left + 140 + 48, Top + 36 + 16)); // Edit
    unsigned long editor = 0;
    ASSERT_TRUE(WaitFor([&] { return (editor = FindWindow("Edit Video")) != 0; })) << "the editor opens";
    Pause(1000);
    const TGeometry g = Geometry(editor);
    const int x = g.X + 150, y = g.Y + 507; // in the width's text, after its digits
    auto width = [&] { return ScreenPixels(x - 24, y - 8, 60, 16); };
    ASSERT_TRUE(Click(x, y));
    Pause(300);
    ASSERT_TRUE(Keys({"ctrl+a", "8", "0"}));
    Pause(500);
    Shot("DesktopInput_ctrl_a.png");
    const std::string typed = width();
    // The same text typed over a selection made without Ctrl+A looks the same (the caret blinks:
    // the two meet when it is in the same phase).
    ASSERT_TRUE(Keys({"End", "shift+Home", "8", "0"}));
    EXPECT_TRUE(WaitFor([&] { return width() == typed; })) << "Ctrl+A then 80 gives 80";
}

// Renaming in place: a click on a row's length, a click on its Destination a while later and
// another soon after edit the output name, never the source's; Enter ends the edit and starts
// nothing. The rows keep their look while the editor is open.
TEST_F(DesktopInput, RenamingEditsTheDestinationAndStartsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Clips(3)));
    auto cell = [&](int X, int Width) { return ScreenPixels(Left + X, RowY(1) - 8, Width, 16); };
    auto otherRows = [&] { return ScreenPixels(Left + 20, RowY(2) - 8, 520, RowHeight); };
    ASSERT_TRUE(Click(Left + LengthX, RowY(1)));
    Pause(1200);
    const std::string source = cell(60, 90), rows = otherRows();
    const std::string destination = cell(DestinationX - 20, 60);
    ASSERT_TRUE(Click(Left + DestinationX, RowY(1)));
    Pause(300);
    ASSERT_TRUE(Click(Left + DestinationX, RowY(1)));
    Pause(1000);
    Shot("DesktopInput_rename_open.png");
    EXPECT_TRUE(otherRows() == rows) << "the other rows keep their look while the editor is open";
    ASSERT_TRUE(Keys({"ctrl+a", "r", "e", "n", "a", "m", "e", "d", "Return"}));
    Pause(1500);
    Shot("DesktopInput_rename_done.png");
    EXPECT_EQ(FindWindow("Converter"), 0u) << "Enter ended the edit and started no batch";
    EXPECT_TRUE(cell(60, 90) == source) << "the source's caption stays";
    EXPECT_FALSE(cell(DestinationX - 20, 60) == destination) << "the destination took the new name";
    EXPECT_TRUE(otherRows() == rows);
}

// Tab goes round the window as on a desktop: every stop shows where the keyboard is (no press
// lands on something unseen), and the windowless Edit and Clip buttons and the Compare link are
// among the stops.
TEST_F(DesktopInput, TabReachesEveryControlAndShowsWhere) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Clips(1)));
    ASSERT_TRUE(Click(Left + LengthX, RowY(0)));
    Pause(700);
    auto window = [&] {
        return ScreenPixels(Left, Top, FormValue("ClientWidth"), FormValue("ClientHeight"));
    };
    struct TPlace {
        const char* Name;
        int X, Y, Width, Height;
        std::string Idle;
        bool Reached = false;
    };
    TPlace places[] = {{"Edit", 140, 36, 96, 32},
                       {"Clip", 244, 36, 96, 32},
                       {"Compare", 700, 6, 80, 16},
                       {"Volume", 876, 460, 72, 20}};
    for (TPlace& p : places)
        p.Idle = ScreenPixels(Left + p.X, Top + p.Y, p.Width, p.Height);
    std::string before = window();
    int unseen = 0;
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(Keys({"Tab"}));
        std::string now;
        // The stop shows itself: the window changes (waited for, a paint may come late).
        if (!WaitFor([&] { return (now = window()) != before; })) {
            ++unseen;
            Shot("DesktopInput_tab_unseen_" + std::to_string(i) + ".png");
        }
        before = now.empty() ? window() : now;
        for (TPlace& p : places)
            if (!p.Reached && ScreenPixels(Left + p.X, Top + p.Y, p.Width, p.Height) != p.Idle) {
                p.Reached = true;
                Shot(std::string("DesktopInput_tab_") + p.Name + ".png");
            }
    }
    EXPECT_EQ(unseen, 0) << "Tab stopped on something that does not show";
    for (const TPlace& p : places)
        EXPECT_TRUE(p.Reached) << p.Name << " is reached by Tab";
    // On the volume bar, Home moves its slider from the middle to the start.
    const TPlace& volume = places[3];
    auto volumeNow = [&] {
        return ScreenPixels(Left + volume.X, Top + volume.Y, volume.Width, volume.Height);
    };
    for (int i = 0; i < 24 && volumeNow() == volume.Idle; ++i) {
        ASSERT_TRUE(Keys({"Tab"}));
        WaitFor([&] { return volumeNow() != volume.Idle; }, 1);
    }
    const std::string focused = volumeNow();
    ASSERT_NE(focused, volume.Idle);
    ASSERT_TRUE(Keys({"Home"}));
    EXPECT_TRUE(WaitFor([&] { return volumeNow() != focused; })) << "Home moves the focused volume bar";
    Shot("DesktopInput_volume_home.png");
    // On Edit, Enter clicks it: the editor opens.
    const TPlace& edit = places[0];
    for (int i = 0; i < 24 && ScreenPixels(Left + edit.X, Top + edit.Y, edit.Width, edit.Height) == edit.Idle;
         ++i) {
        ASSERT_TRUE(Keys({"Tab"}));
        Pause(200);
    }
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Edit Video") != 0; })) << "Enter on Edit opens the editor";
}
