// Reading the files being added on the worker: every kind of name, the bad ones among good ones,
// names the filesystem makes awkward, and the interface thread going on while the worker reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/MediaFixtures.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskSource.h"
#include "tests/platform/rtl/TestFiles.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/start/ProgramStart.h"
#include "workspace/tasks/MediaInfoReader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class MediaInfoReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        SetMediaLibraryFolder(VC_PROGRAM_DIR);
        Clip = media::test::FixturePath(media::test::TFixture::Mp4);
        ASSERT_FALSE(Clip.empty()) << "ffmpeg could not make the clip";
    }
    void TearDown() override {
        SetMediaLibraryFolder("");
        AppShutdown();
    }
    std::string Copy(const std::string& Name) {
        std::string to = Dir / Name;
        fs::copy_file(Clip, to, fs::copy_options::overwrite_existing);
        return to;
    }
    std::string Text(const std::string& Name, const std::string& Body) {
        std::string to = Dir / Name;
        std::ofstream(to) << Body;
        return to;
    }
    // Every result, in the order they were handed over.
    std::vector<TAddedFile> ReadAll(const std::vector<std::string>& Names, TAddOrigin Origin) {
        TMediaInfoReader reader;
        std::vector<TAddedFile> out;
        EXPECT_TRUE(
            ReadWhilePumping(reader, Names, 0, Origin, [&](TAddedFile& f) { out.push_back(std::move(f)); }));
        return out;
    }
    TTestFolder Dir{"vc-adding"};
    std::string Clip;
};

TEST_F(MediaInfoReaderTest, GoodFilesLoadAndBadOnesFailInTheirPlace) {
    fs::create_directories(Dir / "a folder");
    fs::create_directories(Dir / "folder.mp4");
    std::string gone = Copy("gone.mp4");
    fs::remove(gone);
    std::string dangling = Dir / "dangling.mp4";
    fs::create_symlink(Dir / "nowhere.mp4", dangling);
    struct Case {
        std::string Name;
        TAddedKind Kind;
        bool Loaded;
    } cases[] = {
        {Copy("plain.mp4"), TAddedKind::Media, true},
        {Copy("with spaces and 'quotes' \"too\".mp4"), TAddedKind::Media, true},
        {Copy("Fichier_été_видео_映像.mp4"), TAddedKind::Media, true},
        {Copy("no extension"), TAddedKind::Media, true},
        {Text("empty.mp4", ""), TAddedKind::Media, false},
        {Text("notes.avi", "this is not a video\n"), TAddedKind::Media, false},
        {gone, TAddedKind::Media, false},
        {dangling, TAddedKind::Media, false},
        {Dir / "folder.mp4", TAddedKind::Media, false},
        {Dir / "a folder", TAddedKind::Media, false},
        {Copy("movie.SWF"), TAddedKind::Flash, false},
        {Text("photo.jpg", "x"), TAddedKind::Picture, false},
        {Text("scan.BMP", "x"), TAddedKind::Picture, false},
        {Text("VTS_01_0.IFO", "x"), TAddedKind::DVDFile, false},
        {Text("disc.iso", "x"), TAddedKind::DiscImage, false},
        {Copy("last.mp4"), TAddedKind::Media, true},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A file without read permission stops only a user who is not the superuser.
    if (geteuid() != 0) {
        std::string locked = Copy("locked.mp4");
        fs::permissions(locked, fs::perms::none);
        all.push_back({locked, TAddedKind::Media, false});
    }
    std::vector<std::string> names;
    for (const Case& c : all)
        names.push_back(c.Name);
    std::vector<TAddedFile> got = ReadAll(names, TAddOrigin::Chosen);
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(all[i].Name);
        EXPECT_EQ(got[i].Index, static_cast<int>(i));
        EXPECT_EQ(got[i].Name, all[i].Name);
        EXPECT_EQ(got[i].Kind, all[i].Kind);
        bool loaded = got[i].Source && got[i].Source->Loaded;
        EXPECT_EQ(loaded, all[i].Loaded);
        if (got[i].Kind == TAddedKind::Media)
            ASSERT_TRUE(got[i].Source) << "a media file always has a source";
        if (loaded) {
            EXPECT_NEAR(got[i].Source->TotalTime, 2.0, 0.1);
            EXPECT_TRUE(got[i].Source->HasVideo);
            EXPECT_EQ(got[i].Source->FileName, all[i].Name);
        }
    }
}

