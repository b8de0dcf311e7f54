#pragma once
// Skinned forms on the headless window layer with the program's default skin loaded, under the
// tests' clock.
#include <gtest/gtest.h>

#include <string>

#include "skin/SkinEngine.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "vcl/Application.h"

class HeadlessSkinTest : public ::testing::Test {
protected:
    static inline const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InitSkinEngine();
        SkinEngine->SetSkinFolder(DefaultSkin);
        ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    }
    void TearDown() override {
        FinalizeSkinEngine();
        AppShutdown();
        VclTestRemoveClock();
    }
};
