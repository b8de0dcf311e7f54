// The preview of the running program (skipped without DISPLAY): the title names the chosen row,
// played or not; whenever nothing plays (a Stop, a clip played to its end, a batch, the DVD
// window) the preview's place looks as it does at start, and a sound-only row shows no picture,
// in full screen or after it. Input is the user's: a drop, double clicks, the Pause, Stop and
// burn buttons, the picker, Start, Return, Space, Esc.
#include "tests/workspace/common/ProgramEndToEnd.h"

using namespace e2e;

namespace {
class PreviewEndToEnd : public ProgramEndToEnd {
protected:
    // The title above the view, the view itself, the time and the play button, as the form
    // places them.
    std::string Title() { return ScreenPixels(Left + 604, Top + 78, 344, 16); }
    std::string View() { return ScreenPixels(Left + 604, Top + 100, 344, 324); }
    std::string Time() { return ScreenPixels(Left + 720, Top + 462, 120, 16); }
    std::string PlayButton() { return ScreenPixels(Left + 604, Top + 456, 28, 28); }
    std::string SteadyPlayButton() { return SteadyPixels(Left + 604, Top + 456, 28, 28); }
    // Row Index of the task list, double-clicked: it plays once the time shows more than the
    // idle "00:00:00/00:00:00".
    void PlayTheRow(int Index = 0) {
        const std::string idle = Time();
        ASSERT_TRUE(DoubleClickAt(Left + 100, Top + 115 + 19 * Index));
        ASSERT_TRUE(WaitFor([&] { return Time() != idle; })) << "the row plays";
    }
    // The preview's place as the program shows it at start, before anything is dropped.
    void KeepTheStartLook() {
        StartLook = SteadyPixels(Left + 604, Top + 100, 344, 324);
        ASSERT_FALSE(StartLook.empty());
    }
    // Nothing plays: the place looks as it did at start.
    void ExpectTheStartLook(const std::string& After) {
        EXPECT_TRUE(WaitFor([&] { return View() == StartLook; }))
            << "after " << After << " the idle preview looks as at start";
    }
    std::string StartLook;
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

// A clip as cameras write them (libx264's default preset, so with B-frames) of the test pattern
// and a tone.
std::string CameraClip(const std::string& Name, int Seconds) {
    const std::string d = std::to_string(Seconds);
    return media::test::GeneratedFile(
        Name, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p",
               "-c:a", "aac", "-shortest"});
}
} // namespace

TEST_F(PreviewEndToEnd, AfterABatchTheIdleViewLooksAsAtStartAndTheChosenRowIsNamed) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    const std::string idleTitle = Title();
    ASSERT_FALSE(idleTitle.empty());
    ASSERT_NO_FATAL_FAILURE(KeepTheStartLook());
    EXPECT_GT(DarkShare(StartLook), 0.95) << "the dark view is there from the start";

    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_TRUE(WaitFor([&] { return Title() != idleTitle; })) << "the added row, chosen, is named";
    const std::string named = SteadyPixels(Left + 604, Top + 78, 344, 16);
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    EXPECT_TRUE(Title() == named) << "the row that plays is named as before";

    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    ExpectTheStartLook("the batch");
    Shot("MainForm_after_batch.png");
    EXPECT_TRUE(Title() == named) << "the row still chosen is named";
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"e2e-320x240-20s.mp4"}));
}

// Stop pressed with the row still chosen: the title goes on naming it, and the empty view looks
// as at start.
TEST_F(PreviewEndToEnd, StoppedWithTheRowChosenTheTitleNamesItAndTheViewLooksAsAtStart) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(KeepTheStartLook());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const std::string idleTime = Time();
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    const std::string named = SteadyPixels(Left + 604, Top + 78, 344, 16);
    Shot("MainForm_preview_playing.png");

    ASSERT_TRUE(Click(Left + 636 + 14, Top + 456 + 14)); // Stop
    ASSERT_TRUE(WaitFor([&] { return Time() == idleTime; })) << "the stop sets the time back";
    ExpectTheStartLook("Stop");
    Shot("MainForm_preview_stopped.png");
    EXPECT_TRUE(Title() == named) << "the title names the row still chosen";
}

// A clip played to its end: the play button comes back, and so does the look of the start.
TEST_F(PreviewEndToEnd, PlayedToItsEndTheIdleViewLooksAsAtStart) {
    const std::string clip = CameraClip("e2e-camera-320x240-3s.mp4", 3);
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(KeepTheStartLook());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const std::string play = SteadyPlayButton();
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    ASSERT_TRUE(WaitFor([&] { return PlayButton() != play; })) << "the button shows Pause";
    ASSERT_TRUE(WaitFor([&] { return PlayButton() == play; })) << "the clip plays to its end";
    ExpectTheStartLook("the clip's end");
    Shot("MainForm_preview_played_to_end.png");
}

