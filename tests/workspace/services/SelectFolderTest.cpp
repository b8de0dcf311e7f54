// The project's folder picker: its option bits reach the framework's folder dialog, driven here
// by key presses over a generated folder tree.
#include <filesystem>
#include <functional>

#include "tests/platform/vcl/VclFixture.h"
#include "vcl/Dialogs.h"
#include "workspace/PrjUtils.h"

namespace fs = std::filesystem;

namespace {
std::function<void(TForm*)> GKeys;
int GShown = 0;
// Presses the keys the first time the dialog shows; a dialog still open after them, or shown
// again, is ended so that a failing test cannot hang in the modal loop.
void Drive(TForm* F) {
    if (GKeys && GShown++ == 0) GKeys(F);
    if (F->ModalResult() == mrNone) F->SetModalResult(mrAbort);
}
void Press(UINT Vk, char32_t Ch = 0) {
    VclTestKey(Vk, Ch);
    Application->ProcessMessages();
}
void TypeText(const std::string& Text) {
    for (char c : Text)
        Press(static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 32 : c), static_cast<unsigned char>(c));
}

class SelectFolder : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        Root = fs::temp_directory_path() / ("vc-pick-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "sub");
        SetDialogShownHook(&Drive);
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        GKeys = nullptr;
        fs::remove_all(Root);
        VclTest::TearDown();
    }
    bool Pick(std::string& Folder, int Options, std::function<void(TForm*)> Keys) {
        GKeys = std::move(Keys);
        GShown = 0;
        return SelectDirectory("Pick", "", Folder, Options, nullptr);
    }
    fs::path Root;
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
