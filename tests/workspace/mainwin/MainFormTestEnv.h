#pragma once
// The main window's tests: the program's skin, English texts and a copy of the shipped
// configuration, on the headless display or (Screen) on the real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/MediaLibs.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "gdiplus/Image.h"
#include "skin/GPGraphic.h"
#include "skin/SkinEngine.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"
#include "workspace/MainForm.h"
#include "workspace/ProgramStart.h"

enum class TTestDisplay { Headless, Screen };

class MainFormTestEnv : public ::testing::Test {
protected:
    void StartUp(TTestDisplay Which) {
        Display = Which;
        if (Which == TTestDisplay::Screen) {
            if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
            ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
        } else {
            // The window layer's clock moves only when the test says.
            VclTestInstallClock();
            ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
            VclTestSetScreen();
        }
        RegisterPictureFormats();
        GdiplusStartupInput gdiplus{};
        GdiplusStartup(&GdiplusToken, &gdiplus, nullptr);
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* file : {"Controls", "SkinForm", "MainForm"})
            ASSERT_TRUE(SkinEngine->LoadSkinFile(file));
        InstallTranslationHooks();
        InstallFormLoaders();
        SetAppFolderOverride(VC_PROGRAM_DIR);
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        // A copy: other tests run the program, which writes its configuration.
        std::filesystem::copy_file(std::string(VC_PROGRAM_DIR) + "/videoconverter.ini",
                                   Config / "videoconverter.ini");
        MainConfig.Init(Config / "videoconverter.ini", "");
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        SetLanguage("ENU");
        Started = true;
    }
    void TearDown() override {
        if (!Started) return;
        Form.reset();
        FinalizeLanguages();
        MainConfig = TConfig();
        SetAppFolderOverride("");
        RemoveTranslationHooks();
        FinalizeSkinEngine();
        AppShutdown();
        GdiplusShutdown(GdiplusToken);
        UnregisterPictureFormats();
        if (Display == TTestDisplay::Headless) VclTestRemoveClock();
    }
    // Moves the window layer's clock on in small steps, handling what falls due.
    void Advance(int Ms) {
        for (int done = 0; done < Ms; done += 10) {
            VclTestAdvanceClock(10);
            Application->ProcessMessages();
        }
    }
    TMainForm* Create() {
        Form.reset(CreateForm<TMainForm>(Application));
        return Form.get();
    }
    bool Started = false;
    TTestDisplay Display = TTestDisplay::Headless;
    uintptr_t GdiplusToken = 0;
    TTestFolder Config{"main-form-config"};
    std::unique_ptr<TMainForm> Form;
};
