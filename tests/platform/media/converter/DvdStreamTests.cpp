// What a DVD player takes: every DVD-bound encode (the shipped DVD formats and a DVD build's
// titles) writes key frames within the limit, the disc's peak rate and decoder buffer in its
// sequence header, the aspect flag the DVD settings chose, 2,048-byte packs and 48 kHz sound,
// and dvdauthor takes the file without a warning.
#include "media/ffcommon/ChainBuilder.h"
#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/FourCCTable.h"
#include "media/ffcommon/PictureShape.h"
#include "tests/common/ToolRun.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

struct TDvdCase {
    const char* Name;
    bool Ntsc;
    uint32_t Aspect;     // word ewAspect
    int AspectCode;      // the sequence header's aspect_ratio_information
    uint32_t SourceRate; // the record's sample rate, which a DVD overrides
};

void PrintTo(const TDvdCase& c, std::ostream* os) {
    *os << c.Name;
}

// The first MPEG-2 sequence header's fields.
struct TSequenceHeader {
    bool Found = false;
    int Width = 0, Height = 0, AspectCode = 0, RateCode = 0;
    int64_t BitRate = 0; // bit/s
    int64_t VbvBits = 0;
};

TSequenceHeader ReadSequenceHeader(const std::vector<uint8_t>& d) {
    TSequenceHeader h;
    for (size_t i = 0; i + 12 < d.size(); ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1 || d[i + 3] != 0xB3) continue;
        const uint8_t* p = d.data() + i + 4;
        h.Width = (p[0] << 4) | (p[1] >> 4);
        h.Height = ((p[1] & 0x0F) << 8) | p[2];
        h.AspectCode = p[3] >> 4;
        h.RateCode = p[3] & 0x0F;
        int64_t rate = (int64_t(p[4]) << 10) | (p[5] << 2) | (p[6] >> 6); // 18 bits of 400 bit/s
        h.BitRate = rate * 400;
        int64_t vbv = ((p[6] & 0x1F) << 5) | (p[7] >> 3); // 10 bits of 16 kbit
        h.VbvBits = vbv * 16384;
        h.Found = true;
        break;
    }
    return h;
}

struct TStreamFacts {
    int LongestGop = 0; // frames from one key frame to the next (or the end)
    int SampleRate = 0;
};

TStreamFacts ReadStreams(const std::string& path) {
    TStreamFacts f;
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return f;
    avformat_find_stream_info(fc, nullptr);
    int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int as = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (as >= 0) f.SampleRate = fc->streams[as]->codecpar->sample_rate;
    AVPacket* pkt = av_packet_alloc();
    int run = 0;
    while (av_read_frame(fc, pkt) >= 0) {
        if (pkt->stream_index == vs) {
            if (pkt->flags & AV_PKT_FLAG_KEY) run = 0;
            f.LongestGop = std::max(f.LongestGop, ++run);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fc);
    return f;
}

class DvdBoundEncode : public ::testing::TestWithParam<TDvdCase> {};

} // namespace

