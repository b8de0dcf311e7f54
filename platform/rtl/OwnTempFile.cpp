#include "OwnTempFile.h"

#include "ScopeGuard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The register as the program made it: a folder of this user's, and neither it nor its parent
// reached through a link. A link there leads to a folder of the user's, whose names may look like
// the register's own (a lock file, a note): the program neither writes nor removes anything there.
bool OwnRegisterFolder(std::string Folder, struct stat& St) {
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    const size_t slash = Folder.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : Folder.substr(0, slash);
    struct stat up {};
    return lstat(Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid() &&
           lstat(parent.c_str(), &up) == 0 && S_ISDIR(up.st_mode);
}

bool MakeFolders(const std::string& Path) {
    for (size_t at = 1; at <= Path.size(); ++at) {
        if (at != Path.size() && Path[at] != '/') continue;
        std::string part = Path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return OwnRegisterFolder(Path, st);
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

// A note's entry leaves the register; the note then holds nothing.
void DropEntry(std::string& Entry) {
    if (Entry.empty()) return;
    unlink(Entry.c_str());
    Entry.clear();
    ReleaseRegister();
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
        ssize_t n;
        // A commit's note names every part; a note of ours is never near this size.
        while (text.size() < (1u << 20) && ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0) text.append(buf, static_cast<size_t>(n));
        close(fd);
    }
    return text;
}

// The same, put in place by a rename: a kill leaves the old text or the new, never a mix.
bool ReplaceEntry(const std::string& Entry, const std::string& Text) {
    const std::string fresh = Entry + ".new";
    if (!WriteEntry(fresh, Text)) return false;
    if (rename(fresh.c_str(), Entry.c_str()) == 0) return true;
    unlink(fresh.c_str());
    return false;
}

std::mutex gNewsLock;
TOwnTempNews gNews;

void TellLog(const std::string& Text) {
    std::lock_guard g(gNewsLock);
    gNews.Log.push_back(Text);
}

void TellUser(const std::string& Log, const std::string& User) {
    std::lock_guard g(gNewsLock);
    gNews.Log.push_back(Log);
    gNews.User.push_back(User);
}

const char* KindName(TOwnTempKind Kind) {
    return Kind == TOwnTempKind::Folder ? "folder" : "file";
}

bool EndsWith(const std::string& Text, const std::string& Tail) {
    return Text.size() > Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// "XXXXXX" as mkstemp and mkdtemp fill it.
bool RandomTail(const std::string& Text, size_t From) {
    if (Text.size() != From + 6) return false;
    for (size_t i = From; i < Text.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(Text[i]))) return false;
    return true;
}

bool EndsWithRandom(const std::string& Name, const std::string& Marker) {
    return Name.size() > Marker.size() + 6 && Name.compare(Name.size() - 6 - Marker.size(), Marker.size(), Marker) == 0 &&
           RandomTail(Name, Name.size() - 6);
}

constexpr const char* WorkPrefix = "vc-work-";
constexpr const char* LeftMark = "left-"; // a note its run gave up: no owner to wait for
constexpr const char* ThumbFolderName = "DVDMenuThumbImage";

// What a note may name; the list is in the header.
enum class TShape { None, VcPart, PartFile, BuildFolder, WorkFolder, ThumbFolder };

TShape ShapeOf(const std::string& Name, TOwnTempKind Kind) {
    if (Kind == TOwnTempKind::File) return EndsWithRandom(Name, ".part") ? TShape::PartFile : TShape::None;
    if (Name[0] == '.' && EndsWithRandom(Name, ".build-")) return TShape::BuildFolder;
    if (Name.rfind(WorkPrefix, 0) == 0 && RandomTail(Name, std::char_traits<char>::length(WorkPrefix)))
        return TShape::WorkFolder;
    return Name == ThumbFolderName ? TShape::ThumbFolder : TShape::None;
}

// "<target>.<pid>-<n>.vcpart" of process Pid.
bool IsVcPart(const std::string& Path, long Pid) {
    if (!EndsWith(Path, ".vcpart")) return false;
    const std::string stem = Path.substr(0, Path.size() - 7);
    const size_t dash = stem.rfind('-');
    const std::string mark = "." + std::to_string(Pid) + "-";
    if (dash == std::string::npos || dash + 1 == stem.size() || dash + 1 < mark.size() ||
        stem.compare(dash + 1 - mark.size(), mark.size(), mark) != 0)
        return false;
    for (size_t i = dash + 1; i < stem.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return false;
    return Path.rfind('/') < dash + 1 - mark.size();
}

// Path as "<folder>/<name>", whole and in its plain form (no ".", "..", empty parts or end slash).
bool SplitPlain(const std::string& Path, std::string& Folder, std::string& Name) {
    if (Path.size() < 2 || Path[0] != '/' || Path.back() == '/') return false;
    for (size_t at = 0; at < Path.size();) {
        size_t next = Path.find('/', at + 1);
        if (next == std::string::npos) next = Path.size();
        const std::string part = Path.substr(at + 1, next - at - 1);
        if (part.empty() || part == "." || part == "..") return false;
        at = next;
    }
    const size_t slash = Path.rfind('/');
    Folder = slash == 0 ? "/" : Path.substr(0, slash);
    Name = Path.substr(slash + 1);
    return true;
}

// Path's folder is already in its resolved form: no link and no ".." on the way.
bool Resolved(const std::string& Path) {
    std::string folder, name;
    char resolved[PATH_MAX];
    return SplitPlain(Path, folder, name) && realpath(folder.c_str(), resolved) && folder == resolved;
}

// Path with its folder resolved (links and ".." taken out); "" when the folder is not there.
std::string ResolvedForm(const std::string& Path) {
    const size_t slash = Path.rfind('/');
    if (Path.empty() || Path[0] != '/' || slash + 1 == Path.size()) return {};
    const std::string name = Path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (name == "." || name == ".." || !realpath(slash == 0 ? "/" : Path.substr(0, slash).c_str(), resolved))
        return {};
    return std::string(std::strcmp(resolved, "/") == 0 ? "" : resolved) + "/" + name;
}

void LogDropped(const std::string& Entry, const std::string& Path, const char* Why) {
    std::fprintf(stderr, "temporary-file register: note %s dropped (%s): %s\n", Entry.c_str(), Why, Path.c_str());
}

// Removes a folder and all it holds without following links or entering another file system.
bool RemoveTreeAt(int Parent, const char* Name) {
    int fd = openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat top {};
    fstat(fd, &top);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            ok = st.st_dev == top.st_dev && RemoveTreeAt(dirfd(dir), e->d_name) && ok;
        else
            ok = unlinkat(dirfd(dir), e->d_name, 0) == 0 && ok;
    }
    closedir(dir);
    return unlinkat(Parent, Name, AT_REMOVEDIR) == 0 && ok;
}

// What became of a noted thing at one place.
enum class TFound {
    Removed, // it was there and is gone now
    Gone,    // its disk is at that place and the thing is not: nothing to wait for
    Away,    // the place is not there, or another disk is: a later clean-up may find it
    Refused  // the place is reached through a link, or is no place of ours
};

// Removes the thing at Path if it is still the very one noted (Dev, Ino) and of our Shape. A disk
// plugged in again may have another device number: with TDevice::Any the inode, the whole place
// inside the disk and the random name tell it (the place there is not known to be that disk's).
enum class TDevice { Same, Any };

TFound RemoveAt(const std::string& Path, TShape Shape, unsigned long long Dev, unsigned long long Ino,
                TDevice Device = TDevice::Same) {
    std::string folder, name;
    if (!SplitPlain(Path, folder, name)) return TFound::Refused;
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return errno == EACCES ? TFound::Refused : TFound::Away;
    if (folder != resolved) return TFound::Refused; // a link on the way
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return TFound::Away;
    struct stat pst {}, st {};
    fstat(dfd, &pst);
    TFound found = TFound::Gone;
    if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (static_cast<unsigned long long>(pst.st_dev) != Dev || Device == TDevice::Any) found = TFound::Away;
    } else if (static_cast<unsigned long long>(st.st_dev) != Dev && Device == TDevice::Same) {
        found = TFound::Away;
    } else if (Device == TDevice::Any && static_cast<unsigned long long>(st.st_ino) != Ino) {
        found = TFound::Away;
    } else if (static_cast<unsigned long long>(st.st_ino) != Ino || st.st_uid != getuid()) {
        found = TFound::Gone; // the name is another file's now
    } else if (Shape == TShape::ThumbFolder && (pst.st_uid != getuid() || (pst.st_mode & 077) != 0)) {
        found = TFound::Refused; // a fixed name is ours only inside a private folder of ours
    } else if (Shape == TShape::VcPart || Shape == TShape::PartFile) {
        if (S_ISREG(st.st_mode) && unlinkat(dfd, name.c_str(), 0) == 0) found = TFound::Removed;
    } else if (S_ISDIR(st.st_mode) && RemoveTreeAt(dfd, name.c_str())) {
        found = TFound::Removed;
    }
    close(dfd);
    // On another device nothing says that a missing or other file was the one noted.
    return Device == TDevice::Any && found == TFound::Gone ? TFound::Away : found;
}

// The mount points that show a whole file system, with its device.
std::vector<std::pair<std::string, unsigned long long>> MountPoints() {
    std::vector<std::pair<std::string, unsigned long long>> points;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majmin, root, point;
        if (!(fields >> id >> parent >> majmin >> root >> point) || root != "/") continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(majmin.c_str(), "%u:%u", &major, &minor) != 2) continue;
        std::string plain; // "\040" and the like stand for the bytes the table cannot hold
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && std::isdigit(static_cast<unsigned char>(point[i + 1]))) {
                plain += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                plain += point[i];
            }
        }
        points.emplace_back(plain, makedev(major, minor));
    }
    return points;
}

