#include "OwnTempFile.h"

#include "ScopeGuard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::mutex gLock;
std::string gRegister;
int gOwnerLock = -1; // held while this process has temporaries
std::string gOwnerLockPath;
int gLive = 0; // temporaries of this process in the register
std::atomic<unsigned> gCounter{0};

std::string DefaultRegister() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base =
        state && *state == '/' ? state : std::string(home && *home ? home : "/tmp") + "/.local/state";
    return base + "/videoconverter/temp-files";
}

std::string RegisterFolder() {
    std::lock_guard g(gLock);
    if (gRegister.empty()) gRegister = DefaultRegister();
    return gRegister;
}

bool MakeFolders(const std::string& Path) {
    for (size_t at = 1; at <= Path.size(); ++at) {
        if (at != Path.size() && Path[at] != '/') continue;
        std::string part = Path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return lstat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

std::string LockName(const std::string& Folder, long Pid) {
    return Folder + "/" + std::to_string(Pid) + ".lock";
}

// The register for a new entry: the folder exists and this process holds its lock file.
bool ReadyRegister(const std::string& Folder) {
    if (!MakeFolders(Folder)) return false;
    std::lock_guard g(gLock);
    if (gOwnerLock < 0) {
        std::string path = LockName(Folder, getpid());
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // Another copy of this code in the process may hold it already; either way it is ours.
        flock(fd, LOCK_EX | LOCK_NB);
        gOwnerLock = fd;
        gOwnerLockPath = path;
    }
    ++gLive;
    return true;
}

// The last temporary of the process is gone: so is its lock file.
void ReleaseRegister() {
    std::lock_guard g(gLock);
    if (gLive > 0 && --gLive == 0 && gOwnerLock >= 0) {
        unlink(gOwnerLockPath.c_str());
        close(gOwnerLock);
        gOwnerLock = -1;
    }
}

bool WriteAll(int Fd, const void* Data, size_t Size) {
    const char* p = static_cast<const char*>(Data);
    while (Size > 0) {
        ssize_t n = write(Fd, p, Size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        Size -= static_cast<size_t>(n);
    }
    return true;
}

// A register entry holding Text, whole or not at all.
bool WriteEntry(const std::string& Entry, const std::string& Text) {
    int fd = open(Entry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, Text.data(), Text.size());
    if (fd >= 0) ok = close(fd) == 0 && ok;
    if (!ok) unlink(Entry.c_str());
    return ok;
}

std::string ReadEntry(const std::string& Entry) {
    int fd = open(Entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::string text;
    if (fd >= 0) {
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) text.assign(buf, static_cast<size_t>(n));
        close(fd);
    }
    return text;
}

const char* KindName(TOwnTempKind Kind) {
    switch (Kind) {
    case TOwnTempKind::File:
        return "file";
    case TOwnTempKind::Folder:
        return "folder";
    case TOwnTempKind::Contents:
        return "contents";
    }
    return "";
}

bool EndsWith(const std::string& Text, const std::string& Tail) {
    return Text.size() > Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Removes a file or a whole folder without following links (a link is removed, not its target).
bool RemoveTree(const std::string& Path) {
    std::error_code ec;
    return std::filesystem::remove_all(Path, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

// What a note of a dead run names, removed if it is still that one. False keeps the note for a
// later clean-up: the place is not there now.
bool RemoveNoted(const std::string& Path, const std::string& Kind, unsigned long long Dev,
                 unsigned long long Ino, int& Removed) {
    struct stat st {};
    if (Path.empty() || Path[0] != '/') return true;
    if (lstat(Path.c_str(), &st) != 0) {
        std::string parent = Path.substr(0, Path.find_last_of('/'));
        struct stat pst {};
        return !(errno == ENOENT && !parent.empty() && lstat(parent.c_str(), &pst) != 0);
    }
    if (st.st_uid != getuid() || static_cast<unsigned long long>(st.st_dev) != Dev ||
        static_cast<unsigned long long>(st.st_ino) != Ino)
        return true;
    if (Kind == "file" && S_ISREG(st.st_mode)) {
        if (unlink(Path.c_str()) == 0) ++Removed;
    } else if (Kind == "folder" && S_ISDIR(st.st_mode)) {
        if (RemoveTree(Path)) ++Removed;
    } else if (Kind == "contents" && S_ISDIR(st.st_mode)) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Path, ec))
            if (RemoveTree(e.path().string())) ++Removed;
    }
    return true;
}

// Whether the process that made the entries of Pid may still use them: it holds its lock file,
// or (the file gone) it still runs.
bool OwnerRuns(const std::string& Folder, long Pid) {
    if (Pid == getpid()) return true;
    int fd = open(LockName(Folder, Pid).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return kill(static_cast<pid_t>(Pid), 0) == 0 || errno == EPERM;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

// Removes the lock file of a process that has left, under its lock so a live one keeps it.
void RemoveDeadLock(const std::string& Folder, long Pid) {
    if (Pid == getpid()) return;
    std::string path = LockName(Folder, Pid);
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
}

} // namespace

void SetOwnTempRegister(const std::string& Folder) {
    std::lock_guard g(gLock);
    gRegister = Folder;
}

std::string OwnTempRegister() {
    return RegisterFolder();
}

TOwnTempFile::TOwnTempFile(std::string Target, mode_t Mode) : FTarget(std::move(Target)) {
    // The register notes whole paths: a clean-up from another working folder must find them.
    if (!FTarget.empty() && FTarget[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return;
        FTarget = std::string(cwd) + "/" + FTarget;
    }
    std::string folder = RegisterFolder();
    if (FTarget.empty() || !ReadyRegister(folder)) return;
    ScopeGuard release([this] {
        if (FEntry.empty()) ReleaseRegister(); // nothing was registered after all
    });
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path =
            FTarget + "." + std::to_string(getpid()) + "-" + std::to_string(gCounter++) + ".vcpart";
        // The path is noted before the file exists: a kill between the two leaves a note the
        // clean-up knows, never a file it does not.
        std::string pending =
            folder + "/" + std::to_string(getpid()) + "-pending-" + std::to_string(gCounter++);
        if (!WriteEntry(pending, path)) return;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
        if (fd < 0) {
            unlink(pending.c_str());
            if (errno == EEXIST) continue;
            return;
        }
        struct stat st {};
        fstat(fd, &st);
        // The entry is "<pid>-<device>-<inode>" holding the path.
        std::string entry = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(st.st_dev) + "-" +
                            std::to_string(st.st_ino);
        if (rename(pending.c_str(), entry.c_str()) != 0) {
            unlink(pending.c_str());
            close(fd);
            unlink(path.c_str());
            return;
        }
        FFd = fd;
        FPath = std::move(path);
        FEntry = std::move(entry);
        return;
    }
}

TOwnTempFile::TOwnTempFile(TOwnTempFile&& Other) noexcept
    : FTarget(std::move(Other.FTarget)), FPath(std::move(Other.FPath)), FEntry(std::move(Other.FEntry)),
      FFd(std::exchange(Other.FFd, -1)), FCloseFailed(Other.FCloseFailed) {
    Other.FPath.clear();
    Other.FEntry.clear();
}

TOwnTempFile::~TOwnTempFile() {
    Discard();
}

bool TOwnTempFile::Write(const void* Data, size_t Size) {
    return FFd >= 0 && WriteAll(FFd, Data, Size);
}

bool TOwnTempFile::Close() {
    if (FFd < 0) return Valid() && !FCloseFailed;
    bool ok = fsync(FFd) == 0;
    ok = close(FFd) == 0 && ok;
    FFd = -1;
    FCloseFailed = !ok;
    return ok;
}

bool TOwnTempFile::Commit() {
    return Commit(FTarget);
}

bool TOwnTempFile::Commit(const std::string& Target) {
    if (!Close() || rename(FPath.c_str(), Target.c_str()) != 0) {
        Discard();
        return false;
    }
    Forget();
    return true;
}

void TOwnTempFile::Discard() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
    if (!FPath.empty()) unlink(FPath.c_str());
    Forget();
}

void TOwnTempFile::Forget() {
    if (!FEntry.empty()) {
        unlink(FEntry.c_str());
        ReleaseRegister();
    }
    FEntry.clear();
    FPath.clear();
}

int RemoveOwnTempLeftovers() {
    std::string folder = RegisterFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    std::vector<long> deadOwners, keptOwners; // kept: their notes wait for a later clean-up
    while (dirent* e = readdir(dir)) {
        long pid = 0;
        unsigned long long dev = 0, ino = 0;
        int used = 0;
        if (std::sscanf(e->d_name, "%ld.lock%n", &pid, &used) == 1 && used > 5 && e->d_name[used] == '\0') {
            deadOwners.push_back(pid); // removed below unless its owner still holds it
            continue;
        }
        unsigned long long serial = 0;
        if (std::sscanf(e->d_name, "%ld-pending-%llu%n", &pid, &serial, &used) == 2 &&
            e->d_name[used] == '\0') {
            if (OwnerRuns(folder, pid)) continue;
            // Killed between noting and knowing the file: it can hold nothing yet.
            std::string entry = folder + "/" + e->d_name;
            std::string path = ReadEntry(entry);
            struct stat st {};
            if (EndsWith(path, ".vcpart") &&
                path.find("." + std::to_string(pid) + "-") != std::string::npos &&
                lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                st.st_size == 0 && unlink(path.c_str()) == 0)
                ++removed;
            unlink(entry.c_str());
            deadOwners.push_back(pid);
            continue;
        }
        if (std::sscanf(e->d_name, "%ld-%llu-%llu%n", &pid, &dev, &ino, &used) != 3) continue;
        const std::string kind = e->d_name[used] == '.' ? std::string(e->d_name + used + 1) : std::string();
        if (e->d_name[used] != '\0' && kind != "file" && kind != "folder" && kind != "contents") continue;
        if (OwnerRuns(folder, pid)) continue;
        std::string entry = folder + "/" + e->d_name;
        std::string path = ReadEntry(entry);
        if (!kind.empty()) {
            if (RemoveNoted(path, kind, dev, ino, removed))
                unlink(entry.c_str());
            else
                keptOwners.push_back(pid);
            deadOwners.push_back(pid);
            continue;
        }
        struct stat st {};
        // Only the file we made: a regular file of ours, the same one, with our kind of name.
        if (EndsWith(path, ".vcpart") && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == getuid() && static_cast<unsigned long long>(st.st_dev) == dev &&
            static_cast<unsigned long long>(st.st_ino) == ino && unlink(path.c_str()) == 0)
            ++removed;
        unlink(entry.c_str());
        deadOwners.push_back(pid);
    }
    closedir(dir);
    for (long pid : deadOwners)
        if (std::find(keptOwners.begin(), keptOwners.end(), pid) == keptOwners.end())
            RemoveDeadLock(folder, pid);
    return removed;
}

TOwnTempNote::TOwnTempNote(const std::string& Path, TOwnTempKind Kind) {
    struct stat st {};
    if (Path.empty() || Path[0] != '/' || lstat(Path.c_str(), &st) != 0) return;
    std::string folder = RegisterFolder();
    if (!ReadyRegister(folder)) return;
    std::string entry = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(st.st_dev) + "-" +
                        std::to_string(st.st_ino) + "." + KindName(Kind);
    if (!WriteEntry(entry, Path)) {
        ReleaseRegister();
        return;
    }
    FEntry = std::move(entry);
}

TOwnTempNote::~TOwnTempNote() {
    Drop();
}

TOwnTempNote::TOwnTempNote(TOwnTempNote&& Other) noexcept : FEntry(std::exchange(Other.FEntry, {})) {}

TOwnTempNote& TOwnTempNote::operator=(TOwnTempNote&& Other) noexcept {
    if (this != &Other) {
        Drop();
        FEntry = std::exchange(Other.FEntry, {});
    }
    return *this;
}

void TOwnTempNote::Drop() {
    if (FEntry.empty()) return;
    unlink(FEntry.c_str());
    FEntry.clear();
    ReleaseRegister();
}