TEST_P(DvdBoundEncode, WritesWhatADvdPlayerTakes) {
    const TDvdCase c = GetParam();
    const std::string source = FixturePath(TFixture::Long); // 640x480, 6 s, with sound at 44.1 kHz
    ASSERT_FALSE(source.empty());
    TEncodeRecord r{};
    r[ewFormat] = MakeFourCC("mpg2");
    r[ewVideoCodec] = MakeFourCC("MP2V");
    r[ewAudioCodec] = MakeFourCC("AC3 ");
    r[ewWidth] = 720;
    r[ewHeight] = c.Ntsc ? 480 : 576;
    const double fps = c.Ntsc ? 29.97 : 25.0;
    std::memcpy(r.data() + ewFrameRate, &fps, 8);
    r[ewVideoBitrate] = 12000000; // above what a DVD allows
    r[ewSampleRate] = c.SourceRate;
    r[ewChannels] = 2;
    r[ewAudioBitrate] = 192000;
    r[ewBitsPerSample] = 16;
    r[ewCropMode] = cmLetterbox;
    r[ewNorm] = c.Ntsc ? 2 : 1;
    r[ewAspect] = c.Aspect;

    auto video = std::make_shared<TFileVideoDecoder>();
    auto audio = std::make_shared<TFileAudioDecoder>();
    ASSERT_TRUE(video->Open(source, nullptr));
    ASSERT_TRUE(audio->Open(source, nullptr));
    const TChainTarget target = ChainTargetOf(r.data());
    TEncodeJob job(BuildVideoChain(video, target, {}), BuildAudioChain(audio, target, {}));
    std::string dir = MakeTempFolder("dvdenc");
    const std::string out = dir + "/title.mpg";
    job.SetOutputFile(out);
    job.SetRecord(r.data());
    ASSERT_TRUE(job.Run()) << job.LastError();

    const std::vector<uint8_t> bytes = ReadFileBytes(out);
    ASSERT_GT(bytes.size(), 2048u * 10);
    TSequenceHeader seq = ReadSequenceHeader(bytes);
    ASSERT_TRUE(seq.Found);
    EXPECT_EQ(seq.Width, 720);
    EXPECT_EQ(seq.Height, c.Ntsc ? 480 : 576);
    EXPECT_EQ(seq.AspectCode, c.AspectCode);
    EXPECT_EQ(seq.RateCode, c.Ntsc ? 4 : 3); // 30000/1001, 25
    EXPECT_LE(seq.BitRate, 9800000);
    EXPECT_EQ(seq.VbvBits, 1835008);

    // Sectors: every 2,048 bytes begin a pack.
    EXPECT_EQ(bytes.size() % 2048, 0u);
    size_t packs = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 2048)
        packs += bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && bytes[at + 3] == 0xBA;
    EXPECT_EQ(packs, bytes.size() / 2048);

    TStreamFacts facts = ReadStreams(out);
    EXPECT_GT(facts.LongestGop, 1);
    EXPECT_LE(facts.LongestGop, c.Ntsc ? 18 : 15);
    EXPECT_EQ(facts.SampleRate, 48000);

    // dvdauthor takes it as it stands.
    const std::string said =
        ToolOutput({"dvdauthor", "-o", dir + "/dvd", "-t", "-v",
                    std::string(c.Ntsc ? "ntsc" : "pal") + "+" + (c.AspectCode == 3 ? "16:9" : "4:3"), out},
                   TToolStreams::OutputAndErrors);
    EXPECT_NE(said.find("Aspect ratio: " + std::string(c.AspectCode == 3 ? "16:9" : "4:3")),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
    RemoveFolder(dir);
}

INSTANTIATE_TEST_SUITE_P(Settings, DvdBoundEncode,
                         ::testing::Values(TDvdCase{"ShippedPal", false, daFormat, 2, 48000},
                                           TDvdCase{"ShippedNtsc", true, daFormat, 2, 48000},
                                           TDvdCase{"TitlePalWide", false, da16x9, 3, 44100},
                                           TDvdCase{"TitleNtscWide", true, da16x9, 3, 48000},
                                           TDvdCase{"TitleNtscNarrow", true, da4x3, 2, 44100}),
                         [](const ::testing::TestParamInfo<TDvdCase>& i) {
                             return std::string(i.param.Name);
                         });

namespace {

// The average rate of a file's video stream over its length, in bit/s.
double VideoRate(const std::string& path, double seconds) {
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(fc, nullptr);
    const int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* pkt = av_packet_alloc();
    int64_t bytes = 0;
    while (av_read_frame(fc, pkt) >= 0) {
        if (pkt->stream_index == vs) bytes += pkt->size;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fc);
    return bytes * 8.0 / seconds;
}

} // namespace

// Each DVD quality reaches its video rate on a picture that needs it (noise), within what a
// DVD allows: Low, Medium and High differ as their rates say.
TEST(DvdQuality, EachRateIsReachedOnANoisyPicture) {
    const std::string source = GeneratedFile(
        "noisy-pal-2s.mkv",
        {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2,noise=alls=30:allf=t+u,setsar=16/15",
         "-c:v", "libx264", "-preset", "ultrafast", "-crf", "12"});
    ASSERT_FALSE(source.empty());
    const std::string dir = MakeTempFolder("dvdrate");
    const struct {
        const char* Name;
        uint32_t Asked;  // bit/s
        double Expected; // what a DVD's title can average
    } qualities[] = {{"Low", 5120000, 5120000}, {"Medium", 7520000, 7520000}, {"High", 10112000, 7836000}};
    double previous = 0, previousExpected = 0;
    for (const auto& q : qualities) {
        SCOPED_TRACE(q.Name);
        TEncodeRecord r{};
        r[ewFormat] = MakeFourCC("mpg2");
        r[ewVideoCodec] = MakeFourCC("MP2V");
        r[ewAudioCodec] = MakeFourCC("AC3 ");
        r[ewWidth] = 720;
        r[ewHeight] = 576;
        const double fps = 25.0;
        std::memcpy(r.data() + ewFrameRate, &fps, 8);
        r[ewVideoBitrate] = q.Asked;
        r[ewSampleRate] = 48000;
        r[ewChannels] = 2;
        r[ewAudioBitrate] = 128000;
        r[ewBitsPerSample] = 16;
        r[ewCropMode] = cmLetterbox;
        r[ewNorm] = 1;
        r[ewAspect] = da4x3;
        auto video = std::make_shared<TFileVideoDecoder>();
        ASSERT_TRUE(video->Open(source, nullptr));
        TEncodeJob job(BuildVideoChain(video, ChainTargetOf(r.data()), {}), nullptr);
        const std::string out = dir + "/" + q.Name + ".mpg";
        job.SetOutputFile(out);
        job.SetRecord(r.data());
        ASSERT_TRUE(job.Run()) << job.LastError();
        const double rate = VideoRate(out, 2.0);
        RecordProperty(std::string(q.Name) + "_kbit", std::to_string(static_cast<int>(rate / 1000)));
        EXPECT_GT(rate, 0.9 * q.Expected) << rate;
        EXPECT_LT(rate, 1.1 * q.Expected) << rate;
        // High is held near Medium by the disc's multiplex: only rates apart by a fifth order.
        if (q.Expected > previousExpected * 1.2)
            EXPECT_GT(rate, previous * 1.04) << "above the quality below";
        previous = rate;
        previousExpected = q.Expected;
        // Within the disc's peak and buffer: dvdauthor takes it as it stands.
        EXPECT_LE(ReadSequenceHeader(ReadFileBytes(out)).BitRate, 9800000);
        const std::string said =
            ToolOutput({"dvdauthor", "-o", dir + "/dvd-" + q.Name, "-t", "-v", "pal+4:3", out},
                       TToolStreams::OutputAndErrors);
        EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
    }
    RemoveFolder(dir);
}

