// Typing into the running program as a user does (skipped without DISPLAY): Delete and Space in
// and around the in-place name editor, the keyboard after a box closes with and without a window
// manager, and names typed with characters of other scripts (a remapped key, a key symbol of a
// Cyrillic layout, text composed by the X input method) reaching the output file's name. Every
// key is an X event through xdotool.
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

class Typing : public ProgramEndToEnd {
protected:
    static constexpr int RowHeight = 19;
    static constexpr int LengthX = 190, DestinationX = 440;
    // Longer than the double-click time: the next click is one of its own.
    static constexpr int SlowClickPause = 1300;
    int RowY(int Index) const { return Top + 115 + Index * RowHeight; }
    std::string Cell(int Row) { return ScreenPixels(Left + DestinationX - 30, RowY(Row) - 7, 108, 14); }
    // The check box of a row.
    std::string Tick(int Row) { return ScreenPixels(Left + 30, RowY(Row) - 8, 24, 16); }
    // One short clip under each name in the sources folder; their paths.
    std::vector<std::string> Named(std::initializer_list<const char*> Names) {
        const std::string clip = PatternClip("e2e-typing-160x120-1s.mp4", 1, "160x120");
        std::vector<std::string> files;
        for (const char* n : Names) {
            files.push_back(Sources / (std::string(n) + ".mp4"));
            fs::copy_file(clip, files.back());
        }
        return files;
    }
    // A click on a row's length, and past the click time another on the same row at X; what
    // the row's name looked like in between.
    std::string ClickSelectedRowAgain(int Row, int X) {
        if (!Click(Left + LengthX, RowY(Row))) return {};
        Pause(SlowClickPause);
        std::string name = Cell(Row);
        return Click(Left + X, RowY(Row)) ? name : std::string();
    }
    void UnderOpenbox() {
        Manager.emplace();
        if (!Manager->Ok()) GTEST_SKIP() << "openbox is not installed";
    }
    // Every output name is printable: no control character, nothing but the clip's own bytes.
    static bool Printable(const std::string& Name) {
        return std::none_of(Name.begin(), Name.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x20 || b == 0x7F;
        });
    }
};

} // namespace

// Delete in the name editor removes the selected name, as in any edit; Enter then keeps the
// task's own name: no control character enters the cell or the output file's name.
TEST_F(Typing, DeleteInTheNameEditorLeavesAPrintableName) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Named({"lime"})));
    const std::string before = ClickSelectedRowAgain(0, DestinationX);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != before; })) << "the name editor opens";
    Pause(300);
    Shot("Typing_delete_editor.png");
    ASSERT_TRUE(Keys({"Home", "Delete", "End", "BackSpace", "Delete", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != before; }));
    Pause(500);
    Shot("Typing_delete_done.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files, std::vector<std::string>({"im.mp4"}))
        << "Delete took the l after the caret, Backspace the e, Delete at the end nothing";
    for (const std::string& f : files)
        EXPECT_TRUE(Printable(f)) << f;
}

// Delete after a click on a row already selected (on its length, not its name) removes the
// task: no editor opened meanwhile to take the key.
TEST_F(Typing, DeleteAfterAClickOnASelectedRowRemovesItsTask) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Named({"lime", "plum"})));
    ASSERT_FALSE(ClickSelectedRowAgain(0, LengthX).empty());
    Pause(SlowClickPause); // the time a delayed editor would have taken to open
    const std::string second = Cell(1);
    ASSERT_TRUE(Keys({"Delete"}));
    EXPECT_TRUE(WaitFor([&] { return Cell(1) != second; })) << "the rows move up";
    Pause(500);
    Shot("Typing_delete_row.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"plum.mp4"}));
}

// Space after a second click on a selected row's length unticks it and opens no name editor: the
// delayed editor opens only on the name of the row that had the focus.
TEST_F(Typing, SpaceAfterAClickOnASelectedRowTogglesItsTick) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Named({"lime", "plum"})));
    ASSERT_FALSE(ClickSelectedRowAgain(0, LengthX).empty());
    Pause(SlowClickPause);
    const std::string ticked = Tick(0);
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitFor([&] { return Tick(0) != ticked; })) << "the tick goes";
    Pause(500);
    Shot("Typing_space_untick.png");
    // No editor opened on it: the unticked row's Destination cell is drawn empty.
    EXPECT_TRUE(ScreenBlank(Left + DestinationX - 30, RowY(0) - 7, 108, 14)) << "no editor, no name";
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"plum.mp4"})) << "only the ticked task converts";
}

