#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestFiles.h"
#include "rtl/Profile.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FFolder.Ok()); }
    void Put(const std::string& text) const { WriteWholeFile(FFile, text); }
    std::string Get() const { return ReadWholeFile(FFile); }
    std::string Read(std::string_view section, std::string_view key, std::string_view def = "<def>",
                     size_t buffer = 4096) const {
        return GetPrivateProfileString(section, key, def, buffer, FFile);
    }
    size_t FilesInDir() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()));
    }
    TTestFolder FFolder{"profile-test"};
    std::string FDir = FFolder.Path(), FFile = FDir + "/test.ini";
};

TEST_F(ProfileTest, ReadsTheWayTheProfileCallsDo) {
    Put("Orphan=1\n"
        "; comment=no\n"
        "[HTTP]\n"
        "  Proxy =  host:8080  \n"
        "Empty=\n"
        "Dq=\"  spaced  \"\n"
        "Sq='x'\n"
        "Mixed=\"x'\n"
        "Twice=first\n"
        "twice=second\n"
        "Eq=a=b\n"
        "NoEquals\n"
        "[Http]\n"
        "Other=hidden\n"
        "[ Spaced ]\n"
        "K=v\r\n"
        "[Open\n"
        "K=open\n");
    struct {
        const char *Section, *Key, *Expected;
    } cases[] = {
        {"HTTP", "Proxy", "host:8080"},
        {"http", "PROXY", "host:8080"},
        {"HTTP", "Empty", ""},
        {"HTTP", "Dq", "  spaced  "},
        {"HTTP", "Sq", "x"},
        {"HTTP", "Mixed", "\"x'"},
        {"HTTP", "Twice", "first"},
        {"HTTP", "Eq", "a=b"},
        {"HTTP", "Other", "<def>"},
        {"HTTP", "NoEquals", "<def>"},
        {"HTTP", "; comment", "<def>"},
        {"", "Orphan", "<def>"},
        {"Spaced", "K", "v"},
        {"Open", "K", "open"},
        {"Missing", "K", "<def>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.Section, c.Key), c.Expected) << c.Section << "/" << c.Key;
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(Read("A", "B", "dflt"), "dflt");
    EXPECT_TRUE(GetPrivateProfileKeys("A", 16384, FFile).empty());
    EXPECT_EQ(GetPrivateProfileString("A", "B", "dflt", 4096, ""), "dflt");
}

TEST_F(ProfileTest, ReadsAreCutToTheBuffer) {
    Put("[S]\nLong=" + std::string(3000, 'a') + "\nWide=" + std::string(10, 'a') + "\xE2\x82\xAC" + "b\n");
    EXPECT_EQ(Read("S", "Long", "", 2048).size(), 2047u);
    EXPECT_EQ(Read("S", "Long", "", 4096).size(), 3000u);
    // A character is never split: the euro sign is one unit, so 11 units end after it.
    EXPECT_EQ(Read("S", "Wide", "", 12), std::string(10, 'a') + "\xE2\x82\xAC");
    EXPECT_EQ(Read("S", "Missing", "default", 4), "def");
}

TEST_F(ProfileTest, ListsKeysAndSectionsInFileOrder) {
    Put("\xEF\xBB\xBF[Zeta]\nc=1\nA=2\nb=\nC=dup\n[alpha]\nx=1\n[ZETA]\nlate=1\n");
    EXPECT_EQ(GetPrivateProfileKeys("zeta", 16384, FFile), (std::vector<std::string>{"c", "A", "b"}));
    EXPECT_EQ(GetPrivateProfileSectionNames(16384, FFile), (std::vector<std::string>{"Zeta", "alpha"}));
    // "c\0A\0" plus the final "\0" is 5 units: a sixth unit is needed before "b" would fit.
    EXPECT_EQ(GetPrivateProfileKeys("Zeta", 6, FFile), (std::vector<std::string>{"c", "A"}));
    EXPECT_EQ(GetPrivateProfileKeys("Zeta", 7, FFile), (std::vector<std::string>{"c", "A", "b"}));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
    Put("\xEF\xBB\xBF; header comment\r\n[Http]\r\nProxy=old ; not a comment\r\n; keep "
        "me\r\n\r\n[Other]\r\nx=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("HTTP", "proxy", "new", FFile));
    ASSERT_TRUE(WritePrivateProfileString("http", "Port", "80", FFile));
    ASSERT_TRUE(WritePrivateProfileString("New", "K", "v", FFile));
    EXPECT_EQ(Get(), "\xEF\xBB\xBF; header comment\r\n[Http]\r\nProxy=new\r\nPort=80\r\n; keep me\r\n\r\n"
                     "[Other]\r\nx=1\r\n\r\n[New]\r\nK=v\r\n");
    EXPECT_EQ(Read("Http", "PORT"), "80");
}

TEST_F(ProfileTest, CreatesTheFileButNotItsFolder) {
    ASSERT_TRUE(WritePrivateProfileString("System", "MC", "MC", FFile));
    EXPECT_EQ(Get(), "[System]\nMC=MC\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", FDir + "/no/such.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", ""));
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
    Put("[A]\nx=1\ny=2\n; about B\n[B]\nz=3\n[C]\nw=4\n");
    ASSERT_TRUE(DeletePrivateProfileKey("a", "X", FFile));
    ASSERT_TRUE(DeletePrivateProfileSection("b", FFile));
    ASSERT_TRUE(DeletePrivateProfileKey("Missing", "x", FFile));
    EXPECT_EQ(Get(), "[A]\ny=2\n; about B\n[C]\nw=4\n");
    EXPECT_TRUE(DeletePrivateProfileSection("A", FDir + "/absent.ini"));
    EXPECT_FALSE(fs::exists(FDir + "/absent.ini"));
    EXPECT_TRUE(FlushPrivateProfile(FFile));
}

TEST_F(ProfileTest, TextThatWouldAddOrHideKeysIsRefused) {
    Put("[S]\nUrl=http://good\n");
    const std::string before = Get();
    struct {
        const char *Section, *Key, *Value;
    } cases[] = {
        {"S", "Url", "http://evil\nAdmin=1"},
        {"S", "Url", "x\rAdmin=1"},
        {"S", "Url\n[T]", "1"},
        {"S]\nAdmin=1\n[S", "K", "1"},
        {"S", "A=B", "1"},
        {"S", " [T]", "1"},
        {"S", ";K", "1"},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString(c.Section, c.Key, c.Value, FFile)) << c.Key;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_FALSE(WritePrivateProfileString("S", "K", std::string_view("a\0b", 3), FFile));
    EXPECT_EQ(Get(), before);
    EXPECT_EQ(Read("S", "Admin"), "<def>");
}

TEST_F(ProfileTest, ReadOnlyFileIsNotWritten) {
    Put("[S]\nK=v\n");
    fs::permissions(FFile, fs::perms::owner_read | fs::perms::group_read);
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "changed", FFile));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(DeletePrivateProfileKey("S", "K", FFile));
    EXPECT_EQ(Read("S", "K"), "v");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string old = "[S]\nK=" + std::string(1000, 'o') + "\n";
    Put(old);
    // The temporary copy cannot grow past the limit, so the write fails half-way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1500;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = WritePrivateProfileString("S", "Big", std::string(4000, 'n'), FFile);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Get(), old);
    EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left behind";
}

