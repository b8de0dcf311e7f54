// The main window's menus: every entry runs its handler, and the update entry starts a check only
// while updates are on.
#include <string>

#include "foundation/IniConfig.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"
#include "vcl/Menus.h"
#include "workspace/options/UpdateMainForm.h"

namespace {

class MainMenus : public MainFormTestEnv {
protected:
    void SetUp() override { StartUp(TTestDisplay::Headless); }
    void TearDown() override {
        delete UpdateMainForm;
        MainFormTestEnv::TearDown();
    }
};

TEST_F(MainMenus, EveryEntryRunsItsHandler) {
    ASSERT_TRUE(Started);
    TMainForm* f = Create();
    const std::pair<const char*, const char*> entries[] = {
        {"mniAddFiles", "mniAddFilesClick"},
        {"mniAddVideoFolder", "mniAddVideoFolderClick"},
        {"mniFileProperty", "mniFilePropertyClick"},
        {"mniStartConv", "btnStartClick"},
        {"mniExit", "mniExitClick"},
        {"MenuEdit", "MenuEditClick"},
        {"mniRemove", "mniRemoveClick"},
        {"mniClear", "btnClearClick"},
        {"mniRename", "mniRenameClick"},
        {"mniEffectTask", "btnEditTaskClick"},
        {"mniClipTask", "btnClipTaskClick"},
        {"mniOption", "mniOptionClick"},
        {"mniCustomFormats", "mniCustomFormatsClick"},
        {"mniHelpContent", "mniHelpContentClick"},
        {"mniSupport", "OpenSupportWebUrl"},
        {"mniProducePage", "OpenProductPageWebUrl"},
        {"mniShare", "mniShareClick"},
        {"mniUpdate", "mniUpdateClick"},
        {"mniAbout", "mniAboutClick"},
        {"miRemove", "btnRemoveClick"},
        {"miFileProperty", "mniFilePropertyClick"},
        {"miContent", "miContentClick"},
        {"miSupport", "miSupportClick"},
        {"miProducePage", "miProducePageClick"},
        {"miUpdate", "mniUpdateClick"},
        {"miAbout", "miAboutClick"},
    };
    for (const auto& [item, handler] : entries) {
        auto* menuItem = dynamic_cast<TMenuItem*>(f->FindComponent(item));
        ASSERT_NE(menuItem, nullptr) << item;
        const TMethod expected = MethodByName(f, handler);
        ASSERT_NE(expected.Code, nullptr) << handler;
        EXPECT_EQ(menuItem->OnClick.Method().Code, expected.Code) << item << " runs " << handler;
        EXPECT_EQ(menuItem->OnClick.Method().Data, static_cast<void*>(f)) << item;
    }
    for (const auto& [button, handler] : std::initializer_list<std::pair<const char*, const char*>>{
             {"btnOption", "mniOptionClick"},
             {"btnHelp", "btnHelpClick"},
             {"btnDVDBurn", "btnDVDBurnClick"},
             {"btnCopyDevice", "btnCopyDeviceClick"}}) {
        auto* control = dynamic_cast<TControl*>(f->FindComponent(button));
        ASSERT_NE(control, nullptr) << button;
        EXPECT_EQ(control->OnClick.Method().Code, MethodByName(f, handler).Code) << button;
    }
}

TEST_F(MainMenus, TheUpdateEntryChecksOnlyWhileUpdatesAreOn) {
    ASSERT_TRUE(Started);
    TMainForm* f = Create();
    // An address nobody answers: the window opens and waits on its first page.
    MainConfig.WriteString("Http", "UpdateUrl", "https://127.0.0.1:9/check-%s-%s%s.xml");
    MainConfig.WriteBool("System", "UpdateFlag", false);
    f->mniUpdateClick(f);
    EXPECT_EQ(UpdateMainForm, nullptr);
    MainConfig.WriteBool("System", "UpdateFlag", true);
    f->mniUpdateClick(f);
    ASSERT_NE(UpdateMainForm, nullptr);
    EXPECT_TRUE(UpdateMainForm->Visible());
    EXPECT_EQ(UpdateMainForm->Page(), 1);
    EXPECT_EQ(UpdateMainForm->Owner(), Application);
}

} // namespace
