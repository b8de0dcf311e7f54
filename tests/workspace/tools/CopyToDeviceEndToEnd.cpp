// The program as a user runs it, on the real display (skipped without DISPLAY): two clips converted,
// the device button pressed, the device chosen and Next pressed by synthetic input; both produced
// files arrive on the device byte for byte, with the progress shown. A second copy onto a device too
// small for them is refused by the space check before anything is copied.
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/common/LoopImages.h"
#include "tests/workspace/common/ProgramEndToEnd.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

class CopyToDevice : public ProgramEndToEnd {
protected:
    // The client origin of a window whose form has that client size.
    static TGeometry Client(unsigned long Window, int ClientWidth, int ClientHeight) {
        TGeometry g = Geometry(Window);
        const int border = (g.Width - ClientWidth) / 2;
        return {g.X + border, g.Y + g.Height - border - ClientHeight, ClientWidth, ClientHeight};
    }
    void OpenToolWindow(TGeometry& Tools) {
        ASSERT_TRUE(Click(Left + 612 + 40, Top + 36 + 16)); // the device button
        unsigned long w = 0;
        ASSERT_TRUE(WaitFor([&] { return (w = FindWindow("Copy to Device")) != 0; }))
            << "the tool window opens";
        Tools = Client(w, 576, 448);
        SteadyPixels(Tools.X, Tools.Y, Tools.Width, Tools.Height); // drawn
    }
    std::vector<std::string> Files(const std::string& Folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Checksum(const std::string& File) {
        const std::string out = ToolOutput({"sha256sum", File});
        return out.substr(0, out.find(' '));
    }
    // The device drop-down's box, and the window below it where its list drops.
    static std::string DeviceBox(const TGeometry& Tools) {
        return ScreenPixels(Tools.X + 168, Tools.Y + 38, 240, 26, TSampleDepth::Eight);
    }
    static std::string BelowDeviceBox(const TGeometry& Tools, int Top, int Height) {
        return ScreenPixels(Tools.X + 168, Tools.Y + 38 + 26 + Top, 240, Height, TSampleDepth::Eight);
    }
    // Next, answered by the space check's box (shot as Name) before anything is copied; the box
    // taken away by Return.
    void NextIsRefusedForSpace(const TGeometry& Tools, const std::string& Name) {
        ASSERT_TRUE(Click(Tools.X + 380 + 44, Tools.Y + 408 + 15)); // Next
        ASSERT_NE(KeyboardWindow("Information", kEventWaitSeconds), 0u) << "the space check answers";
        Shot(Name);
        EXPECT_EQ(FindWindow("Copying Files"), 0u) << "nothing is copied";
        ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Information") == 0; }));
    }
    // <media>/<user>/vc-<pid><Suffix>: where the desktop mounts a user's media, in the case's own
    // media folder, which the program is given as the desktop's (MediaFolderSetting), so that
    // only the case's own disks are listed, whatever else the machine has mounted.
    std::string UserMediaPoint(const std::string& Suffix) const {
        const passwd* pw = ::getpwuid(::getuid());
        return pw ? (Devices / "media") + "/" + pw->pw_name + "/vc-" + std::to_string(::getpid()) + Suffix
                  : "";
    }
    std::string MediaFolderSetting() const { return "VC_TEST_MEDIA_FOLDER=" + (Devices / "media"); }
    TTestFolder Devices{"e2e-devices"};
};

// An ext4 disk image loop-mounted at a folder (needs root); unmounted, and its folder taken
// away, with the object.
struct TMediaDisk {
    std::string Image, Point;
    bool Mounted = false;
    ~TMediaDisk() {
        if (Mounted) RunTool({"umount", "-l", Point});
        std::error_code ec;
        fs::remove(Point, ec);
    }
    // Made by mkfs.ext4 with these options, and its folder made; false when mkfs.ext4 is not here.
    bool Make(uintmax_t Bytes, const std::vector<std::string>& Options) {
        std::ofstream(Image, std::ios::binary).close();
        fs::resize_file(Image, Bytes);
        std::vector<std::string> argv = {"mkfs.ext4", "-q", "-F"};
        argv.insert(argv.end(), Options.begin(), Options.end());
        argv.push_back(Image);
        if (!RunTool(argv)) return false;
        fs::create_directories(Point);
        return true;
    }
    bool Mount() { return Mounted = RunTool({"mount", "-o", "loop", Image, Point}); }
};

} // namespace

