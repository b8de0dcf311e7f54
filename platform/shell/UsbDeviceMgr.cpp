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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "rtl/OwnTempFile.h"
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

enum class TCopyResult { Done, Stopped, ReadFailed, WriteFailed };

class TFd {
public:
    explicit TFd(int Fd = -1) : FFd(Fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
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

void SyncFolder(const std::string& Folder) {
    TFd dir(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

// Gives the finished file its name without replacing anything that took the name meanwhile.
bool RenameWithoutReplacing(const std::string& From, const std::string& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a link keeps the no-replace rule where links exist.
    if (::link(From.c_str(), To.c_str()) == 0) {
        ::unlink(From.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    std::error_code ec;
    if (fs::exists(To, ec)) return false;
    return ::rename(From.c_str(), To.c_str()) == 0;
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
        // The device the target lies on, to tell a removed device from a failed write.
        FDeviceRoot.clear();
        for (const TUsbDevice& d : FDevices)
            if (FTarget == d.Root || FTarget.rfind(d.Root + "/", 0) == 0) FDeviceRoot = d.Root;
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
        FWorker = std::thread(
            [this, keep, generation, target = FTarget, files = FFiles, root = FDeviceRoot]() mutable {
                Run(generation, target, files, root);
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

    bool DeviceThere(const std::string& Target, const std::string& Root) const {
        std::error_code ec;
        if (!fs::is_directory(Target, ec)) return false;
        if (Root.empty() || std::getenv(TestDeviceFoldersVariable)) return true;
        for (const TMountEntry& m : ReadMountTable())
            if (m.Point == Root) return true;
        return false;
    }

    void Run(uint64_t Generation, const std::string& Target, const std::vector<std::string>& Files,
             const std::string& Root) {
        std::error_code ec;
        fs::create_directories(Target, ec);
        // What a killed copy left on a device that was away at the last start goes now.
        RemoveOwnTempLeftovers();
        std::vector<std::string> taken;
        for (size_t i = 0; i < Files.size(); ++i) {
            if (FStop) return;
            const auto index = static_cast<int32_t>(i);
            if (!DeviceThere(Target, Root)) return Emit(Generation, ucDeviceRemoved, index, 0);
            const TCopyResult r = CopyFile(Generation, index, Files[i], Target, taken);
            switch (r) {
            case TCopyResult::Done:
                Emit(Generation, ucFileDone, index, UsbProgressMax);
                break;
            case TCopyResult::Stopped:
                return;
            case TCopyResult::ReadFailed:
                return Emit(Generation, ucReadFailed, index, 0);
            case TCopyResult::WriteFailed:
                return Emit(Generation, DeviceThere(Target, Root) ? ucWriteFailed : ucDeviceRemoved, index,
                            0);
            }
        }
    }

    TCopyResult CopyFile(uint64_t Generation, int32_t Index, const std::string& Source,
                         const std::string& Target, std::vector<std::string>& Taken) {
        TFd in(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            return TCopyResult::ReadFailed;
        const std::string name = fs::path(Source).filename().string();
        std::string temp = (fs::path(Target) / ("." + name + ".partXXXXXX")).string();
        TFd out(::mkostemp(temp.data(), O_CLOEXEC));
        if (out.Get() < 0) return TCopyResult::WriteFailed;
        // Noted, so that a killed copy's half-written file goes at the next start or copy.
        TOwnTempNote note(temp, TOwnTempKind::File);
        // Whatever ends the copy early takes the half-written file away. A disk that went away
        // keeps it: the note then stays for a clean-up that finds the disk again.
        struct stat made {};
        ::fstat(out.Get(), &made);
        bool keep = false;
        struct TRemove {
            const std::string& Path;
            const struct stat& Made;
            TOwnTempNote& Note;
            bool& Keep;
            ~TRemove() {
                if (Keep || ::unlink(Path.c_str()) == 0) return;
                struct stat st {}, folder {};
                const std::string parent = fs::path(Path).parent_path().string();
                const bool gone = ::lstat(Path.c_str(), &st) != 0 && errno == ENOENT &&
                                  ::stat(parent.c_str(), &folder) == 0 && folder.st_dev == Made.st_dev;
                if (!gone) Note.Leave();
            }
        } remove{temp, made, note, keep};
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
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string final = UniqueTargetName(Target, name, Taken);
            if (RenameWithoutReplacing(temp, (fs::path(Target) / final).string())) {
                keep = true;
                Taken.push_back(final);
                SyncFolder(Target);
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
    std::string FTarget, FDeviceRoot;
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
    const std::vector<std::string> mediaRoots = UserMediaRoots();
    for (const TDriveInfo& d : drives) {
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
    const fs::path p(FileName);
    const std::string stem = p.stem().string(), ext = p.extension().string();
    std::string candidate = FileName;
    for (int n = 1;; ++n) {
        std::error_code ec;
        const bool used = fs::exists(fs::path(Folder) / candidate, ec) ||
                          std::any_of(Taken.begin(), Taken.end(), [&](const std::string& t) {
                              return SameNameIgnoringCase(t, candidate);
                          });
        if (!used) return candidate;
        candidate = stem + "(" + std::to_string(n) + ")" + ext;
    }
}

} // namespace shell
