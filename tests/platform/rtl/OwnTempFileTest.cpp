#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"
#include "rtl/OwnTempFile.h"

namespace {

class OwnTempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.Ok());
        SetOwnTempRegister(Dir / "register");
    }
    void TearDown() override { SetOwnTempRegister(""); }
    std::vector<std::string> Names(const std::string& Folder) {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(Folder, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    TTestFolder Dir{"owntemp"};
};

// A child that makes a temporary beside Target, writes to it and is killed.
std::string KilledWriter(const std::string& Target) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        auto* temp = new TOwnTempFile(Target);
        temp->Write("half", 4);
        std::string path = temp->Path() + "\n";
        (void)!write(pipeFds[1], path.data(), path.size());
        raise(SIGKILL);
    }
    close(pipeFds[1]);
    std::string path;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        path += c;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return path;
}

} // namespace

TEST_F(OwnTempFileTest, CommitReplacesTheTargetAndLeavesNothingBehind) {
    std::string target = Dir / "out.bin";
    WriteWholeFile(target, "old");
    {
        TOwnTempFile temp(target);
        ASSERT_TRUE(temp.Valid());
        EXPECT_NE(temp.Path().find(".vcpart"), std::string::npos);
        EXPECT_TRUE(temp.Write("new", 3));
        EXPECT_EQ(ReadWholeFile(target), "old");
        EXPECT_TRUE(temp.Commit());
    }
    EXPECT_EQ(ReadWholeFile(target), "new");
    {
        TOwnTempFile dropped(target);
        dropped.Write("lost", 4);
    } // never committed
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(Names(Dir.Path()), (std::vector<std::string>{"out.bin", "register"}));
    EXPECT_TRUE(Names(Dir / "register").empty()); // no entry, and no lock without a temporary
}

TEST_F(OwnTempFileTest, NeverWritesThroughALinkOrOverAnotherFile) {
    // Whatever waits under the name the next temporary would take, it is not opened.
    std::string victim = Dir / "victim";
    WriteWholeFile(victim, "keep");
    for (int i = 0; i < 3; ++i) {
        TOwnTempFile probe(Dir / "t");
        ASSERT_TRUE(probe.Valid());
        // Plant links under the next few names of this process.
        std::string next = probe.Path();
        size_t dash = next.rfind('-');
        int n = std::stoi(next.substr(dash + 1));
        for (int k = 1; k <= 3; ++k)
            symlink(victim.c_str(), (next.substr(0, dash + 1) + std::to_string(n + k) + ".vcpart").c_str());
        TOwnTempFile temp(Dir / "t");
        ASSERT_TRUE(temp.Valid());
        struct stat st {};
        ASSERT_EQ(lstat(temp.Path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        temp.Write("x", 1);
    }
    EXPECT_EQ(ReadWholeFile(victim), "keep");
}

TEST_F(OwnTempFileTest, LeftoversOfAKilledRunGoAtTheNextStartAndNothingElse) {
    std::string left = KilledWriter(Dir / "movie.mp4");
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(std::filesystem::exists(left));
    // The next dead run's temporary was swapped for a link to a file that is not ours to delete.
    std::string swapped = KilledWriter(Dir / "other.mp4");
    std::string victim = Dir / "victim";
    WriteWholeFile(victim, "keep");
    std::filesystem::remove(swapped);
    std::filesystem::create_symlink(victim, swapped);
    // Look-alikes nobody registered, and a temporary of this (running) process.
    std::string stranger = Dir / "stranger.1-1.vcpart";
    WriteWholeFile(stranger, "not ours");
    TOwnTempFile live(Dir / "live.bin");
    ASSERT_TRUE(live.Valid());

    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(ReadWholeFile(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(swapped));
    EXPECT_TRUE(std::filesystem::exists(stranger));
    EXPECT_TRUE(std::filesystem::exists(live.Path()));
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0);        // the register forgot the dead runs
    EXPECT_EQ(Names(Dir / "register").size(), 2u); // the live temporary's entry and lock
}

TEST_F(OwnTempFileTest, ATemporaryNamedRelativelyIsFoundFromAnotherWorkingFolder) {
    const std::string before = std::filesystem::current_path();
    std::filesystem::create_directory(Dir / "work");
    std::filesystem::create_directory(Dir / "elsewhere");
    std::filesystem::current_path(Dir / "work");
    std::string left = KilledWriter("movie.mp4");
    std::filesystem::current_path(Dir / "elsewhere");
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0], '/') << left;
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    std::filesystem::current_path(before);
    EXPECT_TRUE(Names(Dir / "work").empty());
}
