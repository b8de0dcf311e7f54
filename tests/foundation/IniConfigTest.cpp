#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform/rtl/TestFiles.h"
#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

class IniConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.Ok());
        SetAppFolderOverride(FDir);
    }
    void TearDown() override {
        SetAppFolderOverride("");
        MainConfig = TConfig();
    }
    void Put(const std::string& text) const { WriteWholeFile(FFile, text); }
    std::string Get() const { return ReadWholeFile(FFile); }
    TTestFolder FFolder{"iniconfig-test"};
    std::string FDir = FFolder.Path(), FFile = FDir + "/foundation_config_tests.ini";
};

TEST_F(IniConfigTest, MainConfigIsTheProgramFileWithIni) {
    InitMainConfig();
    EXPECT_EQ(MainConfig.FileName, FFile);
    EXPECT_EQ(MainConfig.Section, "");
    MainConfig.WriteString("System", "MC", "MC");
    EXPECT_EQ(Get(), "[System]\nMC=MC\n");
    EXPECT_EQ(MainConfig.ReadString("SYSTEM", "mc", ""), "MC");
    FinalizeMainConfig();
    EXPECT_EQ(MainConfig.FileName, "");
}

TEST_F(IniConfigTest, IntegersAndBooleans) {
    Put("[N]\nhex=0x1F\nHEX2=0X1f\ndollar=$1F\nbare0x=0x\nneg=-5\nyes=yes\ntwo=2\nzero=0\nempty=\n"
        "big=99999999999\nspace= 12 \n");
    struct {
        const char* Key;
        int32_t Expected;
    } ints[] = {{"hex", 31}, {"hex2", 31},  {"dollar", 31}, {"bare0x", -7}, {"neg", -5}, {"yes", -7},
                {"two", 2},  {"empty", -7}, {"big", -7},    {"space", 12},  {"none", -7}};
    for (const auto& c : ints)
        EXPECT_EQ(IniReadInteger(FFile, "N", c.Key, -7), c.Expected) << c.Key;
    struct {
        const char* Key;
        bool Default, Expected;
    } bools[] = {{"yes", false, false}, {"yes", true, true},  {"two", false, true},
                 {"zero", true, false}, {"none", true, true}, {"hex", false, true}};
    for (const auto& c : bools)
        EXPECT_EQ(IniReadBool(FFile, "N", c.Key, c.Default), c.Expected) << c.Key;

    IniWriteBool(FFile, "B", "On", true);
    IniWriteBool(FFile, "B", "Off", false);
    IniWriteInteger(FFile, "B", "Int", -123456);
    EXPECT_EQ(IniReadString(FFile, "B", "On", ""), "1");
    EXPECT_EQ(IniReadString(FFile, "B", "Off", ""), "0");
    EXPECT_EQ(IniReadInteger(FFile, "B", "Int", 0), -123456);
}

