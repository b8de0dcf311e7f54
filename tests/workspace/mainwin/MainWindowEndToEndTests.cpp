// The main window as a user meets it, on the real display (skipped without DISPLAY): the links
// of its top row reach the desktop's opener, the play button's hint names what a press does, a
// combo box's button looks hot only while the pointer is on it, and the keyboard opens the task
// list's menu at its selected row.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {
class MainWindowEndToEnd : public ProgramEndToEnd {
protected:
    // The client area's origin from the window's top left: the Default skin's frame is 33 pixels
    // above the client and 1 to its left.
    void FindClient() {
        const TGeometry g = Geometry(Main);
        ClientX = g.X + 1;
        ClientY = g.Y + 33;
    }
    // The window named Name once it shows (0 when it does not).
    static unsigned long WaitForWindow(const std::string& Name) {
        unsigned long w = 0;
        WaitFor([&] { return (w = FindWindow(Name)) != 0; });
        return w;
    }
    bool MoveTo(int X, int Y) {
        return RunTool({"xdotool", "mousemove", std::to_string(ClientX + X), std::to_string(ClientY + Y)});
    }
    // A visible window of the program without a name: an open menu (hints carry their text).
    unsigned long OpenMenu() {
        return SearchWindow({"--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name", "^$"});
    }
    int ClientX = 0, ClientY = 0;
};
} // namespace

// A real click on each link of the top row hands its page to the opener: Compare as Like and
// Share do (the menu bar beside them must not take their clicks).
TEST_F(MainWindowEndToEnd, TheTopRowLinksReachTheOpener) {
    const std::string opened = Home / "opened.txt", opener = Home / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    Start({"VC_TEST_SHELL_OPENER=" + opener});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    FindClient();
    struct TLink {
        int X, Y;
        const char* Page;
    } links[] = {{760, 14, "/compare/"}, {828, 14, "videoconverter.example.org"}, {910, 14, "/share/"}};
    for (const TLink& l : links) {
        SCOPED_TRACE(l.Page);
        const std::string before = ReadAll(opened);
        ASSERT_TRUE(MoveTo(l.X, l.Y));
        ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
        std::string text;
        // The opener writes its whole line after the click was handled.
        EXPECT_TRUE(WaitFor([&] {
            return (text = ReadAll(opened)).size() > before.size() && text.back() == '\n';
        })) << "the opener was not called";
        EXPECT_NE(text.find(l.Page, before.size()), std::string::npos) << text;
    }
}

// The play button's hint says what a press does: "Pause" while the preview plays, "Play" when
// it is paused. The mouse rests on the button: its hint shows, a click takes it away, and the
// hint that comes back names the new face.
TEST_F(MainWindowEndToEnd, ThePlayButtonsHintFollowsItsFace) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    FindClient();
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const int playX = 616, playY = 468;
    ASSERT_TRUE(MoveTo(playX, playY));
    ASSERT_NE(WaitForWindow("Play"), 0u) << "the resting mouse shows the hint";
    for (const char* hint : {"Pause", "Play"}) {
        SCOPED_TRACE(hint);
        const std::string before = hint[1] == 'a' ? "Play" : "Pause";
        ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return FindWindow(before) == 0; })) << "the old hint stays";
        EXPECT_NE(WaitForWindow(hint), 0u) << "the hint names what a press does";
        Shot(std::string("MainWindow_play_hint_") + hint + ".png");
    }
}

// The output folder box's drop-down button lights up under the pointer and, once the pointer
// leaves it (over the box's own edit, or straight out of the window), shows its normal picture
// again.
TEST_F(MainWindowEndToEnd, TheComboButtonCoolsWhenThePointerLeaves) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // cbOutputDir: 76, 556, 420 x 26; its button is the right end, the edit the rest.
    auto button = [&] { return ScreenPixels(Left + 478, Top + 561, 14, 16); };
    auto moveTo = [](int X, int Y) {
        return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y)});
    };
    // A picture that holds for two looks in a row (a fade has ended).
    auto settled = [&](const std::function<bool(const std::string&)>& Wanted, std::string& Seen) {
        return WaitFor([&] {
            std::string now = button();
            const bool held = !now.empty() && now == Seen && Wanted(now);
            Seen = std::move(now);
            return held;
        });
    };
    ASSERT_TRUE(moveTo(5, 5));
    std::string normal;
    ASSERT_TRUE(settled([](const std::string&) { return true; }, normal));
    std::string hot;
    const struct {
        const char* Name;
        int X, Y;
    } away[] = {{"over the edit", Left + 200, Top + 569}, {"out of the window", 5, 5}};
    for (const auto& a : away) {
        SCOPED_TRACE(a.Name);
        ASSERT_TRUE(moveTo(Left + 486, Top + 569));
        ASSERT_TRUE(settled([&](const std::string& P) { return P != normal; }, hot))
            << "the button lights up";
        ASSERT_TRUE(moveTo(a.X, a.Y));
        std::string now;
        EXPECT_TRUE(settled([&](const std::string& P) { return P == normal; }, now))
            << "the button stays lit after the pointer left it ("
            << (now == hot    ? "the hot picture"
                : now.empty() ? "no picture read"
                              : "another picture")
            << ")";
        Shot(std::string("MainWindow_combo_button_") + (a.X == 5 ? "outside" : "edit") + ".png");
    }
}

