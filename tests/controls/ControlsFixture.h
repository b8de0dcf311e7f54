#pragma once
// The framework started headless with a manual clock and the Default skin loaded, for the
// skinned controls' tests.
#include <gtest/gtest.h>

#include <string>

#include "VclTestInput.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

class SkinnedControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        VclTestInstallClock();
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
    }
    void TearDown() override {
        FinalizeSkinEngine();
        AppShutdown();
        VclTestRemoveClock();
    }
    static void Pump() { Application->ProcessMessages(); }
    static void Key(UINT Vk, char32_t Ch = 0) {
        VclTestKey(Vk, Ch);
        Pump();
    }
};
