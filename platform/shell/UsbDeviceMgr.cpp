#include "shell/UsbDeviceMgr.h"

#include <fcntl.h>
#include <libudev.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "rtl/OwnTempFile.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"
#include "shell/Drives.h"
#include "shell/Mounts.h"
#include "shell/ShellRoots.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

struct TUdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
};
struct TUdevDeviceDeleter {
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '_'))
        s.pop_back();
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// The model udev knows for the disk ("sdb"), else the one the block tree shows.
std::string ModelOfDisk(udev* Udev, const std::string& Disk) {
    if (Disk.empty()) return {};
    if (Udev) {
        std::unique_ptr<udev_device, TUdevDeviceDeleter> d(
            udev_device_new_from_subsystem_sysname(Udev, "block", Disk.c_str()));
        if (d) {
            if (const char* m = udev_device_get_property_value(d.get(), "ID_MODEL"); m && *m)
                return Trimmed(m);
        }
    }
    std::ifstream in(fs::path(GetShellRoots().SysBlock) / Disk / "device" / "model");
    std::string model;
    std::getline(in, model);
    return Trimmed(model);
}

// Mount points of the system itself: "/" and the folders it is made of.
bool IsSystemMountPoint(const std::string& Point) {
    static const char* const System[] = {"/", "/boot", "/usr", "/var", "/home", "/opt", "/srv"};
    for (const char* s : System) {
        const std::string root = s;
        if (Point == root || (root != "/" && Point.rfind(root + "/", 0) == 0)) return true;
    }
    return false;
}

std::string UserName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// "/media/<user>" and "/run/media/<user>", where the desktop mounts what the user plugs in.
std::vector<std::string> UserMediaRoots() {
    const std::string user = UserName();
    if (user.empty()) return {};
    const TShellRoots roots = GetShellRoots();
    return {roots.Media + "/" + user, roots.RunMedia + "/" + user};
}

bool UnderAny(const std::string& Point, const std::vector<std::string>& Roots) {
    return std::any_of(Roots.begin(), Roots.end(),
                       [&](const std::string& r) { return Point.rfind(r + "/", 0) == 0; });
}

// A disk on the USB or FireWire bus: udev's ID_BUS, else the device's place in the sysfs tree.
bool OnExternalBus(udev* Udev, const std::string& Disk) {
    const TShellRoots roots = GetShellRoots();
    if (Udev && roots.SysBlock == TShellRoots{}.SysBlock) {
        std::unique_ptr<udev_device, TUdevDeviceDeleter> d(
            udev_device_new_from_subsystem_sysname(Udev, "block", Disk.c_str()));
        if (d)
            if (const char* bus = udev_device_get_property_value(d.get(), "ID_BUS"))
                return std::string(bus) == "usb" || std::string(bus) == "ieee1394";
    }
    std::error_code ec;
    const std::string path = fs::canonical(fs::path(roots.SysBlock) / Disk, ec).string();
    return !ec && (path.find("/usb") != std::string::npos || path.find("/firewire") != std::string::npos ||
                   path.find("/ieee1394") != std::string::npos);
}

// "folder|label|name" entries separated by ':'.
std::vector<TUsbDevice> DevicesFromVariable(const char* Value) {
    std::vector<TUsbDevice> list;
    std::stringstream all(Value);
    std::string entry;
    while (std::getline(all, entry, ':')) {
        if (entry.empty()) continue;
        TUsbDevice d;
        std::stringstream parts(entry);
        std::getline(parts, d.Root, '|');
        std::getline(parts, d.Label, '|');
        std::getline(parts, d.Name, '|');
        while (d.Root.size() > 1 && d.Root.back() == '/')
            d.Root.pop_back();
        if (!d.Root.empty()) list.push_back(d);
    }
    return list;
}

