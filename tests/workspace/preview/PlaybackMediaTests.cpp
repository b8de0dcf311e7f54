// The preview with media of every kind, on the headless window layer with the player's clock
// moved by hand: sound and picture in step over a minute, a DVD title, files that break while
// they play, and clips with one stream only.
#include "PreviewTestUtil.h"

#include "DvdFixture.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "workspace/preview/PreviewPlayback.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace workspace;
using namespace previewtest;

namespace {

using TSoundSink = void (*)(void*, const int16_t*, uint32_t, int32_t, int32_t, double);
using TSetSoundSink = void (*)(TSoundSink, void*, int32_t, int32_t);

TSetSoundSink SoundSinkSetter() {
    return reinterpret_cast<TSetSoundSink>(
        GetProcAddress(engine::PlayerTable.Handle.load(), "VPSetSoundSink"));
}

// What the clock-driven sound device played: where a tone starts after a tenth of a second of
// silence, as the clock time it was heard at and as its place among the samples played.
struct TSoundLog {
    struct TOnset {
        double HeardAt;
        uint64_t Sample;
    };
    std::mutex Lock;
    std::vector<TOnset> Onsets;
    uint64_t Quiet = 0; // silent samples just before the next one
    uint64_t Heard = 0; // samples played
    static void Sink(void* user, const int16_t* s, uint32_t frames, int32_t channels, int32_t rate,
                     double heardAt) {
        auto* log = static_cast<TSoundLog*>(user);
        std::lock_guard<std::mutex> g(log->Lock);
        for (uint32_t i = 0; i < frames; ++i) {
            const int v = std::abs(static_cast<int>(s[static_cast<size_t>(i) * channels]));
            if (v > 2000) {
                if (log->Quiet >= static_cast<uint64_t>(rate / 10))
                    log->Onsets.push_back({heardAt + double(i) / rate, log->Heard + i});
                log->Quiet = 0;
            } else if (v < 300) {
                ++log->Quiet;
            }
        }
        log->Heard += frames;
    }
    std::vector<TOnset> Copy() {
        std::lock_guard<std::mutex> g(Lock);
        return Onsets;
    }
};

// The test's clock, counting the reads of the player's own threads since it last moved.
struct TCountingClock {
    static std::atomic<int>& Reads() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::thread::id& TestThread() {
        static std::thread::id id;
        return id;
    }
    static double Now(void*) {
        if (std::this_thread::get_id() != TestThread()) ++Reads();
        return PlayerNow().load();
    }
};

// A minute of black with a white flash and a 1 kHz tone for the first fifth of every second;
// the sound at 48 kHz, so the 44.1 kHz device converts it.
std::string FlashClip() {
    return media::test::GeneratedFile(
        "preview-flash-60s.mp4",
        {"-f", "lavfi", "-i",
         "color=c=black:s=160x120:r=25:d=60,drawbox=c=white:t=fill:enable='lt(mod(t,1),0.2)'", "-f", "lavfi",
         "-i", "aevalsrc=exprs='if(lt(mod(t,1),0.2),0.5*sin(2*PI*1000*t),0)':s=48000:d=60", "-c:v", "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-shortest"});
}

std::string BmpSize(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    char h[26] = {};
    if (!f.read(h, sizeof h) || h[0] != 'B' || h[1] != 'M') return "not a bmp";
    int32_t w = 0, ht = 0;
    std::memcpy(&w, h + 18, 4);
    std::memcpy(&ht, h + 22, 4);
    return std::to_string(w) + "x" + std::to_string(std::abs(ht));
}

class MediaPlaybackTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(LoadPlayerWithManualClock());
        Dir = media::test::MakeTempFolder("previewmedia");
        ASSERT_FALSE(Dir.empty());
        MainConfig.Init(Dir + "/preview.ini", "");
        MainConfig.WriteString("System", "SnapshotPath", Dir + "/shots");
        MainConfig.WriteString("System", "SnapshotFormat", "bmp");
        Preview = std::make_unique<TPreviewPlayback>(View);
        Preview->OnStateChange = MakeEvent<&MediaPlaybackTest::State>(this);
        Preview->OnPosition = MakeEvent<&MediaPlaybackTest::Position>(this);
    }
    void TearDown() override {
        Preview.reset();
        if (TSetSoundSink set = SoundSinkSetter()) set(nullptr, nullptr, 0, 0);
        MainConfig.Init("", "");
        media::test::RemoveFolder(Dir);
        ViewTest::TearDown();
        engine::SetMediaLibraryFolder("");
    }
    void State(engine::TMediaPlayer*, int32_t s) { States.push_back(s); }
    void Position(engine::TMediaPlayer*, double played, double) { Positions.push_back(played); }
    bool Stopped() const { return !States.empty() && States.back() == engine::psStopped; }
    engine::TMediaBaseTask* FileTask(const std::string& file) {
        return new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(file, 0),
                                          WideExtractFileName(file));
    }
    void Advance(double seconds, double step = 0.02) {
        for (double done = 0; done < seconds - 1e-9; done += step) {
            PlayerNow() = PlayerNow() + step;
            for (int i = 0; i < 3; ++i) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 3, QS_ALLINPUT);
                Pump();
            }
        }
    }
    // Plays on until the player stops (false when it does not within the given play time).
    bool PlayToTheEnd(double atMost) {
        for (double t = 0; t < atMost && !Stopped(); t += 0.1)
            Advance(0.1, 0.05);
        // A loaded machine starts the player's time late: the clock runs on while waiting.
        return PumpUntil([&] {
            if (Stopped()) return true;
            Advance(0.05, 0.05);
            return false;
        });
    }
    uint32_t ViewCentre() {
        TWinPaintTarget t;
        RECT rc{};
        if (!GetWindowPaintTarget(View->Handle(), TWinArea::Client, t)) return 0;
        GetClientRect(View->Handle(), &rc);
        return t.Surface->Pixel(t.Origin.X + rc.Right / 2, t.Origin.Y + rc.Bottom / 2) & 0xFFFFFF;
    }

    std::string Dir;
    engine::TMediaTaskMgr Mgr;
    std::unique_ptr<TPreviewPlayback> Preview;
    std::vector<int32_t> States;
    std::vector<double> Positions;
};

