// Files added through the program's own file dialog, in the running program on the display
// (skipped without DISPLAY), by X key and button events: what the dialog gives back is what the
// user saw selected in it.
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

bool Keys(std::initializer_list<std::string> Names) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), Names);
    return RunTool(argv);
}

// The marks of the dialog's list: a selected row in the keyboard's list, in a list without it,
// and selected text in a box (the system's highlight).
constexpr TRgb SelectedFocused{47, 111, 235}, SelectedUnfocused{160, 186, 240}, TextHighlight{179, 215, 255};

// The rightmost column of a strip holding selected text's highlight, -1 for none.
int HighlightRight(int X, int Y, int Width, int Height) {
    const auto p = ScreenColours(X, Y, Width, Height);
    int right = -1;
    for (size_t i = 0; i < p.size(); ++i)
        if (NearColour(p[i], TextHighlight)) right = std::max(right, static_cast<int>(i % Width));
    return right;
}

class AddDialog : public ProgramEndToEnd {
protected:
    // The dialog's client size (its built-in layout); its list's first row, below the header,
    // and the rows' height.
    static constexpr int DialogWidth = 660, DialogHeight = 430;
    static constexpr int FirstRow = 44 + 30, RowHeight = 19;
    void ClickAddVideo() { ASSERT_TRUE(Click(Left + 12 + 60, Top + 36 + 16)); }
    // The open dialog's client origin: inside a border as wide on each side, the caption above.
    std::pair<int, int> DialogOrigin(unsigned long Dialog) {
        TGeometry g = Geometry(Dialog);
        const int border = (g.Width - DialogWidth) / 2;
        return {g.X + border, g.Y + g.Height - border - DialogHeight};
    }
    int RowY(int Row) const { return Y + FirstRow + Row * RowHeight + RowHeight / 2; }
    // A row's middle, away from its text: the window's colour unless the row is selected.
    TRgb RowMark(int Row) const { return ScreenColour(X + 160 + 470, RowY(Row)); }
    // No name in the row.
    bool RowBlank(int Row) const { return ScreenBlank(X + 160 + 4, RowY(Row) - 5, 200, 11); }
    // Rows rows listed, the first selected in the list that has the keyboard.
    bool Listed(int Rows) const {
        for (int r = 0; r < Rows; ++r)
            if (RowBlank(r)) return false;
        return RowBlank(Rows) && (Rows == 0 || NearColour(RowMark(0), SelectedFocused));
    }
    // The dialog of that caption is up and has the keyboard; Ctrl+L and the folder typed into
    // its path box open the folder, listed with Rows rows. X and Y: the dialog's client origin.
    void OpenTypedFolder(const std::string& Caption, const std::string& Folder, int Rows) {
        ASSERT_TRUE(WaitFor([&] { return (Dialog = FindWindow(Caption)) != 0; })) << "the file dialog opens";
        ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Dialog; })) << "the dialog has the keyboard";
        std::tie(X, Y) = DialogOrigin(Dialog);
        ASSERT_TRUE(Keys({"ctrl+l"}));
        // The path box's text selected, the list's first row no longer marked as the keyboard's.
        ASSERT_TRUE(WaitFor([&] {
            return HighlightRight(X + 160, Y + 10, 490, 24) >= 0 && !NearColour(RowMark(0), SelectedFocused);
        })) << "the path box takes the keyboard";
        ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "10", Folder}));
        ASSERT_TRUE(Keys({"Return"}));
        ASSERT_TRUE(WaitFor([&] { return Listed(Rows); })) << "the folder is listed and has the keyboard";
    }
    // The files named in the dialog are read: the adding window came and went, and the main
    // window has the keyboard again.
    void WaitForAdded() {
        WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }));
        ASSERT_TRUE(WaitFor([&] { return FocusWindow() == Main; })) << "the main window has the keyboard";
    }
    unsigned long Dialog = 0;
    int X = 0, Y = 0;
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
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Open", Sources.Path(), 2));
    Shot("AddDialog_fresh_listing.png");
    // The list's second row (tiny.avi, after cover_less.mp3) under a held Ctrl: the X server
    // gives the press the Ctrl held before it.
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(X + 220), std::to_string(RowY(1)), "keydown",
                         "ctrl", "click", "1", "keyup", "ctrl"}));
    ASSERT_TRUE(WaitFor([&] {
        return NearColour(RowMark(1), SelectedFocused) && !NearColour(RowMark(0), SelectedFocused) &&
               !NearColour(RowMark(0), SelectedUnfocused);
    })) << "the clicked row alone is marked";
    Shot("AddDialog_ctrl_click.png");
    ASSERT_TRUE(Click(X + 460 + 45, Y + 392 + 14)); // Open
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAdded());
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
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindow("Information")) != 0; }))
        << "the refusals are shown";
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == box; })) << "the box has the keyboard";
    EXPECT_TRUE(Shot("AddRefusals_long_lines.png"));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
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
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Open", Sources.Path(), 3));
    const TRgb unselected = RowMark(2);
    // Every row is marked, and clearly: far from the window's colour.
    auto marked = [&](int Row) {
        const TRgb p = RowMark(Row);
        return std::abs(p.R - unselected.R) + std::abs(p.G - unselected.G) + std::abs(p.B - unselected.B);
    };
    ASSERT_TRUE(Keys({"ctrl+a"}));
    EXPECT_TRUE(WaitFor([&] { return marked(0) > 150 && marked(1) > 150 && marked(2) > 150; }));
    EXPECT_TRUE(Shot("AddDialog_select_all.png"));
    for (int row : {0, 1, 2})
        EXPECT_GT(marked(row), 150) << "row " << row << " is marked selected";
    // The name box (its text now the three names) takes Return; the list gives up the keyboard.
    ASSERT_TRUE(Click(X + 160 + 150, Y + 354 + 12));
    ASSERT_TRUE(WaitFor([&] { return NearColour(RowMark(0), SelectedUnfocused); }))
        << "the name box has the keyboard";
    ASSERT_TRUE(Keys({"End", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; })) << "the names were taken";
    ASSERT_NO_FATAL_FAILURE(WaitForAdded());
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"first clip.mp4", "second.mp4", "third.mp4"}));
}

