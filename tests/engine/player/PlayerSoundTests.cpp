// Sound: with a clock the test moves, the device plays what the clock allows and the played
// time follows the samples heard; through SDL2's disk driver, a real device takes the tone and
// the volume reaches its samples.
#include "PlayerTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

using namespace engine;
using namespace playertest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

using TSoundSink = void (*)(void*, const int16_t*, uint32_t, int32_t, int32_t, double);

std::string SoundFile() {
    return media::test::FixtureFolder() + "/player-sound-" + std::to_string(getpid()) + ".raw";
}

struct TSamples {
    size_t Count = 0, Loud = 0;
    void Add(int16_t v) {
        ++Count;
        Loud += v > 1000 || v < -1000;
    }
};

TSamples ReadSamples(const std::string& path) {
    TSamples s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    int16_t v;
    while (std::fread(&v, 2, 1, f) == 1)
        s.Add(v);
    std::fclose(f);
    return s;
}

// What the clock-driven device played, counted on the player's threads.
struct THeard {
    std::mutex Lock;
    TSamples Samples;
    static void Sink(void* user, const int16_t* s, uint32_t frames, int32_t channels, int32_t, double) {
        auto* heard = static_cast<THeard*>(user);
        std::lock_guard<std::mutex> g(heard->Lock);
        for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i)
            heard->Samples.Add(s[i]);
    }
    TSamples Copy() {
        std::lock_guard<std::mutex> g(Lock);
        return Samples;
    }
};

class PlayerSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", SoundFile().c_str(), 1);
        ASSERT_EQ(WinStartup(TWinBackendKind::Headless), TWinBackendKind::Headless);
        SetMediaLibraryFolder(VC_PROGRAM_DIR);
        LoadPlayer(PlayerTable);
        SetClock = reinterpret_cast<decltype(SetClock)>(
            GetProcAddress(PlayerTable.Handle.load(), "VPSetClockSource"));
        SetSink =
            reinterpret_cast<decltype(SetSink)>(GetProcAddress(PlayerTable.Handle.load(), "VPSetSoundSink"));
        ASSERT_TRUE(SetClock && SetSink);
    }
    void TearDown() override {
        if (SetClock) SetClock(nullptr, nullptr);
        if (SetSink) SetSink(nullptr, nullptr, 0, 0);
        WinShutdown();
        SetMediaLibraryFolder("");
        std::remove(SoundFile().c_str());
    }

    // Plays the clip on the real (disk) device until 0.5 s are played; what the device wrote,
    // read once the player has closed it.
    TSamples PlayOnTheDevice(int32_t volume) {
        std::string clip = FixturePath(TFixture::Mp4);
        EXPECT_FALSE(clip.empty());
        {
            TMediaPlayer p;
            EXPECT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
            p.SetVolume(volume);
            p.Play();
            // A bound against a hang only: a loaded machine may take long to play half a second.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (p.GetPlayedTime() < 0.5 && std::chrono::steady_clock::now() < until) {
                PumpAll();
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
            EXPECT_GE(p.GetPlayedTime(), 0.5);
            p.Stop();
        }
        return ReadSamples(SoundFile());
    }

    void (*SetClock)(double (*)(void*), void*) = nullptr;
    void (*SetSink)(TSoundSink, void*, int32_t, int32_t) = nullptr;
};

} // namespace

// The device takes samples only as the clock moves and only what was decoded: the played time
// is the time of the samples heard, however slowly the decoder keeps up.
TEST_F(PlayerSoundTest, TheSoundClockDrivesThePlayedTime) {
    SetClock(&ManualClock, nullptr);
    THeard heard;
    SetSink(&THeard::Sink, &heard, 44100, 2);
    TMediaPlayer p;
    ASSERT_TRUE(p.OpenFile(FixturePath(TFixture::Mp4), 0, nullptr, nullptr));
    p.Play();
    for (int step = 0; step < 20000 && p.GetPlayedTime() < 0.5; ++step) {
        ManualNow() = ManualNow() + 0.01;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        PumpAll();
    }
    p.Pause();
    const double played = p.GetPlayedTime();
    const TSamples s = heard.Copy();
    p.Stop();
    const double seconds = s.Count / (2.0 * 44100);
    ASSERT_GE(played, 0.5);
    // Both count the same samples, give or take where the clip's first sound is placed.
    EXPECT_NEAR(played, seconds, 0.03);
    EXPECT_GT(s.Loud, s.Count / 2); // the tone
}

TEST_F(PlayerSoundTest, ARealDeviceTakesTheToneAndVolumeZeroSilencesIt) {
    const struct {
        int32_t Volume;
        bool Loud;
    } cases[] = {{100, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Volume);
        TSamples s = PlayOnTheDevice(c.Volume);
        ASSERT_GT(s.Count, 0u);
        // At least 0.3 s of the tone; the device plays silence whenever its queue runs dry.
        if (c.Loud)
            EXPECT_GT(s.Loud / (2.0 * 44100), 0.3);
        else
            EXPECT_EQ(s.Loud, 0u);
    }
}
