// The text query on the headless display: the OK state, the typing limit and the modal result.
#include <gtest/gtest.h>

#include "controls/FSButton.h"
#include "controls/FSEdit.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "vcl/Edits.h"
#include "vcl/Label.h"
#include "vcl/Screen.h"
#include "win/WinApi.h"
#include "workspace/start/InputQuery.h"
#include "workspace/start/ProgramStart.h"

namespace {

class InputQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallFormLoaders();
    }
    void TearDown() override { AppShutdown(); }
    TPrjEnv Env;
};

TEST_F(InputQueryTest, OkIsEnabledOnlyForANonBlankTextUnlessEmptyIsAllowed) {
    struct Case {
        const char* Text;
        TAllowEmpty Allow;
        bool Ok;
    } cases[] = {{"", TAllowEmpty::No, false},
                 {"   ", TAllowEmpty::No, false},
                 {" a ", TAllowEmpty::No, true},
                 {"", TAllowEmpty::Yes, true},
                 {"  ", TAllowEmpty::Yes, true}};
    for (const Case& c : cases) {
        std::unique_ptr<TInputQueryForm> f(CreateForm<TInputQueryForm>(Application));
        f->Setup("Name", "Format name:", c.Text, TPasswordInput::No, c.Allow, 0);
        EXPECT_EQ(f->btnOk->Enabled(), c.Ok) << "'" << c.Text << "'";
        EXPECT_EQ(f->lbPrompt->Caption(), "Format name:");
        EXPECT_EQ(f->Caption(), "Name");
    }
}

TEST_F(InputQueryTest, TypingStopsAt61CharactersButBackspaceStillWorks) {
    std::unique_ptr<TInputQueryForm> f(CreateForm<TInputQueryForm>(Application));
    f->Setup("", "", std::string(60, 'x'), TPasswordInput::Yes, TAllowEmpty::No, 0);
    EXPECT_EQ(f->edInput->PasswordChar(), '*');
    // Typed text decides the OK state.
    f->HandleNeeded();
    f->edInput->SetText(" ");
    EXPECT_FALSE(f->btnOk->Enabled());
    f->edInput->SetText(std::string(60, 'x'));
    EXPECT_TRUE(f->btnOk->Enabled());
    char key = 'y';
    f->edInputKeyPress(f->edInput, key);
    EXPECT_EQ(key, 'y') << "the 61st character is typed";
    f->edInput->SetText(std::string(59, 'x') + "\xC3\xA9\xC3\xA9"); // 61 characters, 63 bytes
    key = 'y';
    f->edInputKeyPress(f->edInput, key);
    EXPECT_EQ(key, 0) << "a 62nd character is refused";
    key = '\b';
    f->edInputKeyPress(f->edInput, key);
    EXPECT_EQ(key, '\b');
}

// Answers the open query from inside its modal loop: types a text and presses OK or Cancel.
bool GPressOk = true;
void Answer(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* f = dynamic_cast<TInputQueryForm*>(Screen->Forms(i))) {
            f->edInput->SetText("My format");
            (GPressOk ? f->btnOk : f->btnCancel)->Click();
        }
}

TEST_F(InputQueryTest, OkGivesTheTextAndCancelKeepsTheValue) {
    for (bool ok : {true, false}) {
        GPressOk = ok;
        std::string value = "old";
        SetTimer(nullptr, 0, 10, &Answer);
        EXPECT_EQ(
            InputQueryBox(Application, "Name", "Format name:", value, TPasswordInput::No, TAllowEmpty::No, 0),
            ok);
        EXPECT_EQ(value, ok ? "My format" : "old");
    }
}

} // namespace