// Names typed into the name box, each in quotes, are all added; the one left out is not.
TEST_F(AddDialog, SeveralQuotedNamesTypedIntoTheNameBoxAreAllAdded) {
    ClipsNamed(Sources.Path(), {"alpha.avi", "beta.avi", "gamma \"take 2\".avi"});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ClickAddVideo();
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Open", Sources.Path(), 3));
    ASSERT_TRUE(Click(X + 160 + 150, Y + 354 + 12)); // the name box
    ASSERT_TRUE(WaitFor([&] { return NearColour(RowMark(0), SelectedUnfocused); }))
        << "the name box has the keyboard";
    // The first row's name, which the box shows now, is replaced by the names typed; selecting
    // them all after shows when the last was taken: the highlight reaches past the first name.
    const int nameBoxX = X + 160, nameBoxY = Y + 354;
    ASSERT_TRUE(Keys({"ctrl+a"}));
    int shown = -1;
    ASSERT_TRUE(WaitFor([&] { return (shown = HighlightRight(nameBoxX, nameBoxY, 300, 24)) >= 0; }));
    ASSERT_TRUE(Keys({"BackSpace"}));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", R"("alpha.avi" "gamma \"take 2\".avi")"}));
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(WaitFor([&] { return HighlightRight(nameBoxX, nameBoxY, 300, 24) > shown + 40; }))
        << "the names typed are in the box";
    Shot("AddDialog_typed_names.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; })) << "the names were taken";
    ASSERT_NO_FATAL_FAILURE(WaitForAdded());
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
    // The folder opens, with no folder in it to list; the listing has the keyboard.
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Select the input folder", Sources / "clips", 0));
    ASSERT_TRUE(Keys({"Return"})); // chooses the folder shown
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the input folder") == 0; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAdded());
    const std::string shownOutput = IniValue(Program / "videoconverter.ini", "OutputPath");
    const std::string expected =
        !shownOutput.empty() && fs::is_directory(shownOutput) ? shownOutput : Home.Path();
    ASSERT_TRUE(Click(Left + 504 + 42, Top + 555 + 14)); // Browse...
    unsigned long browse = 0;
    ASSERT_TRUE(WaitFor([&] { return (browse = FindWindow("Select the output folder")) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == browse; })) << "the dialog has the keyboard";
    Shot("OutputBrowse_first.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Select the output folder") == 0; }));
    ASSERT_TRUE(
        WaitFor([&] { return IniValue(Program / "videoconverter.ini", "OutputPath") != shownOutput; }) ||
        expected == shownOutput);
    EXPECT_EQ(IniValue(Program / "videoconverter.ini", "OutputPath"), expected)
        << "the dialog opened on the folder chosen";
}