// The DVD window opened while a clip plays stops it; closed, the main window's preview is idle.
TEST_F(PreviewEndToEnd, BackFromTheDvdWindowTheIdleViewLooksAsAtStart) {
    const std::string clip = CameraClip("e2e-camera-320x240-3s.mp4", 3);
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(KeepTheStartLook());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    ASSERT_NO_FATAL_FAILURE(PlayTheRow());
    ASSERT_TRUE(Click(Left + 700 + 40, Top + 36 + 16)); // Burn DVD
    const std::string dvd = "(ToolsForm|Burn to DVD)";
    ASSERT_NE(KeyboardWindow(dvd, kEventWaitSeconds), 0u) << "the DVD window opens";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow(dvd) == 0; })) << "the DVD window closes";
    ExpectTheStartLook("the DVD window");
    Shot("MainForm_preview_after_dvd_window.png");
}

// Full screen on a clip followed by a sound-only row: at the clip's end the next row plays and
// the full screen shows no picture; Esc brings back a view without any piece of the clip's.
// The clip is paused before the double click and goes on in full screen: a busy machine that
// takes the double click late must not let the clip end before full screen.
TEST_F(PreviewEndToEnd, FullScreenMovedOnToASoundOnlyRowShowsNoPictureBeforeOrAfterEsc) {
    const std::string clip = CameraClip("e2e-camera-320x240-8s.mp4", 8);
    const std::string tone = media::test::GeneratedFile(
        "e2e-tone-30s.mp3",
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=30", "-c:a", "libmp3lame"});
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(tone.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip, tone}));
    const std::string play = SteadyPlayButton();
    ASSERT_NO_FATAL_FAILURE(PlayTheRow(0));
    ASSERT_TRUE(WaitFor([&] { return PlayButton() != play; })) << "the button shows Pause";
    const std::string pause = SteadyPlayButton();
    // Pause, the pointer then moved off the button: it shows Play (focused) once it holds still.
    ASSERT_TRUE(
        RunTool({"xdotool", "mousemove", std::to_string(Left + 604 + 14), std::to_string(Top + 456 + 14),
                 "click", "1", "mousemove", std::to_string(Left + 100), std::to_string(Top + 300)}));
    ASSERT_TRUE(WaitFor([&] { return PlayButton() != pause && SteadyPlayButton() != pause; }))
        << "the clip is paused";
    const std::string named = SteadyPixels(Left + 604, Top + 78, 344, 16);
    // The clip's colour bars where the list stands, which the list has none of: a list drawn
    // anew is no full screen.
    auto bars = [&] {
        return ScreenCount(Left + 12, Top + 76, 580, 300, [](const TRgb& c) {
                   return std::max({c.R, c.G, c.B}) - std::min({c.R, c.G, c.B}) > 200;
               }) > 580 * 300 / 3;
    };
    ASSERT_FALSE(bars()) << "the list shows no colour bars";
    // A double click on the view: full screen over the whole window.
    ASSERT_TRUE(DoubleClickAt(Left + 604 + 172, Top + 100 + 120));
    // The clip's picture, full screen, covers the list; when the sound-only row plays next the
    // full screen shows black there.
    ASSERT_TRUE(WaitFor(bars)) << "the clip's picture covers the window";
    // Space, given to the full screen, lets the clip go on to its end.
    ASSERT_TRUE(RunTool(
        {"xdotool", "mousemove", std::to_string(Left + 100), std::to_string(Top + 300), "key", "space"}));
    EXPECT_TRUE(WaitFor([&] {
        const auto c = ScreenColour(Left + 12, Top + 76);
        return ScreenBlank(Left + 12, Top + 76, 580, 300) && c.R + c.G + c.B < 30;
    })) << "the sound-only row's full screen shows no picture";
    Shot("MainForm_fullscreen_sound_row.png");
    ASSERT_TRUE(RunTool(
        {"xdotool", "mousemove", std::to_string(Left + 100), std::to_string(Top + 300), "key", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return !ScreenBlank(Left + 12, Top + 76, 580, 428); }))
        << "full screen is left";
    ASSERT_TRUE(WaitFor([&] { return Title() != named; })) << "the sound-only row is named";
    const std::string view = SteadyPixels(Left + 604, Top + 100, 344, 324);
    Shot("MainForm_after_fullscreen_sound_row.png");
    EXPECT_GT(DarkShare(view), 0.99) << "no piece of the clip's last picture is left in the view";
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
