#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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

namespace {
// Runs Make in a child that is then killed, so what it noted belongs to a run that has ended.
template <typename F> void InKilledChild(F Make) {
    pid_t pid = fork();
    if (pid == 0) {
        Make();
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}
} // namespace

// A kill after the temporary's path was noted but before its identity was: the empty file goes,
// a user's file beside it stays, and a file that holds data is not judged from the path alone.
TEST_F(OwnTempFileTest, AKillBetweenCreatingAndNotingATemporaryLeavesNothing) {
    const std::string reg = Dir / "register";
    std::filesystem::create_directories(reg);
    std::string made, full;
    InKilledChild([&] {
        const std::string pid = std::to_string(getpid());
        std::ofstream(reg + "/" + pid + "-pending-0") << Dir / ("out.bin." + pid + "-0.vcpart");
        std::ofstream(Dir / ("out.bin." + pid + "-0.vcpart"));
        std::ofstream(reg + "/" + pid + "-pending-1") << Dir / ("out.bin." + pid + "-1.vcpart");
        std::ofstream(Dir / ("out.bin." + pid + "-1.vcpart")) << "data";
    });
    WriteWholeFile(Dir / ".out.bin.mine", "the user's");
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    std::vector<std::string> left = Names(Dir.Path());
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], ".out.bin.mine");
    EXPECT_NE(left[1].find("-1.vcpart"), std::string::npos) << left[1];
    EXPECT_EQ(left[2], "register");
    EXPECT_TRUE(Names(reg).empty());
}

// Folders, files and folder contents noted by a killed run go at the next clean-up, each only
// while it is still the one noted; a note of a place that is away now (a device not mounted)
// waits until it is back.
TEST_F(OwnTempFileTest, WhatAKilledRunNotedGoesAtTheNextCleanUp) {
    namespace fs = std::filesystem;
    const std::string out = Dir / "out", work = Dir / "work", dev = Dir / "device";
    for (const std::string& d : {out, work, dev})
        fs::create_directories(d);
    InKilledChild([&] {
        fs::create_directories(out + "/.2026.build-AbCdEf/work");
        WriteWholeFile(out + "/.2026.build-AbCdEf/work/menu.mpg", "x");
        new TOwnTempNote(out + "/.2026.build-AbCdEf", TOwnTempKind::Folder);
        WriteWholeFile(work + "/Slide1.mpg", "title");
        fs::create_directories(work + "/thumbs");
        new TOwnTempNote(work, TOwnTempKind::Contents);
        WriteWholeFile(dev + "/.clip.mp4.partQwErTy", "half");
        new TOwnTempNote(dev + "/.clip.mp4.partQwErTy", TOwnTempKind::File);
    });
    WriteWholeFile(out + "/.hidden", "the user's");
    WriteWholeFile(dev + "/.clip.mp4.mine", "the user's");
    fs::rename(dev, Dir / "away");
    EXPECT_EQ(RemoveOwnTempLeftovers(), 3); // the folder and the work folder's two entries
    EXPECT_EQ(Names(out), std::vector<std::string>{".hidden"});
    EXPECT_TRUE(Names(work).empty());
    EXPECT_TRUE(fs::exists(work));
    fs::rename(Dir / "away", dev);
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    EXPECT_EQ(Names(dev), std::vector<std::string>{".clip.mp4.mine"});
    EXPECT_TRUE(Names(Dir / "register").empty());
}

// A note dropped by its run leaves what it named; a replaced file is not the one noted.
TEST_F(OwnTempFileTest, ANoteNamesOnlyTheVeryFileWhileItStands) {
    const std::string file = Dir / ".kept.partXXXXXX";
    WriteWholeFile(file, "x");
    {
        TOwnTempNote note(file, TOwnTempKind::File);
        EXPECT_TRUE(note.Valid());
    }
    InKilledChild([&] { new TOwnTempNote(file, TOwnTempKind::File); });
    WriteWholeFile(file + ".new", "another file of that name");
    std::filesystem::rename(file + ".new", file);
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}
