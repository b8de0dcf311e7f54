// The DVD creation window's arithmetic: the estimate and the disc's room, the menu's seconds,
// the space rule before a start, the title names and encode words, the progress figures
// of the build, the erase and the burn, and the folder each build makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/MediaLibs.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/OwnTempFile.h"
#include "tests/platform/rtl/TestFiles.h"
#include "workspace/dvdcreate/DVDCreateRules.h"

namespace {

TEST(DVDCreateRules, EstimateInMegabytesByQuality) {
    struct TCase {
        double Menu, Titles;
        int Quality;
        double MB;
    } cases[] = {
        {0, 100, vqHigh, 100 * 10112 / 8.0 / 1024}, // about 123.4 MB
        {0, 100, vqMedium, 100 * 7520 / 8.0 / 1024}, {0, 100, vqLow, 100 * 5120 / 8.0 / 1024},
        {21, 0, vqHigh, 21 * 5000 / 8.0 / 1024}, // about 12.8 MB of menus
        {21, 100, 9, 21 * 5000 / 8.0 / 1024},    // an unknown quality counts no titles
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DVDEstimateSizeMB(c.Menu, c.Titles, c.Quality), c.MB);
    EXPECT_NEAR(DVDEstimateSizeMB(0, 100, vqHigh), 123.4, 0.05);
    EXPECT_NEAR(DVDEstimateSizeMB(21, 0, vqHigh), 12.8, 0.05);
}

TEST(DVDCreateRules, AQualityIsMadeAtItsRateUpToWhatTheDiscCarries) {
    struct TCase {
        int Quality, Asked, Used;
    } cases[] = {{vqHigh, 10112, 7836}, {vqMedium, 7520, 7520}, {vqLow, 5120, 5120}, {9, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DVDQualityRate(c.Quality), c.Asked) << c.Quality;
        EXPECT_EQ(DVDQualityRateUsed(c.Quality), c.Used) << c.Quality;
    }
}

TEST(DVDCreateRules, TheWarningComesOnlyPastTheDiscsRoomOfTheDiscTarget) {
    struct TCase {
        int Target, Type, Position;
        bool Warn;
    } cases[] = {
        {otDisc, dtDVD5, 4813, false}, {otDisc, dtDVD5, 4814, true},      {otDisc, dtDVD9, 8704, false},
        {otDisc, dtDVD9, 8705, true},  {otISOImage, dtDVD5, 9999, false}, {otDVDFolder, dtDVD5, 9999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDIsOverCapacity(c.Target, c.Type, c.Position), c.Warn) << c.Target << " " << c.Position;
    EXPECT_EQ(DVDDiscCapacityMB(dtDVD5), 4813);
    EXPECT_EQ(DVDDiscCapacityMB(dtDVD9), 8704);
    EXPECT_EQ(DVDCapacityBytes(0), 4700000000LL);
    EXPECT_EQ(DVDCapacityBytes(1), 8400000000LL);
    EXPECT_EQ(DVDCapacityBytes(2), -1);
}

TEST(DVDCreateRules, MenuSecondsCountEachPageWithTheMusicUpToAMinute) {
    const std::vector<int> pages = {1, 2, 2};
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, DVDMenuPageDuration(0), true), 21);
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, DVDMenuPageDuration(25), true), 75);
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, DVDMenuPageDuration(90), true), 180);
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, DVDMenuPageDuration(60), true), 180);
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, DVDMenuPageDuration(5), true), 5 + 10 + 10);
    EXPECT_DOUBLE_EQ(DVDMenuSeconds(pages, 25, false), 0) << "no menu, no menu seconds";
}

