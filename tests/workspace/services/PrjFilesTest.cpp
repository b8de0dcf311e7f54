#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "tests/platform/shell/ShellFixture.h"
#include "PrjTestEnv.h"
#include "engine/MediaLibs.h"
#include "rtl/StringList.h"
#include "shell/DeviceNotices.h"
#include "shell/SystemControl.h"
#include "workspace/services/PrjUtils.h"

namespace {
std::vector<std::string> Sorted(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back(l.Get(i));
    std::sort(v.begin(), v.end());
    return v;
}

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteWholeFile(path, "x");
}
} // namespace

TEST(PrjFiles, SubtitleSearch) {
    TTestFolder d("vc-sub");
    Touch(d / "Film.avi");
    Touch(d / "Film.ssa");
    Touch(d / "Film.eng.srt");
    Touch(d / "x.srt");
    EXPECT_EQ(FindSubtitleFile(d / "Film.avi"), d / "Film.eng.srt");
    EXPECT_EQ(FindMatchingFile(d.Path(), "FILM.avi", ".SSA"), d / "Film.ssa");

    TTestFolder e("vc-sub2");
    Touch(e / "Film.avi");
    Touch(e / "x.ass");
    Touch(e / "y.ssa");
    std::filesystem::create_directories(e / "dir.srt"); // a folder never counts
    EXPECT_EQ(FindSubtitleFile(e / "Film.avi"), "") << "another file's subtitles are not the film's";
    EXPECT_EQ(FindSubtitleFile(e / "missing/Film.avi"), "");
    EXPECT_EQ(FindSubtitleFile(""), "");
}

TEST(PrjFiles, DVDFolders) {
    TTestFolder d("vc-dvd");
    std::filesystem::create_directories(d / "A/VIDEO_TS");
    Touch(d / "A/VIDEO_TS/VIDEO_TS.IFO");
    TStringList list;
    GetDVDFolderIFOFiles(d / "A", &list); // no VTS_01_0.IFO: nothing
    EXPECT_EQ(list.Count(), 0);
    Touch(d / "A/VIDEO_TS/VTS_01_0.IFO");
    Touch(d / "A/VIDEO_TS/VTS_02_0.IFO");
    Touch(d / "A/VIDEO_TS/VTS_01_1.VOB");
    GetDVDFolderIFOFiles(d / "A", &list);
    EXPECT_EQ(Sorted(list),
              (std::vector<std::string>{d / "A/VIDEO_TS/VTS_01_0.IFO", d / "A/VIDEO_TS/VTS_02_0.IFO"}));
    list.Clear();
    GetDVDFolderIFOFiles(d / "A/VIDEO_TS/", &list);
    EXPECT_EQ(list.Count(), 2);
}

TEST(PrjFiles, MediaFilesByTheLanguageFilter) {
    TPrjEnv env;
    env.Language("<Strings><VF_AllFilter>Media|*.avi;*.MP4;|All|*.*</VF_AllFilter></Strings>");
    MainConfig.WriteString("System", "DefLanguage", "ENU");
    ASSERT_EQ(LoadLanguages(), 1);
    ASSERT_TRUE(ApplyConfigLanguage());
    TTestFolder d("vc-media");
    for (const char* f : {"a.avi", "b.Mp4", "c.mkv", "README", ".avi", "d.avi.txt"})
        Touch(d / f);
    std::filesystem::create_directories(d / "sub.avi");
    Touch(d / "sub.avi/e.avi");
    TStringList list;
    ListMediaFiles(d.Path(), &list);
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{d / ".avi", d / "a.avi", d / "b.Mp4"}));
    EXPECT_TRUE(FileNameExistsInFolder(d.Path(), "/elsewhere/a.avi"));
    EXPECT_FALSE(FileNameExistsInFolder(d.Path(), "A.avi"));
    EXPECT_FALSE(FileNameExistsInFolder(d.Path(), "sub.avi"));
}

TEST(PrjFiles, FolderFilesComeInTheOrderAFileManagerShows) {
    TPrjEnv env;
    env.Language("<Strings><VF_AllFilter>Media|*.avi;|All|*.*</VF_AllFilter></Strings>");
    MainConfig.WriteString("System", "DefLanguage", "ENU");
    ASSERT_EQ(LoadLanguages(), 1);
    ASSERT_TRUE(ApplyConfigLanguage());
    TTestFolder d("vc-order");
    std::vector<std::string> expected;
    for (int i = 1; i <= 120; ++i)
        expected.push_back(d / ("s" + std::to_string(i) + ".avi"));
    for (int i : {80, 3, 120, 29, 1, 100, 7})
        Touch(d / ("s" + std::to_string(i) + ".avi"));
    for (int i = 1; i <= 120; ++i)
        Touch(d / ("s" + std::to_string(i) + ".avi"));
    TStringList list;
    ListMediaFiles(d.Path(), &list);
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i)
        got.push_back(list.Get(i));
    EXPECT_EQ(got, expected);
}

