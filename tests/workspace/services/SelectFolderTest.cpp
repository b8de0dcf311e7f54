// The project's folder picker: its option bits reach the framework's folder dialog, driven here
// by key presses over a generated folder tree.
#include <filesystem>

#include "tests/platform/vcl/DialogKeys.h"
#include "workspace/services/PrjUtils.h"

namespace fs = std::filesystem;

namespace {
class SelectFolder : public DialogKeysTest {
protected:
    bool Pick(std::string& Folder, int Options, std::function<void(TForm*)> Keys) {
        return WithKeys([&] { return SelectDirectory("Pick", "", Folder, Options, nullptr); },
                        std::move(Keys));
    }
};
} // namespace

TEST_F(SelectFolder, KeysChooseASubfolderOfTheStart) {
    std::string folder = Root.string();
    ASSERT_TRUE(Pick(folder, 2 | 8, [](TForm*) {
        Press(VK_DOWN);
        Press(VK_RETURN); // into "sub"
        Press(VK_TAB);
        Press(VK_TAB);
        Press(VK_RETURN); // the name edit is empty: the open folder is the answer
    }));
    EXPECT_EQ(folder, (Root / "sub").string());
    EXPECT_EQ(GShown, 1);
}

TEST_F(SelectFolder, TheNewFolderButtonMakesTheTypedFolder) {
    std::string folder = Root.string();
    ASSERT_TRUE(Pick(folder, 1 | 2 | 8 | 32, [](TForm*) {
        Press(VK_TAB); // the edit
        TypeText("made");
        Press(VK_TAB);
        Press(VK_TAB);    // "New folder"
        Press(VK_RETURN); // makes "made" and selects it in the list
        for (int i = 0; i < 4; ++i)
            Press(VK_TAB); // to "Choose"
        Press(VK_RETURN);
    }));
    EXPECT_EQ(folder, (Root / "made").string());
    EXPECT_TRUE(fs::is_directory(Root / "made"));
}

TEST_F(SelectFolder, AMissingStartIsEmptiedAndCancelChoosesNothing) {
    std::string folder = (Root / "gone").string();
    EXPECT_FALSE(Pick(folder, 32, [](TForm*) { Press(VK_ESCAPE, 27); }));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(GShown, 1) << "the dialog was shown";
}
