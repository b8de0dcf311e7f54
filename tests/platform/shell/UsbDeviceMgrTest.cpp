// Portable devices: the removable drives listed, the folder list the tests inject, names that never
// replace a file, and copy jobs with their events: files arriving whole, a device pulled out or
// filling up in the middle, a stop.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "rtl/OwnTempFile.h"
#include "shell/UsbDeviceMgr.h"
#include "tests/common/LoopImages.h"

namespace fs = std::filesystem;
using namespace shell;

namespace {

std::string ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Pattern(size_t Size, char Seed) {
    std::string s(Size, '\0');
    for (size_t i = 0; i < Size; ++i)
        s[i] = static_cast<char>(Seed + i * 7 % 251);
    return s;
}

std::vector<std::string> Names(const std::string& Folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct TEvent {
    int32_t Code, Index, Position;
};

// Events run at once on the worker; the test waits for the job's last one.
class TRecorder {
public:
    std::function<void(const TEvent&)> OnEvent;

    TUsbPoster Poster() {
        return [this](std::function<void()> Work) { Work(); };
    }
    static int32_t Callback(void* User, int32_t Code, int32_t Index, int32_t Position, int32_t) {
        auto* r = static_cast<TRecorder*>(User);
        {
            std::lock_guard lock(r->FLock);
            r->Events.push_back({Code, Index, Position});
        }
        if (r->OnEvent) r->OnEvent({Code, Index, Position});
        r->FChanged.notify_all();
        return 0;
    }
    // Waits (bounded) for an event that ends a job: the last file done, or a failure.
    bool WaitForEnd(int32_t Files) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const TEvent& e : Events)
                if ((e.Code == ucFileDone && e.Index == Files - 1) || e.Code == ucDeviceRemoved ||
                    e.Code == ucWriteFailed || e.Code == ucReadFailed)
                    return true;
            return false;
        });
    }
    std::vector<TEvent> Events;

private:
    std::mutex FLock;
    std::condition_variable FChanged;
};

class UsbDeviceMgrTest : public ::testing::Test {
protected:
    TTestFolder Dir{"vc-usb"};
    TRecorder Rec;
    TComPtr<IUsbDeviceMgr> Mgr = CreateUsbDeviceMgr(Rec.Poster());

    void SetUp() override {
        SetOwnTempRegister(Dir / "register"); // the copies' notes stay in the test's folder
        fs::create_directories(Dir / "device");
        fs::create_directories(Dir / "a");
        fs::create_directories(Dir / "b");
        ASSERT_EQ(Mgr->SetCopyCallback(&TRecorder::Callback, &Rec), S_OK);
    }
    void TearDown() override {
        ::unsetenv(TestDeviceFoldersVariable);
        SetOwnTempRegister("");
    }

    std::string Source(const std::string& Rel, size_t Size, char Seed) {
        const std::string p = Dir / Rel;
        std::ofstream(p, std::ios::binary) << Pattern(Size, Seed);
        return p;
    }
    // The device folder injected as the one device, and a job onto it.
    void Job(const std::vector<std::string>& Files, const std::string& Target) {
        ::setenv(TestDeviceFoldersVariable, (Dir / "device|STICK|Test Disk").c_str(), 1);
        ASSERT_EQ(Mgr->GetDeviceCount(), 1);
        std::vector<const char*> names;
        for (const auto& f : Files)
            names.push_back(f.c_str());
        ASSERT_EQ(Mgr->SetCopyJob(Target.c_str(), static_cast<int32_t>(names.size()), names.data()), S_OK);
    }
    int Count(int32_t Code) const {
        return static_cast<int>(std::count_if(Rec.Events.begin(), Rec.Events.end(),
                                              [&](const TEvent& e) { return e.Code == Code; }));
    }
};

} // namespace

TEST(UsbDevices, RemovableMountedDrivesWithModelAndLabel) {
    ::unsetenv(TestDeviceFoldersVariable);
    TFakeSystem sys;
    sys.Disk("sda", false, 0, "sda1");
    sys.Disk("sdb", true, 0, "sdb1");
    WriteWholeFile(sys.Path("sys/block/sdb/device/model"), "Cruzer Blade    \n");
    sys.Label("HOLIDAY", "sdb1");
    sys.MountTable("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                   "40 22 8:17 / /media/user/HOLIDAY rw - vfat /dev/sdb1 rw\n");
    std::vector<TUsbDevice> list = ListUsbDevices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Root, "/media/user/HOLIDAY");
    EXPECT_EQ(list[0].Name, "Cruzer Blade");
    EXPECT_EQ(list[0].Label, "HOLIDAY");
}

