// The program as a user runs it, on the real display (skipped without DISPLAY): two generated
// clips and one file that breaks after it was added are dropped on the main window, MP4 is
// picked in the format picker and Start pressed, all by synthetic input; the batch window runs
// to its end. Both outputs decode with the clips' length, the broken file is reported with its
// reason, and nothing else is left in the output folder. A second run adds a clip, previews it,
// converts it and ends by a stop signal, with nothing for the sanitizers to report.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {
class EndToEnd : public ProgramEndToEnd {
protected:
    // The held source first, so the run lasts until the test cuts it short.
    std::vector<std::string> HeldFirst(std::vector<std::string> Clips) {
        const std::string held = HeldClip();
        if (held.empty() || Clips.empty()) return {};
        Clips.insert(Clips.begin(), Sources / "held.mp4");
        fs::copy_file(held, Clips.front());
        return Clips;
    }
    // The batch form's client area is 520x336; Pause lies at 340,296 (80x28) in it.
    std::pair<int, int> PauseAt(unsigned long Batch) {
        const TGeometry g = Geometry(Batch);
        const int border = (g.Width - 520) / 2;
        return {g.X + border + 340, g.Y + g.Height - border - 336 + 296};
    }
    std::string PauseLook(unsigned long Batch) {
        auto [x, y] = PauseAt(Batch);
        return ScreenPixels(x, y, 80, 28);
    }
    // Sends the input that ends with the pointer on Pause, and waits until Pause shows it: the
    // program takes its input in order, so everything sent before has been taken too.
    void SendUntilPauseShowsIt(unsigned long Batch, const std::function<bool(int X, int Y)>& Send) {
        auto [x, y] = PauseAt(Batch);
        std::string before;
        ASSERT_TRUE(WaitFor([&] { return Drawn(before = PauseLook(Batch)); })) << "Pause is drawn";
        ASSERT_TRUE(Send(x + 40, y + 14));
        ASSERT_TRUE(WaitFor([&] { return PauseLook(Batch) != before; })) << "the program takes its input";
    }
    // The end box answered by Return; a failed task kept the batch window, whose default
    // button (Close) takes the next Return.
    void EndTheFailedRun() {
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 240)) << "the run ends";
        ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
        ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    }
    // More than one colour there.
    static bool Drawn(const std::string& Pixels) {
        for (size_t i = 3; i + 3 <= Pixels.size(); i += 3)
            if (Pixels.compare(i, 3, Pixels, 0, 3) != 0) return true;
        return false;
    }
    // Three twelve-second 640x360 clips in the sources folder.
    std::vector<std::string> ThreeLongClips() {
        const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
        std::vector<std::string> clips;
        if (clip.empty()) return clips;
        for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) {
            clips.push_back(Sources / name);
            fs::copy_file(clip, clips.back());
        }
        return clips;
    }
};
} // namespace

TEST_F(EndToEnd, TwoClipsAndABrokenFileConvertedToMP4) {
    using media::test::FixturePath;
    using media::test::TFixture;
    const std::string first = Sources / "first.mp4", second = Sources / "second.mkv",
                      broken = Sources / "broken.mp4";
    fs::copy_file(FixturePath(TFixture::Mp4), first);
    fs::copy_file(FixturePath(TFixture::Mkv), second);
    fs::copy_file(FixturePath(TFixture::Mp4), broken);
    Start();
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({first, second, broken}));
    // The third file breaks after it was added.
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5A');
    ASSERT_NO_FATAL_FAILURE(PickMp4());

    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") != 0; })) << "the batch window opens";
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindow("Information")) != 0; }, 120)) << "the run ends";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Shot("EndToEnd_batch_end.png");
    // The message box has the focus: its OK button takes Return.
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    // A file failed: the batch window stays with the reasons until the user closes it; its
    // Close button is the default one.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_NE(FindWindow("Converter"), 0u) << "the batch window stays for reading";
    Shot("EndToEnd_batch_reasons.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";

    const std::string out = Home / "Video Converter/Output";
    const std::vector<std::string> files = OutputFiles();
    EXPECT_EQ(files, std::vector<std::string>({"first.mp4", "second.mp4"})) << "nothing else is left";
    for (const std::string& f : files)
        EXPECT_NEAR(Duration(out + "/" + f), 2.0, 0.15) << f;
    const std::string log = ReadAll(Program / "Log/Log.txt");
    EXPECT_NE(log.find("FileName: broken.mp4  Conversion Error: cannot read " + broken), std::string::npos)
        << log;
    EXPECT_NE(log.find("Finish Converter"), std::string::npos);
    // Every window shown (adding, the batch, the boxes) found its skin item without a fault.
    EXPECT_EQ(log.find("Skin: "), std::string::npos) << log;
}

