// On the real display (Xvfb in CI): the question before a disc with data is erased, drawn from the
// Default skin as ConfirmEraseForm.png among the case's shots and answered with the mouse. Only an
// erase confirmed with its box ticked makes later erases go without the question. Skipped without
// DISPLAY.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "foundation/IniConfig.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Application.h"
#include "workspace/dvdcreate/ConfirmErase.h"

namespace {

class ConfirmEraseScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Start(TMainWindowEnvOptions::OnScreen({"Controls", "SkinForm", "Pictures"}), Config.Path());
    }
    void TearDown() override {
        if (Env.Running()) Env.Stop();
    }
    TTestFolder Config{"confirm-erase-config"};
    TMainWindowEnv Env;
};

TEST_F(ConfirmEraseScreen, AsksAndStoresTheChoiceOnlyWithAConfirmedErase) {
    if (!Env.Running()) GTEST_SKIP() << "no display";
    EXPECT_FALSE(EraseWithoutAsking()) << "the shipped configuration asks";
    struct TCase {
        const char* Name;
        bool Tick;
        bool PressOK;
        int Result;
        bool Stored;
    } cases[] = {
        {"ticked, OK", true, true, mrOk, true},
        {"ticked, Cancel", true, false, mrCancel, false},
        {"not ticked, OK", false, true, mrOk, false},
        {"not ticked, Cancel", false, false, mrCancel, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MainConfig.WriteBool("System", "ConfirmErase", false);
        std::unique_ptr<TConfirmEraseForm> form(CreateForm<TConfirmEraseForm>(Application));
        form->SetPosition(poScreenCenter);
        EXPECT_EQ(form->Caption(), "Confirm Erase Disc ");
        bool shot = true, clicked = false;
        const int result = ShowModalWith(form.get(), [&] {
            Pump(300);
            if (c.Tick) ClickAt(form->cbPrompt, 8, form->cbPrompt->Height() / 2);
            PumpUntil([&] { return form->cbPrompt->Checked() == c.Tick; });
            if (first) shot = Shot("ConfirmEraseForm.png");
            TFSButton* b = c.PressOK ? form->btnOK : form->btnCacel;
            clicked = ClickAt(b, b->Width() / 2, b->Height() / 2);
            EndIfStillOpen(form.get());
        });
        first = false;
        EXPECT_TRUE(shot);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(result, c.Result) << "modal result 1 erases";
        EXPECT_EQ(EraseWithoutAsking(), c.Stored);
    }
}

} // namespace