TEST(PrjDrives, ListsFromInjectedTables) {
    TFakeSystem sys;
    sys.MountTable("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                   "40 28 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                   "41 28 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n"
                   "42 28 0:60 / /gone rw - ext4 /dev/sdz1 rw\n");
    sys.Disk("vda", false);
    sys.Disk("sdb", true, 0, "sdb1");
    sys.Disk("sr0", true, 5);
    sys.Disk("sr1", true, 5);
    sys.Label("STICK", "sdb1");
    sys.Label("MOVIE_DISC", "sr0");
    TStringList list;
    EXPECT_EQ(FillDriveList(&list, TWithLabel::No, TWithDescription::No), 4);
    EXPECT_EQ(list.Get(1), "/media/u/STICK");
    EXPECT_EQ(FillDriveList(&list, TWithLabel::Yes, TWithDescription::No), 4);
    EXPECT_EQ(list.Get(1), "/media/u/STICK STICK");
    EXPECT_EQ(FillOpticalDriveList(&list, TWithLabel::Yes, TWithDescription::No), 2);
    EXPECT_EQ(list.Get(0), "/media/u/DISC MOVIE_DISC");
    EXPECT_EQ(list.Get(1), "/dev/sr1 ");
    EXPECT_TRUE(IsOpticalDrivePath("/media/u/DISC/VIDEO_TS/VTS_01_0.IFO"));
    EXPECT_FALSE(IsOpticalDrivePath("/media/u/STICK/a.avi"));
    EXPECT_EQ(GetSourceTitle("/media/u/DISC/VIDEO_TS/VTS_01_0.IFO"), "MOVIE_DISC");
    EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "MOVIE_DISC");
    // A mount that vanished answers no space; paths without a drive answer -1.
    EXPECT_EQ(GetDiskFreeMB("/gone/film.avi"), 0);
    EXPECT_EQ(GetDiskFreeMB("//server/share/x"), -1);
    EXPECT_EQ(GetDiskFreeMB("relative/x"), -1);
    EXPECT_EQ(GetDiskFreeMB(""), -1);
}

TEST(PrjDrives, FreeSpaceOfARealFolder) {
    TTestFolder d("vc-free");
    // The mount table is the system's here; the folder's own file system answers.
    EXPECT_GE(GetDiskFreeMB(d / "not-yet-made.iso"), 0);
}

TEST(PrjDrives, BurnerCapabilitiesOfTheStandInDrive) {
    // The burner library's file-backed drive takes writes; a drive that cannot be opened is
    // neither described nor offered as a writer.
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    TTestFolder d("vc-burn");
    std::string drive = "stdio:" + (d / "disc.iso");
    EXPECT_TRUE(IsDiscWriter(drive));
    EXPECT_FALSE(GetDriveDescription(drive).empty());
    EXPECT_FALSE(IsDiscWriter("/dev/vc-no-such-drive"));
    EXPECT_EQ(GetDriveDescription("/dev/vc-no-such-drive"), "");
}

TEST(PrjDrives, VolumeBroadcasts) {
    shell::DEV_BROADCAST_VOLUME v;
    shell::MakeVolumeBroadcast({shell::DBT_DEVICEREMOVECOMPLETE, "/media/u/STICK", "/dev/sdb1", false}, v);
    EXPECT_EQ(DriveLetterFromVolumeBroadcast(reinterpret_cast<shell::DEV_BROADCAST_HDR*>(&v)),
              "/media/u/STICK");
    v.dbcv_devicetype = 3;
    EXPECT_EQ(DriveLetterFromVolumeBroadcast(reinterpret_cast<shell::DEV_BROADCAST_HDR*>(&v)), "");
    EXPECT_EQ(DriveLetterFromVolumeBroadcast(nullptr), "");
}

TEST(PrjSystem, ProcessesAndPowerOnlyThroughTheInjectedInterface) {
    TFakeSystem sys;
    auto proc = [&](int pid, uid_t uid, const std::string& exe) {
        std::string dir = sys.Path("proc/" + std::to_string(pid));
        std::filesystem::create_directories(dir);
        WriteWholeFile(dir + "/status", "Uid:\t" + std::to_string(uid) + "\t0\t0\t0\n");
        WriteWholeFile(dir + "/cmdline", exe + '\0');
        WriteWholeFile(dir + "/comm", std::filesystem::path(exe).filename().string() + "\n");
    };
    proc(501, ::getuid(), "/opt/vc/Duziva");
    proc(502, ::getuid(), "/opt/vc/duziva.exe");
    proc(503, ::getuid() + 1, "/opt/vc/Duziva");
    proc(504, ::getuid(), "/usr/bin/Duzivax");
    struct TRecorder : shell::ISystemControl {
        std::vector<pid_t> Ended;
        int PowerOffs = 0;
        bool Answer = true;
        bool TerminateProcess(pid_t Pid) override { return Ended.push_back(Pid), Answer; }
        bool PowerOff() override { return ++PowerOffs, Answer; }
    } rec;
    shell::SetSystemControl(&rec);
    EXPECT_TRUE(KillProcessByName("Duziva.exe"));
    std::sort(rec.Ended.begin(), rec.Ended.end());
    EXPECT_EQ(rec.Ended, (std::vector<pid_t>{501, 502}));
    rec.Answer = false;
    EXPECT_FALSE(KillProcessByName("Duziva.exe"));
    rec.Ended.clear();
    EXPECT_FALSE(KillProcessByName("nothing"));
    EXPECT_TRUE(rec.Ended.empty());
    EXPECT_FALSE(ShutdownComputer());
    rec.Answer = true;
    EXPECT_TRUE(ShutdownComputer());
    EXPECT_EQ(rec.PowerOffs, 2);
    shell::SetSystemControl(nullptr);
}

TEST(PrjSystem, ShellOpenThroughTheDesktopOpener) {
    TTestFolder d("vc-open");
    Touch(d / "notes.txt");
    SetShellOpenProgram("true"); // stands in for the desktop's opener
    EXPECT_TRUE(ShellOpen(d / "notes.txt"));
    EXPECT_TRUE(ShellOpen("https://videoconverter.example.org/"));
    EXPECT_FALSE(ShellOpen(d / "missing.txt"));
    SetShellOpenProgram("");
}

TEST(PrjSystem, DelayRunsAtLeastOnce) {
    DelayWithMessages(0);
    DelayWithMessages(5);
}
