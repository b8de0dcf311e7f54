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
    fs::copy_file(media::test::GeneratedFile("e2e-cover-less.mp3", {"-f", "lavfi", "-i",
                                                                     "sine=frequency=440:duration=1", "-c:a",
                                                                     "libmp3lame"}),
                  Sources / "cover_less.mp3");
    fs::copy_file(media::test::GeneratedFile("e2e-tiny.avi", {"-f", "lavfi", "-i",
                                                              "testsrc=size=160x120:rate=25:duration=1",
                                                              "-c:v", "mpeg4"}),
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

// Files refused with long names and reasons: the box lists each whole, wrapped in its row, and
// a still picture is named as one. Return closes it.
TEST_F(AddDialog, TheRefusalBoxWrapsLongLines) {
    const std::string png = media::test::GeneratedFile(
        "e2e-still.png", {"-f", "lavfi", "-i", "color=c=red@0.0:size=64x48,format=rgba", "-frames:v", "1"});
    ASSERT_FALSE(png.empty());
    const std::string broken = Sources / "a holiday film whose name runs on and on past the box.mp4";
    std::ofstream(broken) << "not a video";
    const std::string still = Sources / "a logo picture with a long and descriptive name.png";
    fs::copy_file(png, still);
    ASSERT_NO_FATAL_FAILURE(StartMain());
    TXdndSource drag;
    ASSERT_TRUE(drag.Ok());
    ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, {broken, still}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; }, 60)) << "the refusals are shown";
    Pause(800);
    EXPECT_TRUE(Shot("AddRefusals_long_lines.png"));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }, 10));
    EXPECT_TRUE(Running());
}
