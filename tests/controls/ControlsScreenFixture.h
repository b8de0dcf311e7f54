#pragma once
// Controls on the real display (Xvfb in CI): the framework on X11 with the Default skin loaded,
// the screen read back through a probe of its own, and a borderless form in the skin's window
// colour as the stage of the controls shown. Skipped without DISPLAY. Tests that need the
// display without a skin take DisplayScreenTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "ScreenProbe.h"

// The framework on the real display with a probe to read the screen back; skipped without DISPLAY.
class DisplayScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        ASSERT_TRUE(Probe.Open());
        ASSERT_TRUE(AppStartup(TAppDisplay::X11, true));
        Started = true;
    }
    void TearDown() override {
        if (Started) AppShutdown();
    }
    TScreenProbe Probe;
    bool Started = false;
};

class ControlsScreenTest : public DisplayScreenTest {
protected:
    void SetUp() override {
        DisplayScreenTest::SetUp();
        if (!Started) return;
        InitSkinEngine();
        SkinStarted = true;
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            ASSERT_TRUE(SkinEngine->LoadSkinFile(f));
    }
    void TearDown() override {
        if (SkinStarted) FinalizeSkinEngine();
        DisplayScreenTest::TearDown();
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
    bool SkinStarted = false;
};
