// The file dialogs driven by key presses over a generated folder tree, and the filter texts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DialogKeys.h"
#include "VclFixture.h"
#include "vcl/Dialogs.h"

namespace fs = std::filesystem;

namespace {
class DialogsTest : public DialogKeysTest {
protected:
    void SetUp() override {
        DialogKeysTest::SetUp();
        for (const char* n : {"notes.txt", "movie.mp4", ".hidden.mp4", "sub/deep.MP4"})
            std::ofstream(Root / n) << "x";
    }
    // Runs the dialog with Keys pressed once it shows.
    bool Run(TOpenDialog& D, std::function<void(TForm*)> Keys) {
        return WithKeys([&] { return D.Execute(); }, std::move(Keys));
    }
};
} // namespace

TEST(FileFilter, SplitsDescriptionsAndTrimmedPatterns) {
    auto f = ParseFileFilter("Video|*.avi; *.MP4|All files (*.*)|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].Patterns, (std::vector<std::string>{"*.avi", "*.MP4"}));
    EXPECT_TRUE(MatchesFileFilter("clip.mp4", f[0]));
    EXPECT_FALSE(MatchesFileFilter("clip.mp3", f[0]));
    EXPECT_TRUE(MatchesFileFilter("anything", f[1]));
    EXPECT_EQ(ParseFileFilter("").size(), 1u) << "no filter shows every file";
    EXPECT_EQ(ParseFileFilter("Odd|").front().Patterns, std::vector<std::string>{"*"});
}

TEST_F(DialogsTest, KeysOpenAFolderAndPickAGeneratedFile) {
    TOpenDialog d(nullptr);
    d.Filter = "Videos|*.mp4|Text|*.txt";
    d.InitialDir = Root.string();
    d.Options.Include(ofFileMustExist);
    ASSERT_TRUE(Run(d, [](TForm*) {
        Press(VK_DOWN);   // "sub/" below ".."
        Press(VK_RETURN); // opens it
        Press(VK_DOWN);   // "deep.MP4"
        Press(VK_RETURN); // takes it
    }));
    EXPECT_EQ(d.FileName, (Root / "sub" / "deep.MP4").string());

    // The next dialog starts in the folder of the last choice; a typed relative path is taken.
    TOpenDialog again(nullptr);
    again.Filter = "Videos|*.mp4";
    ASSERT_TRUE(Run(again, [](TForm*) {
        Press(VK_TAB);
        TypeText("../movie.mp4");
        Press(VK_RETURN);
    }));
    EXPECT_EQ(again.FileName, (Root / "movie.mp4").string());
}

TEST_F(DialogsTest, HiddenFilesShowOnRequestAndEscapeCancels) {
    TOpenDialog d(nullptr);
    d.Filter = "Videos|*.mp4";
    d.InitialDir = Root.string();
    d.Options.Include(ofAllowMultiSelect);
    std::vector<std::string> seen;
    ASSERT_TRUE(Run(d, [&](TForm*) {
        VclTestKeyState(VK_CONTROL, true);
        Application->ProcessMessages();
        Press('H', 8);
        VclTestKeyState(VK_CONTROL, false);
        Application->ProcessMessages();
        Press(VK_END);
        VclTestKeyState(VK_SHIFT, true);
        Application->ProcessMessages();
        Press(VK_UP);
        VclTestKeyState(VK_SHIFT, false);
        Application->ProcessMessages();
        Press(VK_RETURN);
    }));
    ASSERT_EQ(d.Files()->Count(), 2);
    EXPECT_EQ(d.Files()->Get(0), (Root / ".hidden.mp4").string());
    EXPECT_EQ(d.Files()->Get(1), (Root / "movie.mp4").string());

    TOpenDialog c(nullptr);
    c.InitialDir = Root.string();
    EXPECT_FALSE(Run(c, [](TForm*) { Press(VK_ESCAPE, 27); }));
}

TEST_F(DialogsTest, SaveAddsTheDefaultExtensionAndFolderPickerReturnsAFolder) {
    TSaveDialog s(nullptr);
    s.InitialDir = Root.string();
    s.DefaultExt = "iso";
    ASSERT_TRUE(Run(s, [](TForm*) {
        Press(VK_TAB);
        TypeText("image");
        Press(VK_RETURN);
    }));
    EXPECT_EQ(s.FileName, (Root / "image.iso").string());

    std::function<void(TForm*)> keys = [](TForm*) {
        Press(VK_DOWN);
        Press(VK_RETURN); // into "sub"
        Press(VK_TAB);
        Press(VK_TAB);
        Press(VK_RETURN); // the name edit is empty: the open folder is the answer
    };
    GDrive = &keys;
    GShown = 0;
    std::string folder;
    ASSERT_TRUE(SelectDirectory("Pick", "", (folder = Root.string())));
    EXPECT_EQ(folder, (Root / "sub").string());
}

TEST_F(DialogsTest, FontAndColourDialogsTakeWhatTheKeysChose) {
    std::vector<std::string> families = FontFamilies();
    ASSERT_FALSE(families.empty()) << "fontconfig lists families";
    EXPECT_TRUE(
        std::is_sorted(families.begin(), families.end(),
                       [](const std::string& a, const std::string& b) { return WideCompareText(a, b) < 0; }));
    TFontDialog f(nullptr);
    f.Font()->SetName(families.front());
    f.Font()->SetSize(10);
    std::function<void(TForm*)> keys = [](TForm*) {
        Press(VK_END); // the last family
        Press(VK_TAB); // the size
        VclTestKeyState(VK_CONTROL, true);
        Application->ProcessMessages();
        Press('A', 1);
        VclTestKeyState(VK_CONTROL, false);
        Application->ProcessMessages();
        TypeText("14");
        Press(VK_RETURN);
    };
    GDrive = &keys;
    GShown = 0;
    ASSERT_TRUE(f.Execute());
    EXPECT_EQ(f.Font()->Name(), families.back());
    EXPECT_EQ(f.Font()->Size(), 14);

    TColorDialog c(nullptr);
    c.Color = clBlack;
    keys = [](TForm*) {
        Press(VK_DOWN); // Maroon below Black
        Press(VK_RETURN);
    };
    GShown = 0;
    ASSERT_TRUE(c.Execute());
    EXPECT_EQ(ColorToRGB(c.Color), RGB(128, 0, 0));
    keys = [](TForm*) { Press(VK_ESCAPE, 27); };
    GShown = 0;
    EXPECT_FALSE(c.Execute());
    EXPECT_EQ(ColorToRGB(c.Color), RGB(128, 0, 0)) << "a cancelled dialog changes nothing";
}

TEST_F(DialogsTest, FolderPickerRefusesATypedFolderThatIsNotThereAndMakesOne) {
    std::function<void(TForm*)> keys = [](TForm*) {
        Press(VK_TAB); // the edit
        TypeText("nope");
        Press(VK_RETURN); // refused: the message shows and the dialog stays
        VclTestKeyState(VK_CONTROL, true);
        Application->ProcessMessages();
        Press('A', 1);
        VclTestKeyState(VK_CONTROL, false);
        Application->ProcessMessages();
        TypeText("made");
        Press(VK_TAB);
        Press(VK_TAB);    // "New folder"
        Press(VK_RETURN); // makes "made" and selects it in the list
        for (int i = 0; i < 4; ++i)
            Press(VK_TAB); // to "Choose"
        Press(VK_RETURN);
    };
    GDrive = &keys;
    GShown = 0;
    std::string folder = Root.string();
    ASSERT_TRUE(SelectDirectory("Pick", "", folder, {sdNewFolder, sdShowEdit, sdValidateDir}));
    EXPECT_EQ(folder, (Root / "made").string());
    EXPECT_TRUE(fs::is_directory(Root / "made"));
    EXPECT_FALSE(fs::exists(Root / "nope"));
    EXPECT_EQ(GShown, 2) << "the refusal showed its message";
}
