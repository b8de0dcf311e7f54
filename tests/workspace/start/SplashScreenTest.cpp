// On the real display (Xvfb in CI): the splash, add-progress and input-query windows drawn from the Default
// skin, as screenshots in the case's shots folder. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "skin/SkinEngine.h"
#include "tests/common/ScreenTestUtil.h"
#include "vcl/Application.h"
#include "workspace/start/AddProgress.h"
#include "workspace/start/InputQuery.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/start/Splash.h"

TEST(SplashScreen, TheSplashWindowFromTheDefaultSkin) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    InstallTranslationHooks();
    InstallFormLoaders();
    // The shipped English texts.
    SetAppFolderOverride(VC_PROGRAM_DIR);
    InitLanguages(GetAppFileNameW("Languages/*.dat"));
    SetLanguage("ENU");
    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->SkinItem() != nullptr) << "the Default skin has a \"SplashForm\" item";
    Pump(300);
    EXPECT_TRUE(Shot("SplashForm.png"));
    CloseSplash();
    FinalizeLanguages();
    SetAppFolderOverride("");
    RemoveTranslationHooks();
    FinalizeSkinEngine();
    AppShutdown();
}

TEST(SplashScreen, TheAddProgressWindowFromTheDefaultSkin) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    ASSERT_TRUE(SkinEngine->LoadSkinFile("Controls"));
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    InstallTranslationHooks();
    InstallFormLoaders();
    auto* form = CreateForm<TAddProgressForm>(Application);
    form->Show();
    form->SetMax(10);
    form->SetPosition(4);
    form->SetCurrentFile("/home/user/Videos/holiday clip.mp4");
    EXPECT_NE(form->SkinItem(), nullptr);
    Pump(300);
    EXPECT_TRUE(Shot("AddProgressForm.png"));
    delete form;
    RemoveTranslationHooks();
    FinalizeSkinEngine();
    AppShutdown();
}

TEST(SplashScreen, TheInputQueryWindowFromTheDefaultSkin) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
    ASSERT_TRUE(AppStartup(TAppDisplay::Auto, true));
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    ASSERT_TRUE(SkinEngine->LoadSkinFile("Controls"));
    ASSERT_TRUE(SkinEngine->LoadSkinFile("SkinForm"));
    InstallFormLoaders();
    auto* form = CreateForm<TInputQueryForm>(Application);
    form->Setup("New format", "Name of the format:", "My phone", TPasswordInput::No, TAllowEmpty::No, 0);
    form->SetPosition(poScreenCenter);
    form->Show();
    Pump(300);
    EXPECT_TRUE(Shot("InputQueryForm.png"));
    delete form;
    FinalizeSkinEngine();
    AppShutdown();
}
