// The preview of the running program (skipped without DISPLAY): the title names the chosen row,
// played or not, and a stopped preview hides its empty view, after a Stop as after a batch.
// Input is the user's: a drop, a double click on the row, the Stop button, the picker, Start,
// Return.
#include "tests/workspace/common/ProgramEndToEnd.h"

using namespace e2e;

namespace {
class PreviewEndToEnd : public ProgramEndToEnd {
protected:
    // The title above the view, the view itself and the time, as the form places them.
    std::string Title() { return ScreenPixels(Left + 604, Top + 78, 344, 16); }
    std::string View() { return ScreenPixels(Left + 604, Top + 100, 344, 324); }
    std::string Time() { return ScreenPixels(Left + 720, Top + 462, 120, 16); }
    // The dropped clip's row, double-clicked: it plays once the time shows more than the idle
    // "00:00:00/00:00:00".
    void PlayTheRow() {
        const std::string idle = Time();
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(Left + 100), std::to_string(Top + 115),
                             "click", "--repeat", "2", "--delay", "30", "1"}));
        ASSERT_TRUE(WaitFor([&] { return Time() != idle; })) << "the row plays";
    }
};

// The share of pixels no brighter than a dark grey.
double DarkShare(const std::string& Rgb) {
    if (Rgb.size() < 3) return 0;
    size_t dark = 0;
    for (size_t i = 0; i + 2 < Rgb.size(); i += 3) {
        const auto* p = reinterpret_cast<const unsigned char*>(Rgb.data() + i);
        if (p[0] + p[1] + p[2] < 3 * 64) ++dark;
    }
    return static_cast<double>(dark) / static_cast<double>(Rgb.size() / 3);
}
} // namespace

TEST_F(PreviewEndToEnd, AfterABatchTheViewIsHiddenAndTheChosenRowNamed) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    const std::string idleTitle = Title();
    ASSERT_FALSE(idleTitle.empty());
    EXPECT_GT(DarkShare(View()), 0.95) << "the dark view is there from the start";

    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_TRUE(WaitFor([&] { return Title() != idleTitle; })) << "the added row, chosen, is named";
    const std::string named = SteadyPixels(Left + 604, Top + 78, 344, 16);
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    EXPECT_TRUE(Title() == named) << "the row that plays is named as before";

    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_TRUE(WaitFor([&] { return DarkShare(View()) < 0.5; })) << "the stopped view is hidden";
    Shot("MainForm_after_batch.png");
    EXPECT_TRUE(Title() == named) << "the row still chosen is named";
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"e2e-320x240-20s.mp4"}));
}

// Stop pressed with the row still chosen: the title goes on naming it, and the empty dark view
// gives way to the window behind it.
TEST_F(PreviewEndToEnd, StoppedWithTheRowChosenTheTitleNamesItAndTheViewHides) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const std::string idleTime = Time();
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    const std::string named = SteadyPixels(Left + 604, Top + 78, 344, 16);
    Shot("MainForm_preview_playing.png");

    ASSERT_TRUE(Click(Left + 636 + 14, Top + 456 + 14)); // Stop
    ASSERT_TRUE(WaitFor([&] { return Time() == idleTime; })) << "the stop sets the time back";
    const std::string view = SteadyPixels(Left + 604, Top + 100, 344, 324);
    Shot("MainForm_preview_stopped.png");
    EXPECT_LT(DarkShare(view), 0.5) << "the empty dark view is hidden";
    EXPECT_TRUE(Title() == named) << "the title names the row still chosen";
}

// The burn button clicked twice while the interface is busy (the program held still while the
// clicks are given): the first click stops the preview and, while it lets the player go, takes
// the second, which opens the tool window over it; closing that one comes back to the first,
// which must find the player gone, and the program go on (it ended by a fault before).
TEST_F(PreviewEndToEnd, BurnClickedTwiceWhileBusyLeavesTheProgramRunning) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    ASSERT_EQ(kill(Pid, SIGSTOP), 0);
    const bool clicked = RunTool(
        {"xdotool", "mousemove", std::to_string(Left + 700 + 30), std::to_string(Top + 36 + 12), "click", "1",
         "mousemove", std::to_string(Left + 700 + 50), std::to_string(Top + 36 + 20), "click", "1"});
    ASSERT_EQ(kill(Pid, SIGCONT), 0);
    ASSERT_TRUE(clicked);
    // Each tool window that opens is closed by Esc until none is left.
    for (int i = 0; i < 2; ++i) {
        unsigned long tools = 0;
        if (!WaitFor([&] { return !Running() || (tools = FindWindow("(ToolsForm|Burn to DVD)")) != 0; }, 20))
            break;
        ASSERT_TRUE(Running()) << "the program ended";
        ASSERT_NE(KeyboardWindow("(ToolsForm|Burn to DVD)", kEventWaitSeconds), 0u);
        ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return !Running() || FindWindow("(ToolsForm|Burn to DVD)") != tools; }));
    }
    ASSERT_TRUE(Running()) << "the program ended";
    ASSERT_NE(FindWindowOf(Pid, "Video Converter"), 0u);
}
