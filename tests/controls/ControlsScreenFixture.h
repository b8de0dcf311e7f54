#pragma once
// Controls on the real display (Xvfb in CI): the framework on X11 with the Default skin loaded,
// the screen read back through a probe of its own, and a borderless form in the skin's window
// colour as the stage of the controls shown. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ScreenProbe.h"

class ControlsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_TRUE(Probe.Open());
        ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            ASSERT_TRUE(SkinEngine->LoadSkinFile(f));
        Started = true;
    }
    void TearDown() override {
        if (!Started) return;
        FinalizeSkinEngine();
        AppShutdown();
    }
    // A borderless form in the skin's window colour at the given screen place.
    static void Stage(TForm& Form, int X, int Y, int W, int H) {
        Form.SetBorderStyle(bsNone);
        Form.SetColor(0xF8F6F5);
        Form.SetBounds(X, Y, W, H);
    }
    static std::string ScreenFile(const std::string& Name) {
        std::filesystem::create_directories(VC_SCREENS_DIR);
        return std::string(VC_SCREENS_DIR) + "/" + Name + ".png";
    }
    TScreenProbe Probe;
    bool Started = false;
};
