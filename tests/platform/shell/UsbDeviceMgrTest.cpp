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
// by an unmount): the half-written file cannot be removed then, and its note waits. Once the disk
// is back, the next copy to it takes the file away.
TEST_F(UsbDeviceMgrTest, APartFileLeftOnADiskThatWentAwayGoesWithTheNextCopy) {
    const std::string big = Source("a/big.bin", 4 << 20, 'a'), small = Source("b/small.bin", 1000, 's');
    ::setenv(TestDeviceFoldersVariable, (Dir / "device|STICK|Test Disk").c_str(), 1);
    Rec.OnEvent = [this](const TEvent& e) {
        if (e.Code == ucProgress && !fs::exists(Dir / "away")) fs::rename(Dir / "device", Dir / "away");
    };
    Job({big}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    Rec.OnEvent = nullptr;
    ASSERT_FALSE(Rec.Events.empty());
    EXPECT_EQ(Rec.Events.back().Code, ucDeviceRemoved);
    std::vector<std::string> left = Names(Dir / "away");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".big.bin.part", 0), 0u) << left[0];
    EXPECT_EQ(fs::file_size(Dir / ("away/" + left[0])), 4u << 20);
    // Not back yet: a clean-up keeps the note.
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0);
    EXPECT_EQ(Names(Dir / "away").size(), 1u);
    fs::rename(Dir / "away", Dir / "device");
    Rec.Events.clear();
    Job({small}, Dir / "device");
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    EXPECT_EQ(Names(Dir / "device"), std::vector<std::string>({"small.bin"}));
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
} // namespace

// The same on a real disk (a loop-mounted ext4, which needs root): unmounted lazily in the middle
// of a copy, mounted again at another place (and maybe under another device number), the next
// copy to it takes the part file away.
TEST_F(UsbDeviceMgrTest, APartFileOnARealDiskUnmountedMidCopyGoesWithTheNextCopyAfterRemount) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a disk image needs root";
    const std::string image = Dir / "stick.img", first = Dir / "media/STICK", second = Dir / "media/STICK1";
    fs::create_directories(first);
    fs::create_directories(second);
    {
        std::ofstream(image, std::ios::binary);
    }
    fs::resize_file(image, 64u << 20);
    if (!RunTool({"mkfs.ext4", "-q", "-F", image}) || !RunTool({"mount", "-o", "loop", image, first}))
        GTEST_SKIP() << "no loop device or no mkfs.ext4 here";
    struct TUnmount {
        std::string Point;
        ~TUnmount() { RunTool({"umount", "-l", Point}); }
    } firstMount{first}, secondMount{second};
    const std::string big = Source("a/big.bin", 8 << 20, 'a'), small = Source("b/small.bin", 1000, 's');
    ::setenv(TestDeviceFoldersVariable, (first + "|STICK|Test Disk").c_str(), 1);
    std::vector<const char*> names{big.c_str()};
    bool unmounted = false;
    Rec.OnEvent = [&](const TEvent& e) {
        if (e.Code == ucProgress && !unmounted) unmounted = RunTool({"umount", "-l", first});
    };
    ASSERT_EQ(Mgr->SetCopyJob(first.c_str(), 1, names.data()), S_OK);
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    Rec.OnEvent = nullptr;
    ASSERT_TRUE(unmounted);
    EXPECT_NE(Rec.Events.back().Code, ucFileDone);
    EXPECT_EQ(RemoveOwnTempLeftovers(), 0) << "the disk is away: its note waits";
    // The old mount goes once the copy let go of it; the bound is the failure only.
    bool mounted = false;
    for (int i = 0; i < 600 && !(mounted = RunTool({"mount", "-o", "loop", image, second})); ++i)
        usleep(50000);
    ASSERT_TRUE(mounted);
    std::vector<std::string> left;
    for (const std::string& n : Names(second))
        if (n != "lost+found") left.push_back(n);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".big.bin.part", 0), 0u) << left[0];
    EXPECT_EQ(fs::file_size(second + "/" + left[0]), 8u << 20);
    Rec.Events.clear();
    ::setenv(TestDeviceFoldersVariable, (second + "|STICK|Test Disk").c_str(), 1);
    std::vector<const char*> next{small.c_str()};
    ASSERT_EQ(Mgr->SetCopyJob(second.c_str(), 1, next.data()), S_OK);
    ASSERT_EQ(Mgr->StartCopy(), S_OK);
    ASSERT_TRUE(Rec.WaitForEnd(1));
    Mgr->StopCopy();
    EXPECT_EQ(Names(second), std::vector<std::string>({"lost+found", "small.bin"}));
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