TEST_F(CopyToDevice, TwoConvertedClipsArriveWholeAndATooSmallDeviceIsRefused) {
    const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
    ASSERT_FALSE(clip.empty());
    std::vector<std::string> clips;
    for (const char* name : {"one.mp4", "two.mp4"}) {
        clips.push_back(Sources / name);
        fs::copy_file(clip, clips.back());
    }
    const std::string stick = Devices / "stick", small = Devices / "small";
    fs::create_directories(stick);
    fs::create_directories(small);
    // A small file system for the second device where the machine lets the test mount one.
    const bool smallMounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") == 0;
    struct TUnmount {
        std::string Path;
        bool Mounted;
        ~TUnmount() {
            if (Mounted) ::umount2(Path.c_str(), MNT_DETACH);
        }
    } unmount{small, smallMounted};
    Start(
        {std::string("VC_TEST_DEVICE_FOLDERS=") + stick + "|STICK|Test Disk:" + small + "|SMALL|Small Disk"});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles(clips));
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::string out = Home / "Video Converter/Output";
    ASSERT_EQ(OutputFiles(), std::vector<std::string>({"one.mp4", "two.mp4"}));

    TGeometry tools;
    ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
    Shot("CopyToDevice_tools.png");
    ASSERT_TRUE(Click(tools.X + 380 + 44, tools.Y + 408 + 15)); // Next
    ASSERT_NE(KeyboardWindow("Information", 120), 0u) << "the copy ends";
    Shot("CopyToDevice_done.png");
    // The copy window is still up under its end box, under its English caption.
    EXPECT_NE(FindWindow("Copying Files"), 0u);
    EXPECT_EQ(FindWindow("TransferForm"), 0u) << "the form's name is no caption";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("Copy to Device") == 0; })) << "the tool window closes";
    EXPECT_EQ(Files(stick), std::vector<std::string>({"one.mp4", "two.mp4"})) << "no half file is left";
    for (const char* name : {"one.mp4", "two.mp4"})
        EXPECT_EQ(Checksum(stick + "/" + name), Checksum(out + "/" + name)) << name;
    // The copy window showed the whole job done before its box came.
    const std::string log = ReadAll(Program / "Log/Log.txt");
    EXPECT_EQ(log.find("Skin: "), std::string::npos) << log;

    if (!smallMounted) GTEST_SKIP() << "no small file system could be mounted here for the second device";
    ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
    // The second device: the drop-down opened (its list drawn below the box) and its second row
    // taken by the keyboard: a click there would hang on the rows' pixel heights.
    auto below = [&] { return BelowDeviceBox(tools, 0, 40); };
    auto box = [&] { return DeviceBox(tools); };
    const std::string closed = below();
    ASSERT_TRUE(Click(tools.X + 168 + 120, tools.Y + 38 + 13));
    ASSERT_TRUE(WaitFor([&] { return below() != closed; })) << "the drop-down opens";
    const std::string first = SteadyPixels(tools.X + 168, tools.Y + 38, 240, 26);
    Shot("CopyToDevice_devices_open.png");
    ASSERT_TRUE(RunTool({"xdotool", "key", "Down", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return below() == closed && box() != first; }))
        << "the drop-down closes on the second device";
    Shot("CopyToDevice_small_chosen.png");
    ASSERT_NO_FATAL_FAILURE(NextIsRefusedForSpace(tools, "CopyToDevice_no_space.png"));
    EXPECT_NE(FindWindow("Copy to Device"), 0u) << "a refusal leaves the window open";
    EXPECT_TRUE(Files(small).empty());
    EXPECT_TRUE(Running());
}