TEST_F(MediaInfoReaderTest, OnlyADroppedFolderCountsAsAFolder) {
    fs::create_directories(Dir / "clips");
    EXPECT_EQ(TMediaInfoReader::Classify(Dir / "clips", TAddOrigin::Dropped), TAddedKind::Folder);
    EXPECT_EQ(TMediaInfoReader::Classify(Dir / "clips", TAddOrigin::Chosen), TAddedKind::Media);
    EXPECT_EQ(TMediaInfoReader::Classify(Copy("x.mp4"), TAddOrigin::Dropped), TAddedKind::Media);
}

// A loader the test holds: the worker waits inside it until let go.
std::mutex GateLock;
std::condition_variable Gate;
bool GateOpen = false;
std::atomic<int> Loads{0};
TMediaTaskVideoSource* HeldLoader(const std::string& Name, int Decoder) {
    ++Loads;
    std::unique_lock g(GateLock);
    Gate.wait(g, [] { return GateOpen; });
    return TMediaInfoReader::LoadSource(Name, Decoder);
}

int Ticks = 0;
void OpenGateLater(HWND, UINT, UINT_PTR, DWORD) {
    // The timer fires while the worker is held: the third tick lets it go.
    if (Loads > 0 && ++Ticks == 3) {
        std::lock_guard g(GateLock);
        GateOpen = true;
        Gate.notify_all();
    }
}

TEST_F(MediaInfoReaderTest, TheInterfaceThreadRunsItsMessagesWhileTheWorkerReads) {
    GateOpen = false;
    Loads = 0;
    Ticks = 0;
    TMediaInfoReader reader(&HeldLoader);
    std::string a = Copy("a.mp4"), b = Copy("b.mp4");
    UINT_PTR timer = SetTimer(nullptr, 0, 1, &OpenGateLater);
    std::vector<std::string> order;
    EXPECT_TRUE(ReadWhilePumping(reader, {a, b}, 0, TAddOrigin::Dropped, [&](TAddedFile& f) {
        order.push_back(f.Name);
        EXPECT_TRUE(f.Source && f.Source->Loaded);
    }));
    KillTimer(nullptr, timer);
    EXPECT_GE(Ticks, 3) << "timers ran while the worker read";
    EXPECT_EQ(order, (std::vector<std::string>{a, b}));
    EXPECT_EQ(Loads, 2);
}

TEST_F(MediaInfoReaderTest, StoppingDropsTheNamesNotReadYet) {
    GateOpen = false;
    Loads = 0;
    {
        TMediaInfoReader reader(&HeldLoader);
        reader.Start({Copy("a.mp4"), Copy("b.mp4"), Copy("c.mp4")}, 0, TAddOrigin::Chosen);
        while (Loads == 0)
            std::this_thread::yield();
        reader.RequestStop();
        {
            std::lock_guard g(GateLock);
            GateOpen = true;
            Gate.notify_all();
        }
        reader.Stop();
        EXPECT_LE(reader.TakeResults().size(), 1u);
        EXPECT_EQ(Loads, 1);
    }
}

TEST_F(MediaInfoReaderTest, AnEndedApplicationEndsTheReading) {
    TMediaInfoReader reader;
    Application->Terminate();
    int delivered = 0;
    std::vector<std::string> many(50, Copy("a.mp4"));
    EXPECT_FALSE(ReadWhilePumping(reader, many, 0, TAddOrigin::Chosen, [&](TAddedFile&) { ++delivered; }));
    EXPECT_LT(delivered, 50);
    Application->ResetTerminated();
}

} // namespace
