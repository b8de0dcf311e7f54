// Files, folders, searches and file times.
#include "foundation/WideFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "rtl/DateUtils.h"

namespace {

void DefaultPause(uint32_t ms) {
    struct timespec ts {
        static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L
    };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

TRetryPauseProc GRetryPause = &DefaultPause;

// Takes an open file description lock on the whole file; False when another holder's lock
// conflicts. A file system without such locks lets the open go ahead unlocked.
bool LockWhole(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &l) == 0) return true;
    return errno != EAGAIN && errno != EACCES;
}

int FailBusy(int fd) {
    ::close(fd);
    errno = EBUSY;
    return INVALID_HANDLE_VALUE;
}

std::string StripTrailingDelimiters(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

uint32_t AttrOf(const struct statx& st, std::string_view name) {
    uint32_t a;
    if (S_ISDIR(st.stx_mode))
        a = faDirectory;
    else if (S_ISREG(st.stx_mode))
        a = faArchive;
    else
        a = faSysFile;
    if (!(st.stx_mode & S_IWUSR)) a |= faReadOnly;
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= faHidden;
    return a;
}

bool StatAt(int dirfd, const char* name, struct statx& st) {
    if (statx(dirfd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0) return true;
    // A link whose target is gone is still an entry.
    return statx(dirfd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
}

struct timespec ToTimespec(const struct statx_timestamp& t) {
    return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

// ---- Deleting without following links --------------------------------------------------------

enum class TSubfolders { Keep, Delete };
enum class TRetryPause { No, Yes };

bool DeleteDirAt(int parent, const std::string& name, int retries, TSubfolders subfolders, TRetryPause pause);

bool ClearDirFd(int fd, TSubfolders subfolders) {
    int dup = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return false;
    DIR* d = fdopendir(dup);
    if (!d) {
        ::close(dup);
        return false;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    closedir(d);
    bool ok = true;
    for (const std::string& n : names) {
        struct stat st;
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (subfolders == TSubfolders::Delete &&
                !DeleteDirAt(fd, n, 0, TSubfolders::Delete, TRetryPause::No))
                ok = false;
        } else if (unlinkat(fd, n.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false; // a link is removed as a link, never what it points at
        }
    }
    return ok;
}

bool DeleteDirAt(int parent, const std::string& name, int retries, TSubfolders subfolders,
                 TRetryPause pause) {
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0 && pause == TRetryPause::Yes) GRetryPause(500);
        int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ClearDirFd(fd, subfolders);
            ::close(fd);
        }
        if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) return true;
    }
    return false;
}

// Copies a regular file for a move across file systems; a failed copy leaves no target.
bool CopyForMove(const std::string& from, const std::string& to, bool replace, bool writeThrough) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EXDEV;
        return false;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    int out = ::open(to.c_str(), flags, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok && writeThrough && fsync(out) != 0) ok = false;
    int e = errno;
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        errno = e;
        return false;
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, 0);
    return ::unlink(from.c_str()) == 0;
}

// ---- Searching -------------------------------------------------------------------------------

struct TFindState {
    DIR* Dir = nullptr;
    std::string Pattern;
};

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" and "?" without regard to (ASCII) case, as the desktop platform's searches match.
bool MatchPattern(std::string_view p, std::string_view s) {
    if (p == "*.*" || p == "*") return true;
    size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || FoldAscii(p[pi]) == FoldAscii(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

int FindMatching(TSearchRecW& F) {
    auto* st = static_cast<TFindState*>(F.FindHandle);
    if (!st) return EBADF;
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(st->Dir);
        if (!e) return errno ? errno : ENOENT;
        std::string name = e->d_name;
        if (!MatchPattern(st->Pattern, name)) continue;
        struct statx sx;
        if (!StatAt(dirfd(st->Dir), e->d_name, sx)) continue;
        uint32_t attr = AttrOf(sx, name);
        if (attr & F.ExcludeAttr) continue;
        TWin32FindDataW& fd = F.FindData;
        fd.dwFileAttributes = attr;
        fd.ftLastWriteTime = ToTimespec(sx.stx_mtime);
        fd.ftLastAccessTime = ToTimespec(sx.stx_atime);
        fd.ftCreationTime = (sx.stx_mask & STATX_BTIME) ? ToTimespec(sx.stx_btime) : fd.ftLastWriteTime;
        fd.nFileSize = static_cast<int64_t>(sx.stx_size);
        fd.cFileName = name;
        F.Time = DateTimeToFileDate(FileTimeToLocalDateTime(fd.ftLastWriteTime));
        F.Size = fd.nFileSize;
        F.Attr = attr;
        F.Name = name;
        return 0;
    }
}

} // namespace