TEST_F(ProfileTest, KeepsModeAndWritesThroughLinks) {
    Put("[S]\nK=1\n");
    fs::permissions(FFile, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(FFile, FDir + "/link.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", FDir + "/link.ini"));
    EXPECT_TRUE(fs::is_symlink(FDir + "/link.ini"));
    EXPECT_EQ(Read("S", "K"), "2");
    EXPECT_EQ(fs::status(FFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProfileTest, AChangeByAnotherProcessIsSeenByTheNextRead) {
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "mine", FFile));
    EXPECT_EQ(Read("S", "K"), "mine");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WritePrivateProfileString("s", "k", "theirs", FFile) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read("S", "K"), "theirs");
    // Edited in place by some other program, same size: seen as well.
    Put("[S]\nK=other!\n");
    EXPECT_EQ(Read("S", "K"), "other!");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i)
                WritePrivateProfileString("S", "K" + std::to_string(t) + "_" + std::to_string(i), "v", FFile);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(GetPrivateProfileKeys("S", 16384, FFile).size(), 100u);
}

// Malformed files: binary bytes, NULs, endless lines, no sections. Reads give values or
// defaults, and a key written into such a file reads back.
TEST_F(ProfileTest, FuzzedFilesNeverBreakReadsOrWrites) {
    const std::vector<std::string> seeds = {"[S]\nK=v\n",
                                            "no sections at all\nK=v\n",
                                            std::string("[S\0]\nK\0=v\0\n", 12),
                                            "\xEF\xBB\xBF[\xFF\xFE]\r\n=\r\n[]\n",
                                            std::string(100000, 'x'),
                                            "[S]\nK=\"'\n[[[[\n]]]]=\n;\n"};
    std::mt19937 rng(1234);
    for (int iter = 0; iter < 400; ++iter) {
        std::string text = seeds[iter % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = text.empty() ? 0 : rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text.insert(at, 1, static_cast<char>(rng() & 0xFF));
                break;
            case 1:
                if (!text.empty()) text[at] = static_cast<char>(rng() & 0xFF);
                break;
            case 2:
                if (!text.empty()) text.erase(at, 1 + rng() % 16);
                break;
            case 3:
                text.insert(at, std::string("\n[S]\n=\r\0;'\"", 12).substr(rng() % 12, 1 + rng() % 4));
                break;
            }
        }
        Put(text);
        std::string v = Read("S", "K", "d", 2048);
        EXPECT_LE(v.size(), 2047u * 4);
        GetPrivateProfileKeys("S", 16384, FFile);
        GetPrivateProfileSectionNames(16384, FFile);
        ASSERT_TRUE(WritePrivateProfileString("Fz", "Key", "value " + std::to_string(iter), FFile)) << iter;
        EXPECT_EQ(Read("fz", "key"), "value " + std::to_string(iter)) << iter;
    }
}

} // namespace
