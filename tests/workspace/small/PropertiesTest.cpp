// The properties window on the headless display: filled from a task over a generated clip and
// over sources with chosen values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/MediaFixtures.h"
#include "controls/FSButton.h"
#include "controls/FSEdit.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "tests/platform/vcl/VclTestInput.h"
#include "tests/workspace/services/PrjTestEnv.h"
#include "vcl/Application.h"
#include "workspace/small/Properties.h"
#include "workspace/start/ProgramStart.h"

using namespace engine;

namespace {

// A source whose stream values the test sets.
class TValuesSource : public TMediaTaskMediaSource {
public:
    TValuesSource(double Seconds, int W, int H, double Fps, uint32_t VBits, uint32_t Rate, uint32_t Channels,
                  uint32_t ABits) {
        FileName = "clip.mp4";
        TotalTime = Seconds;
        Loaded = HasVideo = HasAudio = true;
        VideoProps[media::viWidth] = static_cast<uint32_t>(W);
        VideoProps[media::viHeight] = static_cast<uint32_t>(H);
        std::memcpy(&VideoProps[media::viFrameRateLo], &Fps, sizeof Fps);
        VideoProps[media::viBitRate] = VBits;
        AudioProps[media::aiSampleRate] = Rate;
        AudioProps[media::aiChannels] = Channels;
        AudioProps[media::aiBitRate] = ABits;
    }
    TMediaTaskMediaSource* NewInstance() const override { return new TValuesSource(0, 0, 0, 0, 0, 0, 0, 0); }
};

class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AppStartup(TAppDisplay::Headless, false));
        VclTestSetScreen();
        InstallFormLoaders();
        Env.Language("<Strings><INF_1Channel>Mono</INF_1Channel><INF_2Channel>Stereo</INF_2Channel>"
                     "<INF_nChannel>%d Channels</INF_nChannel><INF_CLOSE>Close</INF_CLOSE>"
                     "<INF_Unknown>Unknown</INF_Unknown></Strings>");
        InitLanguages(GetAppFileNameW("Languages/*.dat"));
        ASSERT_TRUE(SetLanguage("ENU"));
    }
    void TearDown() override { AppShutdown(); }

    // The window's texts in field order: name, length, resolution, video bit rate, frame rate,
    // sample rate, channels, audio bit rate.
    std::vector<std::string> Show(TMediaTask* Task) {
        std::unique_ptr<TPropertiesForm> f(CreateForm<TPropertiesForm>(Application));
        ShowProperties(f.get(), Task);
        std::vector<std::string> texts;
        for (TFSEdit* e : {f->edtFileName, f->edtlength, f->edtReso, f->edtVBitrate, f->edtFRate, f->edtSRate,
                           f->edtChannel, f->edtABitRate}) {
            EXPECT_TRUE(e->ReadOnly());
            texts.push_back(e->GetText());
        }
        return texts;
    }

    TPrjEnv Env;
    TMediaTaskMgr Mgr;
};

TEST_F(PropertiesTest, ShowsTheValuesOfTheTaskAndItsSource) {
    struct Case {
        double Seconds, Fps;
        int W, H;
        uint32_t VBits, Rate, Channels, ABits;
        std::vector<std::string> Texts;
    } cases[] = {
        {5025.4,
         29.97,
         1280,
         720,
         2500999,
         48000,
         6,
         384000,
         {"t", "01:23:45", "1280 x 720", "2500 kbps", "29.97 fps", "48000 Hz", "6 Channels", "384 kbps"}},
        {2.5,
         25,
         320,
         240,
         999,
         44100,
         2,
         128000,
         {"t", "00:00:02", "320 x 240", "1 kbps", "25 fps", "44100 Hz", "Stereo", "128 kbps"}},
        {3.5,
         23.976,
         720,
         480,
         1500000,
         22050,
         1,
         64000,
         {"t", "00:00:04", "720 x 480", "1500 kbps", "23.98 fps", "22050 Hz", "Mono", "64 kbps"}},
        {2,
         25,
         320,
         240,
         0,
         44100,
         2,
         0,
         {"t", "00:00:02", "320 x 240", "Unknown", "25 fps", "44100 Hz", "Stereo", "Unknown"}},
    };
    for (const Case& c : cases) {
        auto* task = new TMediaBaseTask(
            Mgr.Tasks(), new TValuesSource(c.Seconds, c.W, c.H, c.Fps, c.VBits, c.Rate, c.Channels, c.ABits),
            "t");
        Mgr.Tasks()->Add(task);
        EXPECT_EQ(Show(task), c.Texts) << c.Seconds;
    }
}

// Bit rates come from the stream, else from the container; Matroska streams state none.
TEST_F(PropertiesTest, TasksOverGeneratedClips) {
    const std::vector<std::string> picture = {
        "-f",      "lavfi",     "-i",       "testsrc=size=1280x720:rate=30000/1001:duration=2",
        "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=48000:duration=2",
        "-ac",     "6",         "-c:v",     "libx264",
        "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    const struct {
        const char* Name;
        const char* AudioCodec;
    } clips[] = {{"props-720p-6ch.mp4", "aac"},
                 {"props-720p-6ch.mkv", "aac"},
                 {"props-720p-6ch-vorbis.mkv", "libvorbis"}};
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    for (const auto& c : clips) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = picture;
        args.insert(args.end(), {"-c:a", c.AudioCodec, "-shortest"});
        const std::string clip = media::test::GeneratedFile(c.Name, args);
        ASSERT_FALSE(clip.empty());
        auto* task = new TMediaBaseTask(Mgr.Tasks(), new TMediaTaskVideoSource(clip, 0), "props-720p-6ch");
        Mgr.Tasks()->Add(task);
        ASSERT_TRUE(task->GetSource()->Loaded);
        std::vector<std::string> t = Show(task);
        EXPECT_EQ(t[0], "props-720p-6ch");
        EXPECT_EQ(t[1], "00:00:02");
        EXPECT_EQ(t[2], "1280 x 720");
        EXPECT_EQ(t[4], "29.97 fps");
        EXPECT_EQ(t[5], "48000 Hz");
        EXPECT_EQ(t[6], "6 Channels");
        // The picture's rate is always found; the sound's is stated or said to be unknown.
        EXPECT_TRUE(t[3].ends_with(" kbps") && std::stoi(t[3]) > 100) << t[3];
        EXPECT_TRUE(t[7] == "Unknown" || (t[7].ends_with(" kbps") && std::stoi(t[7]) > 0)) << t[7];
    }
    SetMediaLibraryFolder("");
}

TEST_F(PropertiesTest, ATaskWithoutASourceShowsItsNameOnly) {
    auto* task = new TMediaBaseTask(Mgr.Tasks(), nullptr, "empty");
    Mgr.Tasks()->Add(task);
    std::vector<std::string> t = Show(task);
    EXPECT_EQ(t[0], "empty");
    EXPECT_EQ(t[2], "");
}

} // namespace
