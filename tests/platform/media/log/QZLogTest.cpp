#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../../rtl/TestFiles.h"
#include "media/log/QZLog.h"

namespace fs = std::filesystem;

namespace {

// The lock type another open of Path sees: F_UNLCK when nobody holds the file.
short LockSeenBy(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) lock.l_type = -1;
    ::close(fd);
    return lock.l_type;
}

class QZLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.Ok());
        QZLogSetProgramFolder(FDir.c_str());
    }
    void TearDown() override {
        QZLogInit("closing.txt", -1, 0, 0);
        QZLogSetProgramFolder(nullptr);
    }
    TTestFolder FFolder{"qzlog-test"};
    std::string FDir = FFolder.Path();
};

TEST_F(QZLogTest, CreatesTheFolderAndAppendsLines) {
    EXPECT_EQ(QZLogInit("Log.txt", -1, 0, 0), 1);
    EXPECT_EQ(QZLog("one"), 1);
    EXPECT_EQ(QZLog(""), 1);
    EXPECT_EQ(QZLog("three"), 1);
    EXPECT_EQ(ReadWholeFile(FDir + "/Log/Log.txt"), "one\n\nthree\n");
    // Opened again (a later run): appended to.
    EXPECT_EQ(QZLogInit("Log.txt", -1, 0, 0), 1);
    QZLog("four");
    EXPECT_EQ(ReadWholeFile(FDir + "/Log/Log.txt"), "one\n\nthree\nfour\n");
}

TEST_F(QZLogTest, HoldsAWriteLockWhileOpen) {
    ASSERT_EQ(QZLogInit("Log.txt", -1, 0, 0), 1);
    EXPECT_EQ(LockSeenBy(FDir + "/Log/Log.txt"), F_WRLCK);
    ASSERT_EQ(QZLogInit("Other.txt", -1, 0, 0), 1);
    EXPECT_EQ(LockSeenBy(FDir + "/Log/Log.txt"), F_UNLCK);
    EXPECT_EQ(LockSeenBy(FDir + "/Log/Other.txt"), F_WRLCK);
}

TEST_F(QZLogTest, AFileHeldElsewhereIsNotOpened) {
    fs::create_directory(FDir + "/Log");
    int fd = ::open((FDir + "/Log/Log.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(QZLogInit("Log.txt", -1, 0, 0), 0);
    EXPECT_EQ(QZLog("lost"), 0);
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(FDir + "/Log/Log.txt"), "");
}

TEST_F(QZLogTest, OnlyBareNamesAreAccepted) {
    for (const char* name : {"", ".", "..", "../escape.txt", "sub/x.txt", "/tmp/abs.txt"}) {
        EXPECT_EQ(QZLogInit(name, -1, 0, 0), 0) << name;
    }
    EXPECT_EQ(QZLogInit(nullptr, -1, 0, 0), 0);
    EXPECT_EQ(QZLog("nowhere"), 0);
    EXPECT_FALSE(fs::exists(FDir + "/escape.txt"));
}

TEST_F(QZLogTest, DefaultsToTheExecutablesFolder) {
    QZLogSetProgramFolder(nullptr);
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const fs::path logDir = fs::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "Log";
    const bool existed = fs::exists(logDir);
    const std::string name = "qzlog-test-" + std::to_string(::getpid()) + ".txt";
    ASSERT_EQ(QZLogInit(name.c_str(), -1, 0, 0), 1);
    QZLog("beside the executable");
    EXPECT_EQ(ReadWholeFile((logDir / name).string()), "beside the executable\n");
    QZLogSetProgramFolder(FDir.c_str());
    QZLogInit("closing.txt", -1, 0, 0);
    fs::remove(logDir / name);
    if (!existed) fs::remove(logDir);
}

TEST(QZLogBeforeInit, WritesNothing) {
    // A fresh process has no log open; in a shared run an earlier test may have opened one.
    QZLogInit("", -1, 0, 0);
    EXPECT_EQ(QZLog("nothing"), 0);
}

} // namespace
