#pragma once
// The main window's tests: the program's skin, English texts and a copy of the shipped
// configuration, on the headless display or (Screen) on the real one.
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "vcl/Application.h"
#include "workspace/mainwin/MainForm.h"

class MainFormTestEnv : public ::testing::Test {
protected:
    void StartUp(TTestDisplay Which) {
        TMainWindowEnvOptions options;
        options.Display = Which;
        options.Clock = TTestWindowClock::Manual;
        options.Pictures = TTestPictures::Registered;
        options.SkinFiles = {"Controls", "SkinForm", "MainForm"};
        Env.Start(options, Config.Path());
        Started = Env.Running() && !HasFatalFailure() && !IsSkipped();
    }
    void TearDown() override { Env.Stop(); }
    // Moves the window layer's clock on in small steps, handling what falls due.
    void Advance(int Ms) {
        for (int done = 0; done < Ms; done += 10) {
            VclTestAdvanceClock(10);
            Application->ProcessMessages();
        }
    }
    TMainForm* Create() { return Env.Create(); }

    TTestFolder Config{"main-form-config"};
    TMainWindowEnv Env;
    std::unique_ptr<TMainForm>& Form = Env.Form;
    bool Started = false;
};
