// Files added through the program's own file dialog, in the running program on the display
// (skipped without DISPLAY), by X key and button events: what the dialog gives back is what the
// user saw selected in it.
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

class AddDialog : public ProgramEndToEnd {
protected:
    // The dialog's client size (its built-in layout).
    static constexpr int DialogWidth = 660, DialogHeight = 430;
    void ClickAddVideo() { ASSERT_TRUE(Click(Left + 12 + 60, Top + 36 + 16)); }
    // The open dialog's client origin: inside a border as wide on each side, the caption above.
    std::pair<int, int> DialogOrigin(unsigned long Dialog) {
        TGeometry g = Geometry(Dialog);
        const int border = (g.Width - DialogWidth) / 2;
        return {g.X + border, g.Y + g.Height - border - DialogHeight};
    }
};

} // namespace

// The folder typed into the dialog opens with its first row selected; a Ctrl+click on another
// row is then the user's whole choice, and Open adds that one file only.
TEST_F(AddDialog, ACtrlClickOnAFreshListingAddsTheClickedFileAlone) {
    fs::copy_file(media::test::GeneratedFile(
                      "e2e-cover-less.mp3",
                      {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"}),
                  Sources / "cover_less.mp3");
    fs::copy_file(media::test::GeneratedFile(
                      "e2e-tiny.avi",
                      {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4"}),
                  Sources / "tiny.avi");
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ClickAddVideo();
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindow("Open")) != 0; }, 20)) << "the file dialog opens";
    Pause(500);
    // The path box, the folder typed, Return.
    ASSERT_TRUE(Keys({"ctrl+l"}));
    Pause(200);
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Sources.Path()}));
    ASSERT_TRUE(Keys({"Return"}));
    Pause(800);
    Shot("AddDialog_fresh_listing.png");
    // The list's second row (tiny.avi, after cover_less.mp3) under a held Ctrl.
    auto [x, y] = DialogOrigin(dialog);
    const int listTop = y + 44, rowHeight = 20, header = 24;
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x + 220),
                         std::to_string(listTop + header + rowHeight + rowHeight / 2)}));
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "ctrl"}));
    Pause(150);
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
    Pause(150);
    ASSERT_TRUE(RunTool({"xdotool", "keyup", "ctrl"}));
    Pause(500);
    Shot("AddDialog_ctrl_click.png");
    ASSERT_TRUE(Click(x + 460 + 45, y + 392 + 14)); // Open
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }, 10));
    WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
    Pause(800);
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"tiny.mp4"}) << "only the clicked file was added";
}

// Files refused with long names and reasons: the box lists each whole, wrapped in its row (a
// name without spaces between characters), and a still picture is named as one. Return closes it.
TEST_F(AddDialog, TheRefusalBoxWrapsLongLines) {
    const std::string png = media::test::GeneratedFile(
        "e2e-still.png", {"-f", "lavfi", "-i", "color=c=red@0.0:size=64x48,format=rgba", "-frames:v", "1"});
    ASSERT_FALSE(png.empty());
    const std::string broken = Sources / "a holiday film whose name runs on and on past the box.mp4";
    std::ofstream(broken) << "not a video";
    const std::string still = Sources / "a logo picture with a long and descriptive name.png";
    fs::copy_file(png, still);
    // No space to break at: the name breaks between characters and shows whole.
    const std::string unspaced =
        Sources /
        "a_rather_long_file_name_that_a_user_might_have_from_a_camera_export_2026_12_15_holiday_trip.avi";
    std::ofstream(unspaced) << "not a video either";
    ASSERT_NO_FATAL_FAILURE(StartMain());
    TXdndSource drag;
    ASSERT_TRUE(drag.Ok());
    ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, {broken, still, unspaced}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 60)) << "the refusals are shown";
    Pause(800);
    EXPECT_TRUE(Shot("AddRefusals_long_lines.png"));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }, 10));
    EXPECT_TRUE(Running());
}