// A clip without sound converted to the first format of the Audio category (MP3): the task
// fails saying the clip has no sound, in the log and on its row, not that it cannot be read.
TEST_F(EndToEnd, AClipWithoutSoundToAnAudioFormatSaysItHasNoSound) {
    const std::string silent = Sources / "silent.mp4";
    fs::copy_file(media::test::FixturePath(media::test::TFixture::VideoOnly), silent);
    Start();
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({silent}));
    ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13)); // the format edit opens the picker
    pickerclicks::TPickerWindow picker;
    ASSERT_TRUE(pickerclicks::FindPicker(picker));
    SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
    ASSERT_TRUE(pickerclicks::ClickCategory(picker, 6)); // "Audio"
    SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
    ASSERT_TRUE(pickerclicks::ClickFirstFormat(picker));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("ProfilePane") == 0; }, 30));
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadAll(Program / "videoconverter.ini").find("RecentFormatId=60") != std::string::npos;
        },
        30))
        << "MP3 is chosen";
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    // The one task fails at once: the end box may come before the batch window is found.
    ASSERT_NE(KeyboardWindow("Information", 120), 0u) << "the run ends";
    Shot("EndToEnd_no_sound_end.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }, 30));
    const std::string log = ReadAll(Program / "Log/Log.txt");
    EXPECT_NE(log.find("FileName: silent.mp3  Conversion Error: " + silent + " has no sound to convert."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("cannot read " + silent), std::string::npos) << log;
    const fs::path out = Home / "Video Converter/Output";
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

// The State column cuts a failed row's reason off; the real mouse resting on the row shows the
// whole reason in the program's hint window (its caption is the hint). The mouse rests on the
// second row while the first converts: when the second fails, its hint shows with no further
// move. After the run, leaving for a good row and coming back shows it again. The first row is
// held until the mouse rests; the second is cut short halfway: it opens, then ends five seconds
// early.
TEST_F(EndToEnd, TheMouseRestingOnAFailedRowShowsItsWholeReason) {
    const std::string whole = media::test::GeneratedFile(
        "e2e-faststart-10s.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=10", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
    const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(clip.empty());
    const std::string cut = Sources / "cut.mp4", longer = Sources / "longer.mp4";
    fs::copy_file(whole, cut);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    fs::copy_file(clip, longer);
    const std::vector<std::string> rows = HeldFirst({cut, longer});
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(rows));
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start, with the shipped MP4 format
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    // The rows: below the caption (33), the list's top (34) and its column titles.
    const TGeometry g = Geometry(batch);
    const int x = g.X + g.Width / 2, second = g.Y + 125, third = g.Y + 144;
    auto moveTo = [&](int Y) {
        return RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(Y)});
    };
    const std::string reason = "Error: the source ends at";
    auto hint = [&] {
        return std::atol(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + reason}).c_str());
    };
    ASSERT_TRUE(moveTo(second));
    ASSERT_EQ(hint(), 0) << "no row failed yet";
    // The run goes on once the pointer rests: the first row fails, then the second.
    CutShort(rows[0]);
    EXPECT_TRUE(WaitFor([&] { return hint() != 0; }, 60)) << "the hint shows where the mouse rests";
    Shot("EndToEnd_batch_reason_hint.png");
    if (unsigned long h = hint()) {
        const std::string name = ToolOutput({"xdotool", "getwindowname", std::to_string(h)});
        EXPECT_NE(name.find("the file is cut short or damaged"), std::string::npos) << name;
    }
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 120)) << "the run ends";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    ASSERT_TRUE(moveTo(third));
    EXPECT_TRUE(WaitFor([&] { return hint() == 0; })) << "the good row shows no reason";
    ASSERT_TRUE(moveTo(second));
    EXPECT_TRUE(WaitFor([&] { return hint() != 0; })) << "the hint shows again after the run";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
}