namespace {

// The most bits of all streams' packets whose decoding times fall within one second.
int64_t BusiestSecond(const std::string& path) {
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(fc, nullptr);
    std::vector<std::pair<double, int64_t>> packets; // seconds, bits
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fc, pkt) >= 0) {
        const int64_t t = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (t != AV_NOPTS_VALUE)
            packets.emplace_back(t * av_q2d(fc->streams[pkt->stream_index]->time_base), pkt->size * 8LL);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fc);
    std::sort(packets.begin(), packets.end());
    int64_t busiest = 0, sum = 0;
    for (size_t first = 0, i = 0; i < packets.size(); ++i) {
        sum += packets[i].second;
        while (packets[i].first - packets[first].first >= 1.0)
            sum -= packets[first++].second;
        busiest = std::max(busiest, sum);
    }
    return busiest;
}

} // namespace

// A High-quality title of a noisy picture with its sound: no second of the stream carries more
// than the disc's 10.08 Mbit/s multiplex.
TEST(DvdQuality, NoSecondOfANoisyTitlePassesTheDiscRate) {
    const std::string source =
        GeneratedFile("noisy-pal-sound-8s.mkv",
                      {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=8,noise=alls=20:allf=t+u",
                       "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=8", "-c:v",
                       "libx264", "-preset", "ultrafast", "-crf", "10", "-c:a", "flac", "-shortest"});
    ASSERT_FALSE(source.empty());
    TEncodeRecord r{};
    r[ewFormat] = MakeFourCC("mpg2");
    r[ewVideoCodec] = MakeFourCC("MP2V");
    r[ewAudioCodec] = MakeFourCC("AC3 ");
    r[ewWidth] = 720;
    r[ewHeight] = 576;
    const double fps = 25.0;
    std::memcpy(r.data() + ewFrameRate, &fps, 8);
    r[ewVideoBitrate] = 10112000; // High
    r[ewSampleRate] = 48000;
    r[ewChannels] = 2;
    r[ewAudioBitrate] = 128000;
    r[ewBitsPerSample] = 16;
    r[ewCropMode] = cmLetterbox;
    r[ewNorm] = 1;
    r[ewAspect] = da4x3;
    auto video = std::make_shared<TFileVideoDecoder>();
    auto audio = std::make_shared<TFileAudioDecoder>();
    ASSERT_TRUE(video->Open(source, nullptr));
    ASSERT_TRUE(audio->Open(source, nullptr));
    const TChainTarget target = ChainTargetOf(r.data());
    TEncodeJob job(BuildVideoChain(video, target, {}), BuildAudioChain(audio, target, {}));
    const std::string dir = MakeTempFolder("dvdpeak");
    const std::string out = dir + "/title.mpg";
    job.SetOutputFile(out);
    job.SetRecord(r.data());
    ASSERT_TRUE(job.Run()) << job.LastError();
    const int64_t busiest = BusiestSecond(out);
    RecordProperty("busiest_second_kbit", std::to_string(busiest / 1000));
    EXPECT_GT(busiest, 7000000) << "the picture asks for the rate";
    EXPECT_LE(busiest, 10080000);
    RemoveFolder(dir);
}
