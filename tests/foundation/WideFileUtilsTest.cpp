#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../platform/rtl/TestFiles.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/Streams.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class TTempDir : public TTestFolder {
public:
    TTempDir() : TTestFolder("vc_wide") {}
};

// A second process holding a file open until Stop.
class TLockHolder {
public:
    TLockHolder(const std::string& file, const char* how) {
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        const char* argv[] = {LOCK_HELPER, file.c_str(), how, nullptr};
        EXPECT_EQ(posix_spawn(&FPid, LOCK_HELPER, &fa, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        FIn = in[1];
        char buf[6] = {};
        FReady = ::read(out[0], buf, 5) == 5 && std::string(buf) == "ready";
        ::close(out[0]);
    }
    ~TLockHolder() { Stop(); }
    bool Ready() const { return FReady; }
    void Stop() {
        if (FIn < 0) return;
        ::close(FIn);
        FIn = -1;
        int status;
        waitpid(FPid, &status, 0);
    }

private:
    pid_t FPid = 0;
    int FIn = -1;
    bool FReady = false;
};

std::vector<uint32_t> GPauses;
void RecordPause(uint32_t ms) {
    GPauses.push_back(ms);
}

} // namespace

TEST(WideFileUtilsTest, ForceDirectories) {
    TTempDir t;
    EXPECT_TRUE(WideForceDirectories(t / "a/b/"));
    EXPECT_TRUE(WideDirectoryExists(t / "a"));
    EXPECT_TRUE(WideDirectoryExists(t / "a/b"));
    EXPECT_TRUE(WideForceDirectories(t / "a/b")); // already there
    EXPECT_TRUE(WideForceDirectories("/"));       // the root, as a drive root
    EXPECT_TRUE(WideForceDirectories(t.Path() + "\\c\\d"));
    EXPECT_TRUE(WideDirectoryExists(t / "c/d"));
    WriteWholeFile(t / "file", "x");
    EXPECT_FALSE(WideForceDirectories(t / "file/sub"));
    try {
        WideForceDirectories("");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Message(), "Unable to create directory");
    }
}