// Real disks where the desktop mounts a user's media (loop-mounted ext4, which needs root): the
// user takes the second, a small one, by the keyboard; then a third disk arrives. Once the list
// shows it, the box still shows the chosen disk, and Next is refused for its space: nothing is
// copied to the first disk.
TEST_F(CopyToDevice, ADiskArrivingLeavesTheChosenDeviceChosen) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a disk image needs root";
    ASSERT_FALSE(UserMediaPoint("").empty());
    // The first and the late one hold the clip; the small one (no journal) does not.
    TMediaDisk disks[3] = {{Devices / "big.img", UserMediaPoint("-a")},
                           {Devices / "small.img", UserMediaPoint("-b")},
                           {Devices / "late.img", UserMediaPoint("-c")}};
    for (TMediaDisk& d : disks)
        if (!d.Make(&d == &disks[1] ? 1u << 20 : 16u << 20, {"-O", "^has_journal"})) {
            GTEST_SKIP() << "mkfs.ext4 is not here";
        }
    if (!disks[0].Mount() || !disks[1].Mount()) GTEST_SKIP() << "no loop device can be mounted here";

    const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
    ASSERT_FALSE(clip.empty());
    fs::copy_file(clip, Sources / "one.mp4");
    Start({MediaFolderSetting()});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({Sources / "one.mp4"}));
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    ASSERT_GT(fs::file_size(Home / "Video Converter/Output/one.mp4"), 1u << 20)
        << "more than the small disk holds";

    TGeometry tools;
    ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
    auto below = [&] { return BelowDeviceBox(tools, 0, 40); };
    // Where a third row of the open list lies: the window's own face while two rows show.
    auto third = [&] { return BelowDeviceBox(tools, 34, 8); };
    auto box = [&] { return SteadyPixels(tools.X + 168, tools.Y + 38, 240, 26); };
    const std::string closed = below(), closedThird = third();
    auto open = [&] {
        return Click(tools.X + 168 + 120, tools.Y + 38 + 13) && WaitFor([&] { return below() != closed; });
    };
    auto shut = [&](const char* Key) {
        return RunTool({"xdotool", "key", Key}) && WaitFor([&] { return below() == closed; });
    };
    ASSERT_TRUE(open()) << "the drop-down opens";
    ASSERT_TRUE(third() == closedThird) << "two disks are listed";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Down"}));
    ASSERT_TRUE(shut("Return")) << "the drop-down closes";
    const std::string chosen = box();
    Shot("CopyToDevice_small_disk_chosen.png");

    ASSERT_TRUE(disks[2].Mount()) << "the third disk mounts";
    // The user looks in the list until the new disk is there.
    ASSERT_TRUE(WaitFor([&] {
        if (!open()) return false;
        SteadyPixels(tools.X + 168, tools.Y + 38 + 26, 240, 48);
        const bool listed = third() != closedThird;
        return shut("Escape") && listed;
    })) << "the third disk is listed";
    Shot("CopyToDevice_third_disk_listed.png");
    EXPECT_TRUE(box() == chosen) << "the box shows the chosen disk";
    ASSERT_NO_FATAL_FAILURE(NextIsRefusedForSpace(tools, "CopyToDevice_small_disk_refused.png"));
    for (const TMediaDisk& d : disks) {
        std::vector<std::string> names = Files(d.Point);
        std::erase(names, "lost+found");
        EXPECT_TRUE(names.empty()) << d.Point;
    }
    EXPECT_TRUE(Running());
}

// A real disk (a loop-mounted ext4, which needs root) unmounted lazily while the copy holds at
// one of its checks: before it opens its target, and after the file is written, before it is
// named. The copy ends with the reason shown; the bare mount point on the system disk holds
// nothing and the disk, mounted again, holds no part of the file. The program is held at each
// check by the copy gate: the test acts once the gate's file is there, not after some time.
TEST_F(CopyToDevice, ADiskUnmountedAtTheCopysChecksGetsNothingAndNorDoesTheSystemDisk) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a disk image needs root";
    const std::string image = Devices / "stick.img", point = Devices / "media/tester/STICK";
    fs::create_directories(point);
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 64u << 20);
    if (!RunTool({"mkfs.ext4", "-q", "-F", image})) GTEST_SKIP() << "mkfs.ext4 is not here";
    // Mounted again once the lazily unmounted disk has let go of the image; the bound is the failure only.
    auto mount = [&] { return LoopImageLetGo(image, 60) && RunTool({"mount", "-o", "loop", image, point}); };
    if (!RunTool({"mount", "-o", "loop", image, point})) GTEST_SKIP() << "no loop device can be mounted here";
    struct TUnmount {
        std::string Point;
        ~TUnmount() { RunTool({"umount", "-l", Point}); }
    } unmount{point};
    auto onDisk = [&] {
        std::vector<std::string> names = Files(point);
        std::erase(names, "lost+found");
        return names;
    };

    const std::string clip = PatternClip("e2e-640x360-12s.mp4", 12, "640x360");
    ASSERT_FALSE(clip.empty());
    fs::copy_file(clip, Sources / "one.mp4");
    const std::string gate = Devices / "gate";
    fs::create_directories(gate);
    Start({std::string("VC_TEST_DEVICE_FOLDERS=") + point + "|STICK|Test Disk", "VC_TEST_COPY_GATE=" + gate});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(DropFiles({Sources / "one.mp4"}));
    ASSERT_NO_FATAL_FAILURE(RunBatchToItsEnd());
    const std::string converted = Home / "Video Converter/Output/one.mp4";
    const std::string sum = Checksum(converted);

    for (const std::string step : {"open-0", "commit-0"}) {
        SCOPED_TRACE(step);
        TGeometry tools;
        ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
        ASSERT_TRUE(Click(tools.X + 380 + 44, tools.Y + 408 + 15)); // Next
        // The checks before the one the test acts at pass as they come.
        for (const std::string at : {"open-0", "commit-0"}) {
            ASSERT_TRUE(WaitFor([&] { return fs::exists(gate + "/" + at); }, 120))
                << "the copy reaches " << at;
            if (at == step) {
                ASSERT_TRUE(RunTool({"umount", "-l", point}));
            }
            fs::remove(gate + "/" + at);
            if (at == step) break;
        }
        ASSERT_NE(KeyboardWindow("Information", 60), 0u) << "the copy ends";
        Shot("CopyToDevice_gone_at_" + step + ".png");
        ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Copy to Device") == 0; })) << "the copy window closes";
        EXPECT_TRUE(Files(point).empty()) << "the bare mount point on the system disk holds nothing";
        ASSERT_TRUE(mount()) << "the disk mounts again";
        EXPECT_TRUE(onDisk().empty()) << "no part of the file is on the disk";
    }
    EXPECT_EQ(Checksum(converted), sum);
    EXPECT_TRUE(Running());
}

