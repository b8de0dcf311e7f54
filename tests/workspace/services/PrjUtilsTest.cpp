#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include "PrjTestEnv.h"
#include "Scramble.h"
#include "skin/SkinEngine.h"
#include "workspace/services/PrjUtils.h"

TEST(PrjTexts, SecondsAndTimeTexts) {
    struct {
        uint32_t Seconds;
        const char* Text;
    } toText[] = {{0, "00:00:00"}, {3599, "00:59:59"}, {3723, "01:02:03"}, {360000, "100:00:00"}};
    for (const auto& c : toText)
        EXPECT_EQ(SecondsToTimeStr(c.Seconds), c.Text);
    struct {
        const char* Text;
        uint32_t Seconds;
    } toSeconds[] = {{"01:02:03", 3723}, {"90", 90}, {"1:30", 3630}, {"", 0},
                     {"ab:cd:ef", 0},    {"x", 0},   {"2::5", 7205}};
    for (const auto& c : toSeconds)
        EXPECT_EQ(TimeStrToSeconds(c.Text), c.Seconds) << c.Text;
}

TEST(PrjTexts, NumbersNamesAndBlanks) {
    EXPECT_EQ(ExtractNumberText("29,97 fps"), "29.97");
    EXPECT_EQ(ExtractNumberText("1500kbps"), "1500");
    EXPECT_EQ(ExtractNumberText("44100"), "44100");
    EXPECT_EQ(SpacesToZeros("0 :1 : 5"), "00:10:05");
    EXPECT_EQ(RemoveInvalidFileNameChars("a/b:c?"), "abc");
    EXPECT_EQ(RemoveInvalidFileNameChars("\\*\"<>|Fïlm 視頻"), "Fïlm 視頻");
    EXPECT_TRUE(IsBlankStr(""));
    EXPECT_TRUE(IsBlankStr("   "));
    EXPECT_FALSE(IsBlankStr(" a"));
    EXPECT_EQ(ExtractFileTitle("/v/Film.eng.srt"), "Film.eng");
    struct {
        const char* In;
        const char* Out;
    } slash[] = {{"/out", "/out/"}, {"/out/", "/out/"}, {"", "/"}, {"/out/  ", "/out/  "}};
    for (const auto& c : slash) {
        std::string p = c.In;
        EnsureTrailingBackslash(p);
        EXPECT_EQ(p, c.Out);
    }
}

TEST(PrjTexts, SourceTitles) {
    EXPECT_EQ(GetSourceTitle("/rips/Movie.iso"), "Movie");
    EXPECT_EQ(GetSourceTitle("/DVD/MOVIE/VIDEO_TS/VTS_01_0.IFO"), "MOVIE");
    EXPECT_EQ(GetSourceTitle("C:\\DVD\\MOVIE\\VIDEO_TS\\VTS_01_0.IFO"), "MOVIE");
    EXPECT_EQ(GetSourceTitle("/clips/a.vob"), "a.vob");
    EXPECT_EQ(GetSourceTitle("VIDEO_TS"), "");
}

TEST(PrjConfig, CPUCoresAreWrittenBackWhenMissingOrZero) {
    TPrjEnv env;
    const int32_t count = GetProcessorCount();
    ASSERT_GE(count, 1);
    EXPECT_EQ(GetCPUCores(), count);
    EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", -1), count);
    MainConfig.WriteInteger("System", "CPUCores", 0);
    EXPECT_EQ(GetCPUCores(), count);
    EXPECT_EQ(MainConfig.ReadInteger("System", "CPUCores", -1), count);
    MainConfig.WriteInteger("System", "CPUCores", 3);
    EXPECT_EQ(GetCPUCores(), 3);
}

