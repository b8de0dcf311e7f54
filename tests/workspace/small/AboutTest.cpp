// The about box on the headless display: its version, its two addresses from the scrambled
// configuration, the links opened by the desktop's opener, and a language change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "Scramble.h"
#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "foundation/WideFileUtils.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "workspace/small/About.h"
#include "workspace/start/ProgramStart.h"

namespace {

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallTranslationHooks();
        InstallFormLoaders();
    }
    void TearDown() override {
        SetShellOpenProgram("");
        RemoveTranslationHooks();
        AppShutdown();
    }
    void WriteScrambled(const std::string& Key, const std::string& Value) {
        std::string hex, error;
        ASSERT_TRUE(ScrambleText(Value, "K3y!", hex, error)) << error;
        MainConfig.WriteString("HTTP", Key, hex);
    }
    std::unique_ptr<TAboutForm> Make() {
        return std::unique_ptr<TAboutForm>(CreateForm<TAboutForm>(Application));
    }
    TPrjEnv Env;
};

TEST_F(AboutTest, VersionAndAddressesFromTheConfiguration) {
    WriteScrambled("SupportPage", "https://example.org/support");
    WriteScrambled("Brandpage", "https://example.org/");
    {
        auto f = Make(); // no key yet: the scrambled values are not read
        EXPECT_TRUE(std::regex_match(f->lblVersion->Caption(), std::regex(R"(Version: \d+\.\d+\.\d+)")))
            << f->lblVersion->Caption();
        EXPECT_EQ(f->lblHPurl->Caption(), "");
        EXPECT_EQ(f->lblSupurl->Caption(), "");
    }
    MainConfig.WriteString("System", "CodeKey2", "K3y!");
    auto f = Make();
    EXPECT_EQ(f->lblSupurl->Caption(), "https://example.org/support");
    EXPECT_EQ(f->lblHPurl->Caption(), "https://example.org/");
    EXPECT_TRUE(f->lblHPurl->IsHyperLink());
    EXPECT_EQ(f->lblHPurl->Cursor(), crHandPoint);
}

TEST_F(AboutTest, ALinkOpensItsAddressAndOKCloses) {
    // The opener stands in for the desktop's: it notes what it was asked to open.
    const std::string log = Env.Program("opened.txt"), opener = Env.Program("opener.sh");
    Env.Write(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    SetShellOpenProgram(opener);
    MainConfig.WriteString("System", "CodeKey2", "K3y!");
    WriteScrambled("SupportPage", "https://example.org/support");
    WriteScrambled("Brandpage", "not an address; rm -rf ~");
    auto f = Make();
    f->Show();
    // Clicks of the mouse on the two links.
    for (TFSLabel* l : {f->lblHPurl, f->lblSupurl}) { // the first is no web address: nothing opens
        TPoint p = l->ClientToScreen(TPoint{4, l->Height() / 2});
        VclTestClick(p.X, p.Y);
        Application->ProcessMessages();
    }
    // The opener runs on its own; its note arrives shortly.
    for (int i = 0; i < 500 && ReadWholeFile(log).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadWholeFile(log), "https://example.org/support\n");

    EXPECT_TRUE(f->Visible());
    f->btnOK->Click();
    EXPECT_FALSE(f->Visible());
}

TEST_F(AboutTest, TheLanguageGivesItsTextsAndFont) {
    Env.Language(
        "<Default><Font Name=\"DejaVu Sans\" Size=\"10\"/></Default><Strings><INF_Copyright>(C) "
        "Us</INF_Copyright></Strings>"
        "<Forms><AboutForm Caption=\"Info\"><lblVersion Caption=\"Release %s\"/></AboutForm></Forms>");
    InitLanguages(GetAppFileNameW("Languages/*.dat"));
    ASSERT_TRUE(SetLanguage("ENU"));
    auto f = Make();
    EXPECT_EQ(f->Caption(), "Info");
    EXPECT_TRUE(f->lblVersion->Caption().starts_with("Release ")) << f->lblVersion->Caption();
    EXPECT_EQ(f->lblVersion->Caption().find('%'), std::string::npos);
    EXPECT_EQ(f->lblCopyright->Caption(), "(C) Us");
    EXPECT_EQ(f->Font()->Name(), "DejaVu Sans");
    EXPECT_EQ(f->Font()->Size(), 10);
    EXPECT_EQ(f->lblCopyright->Font()->Size(), 10);
}

} // namespace