// Path inside the file system that holds it, from that file system's top ("" when unknown).
std::string PathInItsDisk(const std::string& Path, dev_t Dev) {
    std::string top = Path.substr(0, Path.rfind('/'));
    while (!top.empty()) {
        const std::string up = top.substr(0, top.rfind('/'));
        struct stat st {};
        if (stat(up.empty() ? "/" : up.c_str(), &st) != 0) return {};
        if (st.st_dev != Dev) break;
        top = up;
    }
    return Path.substr(top.size() + 1);
}

// What a note of a dead run names, removed if it is still that one; the note stays (false) while
// the disk that held it is not where it was and is not found mounted elsewhere either.
bool RemoveNoted(const std::string& Entry, const std::string& Text, TOwnTempKind Kind, unsigned long long Dev,
                 unsigned long long Ino, int& Removed) {
    const std::string path = Text.substr(0, Text.find('\n'));
    const std::string inDisk = Text.find('\n') == std::string::npos ? std::string() : Text.substr(Text.find('\n') + 1);
    const std::string name = path.substr(path.rfind('/') + 1);
    const TShape shape = name.empty() ? TShape::None : ShapeOf(name, Kind);
    if (shape == TShape::None || path[0] != '/') {
        LogDropped(Entry, path, "not a file or folder of ours");
        return true;
    }
    TFound found = RemoveAt(path, shape, Dev, Ino);
    // A disk mounted somewhere else since: the same place inside it, first where its device is
    // mounted, then (plugged in again under another number) on any disk.
    if (found == TFound::Away && !inDisk.empty() && inDisk.substr(inDisk.rfind('/') + 1) == name) {
        const auto points = MountPoints();
        for (TDevice device : {TDevice::Same, TDevice::Any})
            for (const auto& [point, dev] : points) {
                if ((dev == Dev) != (device == TDevice::Same) || found != TFound::Away) continue;
                const TFound there = RemoveAt((point == "/" ? "" : point) + "/" + inDisk, shape, Dev, Ino, device);
                if (there == TFound::Removed || there == TFound::Gone) found = there;
            }
    }
    if (found == TFound::Refused) LogDropped(Entry, path, "reached through a link, or not in a private folder of ours");
    if (found == TFound::Removed) ++Removed;
    return found != TFound::Away;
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

constexpr const char* KeepMark = ".vckeep";

// A path made whole against the working folder, with its folder resolved; "" when it cannot be.
std::string WholeResolved(const std::string& Path) {
    if (Path.empty() || Path[0] == '/') return ResolvedForm(Path);
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? ResolvedForm(std::string(cwd) + "/" + Path) : std::string();
}

// A file or folder as noted: its device and inode, and for a file of a commit also its size and
// last change of content (both kept by a rename), since a file made after a kill may get the
// inode of one removed before it.
struct TIdentity {
    unsigned long long Dev = 0, Ino = 0, Size = 0, Sec = 0, Nsec = 0;
    bool Stamped = false;
    bool Known() const { return Ino != 0; }
    bool Of(const struct stat& St) const {
        return Known() && static_cast<unsigned long long>(St.st_dev) == Dev &&
               static_cast<unsigned long long>(St.st_ino) == Ino &&
               (!Stamped || (static_cast<unsigned long long>(St.st_size) == Size &&
                             static_cast<unsigned long long>(St.st_mtim.tv_sec) == Sec &&
                             static_cast<unsigned long long>(St.st_mtim.tv_nsec) == Nsec));
    }
};

std::string IdentityText(const struct stat* St) {
    return St ? std::to_string(St->st_dev) + " " + std::to_string(St->st_ino) : std::string("0 0");
}

std::string StampedIdentityText(const struct stat* St) {
    return St ? IdentityText(St) + " " + std::to_string(St->st_size) + " " + std::to_string(St->st_mtim.tv_sec) +
                    " " + std::to_string(St->st_mtim.tv_nsec)
              : std::string("0 0 0 0 0");
}

// "yyyymmddhhnnss" or "yyyymmddhhnnss-<n>": the name a DVD folder of ours is given.
bool IsRunFolderName(const std::string& Name) {
    auto digits = [&](size_t From, size_t To) {
        for (size_t i = From; i < To; ++i)
            if (!std::isdigit(static_cast<unsigned char>(Name[i]))) return false;
        return To > From;
    };
    if (Name.size() < 14 || !digits(0, 14)) return false;
    return Name.size() == 14 || (Name[14] == '-' && Name.size() <= 19 && digits(15, Name.size()));
}

// A folder in its resolved form, opened without following a link; -1 when it is not there (Away
// tells whether it may come back: its place is missing, not refused).
int OpenResolvedFolder(const std::string& Folder, bool& Away) {
    char resolved[PATH_MAX];
    Away = false;
    if (!realpath(Folder.c_str(), resolved)) {
        Away = errno != EACCES;
        return -1;
    }
    if (Folder != resolved) return -1;
    return open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A commit its run did not finish (the run is gone): undone, or finished when every part was in.
// False when a folder it names is not there now: the note waits for a later clean-up.
bool EndCommit(const std::string& Entry, long Pid) {
    struct TPart {
        std::string Path, Folder, Name, Aside;
        TIdentity New, Old;
        int Dfd = -1;
        bool There = false;
        struct stat Now {};
    };
    std::vector<TPart> parts;
    std::istringstream in(ReadEntry(Entry));
    std::string line;
    bool whole = std::getline(in, line) && line == "commit";
    while (whole && std::getline(in, line) && line != "end") {
        TPart p;
        p.Path = line;
        std::string ids;
        whole = std::getline(in, ids) &&
                std::sscanf(ids.c_str(), "%llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &p.New.Dev,
                            &p.New.Ino, &p.New.Size, &p.New.Sec, &p.New.Nsec, &p.Old.Dev, &p.Old.Ino, &p.Old.Size,
                            &p.Old.Sec, &p.Old.Nsec) == 10 &&
                p.New.Known() && SplitPlain(p.Path, p.Folder, p.Name);
        p.New.Stamped = p.Old.Stamped = true;
        parts.push_back(std::move(p));
    }
    ScopeGuard closeAll([&] {
        for (TPart& p : parts)
            if (p.Dfd >= 0) close(p.Dfd);
    });
    if (!whole || line != "end") {
        LogDropped(Entry, parts.empty() ? std::string() : parts.front().Path, "not a commit note made here");
        return true;
    }
    for (TPart& p : parts) {
        bool away = false;
        p.Dfd = OpenResolvedFolder(p.Folder, away);
        if (p.Dfd < 0 && away) return false;
        if (p.Dfd < 0) {
            LogDropped(Entry, p.Path, "reached through a link");
            return true;
        }
        p.There = fstatat(p.Dfd, p.Name.c_str(), &p.Now, AT_SYMLINK_NOFOLLOW) == 0;
        // The user's file under its second name: this run's shape, still that very file.
        for (int n = 0; p.Old.Known() && n < 100 && p.Aside.empty(); ++n) {
            const std::string aside = p.Name + "." + std::to_string(Pid) + "-" + std::to_string(n) + KeepMark;
            struct stat st {};
            if (fstatat(p.Dfd, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == getuid() && p.Old.Of(st))
                p.Aside = aside;
        }
    }
    const bool allIn =
        std::all_of(parts.begin(), parts.end(), [](const TPart& p) { return p.There && p.New.Of(p.Now); });
    for (TPart& p : parts) {
        const std::string aside = p.Folder + "/" + p.Aside;
        const bool ours = p.There && p.New.Of(p.Now) && p.Now.st_uid == getuid() && S_ISREG(p.Now.st_mode);
        if (allIn) {
            // Every part was in: the replaced files go, as the user agreed.
            if (!p.Aside.empty() && unlinkat(p.Dfd, p.Aside.c_str(), 0) == 0)
                TellLog("Clean-up: a conversion stopped as it finished; \"" + aside + "\", the file \"" +
                        p.Path + "\" replaced, is removed");
        } else if (!p.Aside.empty() && (!p.There || ours)) {
            if (renameat(p.Dfd, p.Aside.c_str(), p.Dfd, p.Name.c_str()) == 0)
                TellLog("Clean-up: a conversion stopped while it put its files in place; \"" + p.Path +
                        "\" is the user's file again");
            else
                TellUser("Clean-up: \"" + p.Path + "\" cannot be given back (" + std::strerror(errno) +
                             "); the user's file is kept as \"" + aside + "\"",
                         "A conversion was stopped while it replaced " + p.Path + ". Your file is kept as " +
                             aside + ".");
        } else if (!p.Aside.empty() && p.There && p.Old.Of(p.Now)) {
            unlinkat(p.Dfd, p.Aside.c_str(), 0); // the part never went in: only the second name goes
        } else if (!p.Aside.empty()) {
            TellUser("Clean-up: \"" + p.Path + "\" is another file now; the file it replaced is kept as \"" +
                         aside + "\"",
                     "A conversion was stopped while it replaced " + p.Path + ". Your file is kept as " +
                         aside + ".");
        } else if (!p.Old.Known() && ours) {
            if (unlinkat(p.Dfd, p.Name.c_str(), 0) == 0)
                TellLog("Clean-up: a conversion stopped while it put its files in place; its part \"" +
                        p.Path + "\" is removed");
        } else if (p.Old.Known() && ours) {
            TellUser("Clean-up: \"" + p.Path +
                         "\" was replaced by a conversion that was stopped, and no copy of it was kept",
                     "A conversion was stopped while it replaced " + p.Path +
                         ". Your file could not be kept; the file there now is the conversion's.");
        }
    }
    return true;
}

// A DVD folder its run made, of a run that is gone: removed while it is empty and still the one
// made. False when its folder is not there now.
bool EndRunFolder(const std::string& Entry) {
    std::istringstream in(ReadEntry(Entry));
    std::string path, ids, folder, name;
    std::getline(in, path);
    TIdentity id;
    if (std::getline(in, ids)) std::sscanf(ids.c_str(), "%llu %llu", &id.Dev, &id.Ino);
    if (!SplitPlain(path, folder, name) || !IsRunFolderName(name)) {
        LogDropped(Entry, path, "not a folder of ours");
        return true;
    }
    // Noted before its mkdir, which may have failed on a folder that was there already: only a
    // folder the run made, and said so, is ours.
    if (!id.Known()) {
        LogDropped(Entry, path, "not made by its run");
        return true;
    }
    bool away = false;
    const int dfd = OpenResolvedFolder(folder, away);
    if (dfd < 0) {
        if (!away) LogDropped(Entry, path, "reached through a link");
        return !away;
    }
    struct stat st {};
    if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == getuid() && id.Of(st)) {
        // Only an empty folder goes: what a finished build put there is the user's.
        if (unlinkat(dfd, name.c_str(), AT_REMOVEDIR) == 0)
            TellLog("Clean-up: the empty DVD folder \"" + path + "\" of a stopped build is removed");
        else
            TellLog("Clean-up: the DVD folder \"" + path +
                    "\" of a stopped build is kept: " + std::strerror(errno));
    }
    close(dfd);
    return true;
}

} // namespace

std::string KeepAsideName(const std::string& Target) {
    for (int n = 0; n < 100; ++n) {
        const std::string aside =
            Target + "." + std::to_string(getpid()) + "-" + std::to_string(n) + KeepMark;
        if (link(Target.c_str(), aside.c_str()) == 0) return aside;
        if (errno != EEXIST) return {};
    }
    return {};
}

TOwnTempNews TakeOwnTempNews() {
    std::lock_guard g(gNewsLock);
    return std::exchange(gNews, {});
}

TOwnCommitNote::TOwnCommitNote(const std::vector<TPart>& Parts) {
    std::string text = "commit\n";
    for (const TPart& p : Parts) {
        const std::string target = WholeResolved(p.Target);
        struct stat made {
        }, was{};
        if (target.empty() || target.find('\n') != std::string::npos || lstat(p.Temp.c_str(), &made) != 0)
            return;
        const bool there = lstat(target.c_str(), &was) == 0;
        text += target + "\n" + StampedIdentityText(&made) + " " +
                StampedIdentityText(there ? &was : nullptr) + "\n";
    }
    text += "end\n";
    const std::string folder = RegisterFolder();
    if (!ReadyRegister(folder)) return;
    const std::string entry =
        folder + "/" + std::to_string(getpid()) + "-commit-" + std::to_string(gCounter++);
    if (!ReplaceEntry(entry, text)) {
        ReleaseRegister();
        return;
    }
    FEntry = entry;
}

TOwnCommitNote::~TOwnCommitNote() {
    Drop();
}

void TOwnCommitNote::Drop() {
    DropEntry(FEntry);
}

TOwnFolderNote::TOwnFolderNote(const std::string& Path) {
    const std::string path = WholeResolved(Path);
    if (path.empty() || path.find('\n') != std::string::npos ||
        !IsRunFolderName(path.substr(path.rfind('/') + 1)))
        return;
    const std::string folder = RegisterFolder();
    if (!ReadyRegister(folder)) return;
    const std::string entry =
        folder + "/" + std::to_string(getpid()) + "-folder-" + std::to_string(gCounter++);
    if (!ReplaceEntry(entry, path + "\n")) {
        ReleaseRegister();
        return;
    }
    FEntry = entry;
    FPath = path;
}

TOwnFolderNote::~TOwnFolderNote() {
    Drop();
}

TOwnFolderNote::TOwnFolderNote(TOwnFolderNote&& Other) noexcept
    : FEntry(std::exchange(Other.FEntry, {})), FPath(std::exchange(Other.FPath, {})) {}

TOwnFolderNote& TOwnFolderNote::operator=(TOwnFolderNote&& Other) noexcept {
    if (this != &Other) {
        Drop();
        FEntry = std::exchange(Other.FEntry, {});
        FPath = std::exchange(Other.FPath, {});
    }
    return *this;
}

void TOwnFolderNote::Made() {
    struct stat st {};
    if (!FEntry.empty() && lstat(FPath.c_str(), &st) == 0)
        ReplaceEntry(FEntry, FPath + "\n" + IdentityText(&st) + "\n");
}

void TOwnFolderNote::Drop() {
    DropEntry(FEntry);
    FPath.clear();
}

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
    // The register notes the resolved form, the only one its clean-up accepts.
    FTarget = ResolvedForm(FTarget);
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

// The register opened for its clean-up, if it is the program's own folder.
static DIR* OpenOwnRegister(const std::string& Folder) {
    struct stat st {};
    if (!OwnRegisterFolder(Folder, st)) {
        if (lstat(Folder.c_str(), &st) == 0) // not there: no run has noted anything yet
            std::fprintf(stderr,
                         "temporary-file register: %s is reached through a link or is not this user's "
                         "folder; nothing in it is removed\n",
                         Folder.c_str());
        return nullptr;
    }
    const int fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)) {
        close(fd);
        return nullptr;
    }
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir && fd >= 0) close(fd);
    return dir;
}