// A labelled disk mounted where the desktop mounts a user's media, on a system whose udev keeps
// no label links (as in a container): the device row names the file system's label. The row is
// compared with the row the program draws for a device list that gives that label itself. Needs
// root to make and mount the disk.
TEST_F(CopyToDevice, TheDeviceRowNamesTheFileSystemsLabel) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a disk image needs root";
    const std::string label = "VCSTICK", point = UserMediaPoint("");
    ASSERT_FALSE(point.empty());
    TMediaDisk disk{Devices / "labelled.img", point};
    if (!disk.Make(16u << 20, {"-L", label})) GTEST_SKIP() << "mkfs.ext4 is not here";
    if (!disk.Mount()) GTEST_SKIP() << "no loop device can be mounted here";

    // The row as the program finds the disk, then as drawn for a list that names the label.
    std::string found, named;
    for (std::string* row : {&found, &named}) {
        if (row == &named) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            Start({"VC_TEST_DEVICE_FOLDERS=" + point + "|" + label + "|"});
        } else {
            Start({MediaFolderSetting()});
        }
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        TGeometry tools;
        ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
        *row = SteadyPixels(tools.X + 168, tools.Y + 38, 240, 26);
        Shot(row == &found ? "CopyToDevice_labelled_found.png" : "CopyToDevice_labelled_named.png");
    }
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(found == named) << "the row lacks the label " << label;
}

// A device whose row is wider than the drop-down's box (its mount point, label and name): the
// list that drops is as wide as the row, whose letters end inside it, blank to its edge.
TEST_F(CopyToDevice, TheDeviceListIsAsWideAsItsLongestRow) {
    const std::string disk = Devices / "vc-disk";
    fs::create_directories(disk);
    Start({"VC_TEST_DEVICE_FOLDERS=" + disk + "|NEWCOMER|Removable Flash Disk"});
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    TGeometry tools;
    ASSERT_NO_FATAL_FAILURE(OpenToolWindow(tools));
    const std::string closed = BelowDeviceBox(tools, 0, 20);
    ASSERT_TRUE(Click(tools.X + 168 + 120, tools.Y + 38 + 13));
    ASSERT_TRUE(WaitFor([&] { return BelowDeviceBox(tools, 0, 20) != closed; })) << "the drop-down opens";
    // The list is a window of its own, below the box: the one under the pointer there.
    const std::string at = ToolOutput({"xdotool", "mousemove", std::to_string(tools.X + 168 + 10),
                                       std::to_string(tools.Y + 38 + 26 + 6), "getmouselocation", "--shell"});
    const size_t w = at.find("WINDOW=");
    ASSERT_NE(w, std::string::npos) << at;
    TGeometry list;
    ASSERT_TRUE(SteadyGeometry(std::strtoul(at.c_str() + w + 7, nullptr, 10), list));
    SteadyPixels(list.X, list.Y, list.Width, list.Height);
    Shot("CopyToDevice_long_row.png");
    EXPECT_EQ(list.X, tools.X + 168) << "the list drops under the box";
    EXPECT_GT(list.Width, 240) << "the list is wider than the box";
    // Inside its one-pixel frame: the row's fill is its commonest colour, its letters what is far
    // from it. The last column of letters stands clear of the frame.
    const int rows = list.Height - 2, columns = list.Width - 2;
    ASSERT_GT(rows, 4);
    const std::vector<TRgb> inside = ScreenColours(list.X + 1, list.Y + 1, columns, rows);
    ASSERT_EQ(inside.size(), static_cast<size_t>(rows * columns));
    std::map<int, int> count;
    for (const TRgb& c : inside)
        ++count[c.R << 16 | c.G << 8 | c.B];
    const int fill = std::max_element(count.begin(), count.end(), [](auto& A, auto& B) {
                         return A.second < B.second;
                     })->first;
    const TRgb f{fill >> 16, fill >> 8 & 255, fill & 255};
    int last = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            if (!NearColour(inside[y * columns + x], f, 150)) last = std::max(last, x);
    EXPECT_GT(last, 200) << "the row is written";
    EXPECT_LT(last, columns - 2) << "the row's letters run to the list's edge: cut";
    ASSERT_TRUE(RunTool({"xdotool", "key", "Escape"}));
}
