#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/Drives.h"

using namespace shell;

namespace {

const char* const Table =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "40 28 8:17 / /media/u/MY\\040STICK rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw\n"
    "41 28 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n"
    "42 28 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "43 28 254:0 /srv/data /srv rw - ext4 /dev/vda rw\n"
    "44 28 7:0 / /snap/tool/1 ro - squashfs /dev/loop0 ro\n"
    "garbage line without shape\n"
    "45 28 0:60 / /nodash rw shared:9 ext4 /dev/vdb rw\n";

} // namespace

TEST(MountTable, ParsesFieldsEscapesAndSkipsMalformedLines) {
    std::vector<TMountEntry> m = ParseMountInfo(Table);
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(m[3].Point, "/media/u/MY STICK");
    EXPECT_EQ(m[3].FsType, "vfat");
    EXPECT_EQ(m[3].Source, "/dev/sdb1");
    EXPECT_EQ(m[3].Major, 8u);
    EXPECT_EQ(m[3].Minor, 17u);
    EXPECT_EQ(m[6].Root, "/srv/data");
    EXPECT_TRUE(ParseMountInfo("").empty());
    EXPECT_TRUE(ParseMountInfo("1 2 3\n").empty());
}

TEST(MountTable, TheLongestHoldingMountWins) {
    std::vector<TMountEntry> m = ParseMountInfo("1 0 8:1 / / rw - ext4 /dev/a rw\n"
                                                "2 1 8:2 / /home rw - ext4 /dev/b rw\n"
                                                "3 1 8:3 / /home/u rw - ext4 /dev/c rw\n"
                                                "4 1 8:4 / /home/u rw - ext4 /dev/d rw\n");
    struct {
        const char* Path;
        const char* Source;
    } cases[] = {{"/home/u/film.avi", "/dev/d"}, {"/home/u", "/dev/d"}, {"/home/user2", "/dev/b"},
                 {"/homework", "/dev/a"},        {"/", "/dev/a"},       {"/home", "/dev/b"}};
    for (const auto& c : cases) {
        const TMountEntry* e = FindMountFor(m, c.Path);
        ASSERT_NE(e, nullptr) << c.Path;
        EXPECT_EQ(e->Source, c.Source) << c.Path;
    }
    EXPECT_EQ(FindMountFor(m, "relative/path"), nullptr);
    EXPECT_EQ(FindMountFor(m, ""), nullptr);
}

TEST(Drives, ListFromInjectedTables) {
    TFakeSystem sys;
    sys.MountTable(Table);
    sys.Disk("vda", false);
    sys.Disk("sdb", true, 0, "sdb1");
    sys.Disk("sr0", true, 5);
    sys.Label("MY\\x20STICK", "sdb1");
    sys.Label("FILM_2024", "sr0");

    std::vector<TDriveInfo> d = ListDrives();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].Root, "/");
    EXPECT_EQ(d[0].Type, TDriveType::Fixed);
    EXPECT_EQ(d[1].Root, "/media/u/MY STICK");
    EXPECT_EQ(d[1].Type, TDriveType::Removable);
    EXPECT_EQ(d[1].Label, "MY STICK");
    EXPECT_EQ(d[2].Root, "/media/u/DISC");
    EXPECT_EQ(d[2].Type, TDriveType::Optical);
    EXPECT_EQ(d[2].Device, "/dev/sr0");
    EXPECT_EQ(d[2].Label, "FILM_2024");
    EXPECT_EQ(d[3].Root, "/mnt/share");
    EXPECT_EQ(d[3].Type, TDriveType::Remote);

    EXPECT_EQ(MountPointOf("/media/u/MY STICK/a/b.avi"), "/media/u/MY STICK");
    EXPECT_EQ(DriveTypeOf("/media/u/DISC/VIDEO_TS/VTS_01_0.IFO"), TDriveType::Optical);
    EXPECT_EQ(DriveTypeOf("/dev/shm/x"), TDriveType::RamDisk);
    EXPECT_EQ(OpticalDeviceOf("/media/u/DISC/VIDEO_TS"), "/dev/sr0");
    EXPECT_EQ(OpticalDeviceOf("/home/u"), "");
    EXPECT_EQ(VolumeLabelOf("/media/u/DISC"), "FILM_2024");
    EXPECT_EQ(VolumeLabelOf("/"), "");
}

TEST(Drives, OpticalDrivesWithAndWithoutDisc) {
    TFakeSystem sys;
    sys.MountTable(Table);
    sys.Disk("sr0", true, 5);
    sys.Disk("sr1", true, 5);
    sys.Disk("hdc", true, 5); // an old ATAPI name, known by its SCSI type
    sys.Disk("sdb", true, 0, "sdb1");
    std::vector<TDriveInfo> d = ListOpticalDrives();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].Device, "/dev/hdc");
    EXPECT_EQ(d[1].Root, "/media/u/DISC");
    EXPECT_EQ(d[2].Root, "/dev/sr1");
    EXPECT_EQ(DriveTypeOf("/dev/sr1"), TDriveType::Optical);
    EXPECT_EQ(OpticalDeviceOf("/dev/sr1"), "/dev/sr1");
    EXPECT_EQ(OpticalDeviceOf("/dev/sdb1"), "");
}

TEST(Drives, UnreadableTablesGiveEmptyAnswers) {
    TFakeSystem sys; // no mount table written, empty block tree
    EXPECT_TRUE(ListDrives().empty());
    EXPECT_TRUE(ListOpticalDrives().empty());
    EXPECT_EQ(MountPointOf("/any/where"), "/");
    EXPECT_EQ(MountPointOf("relative"), "");
    EXPECT_EQ(DriveTypeOf("/any"), TDriveType::Unknown);
    EXPECT_EQ(VolumeLabelOf("/"), "");
}

TEST(Drives, FreeSpaceOfExistingAndVanishedPaths) {
    TFakeSystem sys;
    TDiskSpace s;
    ASSERT_TRUE(GetDiskSpace(sys.Path(""), s));
    EXPECT_GT(s.Total, 0u);
    EXPECT_LE(s.Available, s.Free);
    EXPECT_LE(s.Free, s.Total);
    EXPECT_FALSE(GetDiskSpace(sys.Path("gone/away"), s));
    EXPECT_FALSE(GetDiskSpace("", s));
}