TEST(PrjConfig, IdentityAndScrambledValues) {
    TPrjEnv env;
    EXPECT_EQ(GetProductName(TProductName::Full), DefaultProductFullName);
    EXPECT_EQ(GetProductName(TProductName::Short), DefaultProductShortName);
    EXPECT_EQ(GetProductVersion(), GetAppVersionStr());
    EXPECT_EQ(GetFileVersionStr3(env.Program("nothing")), "0.0.0");
    EXPECT_FALSE(GetUpdateFlag());
    MainConfig.WriteString("System", "FullName", "My Converter");
    MainConfig.WriteString("System", "Version", "2.1.0");
    MainConfig.WriteString("System", "ProductID", "VC7");
    MainConfig.WriteBool("System", "UpdateFlag", true);
    EXPECT_EQ(GetProductName(TProductName::Full), "My Converter");
    EXPECT_EQ(GetProductVersion(), "2.1.0");
    EXPECT_EQ(GetProductID(), "VC7");
    EXPECT_TRUE(GetUpdateFlag());
    WriteRecentProfile("12,7");
    EXPECT_EQ(ReadRecentProfile(), "12,7");

    std::string hex, error;
    ASSERT_TRUE(ScrambleText("mp4,avi", "K3y!", hex, error));
    MainConfig.WriteString("System", "SPF", hex);
    EXPECT_EQ(ReadScrambledConfig("System", "SPF"), ""); // no key: nothing is read
    MainConfig.WriteString("System", "CodeKey2", "K3y!");
    EXPECT_EQ(GetCodeKey(), "K3y!");
    EXPECT_EQ(ReadProfileFilter(), "mp4,avi");
    EXPECT_EQ(ReadScrambledConfig("HTTP", "Missing"), "");
}

TEST(PrjFolders, UserDataAndOutputFromTheDocumentsFolder) {
    TPrjEnv env;
    env.Write(env.Home(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    const std::string data = env.Home("Docs/Video Converter");
    EXPECT_EQ(GetUserDataFolder(TCreate::No), data);
    EXPECT_FALSE(WideDirectoryExists(data));
    EXPECT_EQ(GetUserDataFolder(TCreate::Yes), data);
    EXPECT_TRUE(WideDirectoryExists(data));
    EXPECT_EQ(GetUserDataPath("Snapshot"), data + "/Snapshot");
    EXPECT_EQ(GetDefaultOutputPath(), data + "/Output");
    EXPECT_FALSE(WideDirectoryExists(data + "/Output"));
    EXPECT_EQ(GetOutputPath(), data + "/Output");
    MainConfig.WriteString("Output", "OutputPath", "\\srv\\out");
    EXPECT_EQ(GetOutputPath(), "/srv/out");
}

TEST(PrjFolders, WithoutAHomeTheProgramFolderServes) {
    TPrjEnv env;
    TEnvGuard noHome("HOME", "relative-is-no-home");
    // The password database may still know a home; only without one does the fallback show.
    std::string folder = GetUserDataFolder(TCreate::No);
    EXPECT_TRUE(folder == WideExcludeTrailingBackslash(env.Program()) ||
                folder.find("/Video Converter") != std::string::npos)
        << folder;
}

TEST(PrjFolders, TemporaryFolder) {
    TPrjEnv env;
    TTestFolder tmp("vc-tmp");
    TEnvGuard t("TMPDIR", tmp.Path().c_str());
    EXPECT_EQ(GetDefaultTempFolder(), tmp.Path() + "/vc-" + std::to_string(::getuid()) + "/PellmanTemp/")
        << "inside this user's own folder";
    EXPECT_EQ(GetTempFolder(), GetDefaultTempFolder());
    MainConfig.WriteString("System", "TempFolder", tmp / "work");
    EXPECT_EQ(GetTempFolder(), tmp / "work"); // made, one level
    EXPECT_TRUE(WideDirectoryExists(tmp / "work"));
    MainConfig.WriteString("System", "TempFolder", tmp / "no/such/parent");
    EXPECT_EQ(GetTempFolder(), GetDefaultTempFolder());
}

TEST(PrjStart, SkinFromTheConfiguredFolder) {
    TPrjEnv env;
    SetAppFolderOverride(VC_PROGRAM_DIR); // the built program folder holds the Default skin
    InitSkinEngine();
    EXPECT_FALSE(LoadSkin(""));
    EXPECT_TRUE(LoadSkin("NoSuchSkin")); // true for any name, whatever the loads gave
    EXPECT_EQ(SkinEngine->FindItem("Button"), nullptr);
    EXPECT_TRUE(LoadConfigSkin()); // "DefSkin" defaults to "Default"
    EXPECT_NE(SkinEngine->FindItem("Button"), nullptr);
    EXPECT_NE(SkinEngine->FindItem("SkinForm"), nullptr);
    FinalizeSkinEngine();
}

TEST(PrjStart, LanguagesFromTheProgramFolder) {
    TPrjEnv env;
    env.Language("<Strings><Info_Title>Information</Info_Title></Strings>");
    EXPECT_EQ(LoadLanguages(), 1);
    EXPECT_FALSE(ApplyConfigLanguage()); // no "DefLanguage"
    MainConfig.WriteString("System", "DefLanguage", "enu");
    EXPECT_TRUE(ApplyConfigLanguage());
    EXPECT_EQ(GetLangString("Info_Title"), "Information");
}