// While the batch window runs, the main window it is modal to takes no input: its menus do not
// open (Clear All cannot pull the tasks from under the run), its Add Video opens nothing. Once the
// clicks were taken, the held source is cut short: the run ends with every other output whole and
// no partial file, and the program is still there.
TEST_F(EndToEnd, TheMainWindowTakesNoInputWhileTheBatchRuns) {
    std::vector<std::string> clips = HeldFirst(ThreeLongClips());
    ASSERT_EQ(clips.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));

    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start, with the shipped MP4 format
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    // Edit, then where its Clear All would be; Help; Add Video.
    for (auto [x, y] : {std::pair{73, 13}, std::pair{100, 62}, std::pair{181, 13}, std::pair{72, 52}})
        ASSERT_TRUE(Click(Left + x, Top + y));
    ASSERT_NO_FATAL_FAILURE(SendUntilPauseShowsIt(batch, [](int X, int Y) {
        return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y)});
    }));
    Shot("EndToEnd_batch_modal.png");
    ASSERT_TRUE(Running());
    CutShort(clips[0]);
    ASSERT_NO_FATAL_FAILURE(EndTheFailedRun());
    ASSERT_TRUE(Running());

    const std::string out = Home / "Video Converter/Output";
    const std::vector<std::string> files = OutputFiles();
    EXPECT_EQ(files, std::vector<std::string>({"one.mp4", "three.mp4", "two.mp4"}))
        << "no partial file is left";
    for (const std::string& f : files)
        EXPECT_NEAR(Duration(out + "/" + f), 12.0, 0.2) << f;
    EXPECT_TRUE(Running());
}

// During a run the batch window's list shows its column lines: a line of the list's line colour
// at the right edge of the Source and Output Length columns, from under the column titles down
// through the rows and the empty part below them.
TEST_F(EndToEnd, TheBatchListShowsItsColumnLinesDuringARun) {
    const std::string held = HeldClip();
    ASSERT_FALSE(held.empty());
    const std::string source = Sources / "held.mp4";
    fs::copy_file(held, source);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({source}));
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    // The list stands at 12,34 (496x196) in the 520x336 client area; its column titles are
    // above the band looked at.
    TGeometry g;
    ASSERT_TRUE(SteadyGeometry(batch, g));
    const int border = (g.Width - 520) / 2;
    const int listX = g.X + border + 12, bandY = g.Y + g.Height - border - 336 + 34 + 40;
    const int bandWidth = 496, bandHeight = 150;
    const TRgb line{0xD0, 0xD5, 0xDD}; // the window's line colour
    // The x (from the list's left) of every pixel column that is of the line colour all the way down.
    auto lines = [&] {
        const std::vector<TRgb> p = ScreenColours(listX, bandY, bandWidth, bandHeight);
        std::vector<int> xs;
        for (int x = 0; p.size() == static_cast<size_t>(bandWidth * bandHeight) && x < bandWidth; ++x) {
            int y = 0;
            while (y < bandHeight && NearColour(p[y * bandWidth + x], line, 6))
                ++y;
            if (y == bandHeight) xs.push_back(x);
        }
        return xs;
    };
    // The Source column is 170 wide and Output Length 110, inside the list's border.
    auto shown = [](const std::vector<int>& Xs) {
        for (int x : Xs)
            if (x >= 169 && x <= 172 && std::find(Xs.begin(), Xs.end(), x + 110) != Xs.end()) return true;
        return false;
    };
    std::vector<int> found;
    EXPECT_TRUE(WaitFor([&] { return shown(found = lines()); }))
        << "lines at " << ::testing::PrintToString(found);
    Shot("EndToEnd_batch_column_lines.png");
    CutShort(source);
    ASSERT_NO_FATAL_FAILURE(EndTheFailedRun());
    EXPECT_TRUE(Running());
}

