#pragma once
// The program as the main window's tests start it: its skin, English texts and a copy of the
// shipped configuration, on the headless display or (Screen) on the real one. Stop undoes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/MediaLibs.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "gdiplus/Image.h"
#include "skin/GPGraphic.h"
#include "skin/SkinEngine.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"
#include "win/WinSystem.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/start/ProgramStart.h"

enum class TTestDisplay { Headless, Screen };
// Headless only: whether the window layer's clock moves only when the test says.
enum class TTestWindowClock { Real, Manual };
enum class TTestPictures { None, Registered };

struct TMainWindowEnvOptions {
    TTestDisplay Display = TTestDisplay::Headless;
    TTestWindowClock Clock = TTestWindowClock::Real;
    TTestPictures Pictures = TTestPictures::None;
    // Headless screen and work area; empty: the window layer's test screen.
    TRect HeadlessScreen{}, HeadlessWorkArea{};
    // Files of the Default skin to load; none: the skin the configuration names.
    std::vector<std::string> SkinFiles;

    // The real display with the given files of the Default skin.
    static TMainWindowEnvOptions OnScreen(std::vector<std::string> Files = {}) {
        TMainWindowEnvOptions options;
        options.Display = TTestDisplay::Screen;
        options.SkinFiles = std::move(Files);
        return options;
    }
};

class TMainWindowEnv {
public:
    ~TMainWindowEnv() { Stop(); }
    // Starts what the options ask, the configuration copied into Folder. Use inside
    // ASSERT_NO_FATAL_FAILURE; on the real display without DISPLAY the test is skipped.
    void Start(const TMainWindowEnvOptions& Options, const std::string& Folder) {
        Opts = Options;
        if (Opts.Display == TTestDisplay::Screen) {
            if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
            ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
        } else {
            if (Opts.Clock == TTestWindowClock::Manual) VclTestInstallClock();
            ClockInstalled = Opts.Clock == TTestWindowClock::Manual;
            ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
            if (Opts.HeadlessScreen.Right > 0)
                HeadlessSetScreen(Opts.HeadlessScreen, Opts.HeadlessWorkArea);
            else
                VclTestSetScreen();
        }
        Started = true;
        if (Opts.Pictures == TTestPictures::Registered) {
            RegisterPictureFormats();
            GdiplusStartupInput gdiplus{};
            GdiplusStartup(&GdiplusToken, &gdiplus, nullptr);
        }
        InitSkinEngine();
        InstallTranslationHooks();
        InstallFormLoaders();
        SetAppFolderOverride(VC_PROGRAM_DIR);
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        // A copy: other tests run the program, which writes its configuration, and the output
        // folders those runs chose are dropped from the copy.
        const std::string ini = Folder + "/videoconverter.ini";
        std::filesystem::copy_file(std::string(VC_PROGRAM_DIR) + "/videoconverter.ini", ini);
        MainConfig.Init(ini, "");
        MainConfig.WriteString("Output", "OutPutPathList", "");
        if (Opts.SkinFiles.empty()) {
            ASSERT_TRUE(LoadConfigSkin());
        } else {
            SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
            for (const std::string& file : Opts.SkinFiles)
                ASSERT_TRUE(SkinEngine->LoadSkinFile(file)) << file;
        }
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        SetLanguage("ENU");
    }
    // The program's main window as the program creates it, shown.
    void ShowProgramWindow() {
        Application->CreateForm(MainForm);
        ASSERT_NE(MainForm, nullptr);
        MainForm->Show();
    }
    // A main window of the test's own.
    TMainForm* Create() {
        Form.reset(CreateForm<TMainForm>(Application));
        return Form.get();
    }
    void Stop() {
        if (!Started) {
            if (ClockInstalled) VclTestRemoveClock();
            ClockInstalled = false;
            return;
        }
        Started = false;
        Form.reset();
        delete MainForm;
        MainForm = nullptr;
        FinalizeLanguages();
        MainConfig = TConfig();
        SetAppFolderOverride("");
        engine::SetMediaLibraryFolder("");
        RemoveTranslationHooks();
        FinalizeSkinEngine();
        AppShutdown();
        if (Opts.Pictures == TTestPictures::Registered) {
            GdiplusShutdown(GdiplusToken);
            UnregisterPictureFormats();
        }
        if (ClockInstalled) VclTestRemoveClock();
        ClockInstalled = false;
    }
    bool Running() const { return Started; }

    std::unique_ptr<TMainForm> Form;

private:
    TMainWindowEnvOptions Opts;
    bool Started = false, ClockInstalled = false;
    uintptr_t GdiplusToken = 0;
};
