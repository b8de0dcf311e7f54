// The preview player on the headless window layer with a clock moved by hand: position
// messages while playing, pause, seeking to the picture, play ranges, the host window's end,
// live processing of the shown pictures, and the display resize modes.
#include "PlayerTestUtil.h"

#include <cmath>

using namespace engine;
using namespace playertest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

struct TEvents {
    std::vector<int32_t> States;
    std::vector<double> Positions;
    int Notifies = 0;
    void State(TMediaPlayer*, int32_t s) { States.push_back(s); }
    void Position(TMediaPlayer*, double played, double) { Positions.push_back(played); }
    void Notify(TMediaPlayer*) { ++Notifies; }
    void Attach(TMediaPlayer& p) {
        p.OnStateChange = MakeEvent<&TEvents::State>(this);
        p.OnPosition = MakeEvent<&TEvents::Position>(this);
        p.OnPlayerNotify = MakeEvent<&TEvents::Notify>(this);
    }
};

constexpr double Frame = 1.0 / 25;

} // namespace

TEST_F(PlayerTest, PositionTicksRiseWhilePlayingAndStopWhilePaused) {
    std::string clip = FixturePath(TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    EXPECT_EQ(p.State(), psOpened);
    EXPECT_NEAR(p.GetMovieLength(), 2.0, 0.1);
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    ASSERT_NE(view, 0u);
    EXPECT_EQ(p.FirstView(), view);
    ASSERT_TRUE(p.GetPlayerHwnd(view));

    p.Play();
    EXPECT_EQ(p.State(), psPlaying);
    EXPECT_NEAR(p.PlayLength(), 2.0, 0.1);
    // The clock starts with the first picture; the first tick says so.
    ASSERT_TRUE(PumpUntil([&] { return !ev.Positions.empty(); }));
    Advance(0.6, 0.02, &p);
    ASSERT_GE(ev.Positions.size(), 4u);
    for (size_t i = 1; i < ev.Positions.size(); ++i)
        EXPECT_GE(ev.Positions[i], ev.Positions[i - 1]);
    EXPECT_GT(ev.Positions.back(), ev.Positions.front());
    EXPECT_NEAR(p.GetPlayedTime(), 0.6, 2 * Frame);
    // The pattern is on screen: not black.
    ASSERT_TRUE(PumpUntil([&] { return ViewMean(p, view) > 40; }));

    p.Pause();
    EXPECT_EQ(p.State(), psPaused);
    PumpAll();
    size_t ticks = ev.Positions.size();
    double paused = p.GetPlayedTime();
    Advance(0.5);
    EXPECT_EQ(ev.Positions.size(), ticks);
    EXPECT_DOUBLE_EQ(p.GetPlayedTime(), paused);

    p.Resume(); // pictures are queued already: the clock goes on at once
    Advance(0.3, 0.02, &p);
    EXPECT_GT(ev.Positions.size(), ticks);
    EXPECT_NEAR(p.GetPlayedTime(), paused + 0.3, 2 * Frame);
}

TEST_F(PlayerTest, SeekingReadsTheTimeWithinOneFrame) {
    std::string clip = FourSecondClip();
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    ASSERT_NE(view, 0u);

    p.SyncSeek(2.0, -1);
    EXPECT_NEAR(p.GetPlayedTime(), 2.0, Frame);
    EXPECT_GT(ViewMean(p, view), 40); // the picture at 2 s is shown on return
    p.Seek(1.0, 0);                   // while not playing
    EXPECT_NEAR(p.GetPlayedTime(), 1.0, Frame);

    p.Play();
    ASSERT_TRUE(PumpUntil([&] { return !ev.Positions.empty(); }));
    Advance(0.2);
    size_t ticks = ev.Positions.size();
    p.Seek(2.0, -1); // while playing: the clock waits for the picture, then goes on from it
    EXPECT_NEAR(p.GetPlayedTime(), 2.0, Frame);
    ASSERT_TRUE(PumpUntil([&] { return ev.Positions.size() > ticks; }));
    Advance(0.2);
    EXPECT_NEAR(p.GetPlayedTime(), 2.2, 2 * Frame);
}

TEST_F(PlayerTest, APlayRangeEndsAtItsEndWithTheEndMessage) {
    std::string clip = FourSecondClip();
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    p.CreateView(Host, RECT{0, 0, 160, 120}, nullptr, 1);
    p.SetPlayRange(1.0, 0.5);
    EXPECT_DOUBLE_EQ(p.PlayStart(), 1.0);
    EXPECT_DOUBLE_EQ(p.PlayLength(), 0.5);
    p.Play();
    EXPECT_NEAR(p.GetPlayedTime(), 0.0, Frame); // played time counts from the range's start
    ASSERT_TRUE(PumpUntil([&] { return !ev.Positions.empty(); }));
    Advance(0.7);
    ASSERT_TRUE(PumpUntil([&] { return p.State() == psStopped; }));
    bool sawEnd = false;
    for (auto& [msg, wp] : Log.Messages)
        sawEnd |= msg == WM_PLAYERNOTIFY && wp == 2;
    EXPECT_TRUE(sawEnd);
    EXPECT_EQ(ev.States.back(), psStopped);
    EXPECT_FALSE(ev.Positions.empty());
    EXPECT_LE(ev.Positions.back(), 0.5 + 1e-6);

    // A range without a length takes the movie's.
    p.SetPlayRange(0.5, 0);
    EXPECT_NEAR(p.PlayLength(), p.GetMovieLength(), 1e-9);
}

TEST_F(PlayerTest, DestroyingTheHostWhilePlayingStopsAndRestoresItsProcedure) {
    std::string clip = FixturePath(TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    EXPECT_EQ(p.SubclassedWindow(), Host);
    EXPECT_NE(GetWindowLongPtr(Host, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&HostProc));
    p.Play();
    Advance(0.2);
    DestroyWindow(Host);
    EXPECT_EQ(p.State(), psStopped);
    EXPECT_TRUE(Log.ProcWasRestoredAtNcDestroy);
    EXPECT_EQ(p.SubclassedWindow(), nullptr);
    Advance(0.2); // nothing reaches the gone window
}

TEST_F(PlayerTest, TwoPlayersOnOneHostEachHearTheirOwnMessages) {
    std::string clip = FixturePath(TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    TMediaPlayer first, second;
    TEvents a, b;
    a.Attach(first);
    b.Attach(second);
    ASSERT_TRUE(first.OpenFile(clip, 0, nullptr, nullptr));
    ASSERT_TRUE(second.OpenFile(clip, 0, nullptr, nullptr));
    first.CreateView(Host, RECT{0, 0, 160, 120}, nullptr, 1);
    second.CreateView(Host, RECT{160, 0, 320, 120}, nullptr, 1);
    EXPECT_EQ(second.SubclassedWindow(), Host);
    first.SetPlayRange(0, 0.3);
    second.SetPlayRange(0, 0.9);
    first.Play();
    second.Play();
    ASSERT_TRUE(PumpUntil([&] { return !a.Positions.empty() && !b.Positions.empty(); }));
    Advance(0.5);
    ASSERT_TRUE(PumpUntil([&] { return first.State() == psStopped; }));
    EXPECT_EQ(second.State(), psPlaying); // the first's end was not taken for the second's
    Advance(0.6);
    ASSERT_TRUE(PumpUntil([&] { return second.State() == psStopped; }));
    EXPECT_LE(a.Positions.back(), 0.3 + 1e-6);
    EXPECT_GT(b.Positions.back(), 0.3);
}

TEST_F(PlayerTest, BrightnessOnTheProcessingHandleShowsInTheNextPicture) {
    std::string clip = FixturePath(TFixture::VideoOnly);
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    p.SyncSeek(0, -1);
    double before = ViewMean(p, view);
    ASSERT_GT(before, 20);
    TIntf<TVideoMediaProcessor> proc(p.CreateVideoProcessor(view));
    ASSERT_NE(proc->GetHandle(), 0u);
    EXPECT_FALSE(proc->OwnsHandle());
    proc->SetBrightness(60);
    p.StepForward();
    EXPECT_GT(ViewMean(p, view), before + 40);
    EXPECT_NEAR(p.GetPlayedTime(), Frame, 1e-6); // one picture on
    proc->SetBrightness(0);
    p.StepForward();
    EXPECT_NEAR(ViewMean(p, view), before, 10);
}

TEST_F(PlayerTest, DisplayResizeModesPlaceThePicture) {
    std::string clip = FixturePath(TFixture::VideoOnly); // 320x240
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 400, 200}, nullptr, 0);
    p.SyncSeek(0.5, -1);
    struct TCase {
        int32_t Mode;
        int X;
        bool Black;
    };
    // A 4:3 picture in a 2:1 view: fitted whole it is 267 wide (bars of 66); as 16:9 it is 356
    // wide (bars of 22); letter box and pan and scan fill the width and cut the height.
    const TCase cases[] = {{0, 5, false},  {1, 5, true},  {1, 80, false}, {2, 15, true},
                           {2, 30, false}, {3, 60, true}, {4, 5, false},  {5, 5, false}};
    for (const TCase& c : cases) {
        p.SetDisplayResizeMode(view, c.Mode);
        EXPECT_EQ(p.GetDisplayResizeMode(view), c.Mode);
        p.Update();
        bool black = true; // the whole column
        for (int y = 0; y < 200; ++y)
            black &= (ViewPixel(p, view, c.X, y) & 0xFFFFFF) == 0;
        EXPECT_EQ(black, c.Black) << "mode " << c.Mode << " at " << c.X;
    }
    RECT crop{};
    ASSERT_TRUE(p.GetCropRect(view, crop));
    EXPECT_EQ(crop.Right - crop.Left, 320);
    EXPECT_EQ(crop.Bottom - crop.Top, 240);
}

TEST_F(PlayerTest, OpeningTwoFailedDecodersGivesStateClosed) {
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    EXPECT_TRUE(p.Open(nullptr, nullptr));
    EXPECT_EQ(p.State(), psClosed);
    ASSERT_EQ(ev.States.size(), 1u);
    EXPECT_EQ(ev.States[0], psClosed);
    EXPECT_FALSE(p.OpenFile("/nonexistent/clip.mp4", 0, nullptr, nullptr));
    EXPECT_EQ(p.State(), psClosed);
}

TEST_F(PlayerTest, ShowWindowNoAnimationPutsTheSettingBack) {
    ANIMATIONINFO on;
    on.iMinAnimate = 1;
    SystemParametersInfo(SPI_SETANIMATION, sizeof on, &on, 0);
    TMediaPlayer::ShowWindowNoAnimation(Host, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(Host));
    ANIMATIONINFO now;
    SystemParametersInfo(SPI_GETANIMATION, sizeof now, &now, 0);
    EXPECT_EQ(now.iMinAnimate, 1);
}

TEST_F(PlayerTest, CropChangesAndPositionMessagesReachTheEventsAndTheNotifyWindow) {
    std::string clip = FixturePath(TFixture::VideoOnly);
    ASSERT_FALSE(clip.empty());
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    HWND notify = CreateWindowEx(0, "PlayerTestHost", "notify", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    p.NotifyWindow = notify;
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    auto setCrop =
        reinterpret_cast<int32_t (*)(uint32_t, uint32_t, const RECT*)>(PlayerTable.Entries[vpSetCropRect]);
    ASSERT_TRUE(setCrop);
    RECT crop{10, 20, 110, 120};
    ASSERT_EQ(setCrop(p.Handle(), view, &crop), 1);
    ASSERT_TRUE(PumpUntil([&] { return ev.Notifies == 1; }));
    RECT got{};
    ASSERT_TRUE(p.GetCropRect(view, got));
    EXPECT_EQ(got.Left, 10);
    EXPECT_EQ(got.Bottom, 120);

    // A tick while not playing fires nothing but still reaches the notify window.
    PostMessage(Host, WM_PLAYERNOTIFY, 1, 0);
    PumpAll();
    EXPECT_TRUE(ev.Positions.empty());
    size_t copies = 0;
    for (auto& [msg, wp] : Log.Messages)
        copies += msg == WM_PLAYERNOTIFY || msg == WM_PLAYERCHANGED;
    EXPECT_EQ(copies, 4u); // each message on the host's own procedure and on the notify window

    // Waiting while pumping takes the ticks out of the queue without dispatching them.
    p.Play();
    p.Pause();
    PostMessage(Host, WM_PLAYERNOTIFY, 1, 0);
    size_t before = Log.Messages.size();
    p.WaitPumping(30);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, Host, WM_PLAYERNOTIFY, WM_PLAYERNOTIFY, PM_NOREMOVE));
    EXPECT_EQ(Log.Messages.size(), before);
    DestroyWindow(notify);
}