TEST_F(IniConfigTest, StringReadsAreCutAtTheirBuffers) {
    const std::string longValue(5000, 'v');
    IniWriteString(FFile, "S", "Long", longValue);
    EXPECT_EQ(IniReadAnsiString(FFile, "S", "Long", "").size(), 2047u);
    EXPECT_EQ(IniReadStringA(FFile, "S", "Long", "").size(), 2047u);
    EXPECT_EQ(IniReadString(FFile, "S", "Long", "").size(), 4095u);
    IniWriteString(FFile, "S", "Text", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(IniReadString(FFile, "S", "Text", ""), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(IniReadString(FFile, "S", "Missing", "dflt"), "dflt");
}

TEST_F(IniConfigTest, ValueExistsAndReadSection) {
    Put("[HTTP]\nProxy=\nPort=80\n[Http]\nLater=1\n");
    TConfig config;
    config.Init(FFile, "HTTP");
    EXPECT_TRUE(config.ValueExists("http", "PROXY")) << "an empty value exists";
    EXPECT_TRUE(config.ValueExists("Http", "port"));
    EXPECT_FALSE(config.ValueExists("HTTP", "Later")) << "the first section wins";
    EXPECT_FALSE(config.ValueExists("Missing", "Proxy"));
    EXPECT_EQ(config.ReadString("http", "Proxy", "dflt"), "");
    EXPECT_EQ(config.ReadSectionInteger("PORT", 0), 80);
    // The same section whatever the case it is written with.
    config.WriteInteger("Http", "Port", 8080);
    config.WriteSectionInteger("Timeout", 30);
    EXPECT_EQ(Get(), "[HTTP]\nProxy=\nPort=8080\nTimeout=30\n[Http]\nLater=1\n");
}

TEST_F(IniConfigTest, ReadSectionListsKeysInFileOrder) {
    Put("[Recent]\nz=1\nA=\nm=3\n;note\nZ=dup\n[recent]\nlate=1\n");
    TStringList list;
    list.Add("stale");
    IniReadSection(FFile, "RECENT", &list);
    EXPECT_EQ(list.CommaText(), "z,A,m");
    IniReadSectionA(FFile, "Missing", &list);
    EXPECT_EQ(list.Count(), 0);
    // Names beyond the 16384 units of the key buffer are not listed.
    std::string many = "[Many]\n";
    for (int i = 0; i < 2000; ++i)
        many += "Key" + std::to_string(10000 + i) + "=\n";
    Put(many);
    IniReadSection(FFile, "Many", &list);
    EXPECT_EQ(list.Count(), 16383 / 9);
    EXPECT_EQ(list[0], "Key10000");
    EXPECT_TRUE(IniValueExists(FFile, "Many", "key11819"));
    EXPECT_FALSE(IniValueExists(FFile, "Many", "Key11820"));
}

TEST_F(IniConfigTest, FailedWritesRaiseUnableToWrite) {
    Put("[S]\nK=v\n");
    fs::permissions(FFile, fs::perms::owner_read);
    TConfig config;
    config.Init(FFile, "S");
    const std::string expected = "Unable to write to " + FFile;
    try {
        config.WriteString("S", "K", "x");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), expected);
        EXPECT_STREQ(e.ClassName(), "Exception");
    }
    EXPECT_THROW(config.WriteBool("S", "B", true), Exception);
    EXPECT_THROW(config.WriteFloat("F", 1.5), Exception);
    EXPECT_EQ(Get(), "[S]\nK=v\n");
    // A line break would add a key: refused the same way.
    fs::permissions(FFile, fs::perms::owner_all);
    EXPECT_THROW(IniWriteString(FFile, "S", "K", "x\nAdmin=1"), Exception);
    EXPECT_FALSE(IniValueExists(FFile, "S", "Admin"));
}

