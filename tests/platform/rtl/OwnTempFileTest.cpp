#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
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
template <typename F> pid_t InKilledChild(F Make) {
    pid_t pid = fork();
    if (pid == 0) {
        Make();
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

// Runs Body as a user who is not root: as it is, or under root in a child that became nobody
// (65534) and owns Folder. Ownership is part of what the register checks.
template <typename F> void AsOrdinaryUser(const std::string& Folder, F Body) {
    if (geteuid() != 0) return Body();
    std::error_code ec;
    if (chown(Folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give the test folder to nobody";
    for (auto& e : std::filesystem::recursive_directory_iterator(Folder, ec))
        (void)!lchown(e.path().c_str(), 65534, 65534);
    pid_t pid = fork();
    if (pid == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(77);
        Body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become nobody";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks as nobody failed (above)";
}

std::string Entry(const std::string& Register, pid_t Pid, const std::string& Path, const std::string& Kind) {
    struct stat st {};
    lstat(Path.c_str(), &st);
    return Register + "/" + std::to_string(Pid) + "-" + std::to_string(st.st_dev) + "-" +
           std::to_string(st.st_ino) + Kind;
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

// Folders and part files noted by a killed run go at the next clean-up, each only while it is
// still the one noted; a note of a place that is away now (a device not mounted) waits until it
// is back. The chosen work folder keeps everything but the run's own folder in it.
TEST_F(OwnTempFileTest, WhatAKilledRunNotedGoesAtTheNextCleanUp) {
    namespace fs = std::filesystem;
    const std::string out = Dir / "out", work = Dir / "work", dev = Dir / "device";
    for (const std::string& d : {out, work, dev})
        fs::create_directories(d);
    std::string runFolder;
    WriteWholeFile(work + "/holiday.mp4", "the user's");
    InKilledChild([&] {
        fs::create_directories(out + "/.2026.build-AbCdEf/work");
        WriteWholeFile(out + "/.2026.build-AbCdEf/work/menu.mpg", "x");
        new TOwnTempNote(out + "/.2026.build-AbCdEf", TOwnTempKind::Folder);
        auto* run = new TOwnWorkFolder(work);
        WriteWholeFile(run->Path() + "/Slide1.mpg", "title");
        fs::create_directories(run->Path() + "/thumbs");
        WriteWholeFile(dev + "/.clip.mp4.partQwErTy", "half");
        new TOwnTempNote(dev + "/.clip.mp4.partQwErTy", TOwnTempKind::File);
    });
    WriteWholeFile(out + "/.hidden", "the user's");
    WriteWholeFile(dev + "/.clip.mp4.mine", "the user's");
    fs::rename(dev, Dir / "away");
    EXPECT_EQ(RemoveOwnTempLeftovers(), 2); // the build folder and the run's work folder
    EXPECT_EQ(Names(out), std::vector<std::string>{".hidden"});
    EXPECT_EQ(Names(work), std::vector<std::string>{"holiday.mp4"});
    EXPECT_EQ(ReadWholeFile(work + "/holiday.mp4"), "the user's");
    fs::rename(Dir / "away", dev);
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    EXPECT_EQ(Names(dev), std::vector<std::string>{".clip.mp4.mine"});
    EXPECT_TRUE(Names(Dir / "register").empty());
}

// A run's work folder is its own: fresh, private, and all that goes when the run ends.
TEST_F(OwnTempFileTest, AWorkFolderIsTheRunsOwnAndGoesAlone) {
    AsOrdinaryUser(Dir.Path(), [&] {
        const std::string chosen = Dir / "Videos";
        std::filesystem::create_directories(chosen + "/2025");
        WriteWholeFile(chosen + "/holiday.mp4", "film");
        WriteWholeFile(chosen + "/2025/notes.txt", "notes");
        std::string made;
        {
            TOwnWorkFolder a(chosen + "/"), b(chosen);
            ASSERT_TRUE(a.Valid() && b.Valid());
            EXPECT_NE(a.Path(), b.Path());
            made = a.Path();
            struct stat st {};
            ASSERT_EQ(lstat(made.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, getuid());
            EXPECT_EQ(made.rfind(chosen + "/vc-work-", 0), 0u) << made;
            std::filesystem::create_directories(made + "/VIDEO_TS");
            WriteWholeFile(made + "/VIDEO_TS/VTS_01_1.VOB", "x");
            symlink((chosen + "/2025").c_str(), (made + "/link").c_str());
        }
        EXPECT_FALSE(std::filesystem::exists(made));
        EXPECT_EQ(Names(chosen), (std::vector<std::string>{"2025", "holiday.mp4"}));
        EXPECT_EQ(ReadWholeFile(chosen + "/holiday.mp4"), "film");
        EXPECT_EQ(ReadWholeFile(chosen + "/2025/notes.txt"), "notes");
        EXPECT_TRUE(Names(Dir / "register").empty());
    });
}

// Another instance of the program, still running, keeps its work folder through every clean-up
// of a later start; once it is killed, the next clean-up takes the folder away.
TEST_F(OwnTempFileTest, AWorkFolderOfAnotherRunningProcessStaysUntilThatProcessIsGone) {
    int made[2], done[2];
    ASSERT_EQ(pipe(made), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t other = fork();
    if (other == 0) {
        auto* folder = new TOwnWorkFolder(Dir.Path());
        const std::string path = folder->Path() + "\n";
        WriteWholeFile(folder->Path() + "/picture.jpg", "its picture");
        (void)!write(made[1], path.data(), path.size());
        char c;
        (void)!read(done[0], &c, 1); // until the test has cleaned up around it
        raise(SIGKILL);
    }
    close(made[1]);
    close(done[0]);
    std::string path;
    char c;
    while (read(made[0], &c, 1) == 1 && c != '\n')
        path += c;
    close(made[0]);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0);
    EXPECT_EQ(ReadWholeFile(path + "/picture.jpg"), "its picture")
        << "a running instance's folder is touched";
    (void)!write(done[1], "x", 1);
    close(done[1]);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Notes that name what the register never makes, or reach it through a link, delete nothing:
// each is dropped (and logged), and the user's files are whole.
TEST_F(OwnTempFileTest, HostileNotesDeleteNothing) {
    AsOrdinaryUser(Dir.Path(), [&] {
        namespace fs = std::filesystem;
        const std::string reg = Dir / "register", victim = Dir / "victim", state = Dir / "state";
        fs::create_directories(reg);
        fs::create_directories(victim + "/sub");
        fs::create_directories(state);
        WriteWholeFile(victim + "/a.txt", "a");
        WriteWholeFile(victim + "/sub/b.txt", "b");
        // Our shapes, but reached through a link, or a fixed name in a folder that is not private.
        fs::create_directories(Dir / "real/.x.build-AbCdEf");
        WriteWholeFile(Dir / "real/.x.build-AbCdEf/keep", "k");
        fs::create_directory_symlink(Dir / "real", Dir / "link");
        fs::create_directories(Dir / "shared/DVDMenuThumbImage");
        WriteWholeFile(Dir / "shared/DVDMenuThumbImage/t.jpg", "t");
        chmod((Dir / "shared").c_str(), 0755);
        WriteWholeFile(Dir / "real/.y.partAbCdEf", "p");
        symlink((Dir / "real/.y.partAbCdEf").c_str(), (Dir / ".z.partAbCdEf").c_str());
        const pid_t dead = InKilledChild([] {});
        struct TNote {
            std::string Entry, Text;
        };
        const std::vector<TNote> notes{
            {Entry(reg, dead, victim, ".contents"), state + "/../victim"},
            {Entry(reg, dead, victim, ".folder"), victim},
            {Entry(reg, dead, victim + "/a.txt", ".file"), victim + "/a.txt"},
            {Entry(reg, dead, victim + "/a.txt", ""), victim + "/a.txt"},
            {Entry(reg, dead, Dir / "real/.x.build-AbCdEf", ".folder"), Dir / "link/.x.build-AbCdEf"},
            {Entry(reg, dead, Dir / "real/.x.build-AbCdEf", ".folder"), Dir / "real/../real/.x.build-AbCdEf"},
            {Entry(reg, dead, Dir / "shared/DVDMenuThumbImage", ".folder"), Dir / "shared/DVDMenuThumbImage"},
            {Entry(reg, dead, Dir / ".z.partAbCdEf", ".file"), Dir / ".z.partAbCdEf"},
            {Entry(reg, dead, victim, ".trash"), victim},
        };
        for (size_t i = 0; i < notes.size(); ++i) {
            WriteWholeFile(notes[i].Entry, notes[i].Text);
            EXPECT_EQ(RemoveOwnTempLeftovers(), 0) << notes[i].Text;
            EXPECT_TRUE(Names(reg).empty()) << "the note is dropped: " << notes[i].Entry;
        }
        EXPECT_EQ(ReadWholeFile(victim + "/a.txt"), "a");
        EXPECT_EQ(ReadWholeFile(victim + "/sub/b.txt"), "b");
        EXPECT_EQ(ReadWholeFile(Dir / "real/.x.build-AbCdEf/keep"), "k");
        EXPECT_EQ(ReadWholeFile(Dir / "shared/DVDMenuThumbImage/t.jpg"), "t");
        EXPECT_EQ(ReadWholeFile(Dir / "real/.y.partAbCdEf"), "p");
        EXPECT_TRUE(fs::is_symlink(Dir / ".z.partAbCdEf"));
        // The register itself refuses to note them.
        EXPECT_FALSE(TOwnTempNote(victim, TOwnTempKind::Folder).Valid());
        EXPECT_FALSE(TOwnTempNote(victim + "/a.txt", TOwnTempKind::File).Valid());
        EXPECT_FALSE(TOwnTempNote(Dir / "real/.y.partAbCdEf", TOwnTempKind::Folder).Valid());
    });
}

// A device copy's part file whose disk was unmounted and mounted again: at a place that is
// there but another disk's (the bare mount point), or not there at all, the note waits; the
// same file, found by device and inode where its disk is mounted now, goes with the note. Only
// once the disk is back without the file is the note dropped.
TEST_F(OwnTempFileTest, APartFileOfADiskMountedElsewhereIsFoundThere) {
    namespace fs = std::filesystem;
    const std::string reg = Dir / "register", disk = Dir / "disk";
    fs::create_directories(disk);
    struct stat procSt {
    }, diskSt{};
    stat("/proc", &procSt);
    stat(disk.c_str(), &diskSt);
    ASSERT_NE(procSt.st_dev, diskSt.st_dev);
    // The notes' paths as they were under the old mount point: one whose folder is gone, one
    // whose folder is there but on another file system.
    for (const std::string& oldMount : {std::string("/vanished-mount-point"), std::string("/proc")}) {
        SCOPED_TRACE(oldMount);
        const std::string part = disk + "/.big.bin.partAbCdEf";
        WriteWholeFile(part, std::string(1000, 'x'));
        InKilledChild([&] { new TOwnTempNote(part, TOwnTempKind::File); });
        std::string entry;
        for (const std::string& name : Names(reg))
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".file") == 0) entry = reg + "/" + name;
        ASSERT_FALSE(entry.empty());
        const std::string text = ReadWholeFile(entry);
        const std::string inDisk = text.substr(text.find('\n') + 1);
        ASSERT_EQ(part.substr(part.size() - inDisk.size()), inDisk);
        const std::string moved = oldMount + "/.big.bin.partAbCdEf";
        // The disk is away: its file (moved aside) is nowhere the note leads.
        fs::rename(disk, Dir / "aside");
        WriteWholeFile(entry, moved + "\n" + inDisk);
        EXPECT_EQ(RemoveOwnTempLeftovers(), 0);
        EXPECT_TRUE(std::filesystem::exists(entry)) << "the note waits for the disk";
        // The disk is back, mounted elsewhere.
        fs::rename(Dir / "aside", disk);
        EXPECT_EQ(RemoveOwnTempLeftovers(), 1);
        EXPECT_FALSE(fs::exists(part));
        EXPECT_TRUE(Names(reg).empty());
    }
    // Back without the file (removed by hand): the note goes, nothing else does.
    WriteWholeFile(disk + "/.other.bin.partAbCdEf", "x");
    InKilledChild([&] { new TOwnTempNote(disk + "/.other.bin.partAbCdEf", TOwnTempKind::File); });
    fs::remove(disk + "/.other.bin.partAbCdEf");
    WriteWholeFile(disk + "/keep.bin", "the user's");
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0);
    EXPECT_TRUE(Names(reg).empty());
    EXPECT_EQ(Names(disk), std::vector<std::string>{"keep.bin"});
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

namespace {

// A child that puts three parts over a.1 (the user's), a.2 (the user's) and a.3 (none there) as
// the encoder does, and is killed once In parts are in (with part In+1's second name made).
void KilledCommit(const std::string& Dir, int In) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<TOwnTempFile*> temps;
        std::vector<TOwnCommitNote::TPart> parts;
        for (int i = 1; i <= 3; ++i) {
            temps.push_back(new TOwnTempFile(Dir + "/a." + std::to_string(i)));
            temps.back()->Write("new", 3);
            parts.push_back({Dir + "/a." + std::to_string(i), temps.back()->Path()});
        }
        new TOwnCommitNote(parts);
        for (int i = 0; i < 3; ++i) {
            const std::string target = Dir + "/a." + std::to_string(i + 1);
            if (std::filesystem::exists(target)) KeepAsideName(target);
            if (i == In) raise(SIGKILL);
            temps[i]->Commit(target);
        }
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

TEST_F(OwnTempFileTest, ACommitKilledHalfWayIsUndoneAtTheNextStart) {
    for (int in : {0, 1, 2}) {
        SCOPED_TRACE(in);
        for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
            if (e.path().filename() != "register") std::filesystem::remove(e.path());
        WriteWholeFile(Dir / "a.1", "user1");
        WriteWholeFile(Dir / "a.2", "user2");
        KilledCommit(Dir.Path(), in);
        RemoveOwnTempLeftovers();
        EXPECT_EQ(Names(Dir.Path()), (std::vector<std::string>{"a.1", "a.2", "register"}));
        EXPECT_EQ(ReadWholeFile(Dir / "a.1"), "user1");
        EXPECT_EQ(ReadWholeFile(Dir / "a.2"), "user2");
        const TOwnTempNews news = TakeOwnTempNews();
        EXPECT_TRUE(news.User.empty());
        EXPECT_EQ(Names(Dir / "register"), std::vector<std::string>());
    }
}

TEST_F(OwnTempFileTest, ACommitKilledWithEveryPartInIsFinished) {
    WriteWholeFile(Dir / "a.1", "user1");
    WriteWholeFile(Dir / "a.2", "user2");
    KilledCommit(Dir.Path(), 3);
    EXPECT_EQ(Names(Dir.Path()).size(), 6u) << "the second names of the user's files are left";
    RemoveOwnTempLeftovers();
    EXPECT_EQ(Names(Dir.Path()), (std::vector<std::string>{"a.1", "a.2", "a.3", "register"}));
    for (const char* name : {"a.1", "a.2", "a.3"})
        EXPECT_EQ(ReadWholeFile(Dir / name), "new") << name;
    TakeOwnTempNews();
}

// After the kill the user put a file of their own at a.1: it stays, and the file the part had
// replaced stays under its second name, which the user is told.
TEST_F(OwnTempFileTest, AFileTheUserPutInSinceIsKeptAndTheKeptOneIsTold) {
    WriteWholeFile(Dir / "a.1", "user1");
    WriteWholeFile(Dir / "a.2", "user2");
    KilledCommit(Dir.Path(), 1);
    std::filesystem::remove(Dir / "a.1");
    WriteWholeFile(Dir / "a.1", "newer");
    RemoveOwnTempLeftovers();
    EXPECT_EQ(ReadWholeFile(Dir / "a.1"), "newer");
    EXPECT_EQ(ReadWholeFile(Dir / "a.2"), "user2");
    std::string kept;
    for (const std::string& name : Names(Dir.Path()))
        if (name.find(".vckeep") != std::string::npos) kept = name;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadWholeFile(Dir / kept), "user1");
    const TOwnTempNews news = TakeOwnTempNews();
    ASSERT_EQ(news.User.size(), 1u);
    EXPECT_NE(news.User[0].find(Dir / kept), std::string::npos) << news.User[0];
}

// A DVD folder noted before it was made, left by a kill: it goes while it is empty; one the
// build had filled, or one of another shape, stays.
TEST_F(OwnTempFileTest, AnEmptyDVDFolderOfAKilledRunGoesAndNothingElse) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const char* name : {"20261216003300", "20261216003300-2"}) {
            auto* note = new TOwnFolderNote(Dir / name);
            mkdir((Dir / name).c_str(), 0777);
            note->Made();
        }
        new TOwnFolderNote(Dir / "20261216003301"); // noted, and the kill came before it was made
        new TOwnFolderNote(Dir / "holiday");        // no shape of ours: never noted
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    WriteWholeFile(Dir / "20261216003300-2/VIDEO_TS.IFO", "built");
    std::filesystem::create_directory(Dir / "20261216003301"); // the user's, made since
    WriteWholeFile(Dir / "20261216003301/mine", "mine");
    std::filesystem::create_directory(Dir / "holiday");
    RemoveOwnTempLeftovers();
    EXPECT_EQ(Names(Dir.Path()),
              (std::vector<std::string>{"20261216003300-2", "20261216003301", "holiday", "register"}));
    EXPECT_EQ(Names(Dir / "register"), std::vector<std::string>());
    TakeOwnTempNews();
}

// A state folder (or its parent) linked to a folder of the user's: the names there that look like
// the register's own (a day, a lock, a note) are the user's files, and the clean-up removes none
// of them; nor does the program note anything there.
TEST_F(OwnTempFileTest, AStateFolderLinkedToTheUsersFilesLosesNone) {
    namespace fs = std::filesystem;
    for (const bool parentLinked : {false, true}) {
        const std::string tag = parentLinked ? "parent" : "folder";
        const std::string state = Dir / ("state-" + tag), mine = Dir / ("mine-" + tag);
        const std::string files = parentLinked ? mine + "/temp-files" : mine;
        fs::create_directories(files + "/2025-02-03");
        fs::create_directories(state + "/videoconverter");
        if (parentLinked) {
            fs::remove(state + "/videoconverter");
            fs::create_directory_symlink(mine, state + "/videoconverter");
        } else {
            fs::create_directory_symlink(mine, state + "/videoconverter/temp-files");
        }
        for (const char* name :
             {"2024-01-15", "2024.lock", "123.lock", "4242-pending-1", "4242.lock", "77-commit-0",
              "77-folder-1", "77.lock", "left-1-2-3.file", "2025-02-03/notes.txt"})
            WriteWholeFile(files + "/" + name, std::string("the user's ") + name);
        const std::string before = TreeSums(mine);
        SetOwnTempRegister(state + "/videoconverter/temp-files");
        EXPECT_EQ(RemoveOwnTempLeftovers(), 0) << tag;
        EXPECT_EQ(TreeSums(mine), before) << tag << " linked; before:\n" << before;
        EXPECT_FALSE(TOwnTempFile(Dir / ("out-" + tag)).Valid()) << tag << ": noted in the user's folder";
        EXPECT_EQ(TreeSums(mine), before) << tag;
    }
    TakeOwnTempNews();
}