// Names typed into the dialog add what they name and nothing else, typed the moment it maps:
// a folder typed into the name box opens with the keyboard left there and nothing selected; a
// path typed at once goes into the name box; "/" or "~" typed on the listing starts a path in the
// name box; a click back into the name box after a row was picked replaces the row's name. Each
// folder's first file is a decoy that a wrong gesture would add.
TEST_F(AddDialog, TypedNamesAddWhatTheyNameAndNothingElse) {
    struct TRound {
        const char* Gesture;
        std::string Folder, Decoy, Target;
    };
    const std::vector<TRound> rounds = {
        {"folder then name in the name box", Sources / "one", "a43.mp4", "a_sound.mp4"},
        {"a path typed at once", Sources / "two", "b43.mp4", "b_sound.mp4"},
        {"a slash typed on the listing", Sources / "three", "c43.mp4", "c_sound.mp4"},
        {"a tilde typed on the listing", Home / "four", "d43.mp4", "d_sound.mp4"},
        {"a click back into the name box", Sources / "five", "e43.mp4", "e_sound.mp4"},
    };
    for (const TRound& r : rounds)
        ClipsNamed(r.Folder, {r.Decoy.c_str(), r.Target.c_str()});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    auto type = [](const std::string& Text) { return RunTool({"xdotool", "type", "--delay", "20", Text}); };
    std::vector<std::string> expected;
    for (const TRound& r : rounds) {
        SCOPED_TRACE(r.Gesture);
        expected.push_back(r.Target);
        ClickAddVideo();
        // No wait for the keyboard: the gesture starts as soon as the dialog is on the screen.
        ASSERT_TRUE(WaitFor([&] { return (Dialog = FindWindow("Open")) != 0; }))
            << "the file dialog opens";
        std::tie(X, Y) = DialogOrigin(Dialog);
        const int nameBoxX = X + 160 + 150, nameBoxY = Y + 354 + 12;
        const std::string gesture = r.Gesture;
        if (gesture == "folder then name in the name box") {
            ASSERT_TRUE(Click(nameBoxX, nameBoxY));
            ASSERT_TRUE(type(r.Folder + "/"));
            ASSERT_TRUE(Keys({"Return"}));
            ASSERT_TRUE(type("\"" + r.Target + "\""));
        } else if (gesture == "a path typed at once") {
            ASSERT_TRUE(type(r.Folder + "/" + r.Target));
        } else if (gesture == "a slash typed on the listing") {
            ASSERT_TRUE(Click(X + 220, RowY(0)));
            ASSERT_TRUE(type(r.Folder + "/" + r.Target));
        } else if (gesture == "a tilde typed on the listing") {
            ASSERT_TRUE(Click(X + 220, RowY(0)));
            ASSERT_TRUE(type("~/four/" + r.Target));
        } else {
            ASSERT_TRUE(Click(nameBoxX, nameBoxY));
            ASSERT_TRUE(type(r.Folder + "/"));
            ASSERT_TRUE(Keys({"Return"}));
            EXPECT_TRUE(WaitFor([&] { return !RowBlank(0); })) << "the folder is listed";
            ASSERT_TRUE(Click(X + 220, RowY(0))); // the decoy, whose name the name box then shows
            EXPECT_TRUE(WaitFor([&] { return NearColour(RowMark(0), SelectedFocused); }))
                << "the row clicked is selected";
            ASSERT_TRUE(Click(nameBoxX, nameBoxY));
            ASSERT_TRUE(type("\"" + r.Target + "\""));
        }
        ASSERT_TRUE(Keys({"Return"}));
        if (!WaitFor([&] { return FindWindow("Open") == 0; })) {
            ADD_FAILURE() << "the dialog did not take the name";
            Shot("AddDialog_typed_refused.png");
            // A refusal box, then the dialog, closed with Escape.
            for (int i = 0; i < 4 && FindWindow("Open") != 0; ++i) {
                ASSERT_TRUE(Keys({"Escape"}));
                WaitFor([&] { return FindWindow("Error") == 0 && FindWindow("Open") == 0; }, 5);
            }
            ASSERT_EQ(FindWindow("Open"), 0u);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(WaitForAdded());
    }
    ASSERT_NO_FATAL_FAILURE(PickMp4());
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), expected) << "exactly the files typed were added";
}