TEST(UsbDevices, TheTestVariableReplacesTheSystemList) {
    ::setenv(TestDeviceFoldersVariable, "/tmp/one|ONE|First Disk:/tmp/two/||", 1);
    std::vector<TUsbDevice> list = ListUsbDevices();
    ::unsetenv(TestDeviceFoldersVariable);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Root, "/tmp/one");
    EXPECT_EQ(list[0].Label, "ONE");
    EXPECT_EQ(list[0].Name, "First Disk");
    EXPECT_EQ(list[1].Root, "/tmp/two");
    EXPECT_EQ(list[1].Label, "");
}

TEST_F(UsbDeviceMgrTest, TheDeviceRecordKeepsItsLayout) {
    ::setenv(TestDeviceFoldersVariable, (Dir / "device|STICK|Test Disk").c_str(), 1);
    ASSERT_EQ(Mgr->GetDeviceCount(), 1);
    alignas(8) unsigned char raw[1554] = {};
    ASSERT_EQ(Mgr->GetDeviceInfo(0, reinterpret_cast<TUsbDeviceInfo*>(raw)), S_OK);
    auto text = [&](size_t Offset) {
        std::u16string s;
        for (size_t i = Offset; raw[i] || raw[i + 1]; i += 2)
            s += static_cast<char16_t>(raw[i] | raw[i + 1] << 8);
        return std::string(s.begin(), s.end());
    };
    EXPECT_EQ(text(0), Dir / "device");
    EXPECT_EQ(text(258), "Test Disk");
    EXPECT_EQ(text(1314), "STICK");
    EXPECT_EQ(Mgr->GetDeviceInfo(1, reinterpret_cast<TUsbDeviceInfo*>(raw)), E_INVALIDARG);
    EXPECT_EQ(Mgr->GetDeviceInfo(0, nullptr), E_POINTER);
}

TEST_F(UsbDeviceMgrTest, UniqueNamesNeverReplaceAFile) {
    std::ofstream(Dir / "device/clip.mp4") << "x";
    struct {
        const char* Name;
        std::vector<std::string> Taken;
        const char* Expected;
    } cases[] = {
        {"movie.mp4", {}, "movie.mp4"},
        {"clip.mp4", {}, "clip(1).mp4"},
        {"clip.mp4", {"clip(1).mp4"}, "clip(2).mp4"},
        {"Movie.MP4", {"movie.mp4"}, "Movie(1).MP4"},
        {"notes", {"notes"}, "notes(1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniqueTargetName(Dir / "device", c.Name, c.Taken), c.Expected) << c.Name;
}

TEST_F(UsbDeviceMgrTest, SameNamedFilesFromTwoFoldersBothArriveWhole) {
    const std::string a = Source("a/clip.mp4", 3 << 20, 'a'), b = Source("b/clip.mp4", 1000, 'b');
    Job({a, b}, Dir / "device/Videos");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(2));
    EXPECT_EQ(Mgr->StopCopy(), S_OK); // joins the finished worker
    EXPECT_EQ(Names(Dir / "device/Videos"), std::vector<std::string>({"clip(1).mp4", "clip.mp4"}));
    EXPECT_EQ(ReadAll(Dir / "device/Videos/clip.mp4"), ReadAll(a));
    EXPECT_EQ(ReadAll(Dir / "device/Videos/clip(1).mp4"), ReadAll(b));
    // Progress for each file up to 10000, each followed by its end, in job order.
    int32_t lastIndex = 0, lastPosition = -1;
    for (const TEvent& e : Rec.Events) {
        ASSERT_GE(e.Index, lastIndex);
        if (e.Index != lastIndex) lastPosition = -1, lastIndex = e.Index;
        if (e.Code == ucProgress) {
            EXPECT_GT(e.Position, lastPosition);
            lastPosition = e.Position;
        }
    }
    EXPECT_EQ(Count(ucFileDone), 2);
    EXPECT_EQ(Rec.Events.back().Code, ucFileDone);
    EXPECT_GE(Count(ucProgress), 3) << "a file of several chunks reports on the way";
}

TEST_F(UsbDeviceMgrTest, ADevicePulledOutKeepsTheFilesAlreadyCopied) {
    const std::string a = Source("a/one.bin", 200000, 'a'), b = Source("b/two.bin", 200000, 'b');
    // The device goes away as soon as the first file is on it.
    Rec.OnEvent = [&](const TEvent& e) {
        if (e.Code == ucFileDone && e.Index == 0) fs::rename(Dir / "device", Dir / "pulled");
    };
    Job({a, b}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(2));
    Mgr->StopCopy();
    EXPECT_EQ(Rec.Events.back().Code, ucDeviceRemoved);
    EXPECT_EQ(Rec.Events.back().Index, 1);
    EXPECT_EQ(Names(Dir / "pulled"), std::vector<std::string>({"one.bin"}));
    EXPECT_EQ(ReadAll(Dir / "pulled/one.bin"), ReadAll(a));
}

TEST_F(UsbDeviceMgrTest, ADeviceThatFillsUpIsAFailureAndLeavesNoHalfFile) {
    const std::string small = Source("a/small.bin", 1000, 's'), big = Source("b/big.bin", 3 << 20, 'b');
    Job({small, big}, Dir / "device");
    // Writes beyond 1 MB fail, as on a full device.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limit = old;
    limit.rlim_cur = 1 << 20;
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    const bool ended = Rec.WaitForEnd(2);
    Mgr->StopCopy();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Rec.Events.back().Code, ucWriteFailed);
    EXPECT_EQ(Rec.Events.back().Index, 1);
    EXPECT_EQ(Count(ucFileDone), 1);
    EXPECT_EQ(Names(Dir / "device"), std::vector<std::string>({"small.bin"}));
}