// The user's double click on a row, as the display sends it to the running program (30 and
// 60 ms apart): the first press selects the row and shows its frame before the second comes,
// and still the pair plays the row; the picture then moves.
TEST_F(EndToEnd, ARealDoubleClickOnARowPlaysIt) {
    const std::string clip = PatternClip("e2e-320x240-20s.mp4", 20, "320x240");
    ASSERT_FALSE(clip.empty());
    for (const int delay : {30, 60}) {
        SCOPED_TRACE(delay);
        ASSERT_NO_FATAL_FAILURE(StartMain());
        ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
        ASSERT_TRUE(DoubleClickAt(Left + 100, Top + 115, delay));
        // Playing, the clip's frame counter changes what the preview shows, again and again (a
        // still frame shown once would change it only once).
        for (int change = 0; change < 3; ++change) {
            std::string before = ScreenPixels(Left + 614, Top + 99, 320, 240);
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(WaitFor([&] { return ScreenPixels(Left + 614, Top + 99, 320, 240) != before; }))
                << "the double click plays the row";
        }
        Shot(std::string("EndToEnd_row_double_click_") + std::to_string(delay) + ".png");
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
}

// Under a window manager, the box that tells what adding refused takes the keyboard focus: the
// Enter that closes it presses nothing in the main window (Start would open the batch window).
TEST_F(EndToEnd, ABoxShownAfterAddingTakesTheFocusUnderAWindowManager) {
    TWindowManager wm;
    if (!wm.Ok()) GTEST_SKIP() << "openbox is not installed";
    const std::string good = Sources / "good.mp4", broken = Sources / "broken.mp4";
    fs::copy_file(media::test::FixturePath(media::test::TFixture::Mp4), good);
    std::ofstream(broken, std::ios::binary) << std::string(4096, '\x5A');
    ASSERT_NO_FATAL_FAILURE(StartMain());
    TXdndSource drag;
    ASSERT_TRUE(drag.Ok());
    ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, {good, broken}));
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindow("Information")) != 0; }))
        << "adding tells what failed";
    EXPECT_TRUE(WaitFor([&] {
        return std::atol(ToolOutput({"xdotool", "getwindowfocus"}).c_str()) == static_cast<long>(box);
    })) << "the box has the keyboard focus";
    Shot("EndToEnd_added_box_openbox.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; })) << "Enter closes the box";
    EXPECT_FALSE(WaitFor([&] { return FindWindow("Converter") != 0; }, 3)) << "Enter pressed Start";
    EXPECT_TRUE(Running());
}

// The batch window's minimise takes the main window, with the batch window it owns, to the
// window manager's icons: both stay in its list, and a task bar's activation gives them back on
// screen while the run goes on to its end.
TEST_F(EndToEnd, TheBatchWindowsMinimiseGoesThroughTheWindowManagerAndBack) {
    TWindowManager wm;
    if (!wm.Ok()) GTEST_SKIP() << "openbox is not installed";
    std::vector<std::string> clips = HeldFirst(ThreeLongClips());
    ASSERT_EQ(clips.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    const unsigned long main = FindWindow("Video Converter");
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    // The manager has given it the keyboard, as a user sees before reaching for its caption.
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == batch; })) << "the batch window has the keyboard";
    // Clicked once it stands still and its caption is drawn: a busy manager may still be placing it.
    TGeometry g;
    ASSERT_TRUE(WaitFor([&] {
        g = Geometry(batch);
        SteadyPixels(g.X, g.Y, g.Width, 32, 5);
        const TGeometry now = Geometry(batch);
        return g.Width > 0 && now.X == g.X && now.Y == g.Y && now.Width == g.Width;
    }));
    ASSERT_TRUE(Click(g.X + g.Width - 117, g.Y + 16)); // its caption's minimise button
    const auto state = [](unsigned long w) {
        return ToolOutput({"xprop", "-id", std::to_string(w), "WM_STATE"});
    };
    EXPECT_TRUE(WaitFor([&] { return state(main).find("Iconic") != std::string::npos; })) << state(main);
    const std::string listed = ToolOutput({"xprop", "-root", "_NET_CLIENT_LIST"});
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", main);
    EXPECT_NE(listed.find(id), std::string::npos) << "a task bar can give it back: " << listed;

    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "2", "2"}));
    ASSERT_TRUE(RunTool({"xdotool", "windowactivate", std::to_string(main)}));
    EXPECT_TRUE(WaitFor([&] { return state(main).find("Normal") != std::string::npos; }));
    EXPECT_TRUE(WaitFor([&] {
        return FindWindow("Video Converter") == main && FindWindow("Converter") == batch;
    })) << "both windows are back on screen";
    Shot("EndToEnd_batch_minimised_and_back.png");
    CutShort(clips[0]);
    ASSERT_NO_FATAL_FAILURE(EndTheFailedRun());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"one.mp4", "three.mp4", "two.mp4"}));
}