TEST(DVDCreateRules, SpaceRuleNeedsTwiceTheSizeInTheWorkFolder) {
    struct TCase {
        const char* Name;
        int Target;
        double Need;
        int64_t FreeWork, FreeOut;
        bool Same;
        int Result;
    } cases[] = {
        {"disc, 3000 needed, 5000 free", otDisc, 3000, 5000, -1, false, 1},
        {"disc with room", otDisc, 2000, 5000, -1, false, 3},
        {"folder, same drive, short", otDVDFolder, 3000, 5000, 5000, true, 1},
        {"folder, same drive, room", otDVDFolder, 2000, 5000, 5000, true, 0},
        {"folder, other drive, work short", otDVDFolder, 3000, 2000, 9000, false, 1},
        {"folder, other drive, output short", otDVDFolder, 3000, 2000, 1000, false, 2},
        {"folder, other drive, room", otDVDFolder, 3000, 3000, 3000, false, 0},
        {"image, other drive, output short", otISOImage, 3000, 1000, 1000, false, 2},
        {"image, other drive, work short", otISOImage, 3000, 5000, 9000, false, 1},
        {"image, same drive, room", otISOImage, 2000, 5000, 5000, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDCheckSpace(c.Target, c.Need, c.FreeWork, c.FreeOut, c.Same), c.Result) << c.Name;
}

TEST(DVDCreateRules, TitleNamesAndTheImageSuffix) {
    EXPECT_EQ(DVDTitleName(0), "Slide0.mpg");
    EXPECT_EQ(DVDTitleName(12), "Slide12.mpg");
    for (const char* ok : {"/tmp/a.iso", "/tmp/B.ISO", "x.Iso"})
        EXPECT_TRUE(HasISOSuffix(ok)) << ok;
    for (const char* bad : {"/tmp/a.img", "/tmp/a.iso.bak", "iso", "/tmp/aiso", ""})
        EXPECT_FALSE(HasISOSuffix(bad)) << bad;
}

double RateOf(const uint32_t* w) {
    double d;
    std::memcpy(&d, w + 4, sizeof d);
    return d;
}

TEST(DVDCreateRules, EncodeWordsForPalAndNtsc) {
    const TDVDEncodeRecord pal = MakeDVDEncodeRecord(TTVSystem::PAL, TDVDAspect::Aspect16x9, vqHigh);
    EXPECT_EQ(pal.Words[0], engine::StrToFourCC("MP2V"));
    EXPECT_EQ(pal.Words[1], 720u);
    EXPECT_EQ(pal.Words[2], 576u);
    EXPECT_DOUBLE_EQ(RateOf(pal.Words), 25.0);
    EXPECT_EQ(pal.Words[6], 10112000u);
    EXPECT_EQ(pal.Words[14], 1u);
    EXPECT_EQ(pal.Words[15], 3u);
    EXPECT_EQ(pal.Words[18], engine::StrToFourCC("AC3"));
    EXPECT_EQ(pal.Words[19], 48000u);
    EXPECT_EQ(pal.Words[20], 2u);
    EXPECT_EQ(pal.Words[21], 128000u);
    EXPECT_EQ(pal.Words[27], engine::StrToFourCC("mpg2"));

    const TDVDEncodeRecord ntsc = MakeDVDEncodeRecord(TTVSystem::NTSC, TDVDAspect::Aspect4x3, vqLow);
    EXPECT_EQ(ntsc.Words[2], 480u);
    EXPECT_DOUBLE_EQ(RateOf(ntsc.Words), 30000.0 / 1001.0);
    EXPECT_EQ(ntsc.Words[6], 5120000u);
    EXPECT_EQ(ntsc.Words[14], 2u);
    EXPECT_EQ(ntsc.Words[15], 2u);

    // Words 3, 9, 10, 17, 25 and 26 keep the task's own values.
    uint32_t task[28];
    for (uint32_t i = 0; i < 28; ++i)
        task[i] = 1000 + i;
    ApplyDVDEncodeRecord(pal, task);
    for (int i : {3, 9, 10, 17, 25, 26})
        EXPECT_EQ(task[i], 1000u + i) << i;
    for (int i : {7, 8, 16, 22, 23})
        EXPECT_EQ(task[i], 0u) << i;
    EXPECT_EQ(task[2], 576u);
}

TEST(DVDCreateRules, BuildProgressOverItsSteps) {
    TDVDBuildProgress p;
    EXPECT_EQ(p.Report(0, 1, 4), 25);
    EXPECT_EQ(p.Report(1, 50, 100), 38) << "MulDiv(150, 100, 400) = 37.5 rounds up";
    EXPECT_EQ(p.Report(0, 3, 4), 75);
    EXPECT_EQ(p.Report(1, 100, 100), 100);
    EXPECT_EQ(p.Report(0, 0, 0), 100) << "a poll without figures keeps the value";
}

// The library sends its stages 1 to 5 (menus and subpictures in turn, page by page) and polls
// with stage 0 and no figures; the row only counts up.
TEST(DVDCreateRules, BuildProgressOverTheLibrarysStages) {
    TDVDBuildProgress p;
    const struct {
        int32_t Stage, Position, Total;
        int Percent;
    } steps[] = {{1, 0, 2, 0},      {1, 1, 2, 2},   {0, 0, 0, 2},      {2, 0, 200, 5},
                 {2, 100, 200, 20}, {3, 0, 2, 20},  {2, 150, 200, 27}, {3, 1, 2, 27},
                 {4, 0, 10, 35},    {4, 5, 10, 67}, {4, 10, 10, 100},  {5, 1, 1, 100}};
    for (const auto& k : steps)
        EXPECT_EQ(p.Report(k.Stage, k.Position, k.Total), k.Percent) << k.Stage << " " << k.Position;
}

TEST(DVDCreateRules, BurnEraseAndImageFigures) {
    EXPECT_EQ(DVDBurnPercent(5000, 10000, TAfterErase::Yes), 60);
    EXPECT_EQ(DVDBurnPercent(5000, 10000, TAfterErase::No), 50);
    EXPECT_EQ(DVDBurnPercent(10000, 10000, TAfterErase::Yes), 100);
    EXPECT_EQ(DVDBurnPercent(10000, 10000, TAfterErase::No), 100);
    EXPECT_EQ(DVDBurnPercent(0, 10000, TAfterErase::Yes), 20);
    EXPECT_EQ(DVDEraseTicks(5000, 10000), 10);
    EXPECT_EQ(DVDEraseTicks(10000, 10000), 20);
    EXPECT_EQ(DVDPercent(1, 8), 12) << "12.5 rounds to even";
    EXPECT_EQ(DVDPercent(3, 8), 38) << "37.5 rounds to even";
    EXPECT_EQ(DVDPercent(5, 0), 0);
}

TEST(DVDCreateRules, BurnResultLoggedAsItsLowByteSigned) {
    EXPECT_EQ(DVDBurnLogCode(300), 44);
    EXPECT_EQ(DVDBurnLogCode(255), -1);
    EXPECT_EQ(DVDBurnLogCode(6), 6);
    EXPECT_EQ(DVDBurnLogCode(-2), -2);
}

} // namespace

