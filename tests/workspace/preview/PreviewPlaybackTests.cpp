// The main window's preview on the headless window layer with the player's clock moved by
// hand: snapshot names and formats, play, pause, seek and full screen.
#include "PreviewTestUtil.h"

#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "workspace/preview/PreviewPlayback.h"

#include <fstream>
#include <iterator>

using namespace workspace;
using namespace previewtest;

namespace {

std::string Head(const std::string& file, size_t n) {
    std::ifstream f(file, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), static_cast<std::streamsize>(n));
    return f ? s : std::string();
}

void Touch(const std::string& file) {
    std::ofstream(file) << "x";
}

class SnapshotNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = media::test::MakeTempFolder("snapname");
        ASSERT_FALSE(Dir.empty());
        MainConfig.Init(Dir + "/preview.ini", "");
    }
    void TearDown() override {
        MainConfig.Init("", "");
        media::test::RemoveFolder(Dir);
    }
    std::string Dir;
};

TEST_F(SnapshotNameTest, NamesCountUpAndNeverLeaveTheFolder) {
    const std::string folder = Dir + "/";
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "clip.mp4", "jpg"), folder + "clip.jpg");
    Touch(folder + "clip.jpg");
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "clip.mp4", "jpg"), folder + "clip_1.jpg");
    Touch(folder + "clip_1.jpg");
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "clip.mp4", "jpg"), folder + "clip_2.jpg");
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "clip.mp4", "bmp"), folder + "clip.bmp");
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "../../etc/evil.mp4", "bmp"), folder + "evil.bmp");
    EXPECT_EQ(TPreviewPlayback::SnapshotFileName(folder, "..", "bmp"), folder + "Snapshot.bmp");
}

TEST_F(SnapshotNameTest, TheFormatComesFromTheConfiguration) {
    struct {
        const char* Value; // nullptr: not set
        const char* Extension;
        int32_t Kind;
    } cases[] = {{nullptr, "jpg", 1}, {"jpg", "jpg", 1}, {"JPG", "JPG", 1},
                 {"bmp", "bmp", 0},   {"png", "bmp", 0}, {"", "bmp", 0}};
    for (const auto& c : cases) {
        if (c.Value) TPreviewPlayback::SetSnapshotFormat(c.Value);
        TSnapshotFormat f = TPreviewPlayback::SnapshotFormat();
        EXPECT_EQ(f.Extension, c.Extension) << (c.Value ? c.Value : "(none)");
        EXPECT_EQ(f.Kind, c.Kind);
    }
    MainConfig.WriteString("System", "SnapshotPath", Dir + "/shots");
    EXPECT_EQ(TPreviewPlayback::SnapshotFolder(), Dir + "/shots/");
}

TEST(PreviewTimeTest, BarAndTimeText) {
    EXPECT_EQ(TPreviewPlayback::BarPosition(0, 200, 4.0, 1.0), 50);
    EXPECT_EQ(TPreviewPlayback::BarPosition(10, 210, 0.0, 1.0), 10) << "no length: the minimum";
    EXPECT_DOUBLE_EQ(TPreviewPlayback::BarTime(50, 0, 200, 4.0), 1.0);
    EXPECT_EQ(TPreviewPlayback::TimeText(3725.4, 7200), "01:02:05/02:00:00");
}

// ---- playing ----------------------------------------------------------------------------------

class PlaybackTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(LoadPlayerWithManualClock());
        Dir = media::test::MakeTempFolder("preview");
        ASSERT_FALSE(Dir.empty());
        MainConfig.Init(Dir + "/preview.ini", "");
        MainConfig.WriteString("System", "SnapshotPath", Dir + "/shots");
        std::string clip = Clip();
        ASSERT_FALSE(clip.empty());
        Task =
            new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(clip, 0), "clip.mp4");
        Preview = std::make_unique<TPreviewPlayback>(View);
        Preview->OnStateChange = MakeEvent<&PlaybackTest::State>(this);
    }
    void TearDown() override {
        Preview.reset();
        MainConfig.Init("", "");
        media::test::RemoveFolder(Dir);
        ViewTest::TearDown();
        engine::SetMediaLibraryFolder("");
    }
    void State(engine::TMediaPlayer*, int32_t s) { States.push_back(s); }
    void Advance(double seconds) { AdvancePlayer(seconds); }
    // Whether the player stopped at the end; the clock runs on meanwhile, as the player's time
    // starts only once its first pictures are decoded, which a loaded machine delays.
    bool PlayedOut() {
        if (!States.empty() && States.back() == engine::psStopped) return true;
        Advance(0.05);
        return false;
    }

    std::string Dir;
    engine::TMediaTaskMgr Mgr;
    engine::TMediaBaseTask* Task = nullptr;
    std::unique_ptr<TPreviewPlayback> Preview;
    std::vector<int32_t> States;
};