// The pointer rests on the batch window's close button until its hint shows, then clicks it: the
// stop question comes, and the hint does not stay, nor come back, over it.
TEST_F(EndToEnd, TheCloseButtonsHintDoesNotStayOverTheStopQuestion) {
    const std::string held = HeldClip();
    ASSERT_FALSE(held.empty());
    const std::vector<std::string> clips = {Sources / "held.mp4"};
    fs::copy_file(held, clips[0]);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    TGeometry g = Geometry(batch);
    SteadyPixels(g.X, g.Y, g.Width, 32, 5);
    // The skin's close button: 46 x 32, one pixel in from the top right corner.
    const int x = g.X + g.Width - 1 - 23, y = g.Y + 1 + 16;
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x - 40), std::to_string(y + 40), "mousemove",
                         std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Close") != 0; })) << "the hint shows";
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
    ASSERT_NE(KeyboardWindow("Information", kEventWaitSeconds), 0u) << "the stop question comes";
    // The hand on the mouse moves a little over the button while the question is read. The
    // hint's pause is half a second: a hint asked again would be up well within the wait.
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x + 2), std::to_string(y + 1), "mousemove",
                         std::to_string(x + 3), std::to_string(y + 2)}));
    EXPECT_FALSE(WaitFor([&] { return FindWindow("Close") != 0; }, 3)) << "the hint stays over the question";
    Shot("EndToEnd_stop_question.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"})); // Yes: the run stops
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    CutShort(clips[0]);
    EXPECT_TRUE(Running());
}

