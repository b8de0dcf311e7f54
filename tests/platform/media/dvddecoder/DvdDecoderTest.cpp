#include "DvdDecoder.h"
#include "DvdFixture.h"
#include "DvdStructure.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/Stages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace media;
using namespace media::dvd;
using namespace media::ff;
using namespace dvdtest;

namespace {

struct TParams {
    uint32_t W[9] = {};
};

TParams Params(uint32_t program, uint32_t track = 0) {
    TParams p;
    p.W[dpwProgramID] = program;
    p.W[dpwAudioTrack] = track;
    return p;
}

// Frames of a stage until its end: count, first and last times (microseconds).
template <typename TStage> void Drain(TStage& s, int& count, int64_t& first, int64_t& last) {
    count = 0;
    first = last = -1;
    TFramePtr f;
    while (s.NextFrame(f)) {
        if (count++ == 0) first = f->pts;
        last = f->pts;
        av_frame_unref(f.get());
    }
}

class DvdDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDvdProbeFolder(ProgramDir());
        if (!DvdFixture().Ok) GTEST_FAIL() << DvdFixture().Error;
    }
};

} // namespace

TEST_F(DvdDecoderTest, TitleDecodesFromItsStart) {
    const auto& fx = DvdFixture();
    for (const std::string& path : {fx.Root, DvdFixtureImage()}) {
        SCOPED_TRACE(path);
        auto vp = Params(1), ap = Params(1);
        uint32_t info[10] = {};
        QZHandle h = CreateDvdDecoder(path.c_str(), vp.W, ap.W, info);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(info[viWidth], 720u);
        EXPECT_EQ(info[viHeight], 576u);
        auto video = LookupAs<TVideoStage>(DvdVideoDecoder(h));
        auto audio = LookupAs<TAudioStage>(DvdAudioDecoder(h));
        ASSERT_TRUE(video && audio);
        EXPECT_NEAR(video->Duration(), fx.Titles[0].Seconds, 0.5);
        int n = 0;
        int64_t first = 0, last = 0;
        Drain(*video, n, first, last);
        EXPECT_NEAR(n, 100, 3) << "four seconds at 25 pictures a second";
        EXPECT_LT(first, 100000);
        EXPECT_NEAR(last / 1e6, fx.Titles[0].Seconds, 0.2);
        Drain(*audio, n, first, last);
        EXPECT_GT(n, 100);
        EXPECT_EQ(audio->Info()[aiSampleRate], 48000u);
        DestroyDvdDecoder(h);
    }
}

TEST_F(DvdDecoderTest, SeeksAndSwitchesAudioTracks) {
    auto vp = Params(1), ap = Params(1, 0x81);
    QZHandle h = CreateDvdDecoder(DvdFixture().Root.c_str(), vp.W, ap.W, nullptr);
    ASSERT_NE(h, 0u);
    auto video = LookupAs<TVideoStage>(DvdVideoDecoder(h));
    ASSERT_TRUE(video->Seek(2.0));
    TFramePtr f;
    ASSERT_TRUE(video->NextFrame(f));
    EXPECT_NEAR(f->pts / 1e6, 2.0, 0.05);
    EXPECT_EQ(SetDvdDecoderParam(h, DvdParamAudioTrack, 0x80), 1);
    EXPECT_EQ(SetDvdDecoderParam(h, DvdParamAudioTrack, 0x99), 0) << "no such track";
    EXPECT_EQ(SetDvdDecoderParam(h, DvdParamSubtitle, 0x20), 1);
    auto audio = LookupAs<TAudioStage>(DvdAudioDecoder(h));
    ASSERT_TRUE(audio->NextFrame(f));
    DestroyDvdDecoder(h);
    EXPECT_EQ(DvdVideoDecoder(h), 0u);
}

TEST_F(DvdDecoderTest, SecondTitleWithMpegAudio) {
    auto vp = Params(2), ap = Params(2);
    QZHandle h = CreateDvdDecoder(DvdFixture().Root.c_str(), vp.W, ap.W, nullptr);
    ASSERT_NE(h, 0u);
    auto audio = LookupAs<TAudioStage>(DvdAudioDecoder(h));
    ASSERT_TRUE(audio);
    int n = 0;
    int64_t first = 0, last = 0;
    Drain(*audio, n, first, last);
    EXPECT_GT(n, 50);
    EXPECT_NEAR(last / 1e6, DvdFixture().Titles[1].Seconds, 0.3);
    DestroyDvdDecoder(h);
}

TEST_F(DvdDecoderTest, BadRequestsOpenNothing) {
    for (uint32_t program : {0u, 4u, 1000u}) {
        auto vp = Params(program);
        EXPECT_EQ(CreateDvdDecoder(DvdFixture().Root.c_str(), vp.W, nullptr, nullptr), 0u) << program;
    }
    auto vp = Params(1);
    EXPECT_EQ(CreateDvdDecoder("/nonexistent", vp.W, nullptr, nullptr), 0u);
    EXPECT_EQ(CreateDvdDecoder(nullptr, vp.W, nullptr, nullptr), 0u);
    EXPECT_EQ(CreateDvdDecoder(DvdFixture().Root.c_str(), nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(DvdVideoDecoder(0), 0u);
    EXPECT_EQ(SetDvdDecoderParam(0, DvdParamAudioTrack, 0x80), 0);
    DestroyDvdDecoder(0);
}

// Damaged video data ends or thins the streams; it never hangs or crashes the decoder.
TEST_F(DvdDecoderTest, DamagedVideoDataDecodesCleanly) {
    std::string disc = NewTempFolder("badvob") + "/disc";
    ASSERT_TRUE(CopyTree(DvdFixture().Root, disc));
    std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    std::fstream f(vob, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    std::mt19937 rng(1212);
    for (int i = 0; i < 400; ++i) {
        f.seekp(static_cast<std::streamoff>(rng() % size));
        char junk[16];
        for (char& c : junk)
            c = static_cast<char>(rng());
        f.write(junk, sizeof junk);
    }
    f.close();
    auto vp = Params(1), ap = Params(1);
    QZHandle h = CreateDvdDecoder(disc.c_str(), vp.W, ap.W, nullptr);
    if (!h) return; // refusing the title is a clean answer too
    int n = 0;
    int64_t first = 0, last = 0;
    if (auto video = LookupAs<TVideoStage>(DvdVideoDecoder(h))) {
        Drain(*video, n, first, last);
        EXPECT_LE(n, 200);
    }
    if (auto audio = LookupAs<TAudioStage>(DvdAudioDecoder(h))) Drain(*audio, n, first, last);
    DestroyDvdDecoder(h);
}