// The clock moves in small steps around each flash and larger ones between; at every step the
// picture on the view is read once the player has looked at the clock. The test may run the clock
// faster than sound is decoded: the device then runs dry and plays on later, as a real one does,
// and the picture has to wait for it.
TEST_F(MediaPlaybackTest, SoundAndPictureStayInStepOverAMinute) {
    TSetSoundSink setSink = SoundSinkSetter();
    ASSERT_TRUE(setSink);
    auto setClock = reinterpret_cast<void (*)(double (*)(void*), void*)>(
        GetProcAddress(engine::PlayerTable.Handle.load(), "VPSetClockSource"));
    ASSERT_TRUE(setClock);
    TCountingClock::TestThread() = std::this_thread::get_id();
    setClock(&TCountingClock::Now, nullptr);
    struct TRestore {
        decltype(setClock) Set;
        ~TRestore() { Set(&PlayerClock, nullptr); }
    } restore{setClock};
    TSoundLog sound;
    setSink(&TSoundLog::Sink, &sound, 44100, 2);
    const std::string clip = FlashClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(Preview->PlaySelected(FileTask(clip)));
    ASSERT_NEAR(Preview->PlayLength(), 60.0, 0.1);
    engine::TMediaPlayer* player = Preview->Player();

    std::vector<double> flashes; // clock times a white picture first shows after black
    bool white = true;           // the first second opens with a flash: not counted
    for (int steps = 0; steps < 20000 && player->GetPlayedTime() < 59.6 && !Stopped(); ++steps) {
        const double played = player->GetPlayedTime();
        const double toNext = std::ceil(played) - played;
        // Never a large step across a second: the flash is read at 10 ms steps around it.
        const double step = toNext < 0.15 || toNext > 0.9 ? 0.01 : 0.1;
        TCountingClock::Reads() = 0;
        PlayerNow() = PlayerNow() + step;
        // The player's threads read the clock every few milliseconds while it plays: after a
        // few reads the picture due has been handed to the window, which shows it meanwhile.
        // A loaded machine gets more reads and time, so a late picture is the player's fault.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (TCountingClock::Reads() < 12 && std::chrono::steady_clock::now() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            Pump();
        }
        Pump();
        const uint32_t px = ViewCentre();
        const bool nowWhite = ((px >> 8) & 255) > 160;
        if (nowWhite && !white) flashes.push_back(PlayerNow());
        white = nowWhite;
    }
    Preview->StopPreview();
    std::vector<TSoundLog::TOnset> onsets = sound.Copy();
    ASSERT_GE(onsets.size(), 58u) << "a tone every second from the second one";
    ASSERT_GE(flashes.size(), 58u) << "a flash every second from the second one";
    // Each tone is heard with its flash, whatever the clock did meanwhile.
    double worst = 0;
    for (size_t i = 0; i < onsets.size(); ++i) {
        double best = 1e9;
        for (double f : flashes)
            if (std::abs(f - onsets[i].HeardAt) < std::abs(best)) best = f - onsets[i].HeardAt;
        EXPECT_LE(std::abs(best), 0.040) << "tone " << i + 1;
        worst = std::max(worst, std::abs(best));
        // A second of sound is a second of samples at the device's rate after conversion.
        EXPECT_NEAR(static_cast<double>(onsets[i].Sample) / 44100.0, static_cast<double>(i + 1), 0.005)
            << "tone " << i + 1;
    }
    RecordProperty("WorstOffsetMs", static_cast<int>(worst * 1000));
}