// Two builds that start in the same second each make a folder of their own; one that fails and
// removes its folder leaves the other's DVD. A folder of that name the user had is not taken.
TEST(DVDCreateRules, BuildsInTheSameSecondEachMakeAFolderOfTheirOwn) {
    TTestFolder parent("dvd-build-folders");
    const double when = EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0);
    std::filesystem::create_directories(parent.Path() + "/20260102030405-2/VIDEO_TS"); // the user's
    const std::string first = MakeDVDBuildFolder(parent.Path(), when);
    const std::string second = MakeDVDBuildFolder(parent.Path(), when);
    EXPECT_EQ(first, parent.Path() + "/20260102030405");
    EXPECT_EQ(second, parent.Path() + "/20260102030405-3");
    std::filesystem::create_directories(first + "/VIDEO_TS");
    std::ofstream(first + "/VIDEO_TS/VIDEO_TS.IFO") << "a finished DVD";
    ASSERT_TRUE(WideDeleteDirectory(second, 0, true)); // the second build failed
    EXPECT_TRUE(std::filesystem::exists(first + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_TRUE(std::filesystem::exists(parent.Path() + "/20260102030405-2/VIDEO_TS"));
    EXPECT_EQ(MakeDVDBuildFolder(parent.Path() + "/missing", when), "") << "no folder, no name";
}

namespace {
// The folder whose mkdir kills this process: the program's own mkdir of it is where the kill comes.
const char* gKillAtMkdir = nullptr;
} // namespace

extern "C" int mkdir(const char* Path, mode_t Mode) {
    if (gKillAtMkdir && std::strcmp(Path, gKillAtMkdir) == 0) raise(SIGKILL);
    return static_cast<int>(syscall(SYS_mkdirat, AT_FDCWD, Path, Mode));
}

// The run's DVD folder is noted before its mkdir. A name that is the user's own empty folder
// (the mkdir fails as existing) and a kill at that mkdir: the next start's clean-up leaves the
// user's folder, and every file of the user's, as they were.
TEST(DVDCreateRules, AKillAtTheBuildFoldersMkdirLeavesTheUsersFolder) {
    TTestFolder parent("dvd-build-kill");
    SetOwnTempRegister(parent.Path() + "/register");
    const double when = EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0);
    const std::string mine = parent.Path() + "/20260102030405";
    std::filesystem::create_directories(mine); // the user's, empty
    std::ofstream(parent.Path() + "/holiday.mp4") << "the user's clip";
    const std::string before = TreeSums(parent.Path());
    const pid_t pid = fork();
    if (pid == 0) {
        gKillAtMkdir = mine.c_str();
        auto* note = new TOwnFolderNote;
        MakeDVDBuildFolder(parent.Path(), when, note);
        _exit(0); // the kill did not come
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the mkdir was not reached";
    ASSERT_FALSE(FolderNames(parent.Path() + "/register").empty()) << "the killed run left no note";
    RemoveOwnTempLeftovers();
    std::filesystem::remove_all(parent.Path() + "/register");
    EXPECT_EQ(TreeSums(parent.Path()), before) << "before:\n" << before;
    EXPECT_TRUE(std::filesystem::is_directory(mine));
    SetOwnTempRegister("");
    TakeOwnTempNews();
}
