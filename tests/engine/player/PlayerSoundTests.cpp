// Sound through SDL2's disk driver, which takes samples at the pace of a real device and
// writes them to a file: the sound's clock drives the played time, and the volume reaches the
// samples. Runs for about half a second of real time.
#include "PlayerTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using namespace engine;
using namespace playertest;
using media::test::FixturePath;
using media::test::TFixture;

namespace {

std::string SoundFile() {
    return media::test::FixtureFolder() + "/player-sound-" + std::to_string(getpid()) + ".raw";
}

struct TSamples {
    size_t Count = 0, Loud = 0;
};

TSamples ReadSamples(const std::string& path) {
    TSamples s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    int16_t v;
    while (std::fread(&v, 2, 1, f) == 1) {
        ++s.Count;
        s.Loud += v > 1000 || v < -1000;
    }
    std::fclose(f);
    return s;
}

class PlayerSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", SoundFile().c_str(), 1);
        ASSERT_EQ(WinStartup(TWinBackendKind::Headless), TWinBackendKind::Headless);
        SetMediaLibraryFolder(VC_PROGRAM_DIR);
    }
    void TearDown() override {
        WinShutdown();
        SetMediaLibraryFolder("");
        std::remove(SoundFile().c_str());
    }

    // Plays the clip at a volume for about 0.5 s; the samples the device took.
    TSamples PlayFor(int32_t volume, double& played) {
        std::string clip = FixturePath(TFixture::Mp4);
        EXPECT_FALSE(clip.empty());
        TMediaPlayer p;
        EXPECT_TRUE(p.OpenFile(clip, 0, nullptr, nullptr));
        p.SetVolume(volume);
        p.Play();
        EXPECT_TRUE(PumpUntil([&] { return p.GetPlayedTime() >= 0.5; }));
        p.Pause();
        played = p.GetPlayedTime();
        TSamples s = ReadSamples(SoundFile());
        p.Stop();
        return s;
    }
};

} // namespace

TEST_F(PlayerSoundTest, TheSoundClockDrivesThePlayedTime) {
    double played = 0;
    TSamples s = PlayFor(100, played);
    double heard = s.Count / (2.0 * 44100); // stereo samples
    ASSERT_GT(heard, 0.3);
    // What was taken from the queue is what was played, give or take the device's buffer.
    EXPECT_NEAR(played, heard, 0.1);
    EXPECT_GT(s.Loud, s.Count / 4); // the tone
}

TEST_F(PlayerSoundTest, VolumeZeroIsSilent) {
    double played = 0;
    TSamples s = PlayFor(0, played);
    ASSERT_GT(s.Count, 0u);
    EXPECT_EQ(s.Loud, 0u);
}