// A box closed with Return gives the keyboard back to the main window, with and without a
// window manager: Alt+F then opens the File menu (its first item, the file dialog).
class KeyboardAfterABox : public Typing, public ::testing::WithParamInterface<bool> {};

TEST_P(KeyboardAfterABox, AltFOpensTheFileMenu) {
    if (GetParam()) {
        ASSERT_NO_FATAL_FAILURE(UnderOpenbox());
    }
    ASSERT_NO_FATAL_FAILURE(StartMain());
    const std::string fake = Sources / "fake.avi";
    std::ofstream(fake) << "not a video at all";
    {
        TXdndSource drag;
        ASSERT_TRUE(drag.Ok());
        ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, {fake}));
    }
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") != 0; })) << "the box says so";
    Pause(300);
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; })) << "Return closes it";
    EXPECT_TRUE(WaitFor([&] { return FocusWindow() == Main; })) << "the main window has the keyboard";
    ASSERT_TRUE(Keys({"alt+f", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Open") != 0; })) << "Alt+F, Enter opens the file dialog";
    Shot(std::string("Typing_after_box_") + (GetParam() ? "openbox" : "bare") + ".png");
    // The dialog closed as a user closes it: the keyboard comes back once more.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Open") == 0; }));
    EXPECT_TRUE(WaitFor([&] { return FocusWindow() == Main; }));
    ASSERT_TRUE(Keys({"alt+f", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("Open") != 0; })) << "and again after the dialog";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeyboardAfterABox, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Openbox" : "None"; });

// Characters no file name may hold are not typed into the name editor at all (no box afterwards),
// and Ctrl+A there selects the name's text, not the list's rows.
TEST_F(Typing, TheNameEditorTakesOnlyWhatAFileNameMayHold) {
    ASSERT_NO_FATAL_FAILURE(StartMain());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Named({"lime", "plum"})));
    ASSERT_TRUE(Click(Left + LengthX, RowY(0)));
    Pause(SlowClickPause);
    const std::string before = Cell(0);
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != before; })) << "F2 opens the name editor";
    const std::string editing = Cell(0);
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "60", "new:na?me|"}));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != editing; })) << "the typing shows";
    Shot("Typing_refused_typed.png");
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != editing; }));
    Shot("Typing_refused_done.png");
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"newname.mp4", "plum.mp4"}));
}

// A name typed with ü (a key the typing tool maps for the moment), ж (the key symbol of a
// Cyrillic layout) and 水 (composed by the X input method from a table of the user's) becomes
// the output file's name.
TEST_F(Typing, ANameInOtherScriptsReachesTheOutputFile) {
    const std::string compose = Home / "Compose";
    std::ofstream(compose) << "<Multi_key> <w> <a> : \"\xE6\xB0\xB4\" U6C34\n";
    Start({"LANG=C.UTF-8", "LC_ALL=", "XMODIFIERS=@im=none", "XCOMPOSEFILE=" + compose});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles(Named({"lime"})));
    ASSERT_TRUE(Click(Left + LengthX, RowY(0)));
    Pause(SlowClickPause);
    const std::string before = Cell(0);
    ASSERT_TRUE(Keys({"F2"}));
    ASSERT_TRUE(WaitFor([&] { return Cell(0) != before; })) << "F2 opens the name editor";
    Pause(300);
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "60", "renamed_\xC3\xBC"}));
    ASSERT_TRUE(Keys({"Cyrillic_zhe", "Multi_key", "w", "a"}));
    Pause(500);
    Shot("Typing_scripts_typed.png");
    ASSERT_TRUE(Keys({"Return"}));
    Pause(500);
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    EXPECT_EQ(OutputFiles(), std::vector<std::string>({"renamed_\xC3\xBC\xD0\xB6\xE6\xB0\xB4.mp4"}));
}