// Under a window manager the end box stands over the batch window, which stays on the screen
// above the main window: the box is the batch window's own (transient for it).
TEST_F(EndToEnd, TheEndBoxStandsOverTheBatchWindowUnderAWindowManager) {
    std::optional<TWindowManager> wm;
    if (!Manager) {
        wm.emplace();
        if (!wm->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    const std::string clip = PatternClip("e2e-320x240-6s.mp4", 6, "320x240");
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    const unsigned long main = FindWindow("Video Converter");
    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    const unsigned long box = KeyboardWindow("Information", 240);
    ASSERT_NE(box, 0u) << "the run ends";
    Shot("EndToEnd_end_box_under_openbox.png");
    // The manager's stacking, bottom first.
    std::vector<unsigned long> stack;
    {
        std::string text = ToolOutput({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
        for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
            stack.push_back(std::strtoul(text.c_str() + at, nullptr, 16));
    }
    auto place = [&](unsigned long w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    EXPECT_EQ(FindWindow("Converter"), batch) << "the batch window is hidden";
    EXPECT_LT(place(main), place(batch));
    EXPECT_LT(place(batch), place(box)) << "the batch window went over its end box";
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", batch);
    EXPECT_NE(ToolOutput({"xprop", "-id", std::to_string(box), "WM_TRANSIENT_FOR"}).find(id),
              std::string::npos)
        << "the box is not the batch window's";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    EXPECT_TRUE(Running());
}

// The menu bar answers the keyboard: Alt with a menu's letter and F10 open a menu over the
// window (what shows under the bar changes), and Escape closes it again.
TEST_F(EndToEnd, AltWithAMenuLetterAndF10OpenTheMenus) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    // Under the File and Edit menus, inside the empty list.
    auto underMenus = [&] { return ScreenPixels(Left + 90, Top + 79, 120, 100); };
    std::string closed;
    ASSERT_TRUE(WaitFor([&] { return !(closed = underMenus()).empty(); }));
    for (const char* key : {"alt+f", "F10", "alt+e"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(RunTool({"xdotool", "key", key}));
        EXPECT_TRUE(WaitFor([&] { return underMenus() != closed; })) << "a menu opens";
        ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
        EXPECT_TRUE(WaitFor([&] { return underMenus() == closed; })) << "Escape closes it";
    }
    EXPECT_TRUE(Running());
}

// The program built with the sanitizers (the sanitizer pass of the tests) runs through adding,
// the picker, the preview, a short batch and its end by a stop signal with nothing reported;
// in the plain build the same road must end as cleanly.
TEST_F(EndToEnd, AddPickPreviewConvertAndCloseLeaveNoSanitizerReport) {
    using media::test::FixturePath;
    using media::test::TFixture;
    const std::string clip = Sources / "clip.mp4";
    fs::copy_file(FixturePath(TFixture::Mp4), clip);
    const std::string reports = Home / "sanitizer";
    fs::create_directories(reports);
    Start({"ASAN_OPTIONS=detect_leaks=0:log_path=" + reports + "/asan",
           "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=" + reports + "/ubsan"});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({clip}));
    // A double click on the row's name plays it in the preview; it plays a while, sound and all.
    ASSERT_TRUE(DoubleClickAt(Left + 120, Top + 76 + 34, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Shot("EndToEnd_sanitized_preview.png");
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());

    // A stop signal closes the program as its close button does.
    ASSERT_EQ(kill(Pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, 60)) << "the program ends";
    Pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "status " + std::to_string(status));
    std::string found;
    if (fs::exists(reports))
        for (const auto& e : fs::directory_iterator(reports))
            found += e.path().filename().string() + ":\n" + ReadAll(e.path()) + "\n";
    EXPECT_EQ(found, "") << "the sanitizers reported";
}

// A run with a failed task ends with the batch window kept for reading and Close as its default
// button. The user had paused the run by a click on Pause and resumed it by Space, so Pause held
// the keyboard when the end disabled it. The key sent once the end box is answered presses Close
// as a click would, with and without a window manager, and the main window has the keyboard again.
namespace {
struct TEndKeyCase {
    const char* Name;
    bool Openbox;
    const char* Key;
};
void PrintTo(const TEndKeyCase& C, std::ostream* Os) {
    *Os << C.Name;
}
class BatchEndKey : public EndToEnd, public ::testing::WithParamInterface<TEndKeyCase> {};
} // namespace

TEST_P(BatchEndKey, TheKeyPressesCloseAfterARunThatFailed) {
    const TEndKeyCase& c = GetParam();
    std::optional<TWindowManager> wm;
    if (c.Openbox && !Manager) {
        wm.emplace();
        if (!wm->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
    ASSERT_FALSE(clip.empty());
    // The held source converts first and fails once the user has acted; the first file then
    // converts whole.
    const std::string first = Sources / "first.mp4";
    fs::copy_file(clip, first);
    const std::vector<std::string> rows = HeldFirst({first});
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(rows));

    ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start, with the shipped MP4 format
    unsigned long batch = 0;
    ASSERT_TRUE(WaitFor([&] { return (batch = FindWindow("Converter")) != 0; })) << "the batch window opens";
    ASSERT_TRUE(WaitFor([&] {
        return ReadAll(Program / "Log/Log.txt").find("Starting Converter") != std::string::npos;
    })) << "the run starts";
    // Pause, which takes the keyboard, and Resume by the key.
    ASSERT_NO_FATAL_FAILURE(SendUntilPauseShowsIt(batch, [](int X, int Y) {
        return Click(X, Y) && RunTool({"xdotool", "key", "space"});
    }));
    ASSERT_EQ(FindWindow("Information"), 0u) << "the run ended before the user acted";
    CutShort(rows[0]);

    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 240)) << "the run ends";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"})); // the end box's OK
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == batch; })) << "the batch window has the keyboard";
    ASSERT_NE(FindWindow("Converter"), 0u) << "a failed task keeps the window for reading";
    Shot(std::string("EndToEnd_batch_end_key_") + c.Name + ".png");

    ASSERT_TRUE(RunTool({"xdotool", "key", c.Key}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << c.Key << " pressed nothing";
    EXPECT_TRUE(WaitFor([&] { return FocusWindow() == Main; })) << "the main window has the keyboard";
    EXPECT_TRUE(Running());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"first.mp4"}));
    EXPECT_NEAR(Duration(Home / "Video Converter/Output/first.mp4"), 12.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Keys, BatchEndKey,
                         ::testing::Values(TEndKeyCase{"NoManagerReturn", false, "Return"},
                                           TEndKeyCase{"OpenboxReturn", true, "Return"},
                                           TEndKeyCase{"NoManagerSpace", false, "space"},
                                           TEndKeyCase{"OpenboxKeypadEnter", true, "KP_Enter"}),
                         [](const ::testing::TestParamInfo<TEndKeyCase>& i) {
                             return std::string(i.param.Name);
                         });