// ---- Files and folders -----------------------------------------------------------------------

int WideFileCreate(const std::string& Name) {
    // Created for reading and writing, truncated, and shared with nobody: the lock is taken
    // before the truncation so that a file another writer holds is left intact.
    int fd = ::open(WideNormalizePath(Name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    if (!LockWhole(fd, F_WRLCK)) return FailBusy(fd);
    if (ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return INVALID_HANDLE_VALUE;
    }
    return fd;
}

int WideFileOpen(const std::string& Name, uint32_t Mode) {
    static const int Access[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    uint32_t access = Mode & 3, share = (Mode & 0xF0) >> 4;
    if (access > 2 || share > 4) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(WideNormalizePath(Name).c_str(), Access[access] | O_CLOEXEC);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return INVALID_HANDLE_VALUE;
    }
    // Share modes 0 to 2 keep others from writing.
    if (share <= 2 && !LockWhole(fd, access == 0 ? F_RDLCK : F_WRLCK)) return FailBusy(fd);
    return fd;
}

void WideFileClose(int Handle) {
    if (Handle >= 0) ::close(Handle);
}

bool WideCreateDir(const std::string& Name) {
    return ::mkdir(WideNormalizePath(Name).c_str(), 0777) == 0;
}

bool WideRemoveDir(const std::string& Name) {
    return ::rmdir(WideNormalizePath(Name).c_str()) == 0;
}

bool WideDeleteFile(const std::string& Name) {
    std::string n = WideNormalizePath(Name);
    struct stat st;
    if (lstat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(n.c_str()) == 0;
}

bool WideForceDirectories(const std::string& Dir) {
    if (Dir.empty()) throw EInOutError("Unable to create directory", 3);
    std::string d = WideExcludeTrailingBackslash(WideNormalizePath(Dir));
    // The root, like a drive root, is always there.
    if (d == "/" || WideDirectoryExists(d)) return true;
    std::string parent = WideExtractFileDir(d);
    if (parent == d) return true;
    if (!parent.empty() && !WideForceDirectories(parent)) return false;
    if (::mkdir(d.c_str(), 0777) == 0) return true;
    // Made meanwhile by someone else: the folder is there, which is what was asked.
    return errno == EEXIST && WideDirectoryExists(d);
}

uint32_t WideFileGetAttr(const std::string& Name) {
    std::string n = WideNormalizePath(Name);
    if (n.empty()) return INVALID_FILE_ATTRIBUTES;
    struct statx st;
    if (statx(AT_FDCWD, n.c_str(), 0, STATX_BASIC_STATS, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return AttrOf(st, WideExtractFileName(StripTrailingDelimiters(n)));
}

bool WideFileExists(const std::string& Name) {
    uint32_t a = WideFileGetAttr(Name);
    return a != INVALID_FILE_ATTRIBUTES && !(a & faDirectory);
}

bool WideDirectoryExists(const std::string& Name) {
    uint32_t a = WideFileGetAttr(Name);
    return a != INVALID_FILE_ATTRIBUTES && (a & faDirectory);
}

bool WideFileInUse(const std::string& Name) {
    std::string n = Trim(Name);
    if (n.empty() || !WideFileExists(n)) return false;
    int fd = ::open(WideNormalizePath(n).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct flock l {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    bool inUse = fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

bool WideMoveFile(const std::string& OldName, const std::string& NewName, uint32_t Flags) {
    if (OldName.empty() || NewName.empty()) {
        errno = (NewName.empty() && (Flags & MOVEFILE_DELAY_UNTIL_REBOOT)) ? ENOTSUP : EINVAL;
        return false;
    }
    std::string from = WideNormalizePath(OldName), to = WideNormalizePath(NewName);
    const bool replace = Flags & MOVEFILE_REPLACE_EXISTING;
    int r;
    if (replace) {
        r = ::rename(from.c_str(), to.c_str());
    } else {
        r = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st;
            if (lstat(to.c_str(), &st) == 0) {
                errno = EEXIST;
                return false;
            }
            r = ::rename(from.c_str(), to.c_str());
        }
    }
    if (r == 0) return true;
    if (errno == EXDEV && (Flags & MOVEFILE_COPY_ALLOWED))
        return CopyForMove(from, to, replace, Flags & MOVEFILE_WRITE_THROUGH);
    return false;
}

TRetryPauseProc SetRetryPauseProc(TRetryPauseProc Proc) {
    TRetryPauseProc old = GRetryPause;
    GRetryPause = Proc ? Proc : &DefaultPause;
    return old;
}

bool WideClearDirectory(const std::string& Dir, bool Recursive) {
    std::string d = StripTrailingDelimiters(WideNormalizePath(Dir));
    if (d.empty()) return true;
    int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT; // missing: nothing to do; a link or a file: refused
    bool ok = ClearDirFd(fd, Recursive ? TSubfolders::Delete : TSubfolders::Keep);
    ::close(fd);
    return ok;
}

bool WideDeleteDirectory(const std::string& Dir, int Retries, bool Recursive) {
    std::string d = StripTrailingDelimiters(WideNormalizePath(Dir));
    if (d.empty() || d == "/") return false;
    struct stat st;
    if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::string parent = WideExtractFileDir(d), name = WideExtractFileName(d);
    if (name.empty() || name == "." || name == "..") return false;
    int pfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return false;
    bool ok = DeleteDirAt(pfd, name, Retries < 0 ? 0 : Retries,
                          Recursive ? TSubfolders::Delete : TSubfolders::Keep, TRetryPause::Yes);
    ::close(pfd);
    return ok;
}

// A folder of this user only inside the shared temporary folder: fixed names made there
// (work folders, thumbnails) could be taken over by another user before they are written.
std::string WideGetTempPath() {
    const char* t = std::getenv("TMPDIR");
    const std::string shared = WideIncludeTrailingBackslash((t && t[0] == '/') ? t : "/tmp");
    const std::string uid = std::to_string(::getuid());
    auto mine = [](const std::string& Dir) {
        struct stat st {};
        return ::lstat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
               (st.st_mode & 077) == 0;
    };
    const std::string dir = shared + "vc-" + uid;
    ::mkdir(dir.c_str(), 0700);
    if (mine(dir)) return dir + "/";
    // The name is someone else's: a fresh one nobody can have made.
    static const std::string fresh = [&] {
        std::string pattern = shared + "vc-" + uid + "-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return !fresh.empty() && mine(fresh) ? fresh + "/" : shared;
}

// ---- Finding files ---------------------------------------------------------------------------

int WideFindFirst(const std::string& Path, uint32_t Attr, TSearchRecW& F) {
    WideFindClose(F);
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faDirectory);
    std::string p = WideNormalizePath(Path);
    std::string folder = WideExtractFilePath(p), pattern = WideExtractFileName(p);
    if (pattern.empty()) return ENOENT;
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return errno;
    F.FindHandle = new TFindState{d, pattern};
    int r = FindMatching(F);
    if (r != 0) WideFindClose(F);
    return r;
}

int WideFindNext(TSearchRecW& F) {
    return FindMatching(F);
}

void WideFindClose(TSearchRecW& F) {
    if (auto* st = static_cast<TFindState*>(F.FindHandle)) {
        closedir(st->Dir);
        delete st;
        F.FindHandle = nullptr;
    }
}

// ---- File times ------------------------------------------------------------------------------

TDateTime FileTimeToLocalDateTime(const TFileTime& FileTime) {
    TDateTime utc = IncMilliSecond(UnixToDateTime(FileTime.tv_sec), FileTime.tv_nsec / 1000000);
    return UTCToLocal(utc);
}

TFileTime LocalDateTimeToFileTime(TDateTime DateTime) {
    if (!std::isfinite(DateTime)) return TFileTime{};
    TDateTime utc = LocalToUTC(DateTime);
    int64_t secs = DateTimeToUnix(utc);
    // The milliseconds that DateTimeToUnix rounded away.
    int64_t ms = std::llround((utc - UnixToDateTime(secs)) * MSecsPerDay);
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    return TFileTime{static_cast<time_t>(secs), static_cast<long>(ms * 1000000)};
}

bool GetFileTimes(const std::string& FileName, TDateTime& Created, TDateTime& Accessed, TDateTime& Modified) {
    std::string n = WideNormalizePath(FileName);
    struct statx st;
    if (n.empty() || statx(AT_FDCWD, n.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
    if (S_ISDIR(st.stx_mode)) return false;
    Modified = FileTimeToLocalDateTime(ToTimespec(st.stx_mtime));
    Accessed = FileTimeToLocalDateTime(ToTimespec(st.stx_atime));
    Created = (st.stx_mask & STATX_BTIME) ? FileTimeToLocalDateTime(ToTimespec(st.stx_btime)) : Modified;
    return true;
}

bool SetFileTimesW(const std::string& FileName, const TDateTime* Created, const TDateTime* Accessed,
                   const TDateTime* Modified) {
    (void)Created;
    int fd = ::open(WideNormalizePath(FileName).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct timespec times[2];
    times[0] = Accessed ? LocalDateTimeToFileTime(*Accessed) : timespec{0, UTIME_OMIT};
    times[1] = Modified ? LocalDateTimeToFileTime(*Modified) : timespec{0, UTIME_OMIT};
    bool ok = futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}