TEST_F(UsbDeviceMgrTest, AStopTakesTheUnfinishedFileAwayAndNothingMoreIsDelivered) {
    const std::string a = Source("a/big.bin", 4 << 20, 'a'), b = Source("b/next.bin", 1000, 'b');
    std::atomic<bool> stopped{false};
    std::promise<void> stopSent;
    Rec.OnEvent = [&](const TEvent& e) {
        if (e.Code == ucProgress && !stopped) {
            stopped = true;
            Mgr->StopCopy(); // from the event itself: the worker ends at its next look
            stopSent.set_value();
        }
    };
    Job({a, b}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_EQ(stopSent.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(Mgr->StopCopy(), S_OK) << "waits for the worker";
    EXPECT_TRUE(Names(Dir / "device").empty());
    EXPECT_EQ(Rec.Events.size(), 1u) << "events after the stop are dropped";
}

TEST_F(UsbDeviceMgrTest, AnUnregisteredCallbackHearsNothingAndAMissingSourceIsAReadFailure) {
    Job({Dir / "a/missing.bin"}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    ASSERT_EQ(Rec.Events.size(), 1u);
    EXPECT_EQ(Rec.Events[0].Code, ucReadFailed);
    Rec.Events.clear();
    Mgr->SetCopyCallback(nullptr, nullptr);
    Job({Source("a/x.bin", 10, 'x')}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    Mgr->StopCopy();
    EXPECT_TRUE(Rec.Events.empty());
    EXPECT_EQ(Mgr->SetCopyJob(nullptr, 0, nullptr), E_INVALIDARG);
}

// A copy killed in the middle leaves its hidden half-written file; the next copy to that
// device takes it away, and a user's own hidden file beside it stays.
TEST_F(UsbDeviceMgrTest, TheNextCopyRemovesWhatAKilledCopyLeft) {
    const std::string big = Source("a/big.bin", 4 << 20, 'a'), small = Source("b/small.bin", 1000, 's');
    ::setenv(TestDeviceFoldersVariable, (Dir / "device|STICK|Test Disk").c_str(), 1);
    pid_t child = fork();
    if (child == 0) {
        TRecorder rec;
        rec.OnEvent = [](const TEvent& e) {
            if (e.Code == ucProgress) raise(SIGKILL);
        };
        TComPtr<IUsbDeviceMgr> mgr = CreateUsbDeviceMgr(rec.Poster());
        mgr->SetCopyCallback(&TRecorder::Callback, &rec);
        const char* names[] = {big.c_str()};
        mgr->SetCopyJob((Dir / "device").c_str(), 1, names);
        mgr->StartCopy();
        rec.WaitForEnd(1);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left = Names(Dir / "device");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".big.bin.part", 0), 0u) << left[0];
    std::ofstream(Dir / "device/.big.bin.mine") << "the user's";
    Job({small}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    EXPECT_EQ(Names(Dir / "device"), std::vector<std::string>({".big.bin.mine", "small.bin"}));
}

// The disk goes away in the middle of a copy (its folder moves, as a mount point is left bare
// by an unmount): the copy stops, and the half-written file is taken away through the folder it
// still holds, wherever that folder went.
TEST_F(UsbDeviceMgrTest, ACopyWhoseFolderWentAwayStopsAndLeavesNoPartFile) {
    const std::string big = Source("a/big.bin", 4 << 20, 'a');
    Rec.OnEvent = [this](const TEvent& e) {
        if (e.Code == ucProgress && !fs::exists(Dir / "away")) fs::rename(Dir / "device", Dir / "away");
    };
    Job({big}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    ASSERT_FALSE(Rec.Events.empty());
    EXPECT_EQ(Rec.Events.back().Code, ucDeviceRemoved);
    EXPECT_EQ(Count(ucProgress), 1) << "nothing more is written once the folder is gone";
    EXPECT_TRUE(Names(Dir / "away").empty());
    EXPECT_FALSE(fs::exists(Dir / "device"));
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0) << "no note is left";
}

namespace {
// Runs a program by argument vector with its output dropped; true when it exits with 0.
bool RunTool(std::vector<std::string> Args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : Args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A small ext4 image, loop-mounted where the test asks; the mount goes with the object.
class TLoopDisk {
public:
    TLoopDisk(const std::string& Image, const std::string& Point) : FImage(Image), FPoint(Point) {
        if (geteuid() != 0) {
            FWhy = "mounting a disk image needs root";
            return;
        }
        fs::create_directories(Point);
        std::ofstream(Image, std::ios::binary).close();
        fs::resize_file(Image, 64u << 20);
        if (!RunTool({"mkfs.ext4", "-q", "-F", Image}))
            FWhy = "mkfs.ext4 is not here";
        else if (!RunTool({"mount", "-o", "loop", Image, Point}))
            FWhy = "no loop device can be mounted here";
        else
            FMounted = true;
    }
    ~TLoopDisk() {
        if (FMounted) RunTool({"umount", "-l", FPoint});
    }
    const std::string& Why() const { return FWhy; }
    bool Unmount() { return RunTool({"umount", "-l", FPoint}); }
    // Mounted again at Point once the lazily unmounted disk has let go of the image (the bound is
    // the failure only).
    bool MountAgain(const std::string& Point) {
        fs::create_directories(Point);
        if (!LoopImageLetGo(FImage, 30) || !RunTool({"mount", "-o", "loop", FImage, Point})) return false;
        FPoint = Point;
        return true;
    }
    // What the file system holds, besides the folder mkfs makes.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(FPoint))
            if (e.path().filename() != "lost+found") names.push_back(fs::relative(e.path(), FPoint).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string FImage, FPoint, FWhy;
    bool FMounted = false;
};
} // namespace

// A real disk (a loop-mounted ext4) unmounted lazily, as a device pulled out is: before the copy
// opens its target, after a file's last write (before it is named) and in the middle of a file.
// The copy ends with the device gone; the bare mount point on the system disk holds nothing, and
// the disk, mounted again, holds no part of the file.
TEST_F(UsbDeviceMgrTest, ADiskUnmountedBeforeOrDuringACopyLeavesNothingOnTheSystemDisk) {
    enum class TWhen { BeforeStart, AfterLastWrite, MidFile };
    const struct {
        TWhen When;
        size_t Size; // one chunk, or many
        const char* Name;
    } cases[] = {
        {TWhen::BeforeStart, 200000, "before the copy opens its target"},
        {TWhen::AfterLastWrite, 200000, "between the last write and the naming"},
        {TWhen::MidFile, 8u << 20, "in the middle of the file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string tag = std::to_string(n++);
        const std::string point = Dir / ("media/STICK" + tag);
        TLoopDisk disk(Dir / ("stick" + tag + ".img"), point);
        if (!disk.Why().empty()) GTEST_SKIP() << disk.Why();
        const std::string clip = Source("a/clip" + tag + ".bin", c.Size, 'c');
        Rec.Events.clear();
        ::setenv(TestDeviceFoldersVariable, (point + "|STICK|Test Disk").c_str(), 1);
        ASSERT_EQ(Mgr->GetDeviceCount(), 1);
        const std::string target = point + "/Videos";
        std::vector<const char*> names{clip.c_str()};
        ASSERT_EQ(Mgr->SetCopyJob(target.c_str(), 1, names.data()), S_OK);
        bool unmounted = false;
        if (c.When == TWhen::BeforeStart)
            ASSERT_TRUE(unmounted = disk.Unmount());
        else // events run on the worker: the copy waits while the test unmounts
            Rec.OnEvent = [&](const TEvent& e) {
                if (e.Code == ucProgress && !unmounted) unmounted = disk.Unmount();
            };
        ASSERT_EQ(Mgr->StartCopy(), S_OK);
        ASSERT_TRUE(Rec.WaitForEnd(1));
        Mgr->StopCopy();
        Rec.OnEvent = nullptr;
        ASSERT_TRUE(unmounted);
        ASSERT_FALSE(Rec.Events.empty());
        EXPECT_EQ(Rec.Events.back().Code, ucDeviceRemoved);
        EXPECT_EQ(Count(ucFileDone), 0);
        if (c.When == TWhen::MidFile) EXPECT_LT(Count(ucProgress), 3) << "the copy stops at once";
        EXPECT_TRUE(Names(point).empty()) << "the bare mount point holds nothing";
        EXPECT_EQ(RemoveOwnTempLeftovers(), 0) << "no note is left";
        ASSERT_TRUE(disk.MountAgain(Dir / ("media/AGAIN" + tag)));
        const std::vector<std::string> onDisk = disk.Files();
        if (c.When == TWhen::BeforeStart)
            EXPECT_TRUE(onDisk.empty());
        else
            EXPECT_EQ(onDisk, std::vector<std::string>({"Videos"})) << "the folder made, no part file";
    }
}

// What the desktop offers as removable: a disk it mounted under the user's media folder and a
// disk on the USB bus, though neither has the removable flag; never the system's own disk, nor
// an internal disk mounted elsewhere.
TEST(UsbDevices, DesktopMountsAndUsbDisksAreOfferedButNeverTheSystemDisk) {
    ::unsetenv(TestDeviceFoldersVariable);
    TFakeSystem sys;
    shell::TShellRoots roots = shell::GetShellRoots();
    roots.Media = sys.Path("media");
    roots.RunMedia = sys.Path("run/media");
    shell::SetShellRoots(roots);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string user = pw->pw_name;
    sys.Disk("sda", false, 0, "sda1");
    fs::create_directories(sys.Path("sys/block/sda/sda2"));
    sys.Disk("sdc", false, 0, "sdc1");
    sys.Disk("sde", false, 0, "sde1");
    // A disk whose place in the device tree is behind a USB port.
    const std::string usb = sys.Path("devices/pci0000:00/0000:00:14.0/usb2/2-1/block/sdd");
    fs::create_directories(usb + "/sdd1");
    fs::create_directories(usb + "/device");
    WriteWholeFile(usb + "/removable", "0\n");
    fs::create_symlink(usb, sys.Path("sys/block/sdd"));
    const std::string media = roots.Media + "/" + user;
    sys.MountTable("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                   "41 22 8:2 / " +
                   media +
                   "/Windows rw - ntfs /dev/sda2 rw\n"
                   "42 22 8:33 / " +
                   media +
                   "/BIGDISK rw - exfat /dev/sdc1 rw\n"
                   "43 22 8:49 / /mnt/backup rw - ext4 /dev/sdd1 rw\n"
                   "44 22 8:65 / /mnt/data rw - ext4 /dev/sde1 rw\n");
    std::vector<std::string> roots_;
    for (const TUsbDevice& d : ListUsbDevices())
        roots_.push_back(d.Root);
    EXPECT_EQ(roots_, (std::vector<std::string>{media + "/BIGDISK", "/mnt/backup"}));
}
