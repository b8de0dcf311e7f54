#pragma once
// The framework started headless with the Default skin loaded and a shown form to hold views.
#include <gtest/gtest.h>

#include <string>

#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

class SkinnedFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        Form = new TForm(Application);
        Form->SetBounds(50, 50, 500, 400);
        Form->Show();
    }
    void TearDown() override {
        delete Form;
        FinalizeSkinEngine();
        AppShutdown();
    }
    TForm* Form = nullptr;
};