// The banner at the top plays its frames: its picture changes while nobody touches the window.
TEST_F(MainWindowEndToEnd, TheBannerPlaysItsFrames) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // ImgGif: 560, 2, as large as the picture (160 x 24).
    auto banner = [&] { return ScreenPixels(Left + 560, Top + 2, 160, 24); };
    const std::string first = SteadyPixels(Left + 560, Top + 2, 160, 24, 5);
    std::string now;
    EXPECT_TRUE(WaitFor([&] { return !(now = banner()).empty() && now != first; }))
        << "the banner keeps one picture";
}

// Shift+F10 and the menu key on a selected row of the task list open the list's own menu at the
// middle of that row, as the right button opens it there (not the File menu of the bar); Escape
// closes it again.
TEST_F(MainWindowEndToEnd, TheKeyboardOpensTheTaskListsMenuAtTheSelectedRow) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    // The row's band: where a strip down the list changes when a click selects the row. The
    // pointer then leaves the window, so that no hint shows.
    const int x = Left + 100, listTop = Top + 76, listHeight = 428;
    const std::string before = SteadyPixels(x, listTop, 1, listHeight);
    ASSERT_TRUE(Click(x, Top + 115));
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "2", "2"}));
    std::string after;
    ASSERT_TRUE(WaitFor([&] {
        after = SteadyPixels(x, listTop, 1, listHeight);
        return !after.empty() && after.size() == before.size() && after != before;
    })) << "the click selects the row";
    int first = -1, last = -1;
    for (int y = 0; y < listHeight; ++y)
        if (after.compare(y * 3, 3, before, y * 3, 3) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    ASSERT_EQ(OpenMenu(), 0u);
    for (const char* key : {"shift+F10", "Menu"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(RunTool({"xdotool", "key", key}));
        unsigned long menu = 0;
        EXPECT_TRUE(WaitFor([&] { return (menu = OpenMenu()) != 0; })) << "no menu opens";
        if (!menu) continue;
        const TGeometry g = Geometry(menu);
        EXPECT_GE(g.Y, listTop + first) << "the menu opens above the row";
        EXPECT_LE(g.Y, listTop + last) << "the menu opens below the row";
        EXPECT_GT(g.X, Left + 12) << "the menu opens left of the list";
        EXPECT_LT(g.X, Left + 12 + 580) << "the menu opens right of the list";
        Shot(std::string("MainWindow_keyboard_menu_") + (key[0] == 's' ? "shift_f10" : "menu_key") + ".png");
        ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
        EXPECT_TRUE(WaitFor([&] { return OpenMenu() == 0; })) << "Escape closes the menu";
    }
    EXPECT_TRUE(Running());
}

// The menu bar draws its own buttons: the one under the pointer is filled light grey and framed
// in blue, and nothing of that stays once the pointer has left the bar.
TEST_F(MainWindowEndToEnd, TheMenuBarsButtonUnderThePointerIsFilledAndFramed) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // tbMenuList: 6, 0, 420 x 26, its buttons from its left edge; File is the first.
    auto count = [&](const TRgb& C) {
        return ScreenCount(Left + 6, Top, 420, 26,
                           [&](const TRgb& P) { return P.R == C.R && P.G == C.G && P.B == C.B; });
    };
    const TRgb fill{204, 207, 210}, frame{49, 105, 198};
    auto moveTo = [](int X, int Y) {
        return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y)});
    };
    ASSERT_TRUE(moveTo(5, 5));
    SteadyPixels(Left + 6, Top, 420, 26);
    EXPECT_EQ(count(fill) + count(frame), 0) << "no button is lit before the pointer comes";
    ASSERT_TRUE(moveTo(Left + 6 + 10, Top + 13));
    int filled = 0, framed = 0;
    EXPECT_TRUE(WaitFor([&] {
        filled = count(fill);
        framed = count(frame);
        return filled > 100 && framed > 40;
    })) << "the button under the pointer: "
        << filled << " filled and " << framed << " frame pixels";
    Shot("MainWindow_menu_bar_hot.png");
    ASSERT_TRUE(moveTo(5, 5));
    EXPECT_TRUE(WaitFor([&] { return count(fill) + count(frame) == 0; })) << "the button stays lit";
}