TEST_F(PlayerTest, OpeningWhilePlayingPlaysOnAndSoundAloneEndsOnTheSilentClock) {
    std::string clip = FixturePath(TFixture::Mp4), sound = FixturePath(TFixture::AudioOnly);
    ASSERT_FALSE(clip.empty() || sound.empty());
    TMediaPlayer p;
    TEvents ev;
    ev.Attach(p);
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    p.CreateView(Host, RECT{0, 0, 160, 120}, nullptr, 1);
    p.Play();
    ASSERT_TRUE(PumpUntil([&] { return !ev.Positions.empty(); }));
    ASSERT_TRUE(p.OpenFile(sound, 0, nullptr, nullptr));
    EXPECT_EQ(p.State(), psPlaying);
    EXPECT_EQ(p.FileName(), sound);
    EXPECT_EQ(p.VideoInfo()[0], 0u);
    EXPECT_EQ(p.AudioInfo()[0], 44100u);
    Advance(2.2, 0.05);
    ASSERT_TRUE(PumpUntil([&] { return p.State() == psStopped; }));
    EXPECT_GT(ev.Positions.size(), 12u); // about ten a second
}

TEST_F(PlayerTest, BrokenFilesGiveACleanFailureOrPlayToTheirEnd) {
    std::string dir = media::test::MakeTempFolder("player");
    std::string garbage = dir + "/garbage.mp4", cut = dir + "/cut.mkv";
    if (FILE* f = std::fopen(garbage.c_str(), "wb")) {
        for (int i = 0; i < 5000; ++i)
            std::fputc((i * 7919) & 255, f);
        std::fclose(f);
    }
    std::string whole = FixturePath(TFixture::Mkv);
    ASSERT_FALSE(whole.empty());
    {
        FILE* in = std::fopen(whole.c_str(), "rb");
        FILE* out = std::fopen(cut.c_str(), "wb");
        ASSERT_TRUE(in && out);
        std::vector<char> bytes(1 << 20);
        size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fwrite(bytes.data(), 1, n * 6 / 10, out);
        std::fclose(in);
        std::fclose(out);
    }
    TMediaPlayer p;
    EXPECT_FALSE(p.OpenFile(garbage, 0, nullptr, nullptr));
    EXPECT_EQ(p.State(), psClosed);
    p.Play(); // nothing to play: no crash, no end message
    // A file cut short opens from what is left and plays to the end its header gives.
    ASSERT_TRUE(p.OpenFile(cut, 0, nullptr, nullptr));
    p.CreateView(Host, RECT{0, 0, 160, 120}, nullptr, 1);
    p.Play();
    // The clock runs on past the end; a loaded machine only needs more real time to get there.
    EXPECT_TRUE(PumpUntil([&] {
        Advance(0.1, 0.05);
        return p.State() != psPlaying;
    }));
    EXPECT_EQ(p.State(), psStopped);
    media::test::RemoveFolder(dir);
}