TEST_F(PlaybackTest, SnapshotsOfAPlayingOrPausedPreviewNeverOverwrite) {
    std::string file;
    EXPECT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::NothingToTake);
    ASSERT_TRUE(Preview->PlaySelected(Task));
    EXPECT_TRUE(View->Visible());
    EXPECT_EQ(View->Player(), Preview->Player());
    EXPECT_EQ(View->GetDisplayResizeMode(), rmKeepAspect);
    EXPECT_NEAR(Preview->PlayLength(), 4.0, 0.1);
    ASSERT_TRUE(WaitForPlayStart(Preview->Player()));
    Advance(0.5);
    ASSERT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::Saved);
    EXPECT_EQ(file, Dir + "/shots/clip.jpg");
    EXPECT_EQ(Head(file, 2), "\xFF\xD8");
    ASSERT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::Saved);
    EXPECT_EQ(file, Dir + "/shots/clip_1.jpg");
    EXPECT_TRUE(Preview->KeyDown(VK_SPACE));
    EXPECT_TRUE(Preview->Paused());
    TPreviewPlayback::SetSnapshotFormat("tif");
    ASSERT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::Saved);
    EXPECT_EQ(file, Dir + "/shots/clip.bmp") << "an unknown format gives bmp";
    EXPECT_EQ(Head(file, 2), "BM");
    EXPECT_TRUE(Preview->KeyDown(VK_SPACE));
    EXPECT_TRUE(Preview->Playing());
    Preview->StopPreview();
    EXPECT_EQ(Preview->Player(), nullptr);
    EXPECT_EQ(View->Player(), nullptr);
    EXPECT_FALSE(View->Visible());
    EXPECT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::NothingToTake);
}

TEST_F(PlaybackTest, DeinterlacingAndMuteNeedAPreview) {
    Preview->SetDeinterlace(3);
    EXPECT_EQ(Preview->DeinterlaceMode(), 0) << "nothing previewed: none";
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Preview->SetDeinterlace(3);
    EXPECT_EQ(Preview->DeinterlaceMode(), 3);
    Preview->SetVolume(60);
    Preview->SetMuted(true);
    EXPECT_EQ(Preview->Volume(), 60) << "muting keeps the bar's volume for later";
    Preview->SetMuted(false);
    EXPECT_FALSE(Preview->Muted());
    Preview->StopPreview();
    Preview->SetDeinterlace(2);
    EXPECT_EQ(Preview->DeinterlaceMode(), 0);
}

TEST_F(PlaybackTest, AFolderThatCannotBeMadeIsReported) {
    Touch(Dir + "/file");
    MainConfig.WriteString("System", "SnapshotPath", Dir + "/file/shots");
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Advance(0.2);
    EXPECT_EQ(Preview->TakeSnapshot(), TSnapshotResult::FolderUnusable);
}

TEST_F(PlaybackTest, ASeekPausesAndResumesOnlyWhatPlayed) {
    SetWinClock(nullptr); // the release pumps for half a second of the system's clock
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Advance(0.2);
    Preview->SeekStart();
    EXPECT_TRUE(Preview->Paused());
    EXPECT_TRUE(Preview->Seeking());
    Preview->SeekChanging(1.0);
    Preview->SeekDone(2.0);
    EXPECT_FALSE(Preview->Seeking());
    EXPECT_TRUE(Preview->Playing());
    EXPECT_NEAR(Preview->Player()->GetPlayedTime(), 2.0, 0.1);
    Preview->PausePreview();
    Preview->SeekStart();
    Preview->SeekDone(1.0);
    EXPECT_TRUE(Preview->Paused()) << "a paused preview stays paused";
}