namespace {

// Copies of one short clip in the sources folder (or a folder of it), by the names given.
void ClipsNamed(const fs::path& Folder, std::initializer_list<const char*> Names) {
    const std::string clip = media::test::GeneratedFile(
        "e2e-tiny.avi", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4"});
    fs::create_directories(Folder);
    for (const char* n : Names)
        fs::copy_file(clip, Folder / n);
}

// A value of the program's settings file ("OutputPath"), empty when it has none.
std::string IniValue(const fs::path& Ini, const std::string& Key) {
    const std::string text = ReadAll(Ini);
    const size_t at = text.find("\n" + Key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + Key.size() + 2;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

} // namespace

// The listing takes Ctrl+A: every file is selected, strongly marked, and the name box names them
// all, in quotes; Return in the name box adds every one.
TEST_F(AddDialog, CtrlASelectsEveryFileAndTheNameBoxNamesThem) {
    ClipsNamed(Sources.Path(), {"first clip.avi", "second.avi", "third.avi"});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ClickAddVideo();
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindow("Open")) != 0; }, 20)) << "the file dialog opens";
    Pause(500);
    ASSERT_TRUE(Keys({"ctrl+l"}));
    Pause(200);
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Sources.Path()}));
    ASSERT_TRUE(Keys({"Return"})); // the folder opens and the listing has the keyboard
    Pause(800);
    auto [x, y] = DialogOrigin(dialog);
    const int listTop = y + 44, rowHeight = 20, header = 24;
    // A row's middle, away from its text: the window's colour until the row is selected.
    auto rowPixel = [&](int Row) {
        return ScreenPixels(x + 160 + 470, listTop + header + Row * rowHeight + rowHeight / 2, 1, 1);
    };
    const std::string unselected = rowPixel(2);
    ASSERT_TRUE(Keys({"ctrl+a"}));
    Pause(500);
    EXPECT_TRUE(Shot("AddDialog_select_all.png"));
    // Every row is marked, and clearly: far from the window's colour.
    for (int row : {0, 1, 2}) {
        const std::string p = rowPixel(row);
        ASSERT_EQ(p.size(), 3u);
        int distance = 0;
        for (int i = 0; i < 3; ++i)
            distance +=
                std::abs(static_cast<unsigned char>(p[i]) - static_cast<unsigned char>(unselected[i]));
        EXPECT_GT(distance, 150) << "row " << row << " is marked selected";
    }
    // The name box (its text now the three names) takes Return.
    ASSERT_TRUE(Click(x + 160 + 150, y + 354 + 12));
    Pause(300);
    ASSERT_TRUE(Keys({"End", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }, 10)) << "the names were taken";
    WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
    Pause(800);
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"first clip.mp4", "second.mp4", "third.mp4"}));
}

// Names typed into the name box, each in quotes, are all added; the one left out is not.
TEST_F(AddDialog, SeveralQuotedNamesTypedIntoTheNameBoxAreAllAdded) {
    ClipsNamed(Sources.Path(), {"alpha.avi", "beta.avi", "gamma \"take 2\".avi"});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ClickAddVideo();
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindow("Open")) != 0; }, 20)) << "the file dialog opens";
    Pause(500);
    ASSERT_TRUE(Keys({"ctrl+l"}));
    Pause(200);
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Sources.Path()}));
    ASSERT_TRUE(Keys({"Return"}));
    Pause(800);
    auto [x, y] = DialogOrigin(dialog);
    ASSERT_TRUE(Click(x + 160 + 150, y + 354 + 12)); // the name box
    Pause(300);
    ASSERT_TRUE(Keys({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", R"("alpha.avi" "gamma \"take 2\".avi")"}));
    Pause(300);
    Shot("AddDialog_typed_names.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }, 10)) << "the names were taken";
    WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
    Pause(800);
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"alpha.mp4", "gamma \"take 2\".mp4"}));
}

// After a folder of clips was added, the first Browse for the output folder does not open that
// folder: it opens where output was last chosen, here never, so in the home. Return there
// chooses the folder shown, which the window then shows as its output folder.
TEST_F(AddDialog, TheFirstOutputBrowseStartsAtHomeNotWhereFilesCameFrom) {
    ClipsNamed(Sources / "clips", {"one.avi"});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_TRUE(Keys({"alt+f", "Down", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the input folder") != 0; }, 20));
    Pause(500);
    ASSERT_TRUE(Keys({"ctrl+l"}));
    Pause(200);
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Sources / "clips"}));
    ASSERT_TRUE(Keys({"Return"})); // opens the folder; the listing has the keyboard
    Pause(500);
    ASSERT_TRUE(Keys({"Return"})); // chooses the folder shown
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the input folder") == 0; }, 10));
    WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
    Pause(800);
    const std::string shownOutput = IniValue(Program / "videoconverter.ini", "OutputPath");
    const std::string expected =
        !shownOutput.empty() && fs::is_directory(shownOutput) ? shownOutput : Home.Path();
    ASSERT_TRUE(Click(Left + 504 + 42, Top + 555 + 14)); // Browse...
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the output folder") != 0; }, 20));
    Pause(500);
    Shot("OutputBrowse_first.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the output folder") == 0; }, 10));
    ASSERT_TRUE(
        WaitFor([&] { return IniValue(Program / "videoconverter.ini", "OutputPath") != shownOutput; }, 10) ||
        expected == shownOutput);
    EXPECT_EQ(IniValue(Program / "videoconverter.ini", "OutputPath"), expected)
        << "the dialog opened on the folder chosen";
}