TEST_F(PlayerTest, ASnapshotAfterASynchronousSeekIsThePictureShown) {
    std::string clip = FixturePath(TFixture::VideoOnly);
    ASSERT_FALSE(clip.empty());
    std::string dir = media::test::MakeTempFolder("player");
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    p.SyncSeek(0, -1);
    TIntf<TVideoMediaProcessor> proc(p.CreateVideoProcessor(view));
    ASSERT_TRUE(proc->SaveSnapshot(dir + "/shot.bmp", 0, -1));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/shot.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 54 + 320 * 240 * 3); // the whole picture, not the view's copy
    media::test::RemoveFolder(dir);
}

TEST_F(PlayerTest, OpenFileTakesTheSoundBlockBeforeThePictureBlock) {
    std::string clip = FixturePath(TFixture::Mp4);
    ASSERT_FALSE(clip.empty());
    // A stream-copy block given to the sound only: the player cannot play copied packets, so if
    // it reached the picture decoder instead no picture would show.
    uint32_t copy[9] = {0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0};
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(clip, 0, copy, nullptr));
    uint32_t view = p.CreateView(Host, RECT{0, 0, 320, 240}, nullptr, 0);
    p.SyncSeek(0.5, -1);
    EXPECT_GT(ViewMean(p, view), 40);
}