TEST_F(IniConfigTest, FlushWithoutFileNameDoesNothing) {
    TConfig config;
    config.Init("", "S");
    EXPECT_NO_THROW(config.Flush());
    config.Init(FFile, "S");
    config.WriteFloat("F", 2.25);
    EXPECT_NO_THROW(config.Flush());
    EXPECT_DOUBLE_EQ(config.ReadFloat("F", 0), 2.25);
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

TEST_F(IniConfigTest, AnotherProcessesChangeIsSeen) {
    InitMainConfig();
    MainConfig.WriteInteger("System", "Runs", 1);
    EXPECT_EQ(MainConfig.ReadInteger("System", "Runs", 0), 1);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            IniWriteInteger(FFile, "SYSTEM", "RUNS", 2);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(MainConfig.ReadInteger("System", "Runs", 0), 2);
}

TEST_F(IniConfigTest, FloatsReadBackUnderAnyLocale) {
    TConfig config;
    config.Init(FFile, "F");
    config.WriteFloat("Half", 1.5);
    config.WriteFloat("Third", 1.0 / 3.0);
    EXPECT_EQ(config.ReadString("F", "Half", ""), "1.5");
    EXPECT_EQ(config.ReadFloat("Third", 0), 1.0 / 3.0);
    Put("[F]\nEmpty=\nBad=1.5x\n");
    EXPECT_EQ(config.ReadFloat("Empty", 7), 7);
    EXPECT_EQ(config.ReadFloat("Bad", 7), 7);
}

TEST_F(IniConfigTest, DateTimesInAFixedForm) {
    TConfig config;
    config.Init(FFile, "D");
    struct {
        TDateTime Value;
        const char* Text;
    } cases[] = {
        {45306.5, "2024-01-15 12:00:00"},
        {45306.0, "2024-01-15"},
        {0.0, "1899-12-30"},
        {-1.25, "1899-12-29 06:00:00"},
        {2.0 + 1.0 / 86400, "1900-01-01 00:00:01"},
    };
    for (const auto& c : cases) {
        config.WriteDateTime("D", "When", c.Value);
        EXPECT_EQ(config.ReadString("D", "When", ""), c.Text);
        EXPECT_NEAR(config.ReadDateTime("D", "When", -99), c.Value, 1e-9) << c.Text;
    }
    for (const char* bad : {"", "2024-13-01", "2024-02-30", "2024-01-15 25:00", "2024-01-15 12", "tomorrow",
                            "2024-01-15x", "0000-01-01"}) {
        IniWriteString(FFile, "D", "Bad", bad);
        EXPECT_EQ(config.ReadDateTime("D", "Bad", -99), -99) << bad;
    }
    IniWriteString(FFile, "D", "Short", "2024-01-15 06:30");
    EXPECT_NEAR(config.ReadDateTime("D", "Short", 0), 45306.0 + 6.5 / 24, 1e-9);
}

// Typed reads of garbage values give a value or the default, never a crash.
TEST_F(IniConfigTest, FuzzedValuesGiveDefaults) {
    std::mt19937 rng(99);
    const std::string alphabet = std::string("0123456789xX$-+.,: eE\xff") + std::string(1, '\0');
    for (int iter = 0; iter < 2000; ++iter) {
        std::string v;
        for (size_t n = rng() % 24; n > 0; --n)
            v += alphabet[rng() % alphabet.size()];
        if (iter % 100 == 0) v = std::string(100000, '9');
        std::string file = "[V]\nX=" + v + "\n";
        std::ofstream(FFile, std::ios::binary) << file;
        EXPECT_EQ(IniReadBool(FFile, "V", "X", false), IniReadInteger(FFile, "V", "X", 0) != 0) << v;
        double f = IniReadFloat(FFile, "V", "X", -0.5);
        EXPECT_FALSE(std::isnan(f) && v.find_first_of("nN") == std::string::npos) << v;
        TDateTime d = IniReadDateTime(FFile, "V", "X", -0.5);
        EXPECT_TRUE(d == -0.5 || (d > -693594 && d < 2958466)) << v;
    }
}

// A locale with "," as decimal separator and dates as "15.01.2024", built for the test.
class CommaLocale {
public:
    CommaLocale(const std::string& dir) {
        std::ofstream(dir + "/comma.src")
            << "comment_char %\nescape_char /\n"
               "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3\nEND "
               "LC_NUMERIC\n"
               "LC_TIME\nabday \"Su\";\"Mo\";\"Tu\";\"We\";\"Th\";\"Fr\";\"Sa\"\n"
               "day \"Su\";\"Mo\";\"Tu\";\"We\";\"Th\";\"Fr\";\"Sa\"\n"
               "abmon \"1\";\"2\";\"3\";\"4\";\"5\";\"6\";\"7\";\"8\";\"9\";\"10\";\"11\";\"12\"\n"
               "mon \"1\";\"2\";\"3\";\"4\";\"5\";\"6\";\"7\";\"8\";\"9\";\"10\";\"11\";\"12\"\n"
               "d_t_fmt \"%d.%m.%Y %T\"\nd_fmt \"%d.%m.%Y\"\nt_fmt \"%T\"\nam_pm \"\";\"\"\nt_fmt_ampm \"\"\n"
               "END LC_TIME\n";
        std::string cmd =
            "localedef -c -i '" + dir + "/comma.src' -f UTF-8 '" + dir + "/comma' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == -1) return;
        ::setenv("LOCPATH", dir.c_str(), 1);
        FOldNumeric = std::setlocale(LC_NUMERIC, nullptr);
        FOldTime = std::setlocale(LC_TIME, nullptr);
        FActive =
            std::setlocale(LC_NUMERIC, "comma") != nullptr && std::setlocale(LC_TIME, "comma") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, FOldNumeric.c_str());
        std::setlocale(LC_TIME, FOldTime.c_str());
        ::unsetenv("LOCPATH");
    }
    bool Active() const { return FActive; }

private:
    std::string FOldNumeric = "C", FOldTime = "C";
    bool FActive = false;
};

TEST_F(IniConfigTest, FloatsAndDatesUnderAnotherLocale) {
    CommaLocale locale(FDir);
    if (!locale.Active()) GTEST_SKIP() << "localedef could not build a test locale";
    ASSERT_EQ(DecimalSeparator(), ',');
    TConfig config;
    config.Init(FFile, "F");
    config.WriteFloat("Half", 1.5);
    EXPECT_EQ(config.ReadString("F", "Half", ""), "1.5");
    EXPECT_EQ(config.ReadFloat("Half", 0), 1.5);
    IniWriteString(FFile, "F", "Local", "2,5");
    EXPECT_EQ(config.ReadFloat("Local", 0), 2.5);

    config.WriteDateTime("F", "When", 45306.5);
    EXPECT_EQ(config.ReadString("F", "When", ""), "2024-01-15 12:00:00");
    EXPECT_EQ(config.ReadDateTime("F", "When", 0), 45306.5);
    IniWriteString(FFile, "F", "LocalWhen", "15.01.2024 06:00:00");
    EXPECT_EQ(config.ReadDateTime("F", "LocalWhen", 0), 45306.25);
    IniWriteString(FFile, "F", "LocalDay", "15.01.2024");
    EXPECT_EQ(config.ReadDateTime("F", "LocalDay", 0), 45306.0);
    IniWriteString(FFile, "F", "LocalBad", "31.02.2024");
    EXPECT_EQ(config.ReadDateTime("F", "LocalBad", -1), -1);
}

} // namespace
