#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ShellFixture.h"
#include "shell/DeviceNotices.h"
#include "shell/NamedMutex.h"
#include "shell/SystemControl.h"
#include "shell/UserFolders.h"

using namespace shell;

extern char** environ;

namespace {

// Sets an environment variable for one scope and puts the old value back after it.
class TEnvGuard {
public:
    TEnvGuard(const char* name, const std::string& value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old, FHad = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~TEnvGuard() { FHad ? (void)::setenv(FName, FOld.c_str(), 1) : (void)::unsetenv(FName); }

private:
    const char* FName;
    std::string FOld;
    bool FHad = false;
};

} // namespace

TEST(UserFolders, DocumentsFromUserDirsOrHome) {
    TTestFolder home("vc-home");
    TEnvGuard h("HOME", home.Path());
    TEnvGuard c("XDG_CONFIG_HOME", home / "cfg");
    // Without user-dirs.dirs the desktop answers the home itself.
    EXPECT_EQ(GetUserFolder(TUserFolder::Documents), home.Path());

    std::filesystem::create_directories(home / "cfg");
    WriteWholeFile(home / "cfg/user-dirs.dirs", "# written by the desktop\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n"
                                                "XDG_VIDEOS_DIR=\"relative/not/allowed\"\n"
                                                "XDG_MUSIC_DIR=\"/abs/music\"\n");
    EXPECT_EQ(GetUserFolder(TUserFolder::Documents), home / "Dokumente");
    EXPECT_FALSE(std::filesystem::exists(home / "Dokumente"));
    EXPECT_EQ(GetUserFolder(TUserFolder::Documents, TCreateFolder::Yes), home / "Dokumente");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Dokumente"));
    EXPECT_EQ(GetUserFolder(TUserFolder::Desktop), home / "Desk top");
    EXPECT_EQ(GetUserFolder(TUserFolder::Videos), home.Path());
    EXPECT_EQ(GetUserFolder(TUserFolder::Music), "/abs/music");
}

TEST(UserFolders, RuntimeFolderIsPrivate) {
    TTestFolder tmp("vc-rt");
    TEnvGuard r("XDG_RUNTIME_DIR", tmp / "shared");
    TEnvGuard t("TMPDIR", tmp.Path());
    std::filesystem::create_directories(tmp / "shared");
    ::chmod((tmp / "shared").c_str(), 0777); // open to others: not taken
    std::string dir = GetRuntimeFolder();
    EXPECT_EQ(dir, tmp / ("vc-runtime-" + std::to_string(::getuid())));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod((tmp / "shared").c_str(), 0700);
    EXPECT_EQ(GetRuntimeFolder(), tmp / "shared");
}

TEST(NamedMutex, SecondHolderLearnsItExists) {
    TTestFolder tmp("vc-mx");
    TEnvGuard r("XDG_RUNTIME_DIR", tmp.Path());
    ::chmod(tmp.Path().c_str(), 0700);
    {
        TNamedMutex first("Video Converter/Pro");
        ASSERT_TRUE(first.Valid());
        EXPECT_TRUE(first.Owned());
        EXPECT_FALSE(first.AlreadyExists());
        EXPECT_EQ(first.FileName(), tmp / "Video Converter_Pro.lock");
        TNamedMutex second("Video Converter/Pro");
        EXPECT_TRUE(second.Valid());
        EXPECT_TRUE(second.AlreadyExists());
        EXPECT_FALSE(second.Owned());
    }
    TNamedMutex again("Video Converter/Pro"); // both released
    EXPECT_TRUE(again.Owned());
}

TEST(Processes, OwnChildIsListedAndSelfIsNot) {
    char sleepArg0[] = "sleep", sleepArg1[] = "30";
    char* argv[] = {sleepArg0, sleepArg1, nullptr};
    pid_t child;
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    std::vector<TProcessInfo> list;
    // The child's executable is known once it has exec'd.
    for (int i = 0; i < 200; ++i) {
        list = ListUserProcesses();
        auto it =
            std::find_if(list.begin(), list.end(), [&](const TProcessInfo& p) { return p.Pid == child; });
        if (it != list.end() && it->Name == "sleep") break;
        ::usleep(10000);
    }
    auto it = std::find_if(list.begin(), list.end(), [&](const TProcessInfo& p) { return p.Pid == child; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(std::filesystem::path(it->Exe).filename(), "sleep");
    EXPECT_TRUE(
        std::none_of(list.begin(), list.end(), [](const TProcessInfo& p) { return p.Pid == ::getpid(); }));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(Processes, OthersProcessesAreLeftOut) {
    TFakeSystem sys;
    auto proc = [&](const std::string& pid, long uid, const std::string& comm) {
        std::filesystem::create_directories(sys.Path("proc/" + pid));
        WriteWholeFile(sys.Path("proc/" + pid + "/status"),
                       "Name:\t" + comm + "\nUid:\t" + std::to_string(uid) + "\t0\t0\t0\n");
        WriteWholeFile(sys.Path("proc/" + pid + "/comm"), comm + "\n");
        WriteWholeFile(sys.Path("proc/" + pid + "/cmdline"),
                       std::string("/opt/") + comm + '\0' + "-x" + '\0');
    };
    proc("100", ::getuid(), "mine");
    proc("101", ::getuid() + 1, "theirs");
    proc("self", ::getuid(), "notapid");
    // A process that ends while it is read: its files fail to read (here a folder stands for
    // them), and the list goes on without its name.
    proc("102", ::getuid(), "gone");
    for (const char* f : {"comm", "cmdline"}) {
        std::filesystem::remove(sys.Path(std::string("proc/102/") + f));
        std::filesystem::create_directories(sys.Path(std::string("proc/102/") + f));
    }
    std::vector<TProcessInfo> list = ListUserProcesses();
    std::sort(list.begin(), list.end(),
              [](const TProcessInfo& a, const TProcessInfo& b) { return a.Pid < b.Pid; });
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Pid, 100);
    EXPECT_EQ(list[0].Exe, "/opt/mine");
    EXPECT_EQ(list[0].Name, "mine");
    EXPECT_EQ(list[1].Pid, 102);
    EXPECT_EQ(list[1].Name, "");
}

TEST(SystemControl, TheInjectedInterfaceTakesTheCalls) {
    struct TRecorder : ISystemControl {
        std::vector<pid_t> Ended;
        int PowerOffs = 0;
        bool TerminateProcess(pid_t Pid) override { return Ended.push_back(Pid), true; }
        bool PowerOff() override { return ++PowerOffs, false; }
    } rec;
    SetSystemControl(&rec);
    EXPECT_TRUE(SystemControl().TerminateProcess(4242));
    EXPECT_FALSE(SystemControl().PowerOff());
    SetSystemControl(nullptr);
    EXPECT_EQ(rec.Ended, std::vector<pid_t>{4242});
    EXPECT_EQ(rec.PowerOffs, 1);
    // The system's own refuses to end this process or init.
    EXPECT_FALSE(SystemControl().TerminateProcess(::getpid()));
    EXPECT_FALSE(SystemControl().TerminateProcess(1));
}

TEST(RunProgram, ExitStatusByArgumentVector) {
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(RunProgram({"true", "; false"}), 0);
    EXPECT_EQ(RunProgram({"/no/such/program"}), -1);
    EXPECT_EQ(RunProgram({}), -1);
}

TEST(DeviceNotices, MountTableChangesBecomeArrivalsAndRemovals) {
    TMountSnapshot before{{"/", "/dev/vda"}, {"/media/u/STICK", "/dev/sdb1"}};
    TMountSnapshot after{{"/", "/dev/vda"}, {"/media/u/DISC", "/dev/sr0"}};
    std::vector<TDeviceNotice> n = DiffSnapshots(before, after);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].Event, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(n[0].Root, "/media/u/STICK");
    EXPECT_EQ(n[1].Event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(n[1].Root, "/media/u/DISC");
    EXPECT_TRUE(DiffSnapshots(after, after).empty());

    DEV_BROADCAST_VOLUME rec;
    MakeVolumeBroadcast(n[1], rec);
    EXPECT_EQ(rec.dbcv_devicetype, DBT_DEVTYP_VOLUME);
    EXPECT_EQ(rec.dbcv_unitmask, 0u);
    EXPECT_STREQ(rec.dbcv_root, "/media/u/DISC");
}

TEST(DeviceNotices, UdevEvents) {
    TMountSnapshot mounts{{"/media/u/STICK", "/dev/sdb1"}};
    struct {
        const char* Action;
        const char* Node;
        std::map<std::string, std::string> Props;
        bool Makes;
        uint32_t Event;
        const char* Root;
    } cases[] = {
        {"change",
         "/dev/sr0",
         {{"ID_CDROM", "1"}, {"DISK_MEDIA_CHANGE", "1"}, {"ID_CDROM_MEDIA", "1"}},
         true,
         DBT_DEVICEARRIVAL,
         "/dev/sr0"},
        {"change",
         "/dev/sr0",
         {{"ID_CDROM", "1"}, {"DISK_MEDIA_CHANGE", "1"}},
         true,
         DBT_DEVICEREMOVECOMPLETE,
         "/dev/sr0"},
        {"change",
         "/dev/sr0",
         {{"ID_CDROM", "1"}, {"DISK_EJECT_REQUEST", "1"}, {"ID_CDROM_MEDIA", "1"}},
         true,
         DBT_DEVICEREMOVECOMPLETE,
         "/dev/sr0"},
        {"change", "/dev/sr0", {{"ID_CDROM", "1"}}, false, 0, ""},
        {"change", "/dev/sdb1", {{"DISK_MEDIA_CHANGE", "1"}}, false, 0, ""},
        {"remove", "/dev/sdb1", {}, true, DBT_DEVICEREMOVECOMPLETE, "/media/u/STICK"},
        {"remove", "/dev/sdc1", {}, false, 0, ""},
        {"add", "/dev/sdc1", {}, false, 0, ""},
        {"remove", "", {}, false, 0, ""},
    };
    for (const auto& c : cases) {
        TDeviceNotice n;
        ASSERT_EQ(NoticeFromUdev(c.Action, c.Node, c.Props, mounts, n), c.Makes) << c.Action << " " << c.Node;
        if (!c.Makes) continue;
        EXPECT_EQ(n.Event, c.Event);
        EXPECT_EQ(n.Root, c.Root);
    }
}

TEST(DeviceNotices, MonitorStartsAndStopsPromptly) {
    TFakeSystem sys;
    sys.MountTable("28 1 254:0 / / rw - ext4 /dev/vda rw\n");
    int calls = 0;
    {
        TDeviceMonitor m([&](const TDeviceNotice&) { ++calls; });
        EXPECT_TRUE(m.Running());
    }
    EXPECT_EQ(calls, 0);
}