TEST(WideFileUtilsTest, AttributesAndExistence) {
    TTempDir t;
    WriteWholeFile(t / "f.txt", "abc");
    WriteWholeFile(t / ".hidden", "");
    EXPECT_TRUE(WideFileExists(t / "f.txt"));
    EXPECT_FALSE(WideFileExists(t.Path()));
    EXPECT_TRUE(WideDirectoryExists(t.Path()));
    EXPECT_FALSE(WideDirectoryExists(t / "f.txt"));
    EXPECT_EQ(WideFileGetAttr(t / "missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WideFileGetAttr(t / "f.txt"), faArchive);
    EXPECT_EQ(WideFileGetAttr(t / ".hidden") & faHidden, faHidden);
    EXPECT_EQ(WideFileGetAttr(t.Path()) & faDirectory, faDirectory);
    ::chmod((t / "f.txt").c_str(), 0444);
    EXPECT_EQ(WideFileGetAttr(t / "f.txt") & faReadOnly, faReadOnly);
    EXPECT_TRUE(WideDeleteFile(t / "f.txt"));
    EXPECT_FALSE(WideDeleteFile(t / "f.txt"));
    EXPECT_TRUE(WideCreateDir(t / "d"));
    EXPECT_FALSE(WideCreateDir(t / "d"));
    EXPECT_FALSE(WideDeleteFile(t / "d"));
    EXPECT_TRUE(WideRemoveDir(t / "d"));
}

TEST(WideFileUtilsTest, CreateAndOpenModesWithShareLocks) {
    TTempDir t;
    std::string f = t / "data.bin";
    int w = WideFileCreate(f);
    ASSERT_GE(w, 0);
    ASSERT_EQ(::write(w, "hello", 5), 5);
    EXPECT_TRUE(WideFileInUse(f)); // our own writer counts too
    // Nobody else may create it, or open it while keeping others from writing.
    EXPECT_EQ(WideFileCreate(f), INVALID_HANDLE_VALUE);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(WideFileOpen(f, fmOpenRead | fmShareDenyWrite), INVALID_HANDLE_VALUE);
    // Reading while allowing any sharing is fine.
    int r = WideFileOpen(f, fmOpenRead | fmShareDenyNone);
    EXPECT_GE(r, 0);
    WideFileClose(r);
    WideFileClose(w);
    EXPECT_FALSE(WideFileInUse(f));
    EXPECT_EQ(fs::file_size(f), 5u);

    // A reader that keeps others from writing holds off writers but is not "in use".
    r = WideFileOpen(f, fmOpenRead | fmShareDenyWrite);
    ASSERT_GE(r, 0);
    EXPECT_FALSE(WideFileInUse(f));
    EXPECT_EQ(WideFileCreate(f), INVALID_HANDLE_VALUE);
    EXPECT_EQ(fs::file_size(f), 5u); // the failed create did not truncate
    WideFileClose(r);

    int c = WideFileCreate(f); // truncates
    ASSERT_GE(c, 0);
    WideFileClose(c);
    EXPECT_EQ(fs::file_size(f), 0u);

    EXPECT_EQ(WideFileOpen(f, 3), INVALID_HANDLE_VALUE);                 // no such access
    EXPECT_EQ(WideFileOpen(f, fmOpenRead | 0x50), INVALID_HANDLE_VALUE); // no such share mode
    EXPECT_EQ(WideFileOpen(t.Path(), fmOpenRead), INVALID_HANDLE_VALUE); // a folder
    EXPECT_EQ(WideFileOpen(t / "missing", fmOpenRead), INVALID_HANDLE_VALUE);
}

TEST(WideFileUtilsTest, FileInUseAcrossProcesses) {
    TTempDir t;
    std::string f = t / "movie.log";
    WriteWholeFile(f, "x");
    EXPECT_FALSE(WideFileInUse(f));
    EXPECT_FALSE(WideFileInUse(t / "missing"));
    EXPECT_FALSE(WideFileInUse("  "));
    {
        TLockHolder writer(f, "write");
        ASSERT_TRUE(writer.Ready());
        EXPECT_TRUE(WideFileInUse(f));
        EXPECT_TRUE(WideFileInUse("  " + f + " ")); // trimmed
        writer.Stop();
        EXPECT_FALSE(WideFileInUse(f));
    }
    {
        TLockHolder reader(f, "read");
        ASSERT_TRUE(reader.Ready());
        EXPECT_FALSE(WideFileInUse(f));
    }
}

TEST(WideFileUtilsTest, DeleteDirectoryNeverFollowsLinksOutOfTheFolder) {
    TTempDir t;
    WideForceDirectories(t / "outside/deep");
    WriteWholeFile(t / "outside/keep.txt", "keep");
    WriteWholeFile(t / "outside/deep/keep2.txt", "keep");
    WideForceDirectories(t / "victim/sub/subsub");
    WriteWholeFile(t / "victim/a.txt", "a");
    WriteWholeFile(t / "victim/sub/b.txt", "b");
    WriteWholeFile(t / "victim/sub/subsub/.c", "c");
    fs::create_directory_symlink(t / "outside", t / "victim/sub/linkdir");
    fs::create_symlink(t / "outside/keep.txt", t / "victim/linkfile");
    fs::create_symlink(t / "nowhere", t / "victim/dangling");

    // A folder that is itself a link is refused; its target stays.
    fs::create_directory_symlink(t / "outside", t / "alias");
    EXPECT_FALSE(WideDeleteDirectory(t / "alias", 0, true));
    EXPECT_FALSE(WideClearDirectory(t / "alias", true));
    EXPECT_TRUE(fs::exists(t / "outside/keep.txt"));

    EXPECT_TRUE(WideDeleteDirectory(t / "victim/", 0, true));
    EXPECT_FALSE(fs::exists(t / "victim"));
    EXPECT_TRUE(fs::exists(t / "outside/keep.txt"));
    EXPECT_TRUE(fs::exists(t / "outside/deep/keep2.txt"));

    EXPECT_FALSE(WideDeleteDirectory("", 0, true));
    EXPECT_FALSE(WideDeleteDirectory(t / "outside/keep.txt", 0, true));
    EXPECT_FALSE(WideDeleteDirectory("/", 0, true));
}

TEST(WideFileUtilsTest, ClearDirectoryRecursiveOrNot) {
    TTempDir t;
    WideForceDirectories(t / "d/sub");
    WriteWholeFile(t / "d/a", "");
    WriteWholeFile(t / "d/.b", "");
    WriteWholeFile(t / "d/sub/c", "");
    EXPECT_TRUE(WideClearDirectory(t / "d", false));
    EXPECT_FALSE(fs::exists(t / "d/a"));
    EXPECT_FALSE(fs::exists(t / "d/.b"));
    EXPECT_TRUE(fs::exists(t / "d/sub/c")); // folders stay without Recursive
    EXPECT_TRUE(WideClearDirectory(t / "d", true));
    EXPECT_TRUE(fs::is_empty(t / "d"));
    EXPECT_TRUE(WideClearDirectory("", true));
    EXPECT_TRUE(WideClearDirectory(t / "missing", true));
}

TEST(WideFileUtilsTest, DeleteDirectoryRetriesWithPauses) {
    TTempDir t;
    WideForceDirectories(t / "stuck/sub"); // without Recursive the subfolder keeps it full
    GPauses.clear();
    TRetryPauseProc old = SetRetryPauseProc(&RecordPause);
    EXPECT_FALSE(WideDeleteDirectory(t / "stuck", 2, false));
    EXPECT_EQ(GPauses, (std::vector<uint32_t>{500, 500})); // three attempts
    GPauses.clear();
    EXPECT_TRUE(WideDeleteDirectory(t / "stuck", 2, true));
    EXPECT_TRUE(GPauses.empty()); // the first attempt worked
    SetRetryPauseProc(old);
}

TEST(WideFileUtilsTest, FindFilesWithPatternsAndAttributes) {
    TTempDir t;
    WriteWholeFile(t / "a.txt", "12345");
    WriteWholeFile(t / "B.TXT", "");
    WriteWholeFile(t / "c.xml", "");
    WriteWholeFile(t / "noext", "");
    WriteWholeFile(t / ".hidden.txt", "");
    WideCreateDir(t / "sub.txt");
    auto names = [&](const std::string& pattern, uint32_t attr) {
        std::set<std::string> found;
        TSearchRecW f;
        for (int r = WideFindFirst(t / pattern, attr, f); r == 0; r = WideFindNext(f))
            found.insert(f.Name);
        WideFindClose(f);
        EXPECT_EQ(f.FindHandle, nullptr);
        return found;
    };
    EXPECT_EQ(names("*.txt", 0), (std::set<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(names("*.*", 0), (std::set<std::string>{"a.txt", "B.TXT", "c.xml", "noext"}));
    EXPECT_EQ(names("*.txt", faDirectory), (std::set<std::string>{"a.txt", "B.TXT", "sub.txt"}));
    EXPECT_EQ(names("*.txt", faHidden), (std::set<std::string>{"a.txt", "B.TXT", ".hidden.txt"}));
    EXPECT_EQ(names("?.xml", faAnyFile), (std::set<std::string>{"c.xml"}));
    EXPECT_EQ(names("*", faAnyFile).count(".."), 1u);

    TSearchRecW f;
    EXPECT_EQ(WideFindFirst(t / "a.txt", faAnyFile, f), 0);
    EXPECT_EQ(f.Size, 5);
    EXPECT_EQ(f.Attr, faArchive);
    EXPECT_EQ(FileDateToDateTime(f.Time) > EncodeDate(2000, 1, 1), true);
    EXPECT_EQ(WideFindNext(f), ENOENT);
    WideFindClose(f);
    EXPECT_EQ(WideFindFirst(t / "*.none", faAnyFile, f), ENOENT);
    EXPECT_EQ(f.FindHandle, nullptr);
    EXPECT_NE(WideFindFirst(t / "missing/*.*", faAnyFile, f), 0);
}

TEST(WideFileUtilsTest, FileTimesReadBackAsLocalDateTimes) {
    TTempDir t;
    std::string f = t / "times.dat";
    WriteWholeFile(f, "x");
    TDateTime modified = EncodeDate(2021, 6, 1) + EncodeTime(10, 20, 30, 0);
    TDateTime accessed = EncodeDate(2022, 1, 2) + EncodeTime(3, 4, 5, 0);
    EXPECT_TRUE(SetFileTimesW(f, nullptr, &accessed, &modified));
    TDateTime c, a, m;
    ASSERT_TRUE(GetFileTimes(f, c, a, m));
    EXPECT_NEAR(m, modified, 1e-8);
    EXPECT_NEAR(a, accessed, 1e-8);
    // Leaving one out keeps it.
    TDateTime later = modified + 1;
    EXPECT_TRUE(SetFileTimesW(f, nullptr, nullptr, &later));
    ASSERT_TRUE(GetFileTimes(f, c, a, m));
    EXPECT_NEAR(m, later, 1e-8);
    EXPECT_NEAR(a, accessed, 1e-8);
    EXPECT_FALSE(GetFileTimes(t.Path(), c, a, m));
    EXPECT_FALSE(GetFileTimes(t / "missing", c, a, m));
    EXPECT_FALSE(SetFileTimesW(t / "missing", nullptr, nullptr, &later));
    TDateTime withMs = modified + EncodeTime(0, 0, 0, 250);
    EXPECT_NEAR(FileTimeToLocalDateTime(LocalDateTimeToFileTime(withMs)), withMs, 1e-9);
}

TEST(WideFileUtilsTest, MoveFile) {
    TTempDir t;
    WriteWholeFile(t / "a", "A");
    WriteWholeFile(t / "b", "B");
    EXPECT_FALSE(WideMoveFile(t / "a", t / "b", 0)); // no replacing unless asked
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(WideMoveFile(t / "a", t / "b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(t / "a"));
    std::ifstream in(t / "b");
    std::string s;
    in >> s;
    EXPECT_EQ(s, "A");
    EXPECT_TRUE(WideMoveFile(t / "b", t / "c", MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(WideMoveFile(t / "c", "", MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(errno, ENOTSUP);
    EXPECT_TRUE(fs::exists(t / "c"));
    EXPECT_FALSE(WideMoveFile("", t / "d", 0));
}

TEST(WideFileUtilsTest, TempPathIsThisUsersOwnFolder) {
    std::string p = WideGetTempPath();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), '/');
    struct stat st {};
    ASSERT_EQ(::lstat(p.substr(0, p.size() - 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << "nobody else reads or writes there";

    // Where the name is taken (another user's folder, a link), a fresh private folder instead.
    TTempDir shared;
    const std::string taken = shared.Path() + "/vc-" + std::to_string(::getuid());
    ASSERT_EQ(::symlink(shared.Path().c_str(), taken.c_str()), 0);
    const char* old = std::getenv("TMPDIR");
    const std::string keep = old ? old : "";
    ::setenv("TMPDIR", shared.Path().c_str(), 1);
    const std::string q = WideGetTempPath();
    if (old)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(q.rfind(taken + "-", 0), 0u) << q;
    ASSERT_EQ(::lstat(q.substr(0, q.size() - 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}