TEST_F(PlaybackTest, FullScreenKeepsThePlayerUntilItIsLeft) {
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Preview->SetFullScreen(true);
    EXPECT_TRUE(View->FullScreen());
    Preview->StopPreview();
    EXPECT_NE(Preview->Player(), nullptr) << "kept in full screen";
    EXPECT_TRUE(Preview->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(View->FullScreen());
    EXPECT_FALSE(View->Visible()) << "leaving with a stopped player hides the view";
    EXPECT_FALSE(Preview->KeyDown(VK_ESCAPE));
}

TEST_F(PlaybackTest, KeysReachThePreviewInFullScreen) {
    View->OnKeyDown = MakeEvent<&TPreviewPlayback::ViewKeyDown>(Preview.get());
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Preview->SetFullScreen(true);
    ASSERT_TRUE(View->Focused());
    Key(VK_SPACE, 0);
    EXPECT_TRUE(Preview->Paused());
    Key(VK_SPACE, 0);
    EXPECT_TRUE(Preview->Playing());
    Key(VK_ESCAPE, 0);
    EXPECT_FALSE(View->FullScreen()) << "Escape is the view's own in full screen";
    EXPECT_TRUE(Preview->KeyPressed());
}

TEST_F(PlaybackTest, PlayingToTheEndInFullScreenLeavesIt) {
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Preview->SetFullScreen(true);
    Advance(4.3);
    ASSERT_TRUE(PumpUntil([&] { return PlayedOut(); }));
    EXPECT_FALSE(Preview->FullScreen());
}

} // namespace

namespace {

TEST_F(PlaybackTest, TheViewGoingFirstLeavesThePreviewSafe) {
    ASSERT_TRUE(Preview->PlaySelected(Task));
    Advance(0.2);
    delete Form; // the view with it; the player's host window goes too
    Form = nullptr;
    View = nullptr;
    EXPECT_EQ(Preview->View(), nullptr);
    EXPECT_EQ(Preview->Player()->State(), engine::psStopped);
    EXPECT_FALSE(Preview->PlaySelected(Task));
    Preview->StopPreview();
    EXPECT_EQ(Preview->Player(), nullptr);
}

} // namespace

namespace {

std::string Truncated(const std::string& from, const std::string& to, double part) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(to, std::ios::binary) << bytes.substr(0, static_cast<size_t>(bytes.size() * part));
    return to;
}

TEST_F(PlaybackTest, BrokenOrPartialMediaPlayWhatTheyHave) {
    using media::test::TFixture;
    struct {
        std::string File;
        bool Picture;
    } cases[] = {
        {media::test::FixturePath(TFixture::AudioOnly), false},
        {media::test::FixturePath(TFixture::VideoOnly), true},
        {Truncated(media::test::FixturePath(TFixture::Mkv), Dir + "/broken.mkv", 0.6), true},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.File.empty());
        auto* task =
            new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(c.File, 0), "m.mkv");
        States.clear();
        ASSERT_TRUE(Preview->PlaySelected(task)) << c.File;
        Advance(0.3);
        ASSERT_TRUE(WaitForPlayStart(Preview->Player())) << c.File << " starts";
        std::string file;
        TSnapshotResult r = Preview->TakeSnapshot(&file);
        EXPECT_EQ(r, c.Picture ? TSnapshotResult::Saved : TSnapshotResult::NothingToTake) << c.File;
        Advance(2.2);
        EXPECT_TRUE(PumpUntil([&] { return PlayedOut(); }, 60)) << c.File << " ends";
        Preview->StopPreview();
    }
    Touch(Dir + "/not-media.mp4");
    auto* bad = new engine::TMediaBaseTask(
        Mgr.Tasks(), new engine::TMediaTaskVideoSource(Dir + "/not-media.mp4", 0), "not-media.mp4");
    EXPECT_FALSE(Preview->PlaySelected(bad));
    EXPECT_NE(Preview->Player()->State(), engine::psPlaying);
    EXPECT_EQ(Preview->TakeSnapshot(), TSnapshotResult::NothingToTake);
}

} // namespace