int RemoveOwnTempLeftovers() {
    std::string folder = RegisterFolder();
    DIR* dir = OpenOwnRegister(folder);
    if (!dir) return 0;
    int removed = 0;
    std::vector<long> deadOwners, keptOwners; // kept: their notes wait for a later clean-up
    while (dirent* e = readdir(dir)) {
        long pid = 0;
        unsigned long long dev = 0, ino = 0, serial = 0;
        int used = 0;
        if (std::sscanf(e->d_name, "%ld.lock%n", &pid, &used) == 1 && used > 5 && e->d_name[used] == '\0') {
            deadOwners.push_back(pid); // removed below unless its owner still holds it
            continue;
        }
        if (std::sscanf(e->d_name, "%ld-pending-%llu%n", &pid, &serial, &used) == 2 &&
            e->d_name[used] == '\0') {
            if (OwnerRuns(folder, pid)) continue;
            // Killed between noting and knowing the file: it can hold nothing yet.
            std::string entry = folder + "/" + e->d_name;
            std::string path = ReadEntry(entry);
            struct stat st {};
            if (IsVcPart(path, pid) && Resolved(path) && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == getuid() && st.st_size == 0 && unlink(path.c_str()) == 0)
                ++removed;
            else if (!IsVcPart(path, pid))
                LogDropped(entry, path, "not a file of ours");
            unlink(entry.c_str());
            deadOwners.push_back(pid);
            continue;
        }
        // A commit or a DVD folder of a run that is gone; a note half rewritten (".new") only goes.
        char what[8] = {};
        if (std::sscanf(e->d_name, "%ld-%6[a-z]-%llu%n", &pid, what, &serial, &used) == 3 &&
            (std::strcmp(what, "commit") == 0 || std::strcmp(what, "folder") == 0) &&
            (e->d_name[used] == '\0' || std::strcmp(e->d_name + used, ".new") == 0)) {
            if (OwnerRuns(folder, pid)) continue;
            const std::string entry = folder + "/" + e->d_name;
            const bool ended =
                e->d_name[used] != '\0' || (what[0] == 'c' ? EndCommit(entry, pid) : EndRunFolder(entry));
            if (ended)
                unlink(entry.c_str());
            else
                keptOwners.push_back(pid);
            deadOwners.push_back(pid);
            continue;
        }
        const bool left = std::strncmp(e->d_name, LeftMark, std::strlen(LeftMark)) == 0;
        const char* name = e->d_name + (left ? std::strlen(LeftMark) : 0);
        if (std::sscanf(name, "%ld-%llu-%llu%n", &pid, &dev, &ino, &used) != 3) continue;
        const std::string kind = name[used] == '.' ? std::string(name + used + 1) : std::string();
        if ((name[used] != '\0' && name[used] != '.') || (left && kind != "file" && kind != "folder")) continue;
        if (!left && OwnerRuns(folder, pid)) continue;
        std::string entry = folder + "/" + e->d_name;
        std::string text = ReadEntry(entry);
        if (!kind.empty()) {
            const bool known = kind == "file" || kind == "folder";
            if (!known) LogDropped(entry, text, "a kind of note not made here");
            if (!known ||
                RemoveNoted(entry, text, kind == "folder" ? TOwnTempKind::Folder : TOwnTempKind::File, dev, ino,
                            removed))
                unlink(entry.c_str());
            else
                keptOwners.push_back(pid);
            deadOwners.push_back(pid);
            continue;
        }
        // Only the file we made: a regular file of ours, the same one, with our kind of name.
        if (!IsVcPart(text, pid))
            LogDropped(entry, text, "not a file of ours");
        else if (RemoveAt(text, TShape::VcPart, dev, ino) == TFound::Removed)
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
    const std::string path = ResolvedForm(Path);
    struct stat st {};
    if (path.empty() || ShapeOf(path.substr(path.rfind('/') + 1), Kind) == TShape::None ||
        lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) != (Kind == TOwnTempKind::Folder))
        return;
    std::string folder = RegisterFolder();
    if (!ReadyRegister(folder)) return;
    std::string entry = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(st.st_dev) + "-" +
                        std::to_string(st.st_ino) + "." + KindName(Kind);
    // The place inside its disk too: a disk mounted elsewhere by the next clean-up is still found.
    if (!WriteEntry(entry, path + "\n" + PathInItsDisk(path, st.st_dev))) {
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

void TOwnTempNote::Leave() {
    if (FEntry.empty()) return;
    const size_t slash = FEntry.rfind('/');
    const std::string left = FEntry.substr(0, slash + 1) + LeftMark + FEntry.substr(slash + 1);
    if (rename(FEntry.c_str(), left.c_str()) != 0) unlink(FEntry.c_str());
    FEntry.clear();
    ReleaseRegister();
}

void TOwnTempNote::Drop() {
    DropEntry(FEntry);
}

TOwnWorkFolder::TOwnWorkFolder(const std::string& Parent) {
    std::string parent = Parent;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    if (parent.empty()) return;
    std::string pattern = ResolvedForm(parent + "/" + WorkPrefix + "XXXXXX");
    if (pattern.empty() || !mkdtemp(pattern.data())) return; // mkdtemp makes it 0700
    struct stat st {};
    TOwnTempNote note(pattern, TOwnTempKind::Folder);
    if (!note.Valid() || lstat(pattern.c_str(), &st) != 0) {
        rmdir(pattern.c_str());
        return;
    }
    FPath = std::move(pattern);
    FDev = st.st_dev;
    FIno = st.st_ino;
    FNote = std::move(note);
}

TOwnWorkFolder::~TOwnWorkFolder() {
    Remove();
}

TOwnWorkFolder::TOwnWorkFolder(TOwnWorkFolder&& Other) noexcept
    : FPath(std::exchange(Other.FPath, {})), FDev(Other.FDev), FIno(Other.FIno), FNote(std::move(Other.FNote)) {}

TOwnWorkFolder& TOwnWorkFolder::operator=(TOwnWorkFolder&& Other) noexcept {
    if (this != &Other) {
        Remove();
        FPath = std::exchange(Other.FPath, {});
        FDev = Other.FDev;
        FIno = Other.FIno;
        FNote = std::move(Other.FNote);
    }
    return *this;
}

void TOwnWorkFolder::Remove() {
    if (FPath.empty()) return;
    RemoveAt(FPath, TShape::WorkFolder, FDev, FIno);
    FNote.Drop();
    FPath.clear();
}