namespace {

// The ground of a task list's row away from its texts: unselected rows alternate between white
// and a faint grey.
constexpr TRgb EvenRow{255, 255, 255}, OddRow{247, 248, 250};
bool PlainRow(const TRgb& Colour) {
    return NearColour(Colour, EvenRow, 3) || NearColour(Colour, OddRow, 3);
}

} // namespace

// Files added through Add Video: the first new row, which Edit, Clip and Settings now act on, is
// drawn selected and the row after it is not, in the main window and in the burn window after
// its own Add Video.
TEST_F(AddDialog, TheFirstAddedRowIsDrawnSelected) {
    ClipsNamed(Sources.Path(), {"first.avi", "second.avi"});
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ClickAddVideo();
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Open", Sources.Path(), 2));
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(WaitFor([&] { return NearColour(RowMark(1), SelectedFocused); })) << "both files chosen";
    ASSERT_TRUE(Click(X + 460 + 45, Y + 392 + 14)); // Open
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAdded());
    // The list's rows (30 pixels below its top, 19 high), read past their texts.
    auto mainRow = [&](int Row) { return ScreenColour(Left + 12 + 440, Top + 76 + 30 + 9 + 19 * Row); };
    SteadyPixels(Left + 12, Top + 76, 580, 80);
    Shot("AddDialog_added_rows.png");
    EXPECT_FALSE(PlainRow(mainRow(0))) << "the first new row is drawn selected";
    EXPECT_TRUE(PlainRow(mainRow(1))) << "the second is not";

    // The burn window (with the two ticked rows) and its own Add Video, which adds the second
    // file again below them.
    ASSERT_TRUE(Click(Left + 700 + 40, Top + 36 + 16));
    unsigned long tools = 0;
    ASSERT_TRUE(WaitFor([&] { return (tools = FindWindow("Burn to DVD")) != 0; })) << "the burn window opens";
    const TGeometry g = Geometry(tools);
    const int border = (g.Width - 576) / 2, tx = g.X + border, ty = g.Y + g.Height - border - 448;
    ASSERT_TRUE(Click(tx + 16 + 56, ty + 364 + 16)); // Add Video
    ASSERT_NO_FATAL_FAILURE(OpenTypedFolder("Open", Sources.Path(), 2));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(WaitFor([&] { return NearColour(RowMark(1), SelectedFocused); })) << "the second file chosen";
    ASSERT_TRUE(Click(X + 460 + 45, Y + 392 + 14)); // Open
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
    WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }));
    ASSERT_TRUE(WaitFor([&] { return FocusWindow() == tools; })) << "the burn window has the keyboard";
    // Without the device row the list begins at 50, under the header text.
    auto toolsRow = [&](int Row) { return ScreenColour(tx + 16 + 300, ty + 50 + 30 + 9 + 19 * Row); };
    SteadyPixels(tx + 16, ty + 50, 544, 100);
    Shot("AddDialog_tools_added_row.png");
    EXPECT_TRUE(PlainRow(toolsRow(0))) << "the rows the window opened with are not selected";
    EXPECT_TRUE(PlainRow(toolsRow(1)));
    EXPECT_FALSE(PlainRow(toolsRow(2))) << "the new row is drawn selected";
}