bool SameNameIgnoringCase(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

void FillText(char16_t* Out, size_t Units, const std::string& Text) {
    const std::u16string s = Utf8ToUtf16(CutToUtf16Units(Text, Units - 1));
    std::fill(Out, Out + Units, u'\0');
    std::copy(s.begin(), s.end(), Out);
}

enum class TCopyResult { Done, Stopped, ReadFailed, WriteFailed, DeviceGone };

class TFd {
public:
    explicit TFd(int Fd = -1) : FFd(Fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    void Reset(int Fd) {
        Close();
        FFd = Fd;
    }
    int Release() { return std::exchange(FFd, -1); }
    bool Close() {
        if (FFd < 0) return true;
        const bool ok = ::close(std::exchange(FFd, -1)) == 0;
        return ok;
    }

private:
    int FFd;
};

bool WriteAll(int Fd, const char* Data, size_t Size) {
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, Size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        Data += n;
        Size -= static_cast<size_t>(n);
    }
    return true;
}

// The first free name of "clip.mp4", "clip(1).mp4", ... as Used tells it.
template <typename TUsed>
std::string FirstFreeName(const std::string& FileName, const std::vector<std::string>& Taken, TUsed Used) {
    const fs::path p(FileName);
    const std::string stem = p.stem().string(), ext = p.extension().string();
    std::string candidate = FileName;
    for (int n = 1;; ++n) {
        const bool used =
            Used(candidate) || std::any_of(Taken.begin(), Taken.end(), [&](const std::string& t) {
                return SameNameIgnoringCase(t, candidate);
            });
        if (!used) return candidate;
        candidate = stem + "(" + std::to_string(n) + ")" + ext;
    }
}

// The device id of a folder (st_dev); false when it cannot be read.
bool DeviceOf(const std::string& Path, uint64_t& Device) {
    struct stat st {};
    if (::stat(Path.c_str(), &st) != 0) return false;
    Device = static_cast<uint64_t>(st.st_dev);
    return true;
}

enum class TOpenResult { Opened, Gone, Failed };

// The folder a copy writes into, held open on the device the user chose: the part files are made
// and named through it, so nothing lands on the disk that holds the bare mount point once the
// device is unmounted. Its path is looked at again before each file, while writing and before a
// file is given its name.
class TTargetFolder {
public:
    // Opens Root, which must still lie on Device, and the folders from there down to Target,
    // made on the way where missing (never through a link, never onto another file system).
    TOpenResult Open(const std::string& Root, uint64_t Device, const std::string& Target) {
        FPath = Target;
        TFd dir(::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (dir.Get() < 0 || ::fstat(dir.Get(), &st) != 0 || static_cast<uint64_t>(st.st_dev) != Device)
            return TOpenResult::Gone;
        if (Target != Root && Target.rfind(Root == "/" ? Root : Root + "/", 0) != 0)
            return TOpenResult::Failed;
        std::stringstream below(Target.substr(Root.size()));
        std::string part;
        while (std::getline(below, part, '/')) {
            if (part.empty() || part == ".") continue;
            if (part == "..") return TOpenResult::Failed;
            if (::mkdirat(dir.Get(), part.c_str(), 0755) != 0 && errno != EEXIST) return TOpenResult::Failed;
            TFd next(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.Get() < 0 || ::fstat(next.Get(), &st) != 0) return TOpenResult::Failed;
            if (static_cast<uint64_t>(st.st_dev) != Device) return TOpenResult::Gone;
            dir.Reset(next.Release());
        }
        FDevice = st.st_dev;
        FInode = st.st_ino;
        FFd.Reset(dir.Release());
        return StillThere() ? TOpenResult::Opened : TOpenResult::Gone;
    }
    // The folder's path still leads to this very folder on the device.
    bool StillThere() const {
        struct stat st {};
        return FFd.Get() >= 0 && ::stat(FPath.c_str(), &st) == 0 && st.st_dev == FDevice &&
               st.st_ino == FInode;
    }
    int Fd() const { return FFd.Get(); }
    const std::string& Path() const { return FPath; }

private:
    TFd FFd;
    std::string FPath;
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

// A new part file ".<name>.partXXXXXX" in the folder, made exclusively; -1 when none could be.
int MakePartFile(int Folder, const std::string& Name, std::string& PartName) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        PartName = "." + Name + ".part";
        for (int i = 0; i < 6; ++i)
            PartName += Letters[pick(random)];
        const int fd =
            ::openat(Folder, PartName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the finished file its name in the folder without replacing anything that took the name
// meanwhile.
bool RenameWithoutReplacing(int Folder, const std::string& From, const std::string& To) {
    if (::renameat2(Folder, From.c_str(), Folder, To.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a link keeps the no-replace rule where links exist.
    if (::linkat(Folder, From.c_str(), Folder, To.c_str(), 0) == 0) {
        ::unlinkat(Folder, From.c_str(), 0);
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat st {};
    if (::fstatat(Folder, To.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(Folder, From.c_str(), Folder, To.c_str()) == 0;
}

class TUsbDeviceMgr final : public IUsbDeviceMgr, public TInterfacedBase {
public:
    explicit TUsbDeviceMgr(TUsbPoster Post) : FPost(std::move(Post)) {}
    ~TUsbDeviceMgr() override {
        FStop = true;
        if (FWorker.joinable() && FWorker.get_id() == std::this_thread::get_id())
            FWorker.detach(); // the worker let go of the last reference: it ends by itself
        else
            StopWorker();
    }

    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        return Answer(iid, obj, {{&IID_IUsbDeviceMgr, this}});
    }
    VC_IMPLEMENT_REFCOUNT

    HRESULT SetCopyCallback(TUsbCopyCallback Callback, void* UserData) override {
        std::lock_guard lock(FLock);
        FCallback = Callback;
        FUserData = Callback ? UserData : nullptr;
        return S_OK;
    }

    int32_t GetDeviceCount() override {
        FDevices = ListUsbDevices();
        // Each device as it is now: a copy goes only to the very one the user chose from the list.
        FDeviceIds.assign(FDevices.size(), std::nullopt);
        for (size_t i = 0; i < FDevices.size(); ++i)
            if (uint64_t id = 0; DeviceOf(FDevices[i].Root, id)) FDeviceIds[i] = id;
        return static_cast<int32_t>(FDevices.size());
    }

    HRESULT GetDeviceInfo(int32_t Index, TUsbDeviceInfo* Info) override {
        if (!Info) return E_POINTER;
        if (Index < 0 || Index >= static_cast<int32_t>(FDevices.size())) return E_INVALIDARG;
        const TUsbDevice& d = FDevices[Index];
        // A mount point cut short would name another folder.
        if (Utf8ToUtf16(d.Root).size() >= std::size(Info->Drive)) return E_FAIL;
        FillText(Info->Drive, std::size(Info->Drive), d.Root);
        FillText(Info->Name, std::size(Info->Name), d.Name);
        FillText(Info->Label, std::size(Info->Label), d.Label);
        return S_OK;
    }

    HRESULT SetCopyJob(const char* Target, int32_t Count, const char* const* Files) override {
        if (!Target || !*Target || Count < 0 || (Count > 0 && !Files)) return E_INVALIDARG;
        if (FWorker.joinable() && !FFinished) return E_UNEXPECTED;
        FTarget = Target;
        FFiles.clear();
        for (int32_t i = 0; i < Count; ++i)
            FFiles.push_back(Files[i] ? Files[i] : "");
        // The device the target lies on, as it was listed; a target on no listed device keeps to
        // the disk of the nearest folder it has now.
        FDeviceRoot.clear();
        FDeviceId.reset();
        for (size_t i = 0; i < FDevices.size(); ++i) {
            const std::string& root = FDevices[i].Root;
            if ((FTarget == root || FTarget.rfind(root == "/" ? root : root + "/", 0) == 0) &&
                root.size() >= FDeviceRoot.size()) {
                FDeviceRoot = root;
                FDeviceId = FDeviceIds[i];
            }
        }
        if (FDeviceRoot.empty()) {
            fs::path nearest = FTarget;
            std::error_code ec;
            while (nearest.has_relative_path() && !fs::is_directory(nearest, ec))
                nearest = nearest.parent_path();
            FDeviceRoot = nearest.string();
        }
        if (uint64_t id = 0; !FDeviceId && DeviceOf(FDeviceRoot, id)) FDeviceId = id;
        return S_OK;
    }

    HRESULT StartCopy() override {
        if (FTarget.empty()) return E_UNEXPECTED;
        if (FWorker.joinable() && !FFinished) return E_UNEXPECTED;
        StopWorker();
        FStop = false;
        FFinished = false;
        const uint64_t generation = ++FGeneration;
        // The worker holds the manager while it runs; letting go is the last thing it does.
        TComPtr<IUsbDeviceMgr> keep(this);
        FWorker = std::thread([this, keep, generation, target = FTarget, files = FFiles, root = FDeviceRoot,
                               id = FDeviceId]() mutable {
            Run(generation, target, files, root, id);
            FFinished = true;
            keep.Reset();
        });
        return S_OK;
    }

    HRESULT StopCopy() override {
        StopWorker();
        ++FGeneration; // what the stopped job still sent is not delivered
        return S_OK;
    }

private:
    void StopWorker() {
        FStop = true;
        if (!FWorker.joinable()) return;
        // Asked from the worker's own event: the flag is enough, the next stop from outside joins.
        if (FWorker.get_id() != std::this_thread::get_id()) FWorker.join();
    }

    void Emit(uint64_t Generation, int32_t Code, int32_t Index, int32_t Position) {
        TComPtr<IUsbDeviceMgr> keep(this);
        FPost(
            [this, keep, Generation, Code, Index, Position] { Deliver(Generation, Code, Index, Position); });
    }

    void Deliver(uint64_t Generation, int32_t Code, int32_t Index, int32_t Position) {
        TUsbCopyCallback callback = nullptr;
        void* user = nullptr;
        {
            std::lock_guard lock(FLock);
            if (Generation != FGeneration) return;
            callback = FCallback;
            user = FUserData;
        }
        if (callback) callback(user, Code, Index, Position, 0);
    }

    // Holds the worker at a step while a test acts there (see TestCopyGateVariable).
    void Gate(const char* Step, int32_t Index) const {
        const char* folder = std::getenv(TestCopyGateVariable);
        if (!folder || !*folder) return;
        const std::string mark = std::string(folder) + "/" + Step + "-" + std::to_string(Index);
        if (TFd(::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)).Get() < 0) return;
        while (!FStop && ::access(mark.c_str(), F_OK) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void Run(uint64_t Generation, const std::string& Target, const std::vector<std::string>& Files,
             const std::string& Root, std::optional<uint64_t> DeviceId) {
        // What a killed copy left on a device that was away at the last start goes now.
        RemoveOwnTempLeftovers();
        TTargetFolder folder;
        std::vector<std::string> taken;
        for (size_t i = 0; i < Files.size(); ++i) {
            if (FStop) return;
            const auto index = static_cast<int32_t>(i);
            Gate("open", index);
            if (FStop) return;
            if (i == 0) {
                const TOpenResult opened =
                    DeviceId ? folder.Open(Root, *DeviceId, Target) : TOpenResult::Gone;
                if (opened != TOpenResult::Opened)
                    return Emit(Generation, opened == TOpenResult::Gone ? ucDeviceRemoved : ucWriteFailed,
                                index, 0);
            }
            if (!folder.StillThere()) return Emit(Generation, ucDeviceRemoved, index, 0);
            const TCopyResult r = CopyFile(Generation, index, Files[i], folder, taken);
            switch (r) {
            case TCopyResult::Done:
                Emit(Generation, ucFileDone, index, UsbProgressMax);
                break;
            case TCopyResult::Stopped:
                return;
            case TCopyResult::ReadFailed:
                return Emit(Generation, ucReadFailed, index, 0);
            case TCopyResult::DeviceGone:
                return Emit(Generation, ucDeviceRemoved, index, 0);
            case TCopyResult::WriteFailed:
                return Emit(Generation, folder.StillThere() ? ucWriteFailed : ucDeviceRemoved, index, 0);
            }
        }
    }

    TCopyResult CopyFile(uint64_t Generation, int32_t Index, const std::string& Source,
                         const TTargetFolder& Folder, std::vector<std::string>& Taken) {
        TFd in(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            return TCopyResult::ReadFailed;
        const std::string name = fs::path(Source).filename().string();
        std::string part;
        TFd out(MakePartFile(Folder.Fd(), name, part));
        if (out.Get() < 0) return TCopyResult::WriteFailed;
        // Noted, so that a killed copy's half-written file goes at the next start or copy.
        TOwnTempNote note(Folder.Path() + "/" + part, TOwnTempKind::File);
        // Whatever ends the copy early takes the half-written file away, through the folder held
        // open: on the device even when its mount point was left bare. A disk that cannot be
        // reached keeps it: the note then stays for a clean-up that finds the disk again.
        bool keep = false;
        ScopeGuard remove([&] {
            if (keep) return;
            if (::unlinkat(Folder.Fd(), part.c_str(), 0) != 0 && errno != ENOENT) note.Leave();
        });
        ::fchmod(out.Get(), 0644);
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        uint64_t done = 0;
        int32_t shown = -1;
        std::vector<char> buffer(1 << 20);
        for (;;) {
            if (FStop) return TCopyResult::Stopped;
            const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return TCopyResult::ReadFailed;
            if (n == 0) break;
            // A device unmounted in the middle takes no more of the file.
            if (!Folder.StillThere()) return TCopyResult::DeviceGone;
            if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) return TCopyResult::WriteFailed;
            done += static_cast<uint64_t>(n);
            const auto position = static_cast<int32_t>(
                size ? std::min<uint64_t>(done * UsbProgressMax / size, UsbProgressMax) : 0);
            if (position != shown) {
                shown = position;
                Emit(Generation, ucProgress, Index, position);
            }
        }
        if (FStop) return TCopyResult::Stopped;
        if (::fsync(out.Get()) != 0 || !out.Close()) return TCopyResult::WriteFailed;
        Gate("commit", Index);
        if (FStop) return TCopyResult::Stopped;
        // Named only while the folder is still the one on the device the user chose.
        if (!Folder.StillThere()) return TCopyResult::DeviceGone;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string final = FirstFreeName(name, Taken, [&](const std::string& Candidate) {
                struct stat there {};
                return ::fstatat(Folder.Fd(), Candidate.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
            });
            if (RenameWithoutReplacing(Folder.Fd(), part, final)) {
                keep = true;
                Taken.push_back(final);
                ::fsync(Folder.Fd());
                return TCopyResult::Done;
            }
            if (errno != EEXIST) return TCopyResult::WriteFailed;
        }
        return TCopyResult::WriteFailed;
    }

    TUsbPoster FPost;
    std::mutex FLock; // the callback and the generation, read by deliveries
    TUsbCopyCallback FCallback = nullptr;
    void* FUserData = nullptr;
    std::atomic<uint64_t> FGeneration{0};
    std::vector<TUsbDevice> FDevices;
    std::vector<std::optional<uint64_t>> FDeviceIds; // each listed device's id when listed
    std::string FTarget, FDeviceRoot;
    std::optional<uint64_t> FDeviceId; // the device the job's target lies on
    std::vector<std::string> FFiles;
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{true};
};

} // namespace

TComPtr<IUsbDeviceMgr> CreateUsbDeviceMgr(TUsbPoster Post) {
    return TComPtr<IUsbDeviceMgr>(new TUsbDeviceMgr(std::move(Post)));
}

std::vector<TUsbDevice> ListUsbDevices() {
    if (const char* folders = std::getenv(TestDeviceFoldersVariable)) return DevicesFromVariable(folders);
    std::vector<TUsbDevice> list;
    std::unique_ptr<udev, TUdevDeleter> u(udev_new());
    const std::vector<TDriveInfo> drives = ListDrives();
    // The disks the system runs from are never offered, whatever their bus or mount point.
    std::vector<std::string> systemDisks;
    for (const TDriveInfo& d : drives)
        if (IsSystemMountPoint(d.Root) && !d.Device.empty()) systemDisks.push_back(BlockDiskOf(d.Device));
    const char* testMedia = std::getenv(TestMediaFolderVariable);
    const std::vector<std::string> mediaRoots =
        testMedia ? std::vector<std::string>{std::string(testMedia) + "/" + UserName()} : UserMediaRoots();
    for (const TDriveInfo& d : drives) {
        if (testMedia && !UnderAny(d.Root, mediaRoots)) continue;
        const std::string disk = BlockDiskOf(d.Device);
        bool offered = d.Type == TDriveType::Removable;
        // What the desktop offers as removable too: its own mounts of the user's media, and
        // disks on an external bus (a USB hard disk or SSD has no removable flag).
        if (!offered && d.Type == TDriveType::Fixed && !disk.empty() &&
            std::find(systemDisks.begin(), systemDisks.end(), disk) == systemDisks.end())
            offered =
                UnderAny(d.Root, mediaRoots) || (!IsSystemMountPoint(d.Root) && OnExternalBus(u.get(), disk));
        if (offered) list.push_back({d.Root, ModelOfDisk(u.get(), disk), d.Label});
    }
    return list;
}

std::string UniqueTargetName(const std::string& Folder, const std::string& FileName,
                             const std::vector<std::string>& Taken) {
    return FirstFreeName(FileName, Taken, [&](const std::string& Candidate) {
        std::error_code ec;
        return fs::exists(fs::path(Folder) / Candidate, ec);
    });
}

} // namespace shell
