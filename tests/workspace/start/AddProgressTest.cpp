// The add-progress window on the headless display: its texts, its bar and its delayed close.
#include <gtest/gtest.h>

#include "controls/FSProgressBar.h"
#include "skin/SkinEngine.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/start/AddProgress.h"
#include "workspace/start/ProgramStart.h"

namespace {

class AddProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        SkinEngine->LoadSkinFile("SkinForm");
        InstallTranslationHooks();
        InstallFormLoaders();
        Form = CreateForm<TAddProgressForm>(Application);
        AddProgressForm = Form;
    }
    void TearDown() override {
        delete AddProgressForm;
        RemoveTranslationHooks();
        FinalizeSkinEngine();
        AppShutdown();
        VclTestRemoveClock();
    }
    // Runs the queue while the test clock moves on by Ms.
    void Advance(int Ms) {
        for (int i = 0; i < Ms; i += 50) {
            VclTestAdvanceClock(50);
            Application->ProcessMessages();
        }
    }
    TPrjEnv Env;
    TAddProgressForm* Form = nullptr;
};

TEST_F(AddProgressTest, ShowsTheFileInItsTemplateAndKeepsTheBarInRange) {
    Form->Show();
    EXPECT_EQ(Form->lblCurrentFile->Caption(), "Adding file: ");
    EXPECT_NE(Form->SkinItem(), nullptr);
    EXPECT_TRUE(GetWindowLong(Form->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    Form->SetCurrentFile("clip \"1\" 50%.mp4");
    EXPECT_EQ(Form->lblCurrentFile->Caption(), "Adding file: clip \"1\" 50%.mp4");
    Form->SetCaptionText("Parsing %s");
    EXPECT_EQ(Form->lblCurrentFile->Caption(), "Parsing %s");
    Form->SetMax(40);
    Form->SetPosition(55);
    EXPECT_EQ(Form->GetMax(), 40);
    EXPECT_EQ(Form->GetPosition(), 40);
    Form->SetPosition(-3);
    EXPECT_EQ(Form->GetPosition(), 0);
}

TEST_F(AddProgressTest, CloseDelayedStaysHalfASecondThenFreesItself) {
    Form->Show();
    Form->CloseDelayed();
    Advance(400);
    ASSERT_EQ(AddProgressForm, Form);
    EXPECT_TRUE(Form->Visible());
    Advance(200);
    EXPECT_EQ(AddProgressForm, nullptr);
}

TEST_F(AddProgressTest, AWindowFreedBeforeItsTimerLeavesNothingToFire) {
    Form->Show();
    Form->CloseDelayed();
    delete Form;
    EXPECT_EQ(AddProgressForm, nullptr);
    Advance(600); // nothing fires on the freed window
}

} // namespace
