#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform/rtl/TestFiles.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"

namespace fs = std::filesystem;

namespace {

// Another running copy of the program that holds its log until it is let go.
class LogHelperProcess {
public:
    LogHelperProcess(const std::string& programDir, const std::string& line, const std::string& name = "") {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {LOG_HELPER, programDir, line};
        if (!name.empty()) args.push_back(name);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, LOG_HELPER, &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        FInput = in[1];
        char buf[16] = {};
        FReady = FPid > 0 && ::read(out[0], buf, 6) == 6 && std::string(buf) == "ready\n";
        ::close(out[0]);
    }
    ~LogHelperProcess() { Finish(); }
    bool Ready() const { return FReady; }
    int Finish() {
        if (FInput >= 0) ::close(FInput);
        FInput = -1;
        int status = -1;
        if (FPid > 0) ::waitpid(FPid, &status, 0);
        FPid = -1;
        return status;
    }

private:
    pid_t FPid = -1;
    int FInput = -1;
    bool FReady = false;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.Ok());
        // The program folder of the test holds the log library, as the real one does.
        fs::create_symlink(std::string(VC_PROGRAM_DIR) + "/QZ_Log.so", FDir + "/QZ_Log.so");
        SetAppFolderOverride(FDir);
    }
    void TearDown() override {
        // Moves this process's log out of the folder before it goes.
        LogInit("", -1, 0, 0);
        SetAppFolderOverride("");
    }
    TTestFolder FFolder{"log-test"};
    std::string FDir = FFolder.Path(), FLogDir = FDir + "/Log/";
};

TEST_F(LogTest, WritesOneLinePerCallIntoTheLogFolder) {
    LogInit("", -1, 0, 0);
    WriteLog("VideoConverter 1.0");
    WriteLogA("FileName: out.mp4");
    WriteLog("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(ReadWholeFile(FLogDir + "Log.txt"),
              "VideoConverter 1.0\nFileName: out.mp4\n\xC3\xA9t\xC3\xA9\n");
}

TEST_F(LogTest, SecondAndThirdCopiesLogToNumberedFiles) {
    LogInit("", -1, 0, 0);
    WriteLog("first copy");
    {
        LogHelperProcess second(FDir, "second copy");
        ASSERT_TRUE(second.Ready());
        LogHelperProcess third(FDir, "third copy");
        ASSERT_TRUE(third.Ready());
        EXPECT_EQ(ReadWholeFile(FLogDir + "Log(1).txt"), "second copy\n");
        EXPECT_EQ(ReadWholeFile(FLogDir + "Log(2).txt"), "third copy\n");
        EXPECT_EQ(second.Finish(), 0);
        EXPECT_EQ(third.Finish(), 0);
    }
    // Log(1).txt is no longer held: the next copy uses it again.
    LogHelperProcess fourth(FDir, "fourth copy");
    ASSERT_TRUE(fourth.Ready());
    EXPECT_EQ(ReadWholeFile(FLogDir + "Log(1).txt"), "second copy\nfourth copy\n");
    EXPECT_FALSE(fs::exists(FLogDir + "Log(3).txt"));
    EXPECT_EQ(ReadWholeFile(FLogDir + "Log.txt"), "first copy\n");
}

TEST_F(LogTest, AnExistingFileNotHeldIsReused) {
    fs::create_directory(FLogDir);
    std::ofstream(FLogDir + "Log.txt") << "earlier run\n";
    LogInit("", -1, 0, 0);
    WriteLog("this run");
    EXPECT_EQ(ReadWholeFile(FLogDir + "Log.txt"), "earlier run\nthis run\n");
}

TEST_F(LogTest, NamesWithoutExtensionGetTxtWhenNumbered) {
    LogInit("Trace", -1, 0, 0);
    WriteLog("held");
    EXPECT_EQ(ReadWholeFile(FLogDir + "Trace"), "held\n");
    // This very process holds "Trace" through the library: another open sees it in use.
    EXPECT_EQ(ChooseLogFileName("Trace", FLogDir), "Trace(1).txt");
    EXPECT_EQ(ChooseLogFileName("Other.log", FLogDir), "Other.log");
    LogHelperProcess other(FDir, "other", "Trace");
    ASSERT_TRUE(other.Ready());
    EXPECT_EQ(ReadWholeFile(FLogDir + "Trace(1).txt"), "other\n");
    EXPECT_EQ(ChooseLogFileName("Trace", FLogDir), "Trace(2).txt");
}

TEST_F(LogTest, WithoutTheLibraryNothingHappens) {
    const std::string bare = FDir + "/bare";
    fs::create_directory(bare);
    LogHelperProcess copy(bare, "lost");
    ASSERT_TRUE(copy.Ready());
    EXPECT_EQ(copy.Finish(), 0);
    EXPECT_FALSE(fs::exists(bare + "/Log"));
}

} // namespace