// A DVD title, opened as the task list opens one, plays like a file: its length, ticks, a
// snapshot of the whole picture and the end.
TEST_F(MediaPlaybackTest, ADvdTitlePlaysLikeAFile) {
    const auto& fx = dvdtest::DvdFixture();
    ASSERT_TRUE(fx.Ok) << fx.Error;
    for (int title = 0; title < 2; ++title) {
        SCOPED_TRACE("title " + std::to_string(title));
        auto* task = new engine::TMediaBaseTask(
            Mgr.Tasks(), new engine::TMediaTaskDVDSource(fx.Root, nullptr, -1, title, 0), "Title");
        States.clear();
        Positions.clear();
        ASSERT_TRUE(Preview->PlaySelected(task));
        EXPECT_NEAR(Preview->PlayLength(), fx.Titles[title].Seconds, 0.3);
        // MPEG-2 pictures take longer to decode: the clock waits for the first ones.
        PumpUntil([&] {
            if (Positions.size() >= 3) return true;
            Advance(0.1);
            return false;
        });
        ASSERT_GE(Positions.size(), 3u);
        EXPECT_GT(Positions.back(), 0.1);
        const uint32_t px = ViewCentre();
        EXPECT_NE(px, 0u) << "a picture shows";
        std::string file;
        ASSERT_EQ(Preview->TakeSnapshot(&file), TSnapshotResult::Saved);
        EXPECT_EQ(BmpSize(file), "720x576");
        EXPECT_TRUE(PlayToTheEnd(fx.Titles[title].Seconds + 1));
        Preview->StopPreview();
    }
}

// The file is cut short on disk while it plays: the preview plays what was read and ends.
TEST_F(MediaPlaybackTest, AFileCutWhilePlayingEndsCleanly) {
    const std::string file = Dir + "/cut-while-playing.mp4";
    ASSERT_TRUE(std::filesystem::copy_file(Clip(), file));
    ASSERT_TRUE(Preview->PlaySelected(FileTask(file)));
    Advance(0.5);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
    EXPECT_TRUE(PlayToTheEnd(6));
    EXPECT_EQ(Preview->Player()->State(), engine::psStopped);
    EXPECT_EQ(Preview->TakeSnapshot(), TSnapshotResult::NothingToTake);
    // Cut before its index, it no longer opens: the player stays closed.
    EXPECT_FALSE(Preview->PlaySelected(Preview->PreviewTask()));
    EXPECT_FALSE(Preview->Playing());
    EXPECT_EQ(Preview->TakeSnapshot(), TSnapshotResult::NothingToTake);
}

// Bytes in the middle of the file are overwritten: the damaged part is passed over, the rest
// plays and the preview reaches the end of the clip.
TEST_F(MediaPlaybackTest, AFileDamagedInTheMiddlePlaysToItsEnd) {
    const std::string file = Dir + "/damaged.mp4";
    ASSERT_TRUE(std::filesystem::copy_file(Clip(), file));
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = static_cast<std::streamoff>(std::filesystem::file_size(file));
        f.seekp(size * 2 / 5);
        for (std::streamoff i = 0; i < size / 10; ++i)
            f.put(static_cast<char>((i * 7919) & 255));
    }
    ASSERT_TRUE(Preview->PlaySelected(FileTask(file)));
    EXPECT_TRUE(PlayToTheEnd(6));
    ASSERT_FALSE(Positions.empty());
    EXPECT_GT(Positions.back(), 3.0) << "the part after the damage plays too";
}

// One stream only: a silent clip shows its picture and snapshots; a sound-only clip plays
// to its end with no picture to take, through the sound device and on the silent clock.
TEST_F(MediaPlaybackTest, ClipsWithoutSoundOrWithoutPicture) {
    const std::string silent = media::test::GeneratedFile(
        "preview-silent.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-c:v",
                               "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const std::string tone = media::test::GeneratedFile(
        "preview-tone.m4a",
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "aac"});
    ASSERT_FALSE(silent.empty() || tone.empty());
    TSoundLog sound;
    for (bool device : {false, true}) {
        if (device) SoundSinkSetter()(&TSoundLog::Sink, &sound, 44100, 2);
        for (const std::string& file : {silent, tone}) {
            SCOPED_TRACE(file + (device ? " with a sound device" : " on the silent clock"));
            const bool picture = file == silent;
            States.clear();
            Positions.clear();
            ASSERT_TRUE(Preview->PlaySelected(FileTask(file)));
            EXPECT_NEAR(Preview->PlayLength(), 2.0, 0.1);
            Advance(0.4);
            ASSERT_TRUE(WaitForPlayStart(Preview->Player()));
            EXPECT_EQ(Preview->TakeSnapshot(),
                      picture ? TSnapshotResult::Saved : TSnapshotResult::NothingToTake);
            EXPECT_TRUE(PlayToTheEnd(6));
            ASSERT_FALSE(Positions.empty());
            EXPECT_GT(Positions.back(), 1.7);
            Preview->StopPreview();
        }
    }
    std::lock_guard<std::mutex> g(sound.Lock);
    EXPECT_GT(sound.Heard, 44100u * 3 / 2) << "the tone went through the device";
}

} // namespace
