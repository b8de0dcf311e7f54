#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FFCommon.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <sys/stat.h>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Bgra; // top-down
    const uint8_t* At(int x, int y) const { return Bgra.data() + (static_cast<size_t>(y) * Width + x) * 4; }
    double Mean() const {
        double s = 0;
        for (size_t i = 0; i < Bgra.size(); i += 4)
            s += Bgra[i] + Bgra[i + 1] + Bgra[i + 2];
        return s / (Bgra.size() / 4 * 3);
    }
};

// Picture number index of a file, through our own decoder.
TPicture DecodePicture(const std::string& path, int index = 0) {
    TPicture p;
    uint32_t info[10];
    uint32_t v = QVDCreate(path.c_str(), 0, info, nullptr);
    TBitmapInfoHeader h{};
    const uint8_t* bits = nullptr;
    double t;
    bool got = false;
    for (int i = 0; i <= index; ++i)
        got = QVDGetNextFrame(v, 32, &h, &bits, &t);
    if (got) {
        p.Width = h.biWidth;
        p.Height = h.biHeight;
        p.Bgra.resize(static_cast<size_t>(p.Width) * p.Height * 4);
        for (int y = 0; y < p.Height; ++y) // bottom-up rows
            std::memcpy(p.Bgra.data() + static_cast<size_t>(y) * p.Width * 4,
                        bits + static_cast<size_t>(p.Height - 1 - y) * p.Width * 4, p.Width * 4);
    }
    QVDDestroy(v);
    return p;
}

TEncodeRecord Record(const char* format, const char* video, const char* audio, uint32_t videoBitrate = 0,
                     uint32_t audioBitrate = 0) {
    TEncodeRecord r{};
    r[ewFormat] = MakeFourCC(format);
    if (video) r[ewVideoCodec] = MakeFourCC(video);
    if (audio) r[ewAudioCodec] = MakeFourCC(audio);
    r[ewVideoBitrate] = videoBitrate;
    r[ewAudioBitrate] = audioBitrate;
    r[ewBitsPerSample] = 16;
    return r;
}

// Runs one encoder over the handles; true when it finished with success.
bool Encode(uint32_t video, uint32_t audio, const std::string& out, const TEncodeRecord& rec) {
    uint32_t e = QECreate(video, audio);
    if (!e) return false;
    QESetOutputFile(e, out.c_str());
    QESetEncodeParam(e, rec.data());
    bool ok = QEStart(e) && QEWait(e) == 2;
    int32_t position = -1;
    QEGetState(e, &position);
    if (ok) {
        EXPECT_EQ(position, 10000); // progress ends at the whole
    }
    QEDestroy(e);
    return ok;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = MakeTempFolder("conv");
        Source = FixturePath(TFixture::Mp4);
        ASSERT_FALSE(Source.empty());
        Original = DecodePicture(Source, 10);
        ASSERT_EQ(Original.Width, 320);
    }
    void TearDown() override { RemoveFolder(Dir); }

    // decoder -> processor (set up by edit) -> encoder into MP4; the 11th picture of the result.
    TPicture Convert(const std::function<void(uint32_t)>& edit, const char* name) {
        uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, nullptr);
        uint32_t a = QADCreate(Source.c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
        EXPECT_NE(p, 0u);
        edit(p);
        std::string out = Dir + "/" + name + ".mp4";
        EXPECT_TRUE(Encode(p, a, out, Record("MMP4", "H264", "AAC ", 4000000, 128000)));
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
        QADDestroy(a);
        return DecodePicture(out, 10);
    }

    std::string Dir, Source;
    TPicture Original;
};

} // namespace

TEST_F(Converter, CropChangesTheSize) {
    const int32_t rect[4] = {40, 30, 200, 150};
    TPicture p = Convert([&](uint32_t h) { PCSetCropRectEx(h, rect, 1); }, "crop");
    EXPECT_EQ(p.Width, 160);
    EXPECT_EQ(p.Height, 120);
    // The picture is the cut-out part of the source: compare a point inside.
    const uint8_t* a = p.At(80, 60);
    const uint8_t* b = Original.At(120, 90);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 40);
}

TEST_F(Converter, RotationBy90SwapsTheSize) {
    TPicture p = Convert([](uint32_t h) { PCSetRotation(h, 90, 0); }, "rotate");
    EXPECT_EQ(p.Width, 240);
    EXPECT_EQ(p.Height, 320);
    // Clockwise: the source's bottom-left corner becomes the top-left one.
    const uint8_t* a = p.At(20, 20);
    const uint8_t* b = Original.At(20, 239 - 20);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 40);
}

TEST_F(Converter, BrightnessRaisesTheMean) {
    TPicture p = Convert([](uint32_t h) { PCSetVideoBrightness(h, 40); }, "bright");
    EXPECT_EQ(p.Width, 320);
    EXPECT_GT(p.Mean(), Original.Mean() + 20);
}

TEST_F(Converter, WatermarkIsBlendedWithItsOpacity) {
    TDib red(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* px = red.Row(y) + 3 * x;
            px[0] = 0, px[1] = 0, px[2] = 255;
        }
    const float rect[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    TPicture full =
        Convert([&](uint32_t h) { PCSetUserWatermarkImage(h, red.Header(), red.Bits(), 100, rect); }, "wm");
    const uint8_t* in = full.At(240, 180);
    EXPECT_GT(in[2], 200);
    EXPECT_LT(in[1], 60);
    EXPECT_LT(in[0], 60);
    const uint8_t* out = full.At(80, 60); // outside the rectangle: the source as it was
    const uint8_t* orig = Original.At(80, 60);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(out[c], orig[c], 40);

    TPicture half =
        Convert([&](uint32_t h) { PCSetUserWatermarkImage(h, red.Header(), red.Bits(), 50, rect); }, "wm50");
    const uint8_t* mix = half.At(240, 180);
    const uint8_t* src = Original.At(240, 180);
    EXPECT_NEAR(mix[2], (src[2] + 255) / 2, 40);
    EXPECT_NEAR(mix[1], src[1] / 2, 40);
}

TEST_F(Converter, SnapshotWritesThePictureShown) {
    uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, nullptr);
    TVideoSizeRecord size{160, 120, 1, cmStretch};
    uint32_t p = PCCreateVideoProcessor(v, &size, -1.0);
    EXPECT_EQ(PCSaveSnapshot(p, (Dir + "/none.jpg").c_str(), 1, 0), 0); // nothing shown yet
    TBitmapInfoHeader h;
    const uint8_t* bits;
    double t;
    ASSERT_EQ(QVDGetNextFrame(p, 24, &h, &bits, &t), 1);
    EXPECT_EQ(h.biWidth, 160);
    for (int format : {0, 1}) {
        std::string file = Dir + (format ? "/snap.jpg" : "/snap.bmp");
        EXPECT_EQ(PCSaveSnapshot(p, file.c_str(), format, 0), 1);
        TPicture shot = DecodePicture(file);
        EXPECT_EQ(shot.Width, 160);
        EXPECT_EQ(shot.Height, 120);
    }
    PCDestroyVideoProcessor(p);
    QVDDestroy(v);
}

TEST_F(Converter, AudioProcessorSetsRateChannelsAndVolume) {
    std::string wav = FixturePath(TFixture::Wav);
    uint32_t a = QADCreate(wav.c_str(), 0, nullptr, nullptr);
    uint32_t p = PCCreateAudioProcessor(a, 22050, 1, 16, 0);
    ASSERT_NE(p, 0u);
    PCSetVolum(p, 0);
    std::string out = Dir + "/quiet.wav";
    ASSERT_TRUE(Encode(0, p, out, Record("WAV ", nullptr, "PCM ")));
    PCDestroyAudioProcessor(p);
    QADDestroy(a);
    uint32_t ainfo[8];
    uint32_t check = QADCreate(out.c_str(), 0, ainfo, nullptr);
    EXPECT_EQ(ainfo[aiSampleRate], 22050u);
    EXPECT_EQ(ainfo[aiChannels], 1u);
    const uint8_t* data;
    double t;
    int peak = 0;
    while (uint32_t n = QADGetNextSamples(check, &data, &t))
        for (uint32_t i = 0; i + 1 < n; i += 2)
            peak = std::max(peak, std::abs(int16_t(data[i] | (data[i + 1] << 8))));
    EXPECT_EQ(peak, 0);
    QADDestroy(check);
}

// Bitrate-driven formats: the estimate is within 20% of what the encoder really writes.
TEST_F(Converter, EstimateMatchesTheRealSize) {
    struct TCase {
        const char* Format;
        const char* Video;
        const char* Audio;
        uint32_t VideoRate, AudioRate;
        const char* Name;
    };
    std::string longSource = FixturePath(TFixture::Long);
    for (const TCase& c : {TCase{"MPG2", "MP2V", "MP2 ", 2000000, 192000, "est.mpg"},
                           TCase{"WAV ", nullptr, "PCM ", 0, 0, "est.wav"}}) {
        uint32_t v = c.Video ? QVDCreate(longSource.c_str(), 0, nullptr, nullptr) : 0;
        uint32_t a = QADCreate(longSource.c_str(), 0, nullptr, nullptr);
        TEncodeRecord rec = Record(c.Format, c.Video, c.Audio, c.VideoRate, c.AudioRate);
        if (!c.Video) rec[ewNoVideo] = 0xFFFFFFFF;
        rec[ewSampleRate] = 44100;
        rec[ewChannels] = 2;
        std::string out = Dir + "/" + c.Name;
        ASSERT_TRUE(Encode(v, a, out, rec)) << c.Name;
        uint64_t estimate = QEGetEstimateDiskSpaceEx(rec.data(), 6.0);
        double real = static_cast<double>(FileSize(out));
        EXPECT_NEAR(estimate / real, 1.0, 0.2) << c.Name << " estimate " << estimate << " real " << real;
        QVDDestroy(v);
        QADDestroy(a);
    }
    EXPECT_EQ(QEGetEstimateDiskSpaceEx(nullptr, 6.0), 0u);
}

namespace {
// All packet bytes of a file's first stream of a kind, and their count.
std::pair<std::vector<uint8_t>, int> PacketBytes(const std::string& path, AVMediaType type) {
    AVFormatContext* ctx = nullptr;
    std::pair<std::vector<uint8_t>, int> out;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return out;
    avformat_find_stream_info(ctx, nullptr);
    int si = av_find_best_stream(ctx, type, -1, -1, nullptr, 0);
    AVPacket* p = av_packet_alloc();
    while (si >= 0 && av_read_frame(ctx, p) >= 0) {
        if (p->stream_index == si) {
            out.first.insert(out.first.end(), p->data, p->data + p->size);
            ++out.second;
        }
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&ctx);
    return out;
}
} // namespace

TEST_F(Converter, StreamCopyCopiesPacketsWithoutEncoding) {
    uint32_t params[9] = {0, 1, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0};
    uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, params);
    uint32_t a = QADCreate(Source.c_str(), 0, nullptr, params);
    EXPECT_EQ(PCCreateVideoProcessor(v, nullptr, -1.0), 0u); // packets cannot be processed
    std::string out = Dir + "/copy.mkv";
    ASSERT_TRUE(Encode(v, a, out, Record("COPY", nullptr, nullptr)));
    QVDDestroy(v);
    QADDestroy(a);
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        auto in = PacketBytes(Source, type);
        auto copied = PacketBytes(out, type);
        EXPECT_EQ(copied.second, in.second);
        EXPECT_TRUE(copied.first == in.first);
    }
    // Into a sound-only container: the sound alone.
    uint32_t v2 = QVDCreate(Source.c_str(), 0, nullptr, params);
    uint32_t a2 = QADCreate(Source.c_str(), 0, nullptr, params);
    std::string aac = Dir + "/copy.aac";
    ASSERT_TRUE(Encode(v2, a2, aac, Record("COPY", nullptr, nullptr)));
    EXPECT_EQ(PacketBytes(aac, AVMEDIA_TYPE_VIDEO).second, 0);
    EXPECT_EQ(PacketBytes(aac, AVMEDIA_TYPE_AUDIO).second, PacketBytes(Source, AVMEDIA_TYPE_AUDIO).second);
    QVDDestroy(v2);
    QADDestroy(a2);
}

TEST_F(Converter, FailedOrStoppedRunsLeaveNoFile) {
    // Stream copy over decoding (not copying) decoders cannot run.
    uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, nullptr);
    std::string out = Dir + "/fail.mkv";
    EXPECT_FALSE(Encode(v, 0, out, Record("COPY", nullptr, nullptr)));
    QVDDestroy(v);
    // A run stopped half-way.
    std::string longSource = FixturePath(TFixture::Long);
    v = QVDCreate(longSource.c_str(), 0, nullptr, nullptr);
    uint32_t e = QECreate(v, 0);
    QESetOutputFile(e, (Dir + "/stopped.mp4").c_str());
    TEncodeRecord rec = Record("MMP4", "H264", nullptr);
    QESetEncodeParam(e, rec.data());
    ASSERT_EQ(QEStart(e), 1);
    QEPause(e);
    QEStop(e);
    EXPECT_EQ(QEGetState(e, nullptr), 5);
    QEDestroy(e);
    QVDDestroy(v);
    EXPECT_TRUE(FolderEntries(Dir).empty());
    // Calls on handle 0 do nothing.
    EXPECT_EQ(QECreate(0, 0), 0u);
    QEDestroy(0);
    EXPECT_EQ(QEStart(0), 0);
}

TEST_F(Converter, AudioOnlyAndVideoOnlySourcesEncode) {
    for (auto [kind, format, video, audio, name] :
         {std::tuple{TFixture::VideoOnly, "AVI ", "Xvid", "MP3 ", "v.avi"},
          std::tuple{TFixture::Mp3, "M4A ", static_cast<const char*>(nullptr), "AAC ", "a.m4a"},
          std::tuple{TFixture::Mkv, "flv ", "FLV1", "MP3 ", "f.flv"}}) {
        std::string src = FixturePath(kind);
        uint32_t v = QVDCreate(src.c_str(), 0, nullptr, nullptr);
        uint32_t a = QADCreate(src.c_str(), 0, nullptr, nullptr);
        std::string out = Dir + "/" + name;
        EXPECT_TRUE(Encode(v, a, out, Record(format, video, audio))) << name;
        EXPECT_GT(FileSize(out), 1000) << name;
        QVDDestroy(v);
        QADDestroy(a);
    }
}

TEST_F(Converter, SubtitleFileIsDrawnIntoThePicturesInEveryEncoding) {
    // UTF-8, a Western single-byte text and UTF-16 with its byte-order mark.
    const std::string text = "1\n00:00:00,000 --> 00:00:05,000\nHELLO SUBTITLE WORLD";
    std::string utf16 = "\xFF\xFE";
    for (char c : text + "\n")
        utf16 += std::string{c, '\0'};
    for (auto [file, bytes] : {std::pair<std::string, std::string>{"utf8.srt", text + "\n"},
                               {"latin1.srt", text + " \xC9T\xC9\n"},
                               {"utf16.srt", utf16}}) {
        SCOPED_TRACE(file);
        std::string srt = Dir + "/" + file;
        FILE* f = std::fopen(srt.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::u16string name(srt.begin(), srt.end());
        name.push_back(0);
        uint32_t nameBlock = RegisterBlock(name.data(), name.size() * 2);
        uint8_t record[320] = {};
        std::memcpy(record, &nameBlock, 4);
        int32_t filesStyle = -1;
        std::memcpy(record + 4, &filesStyle, 4);
        uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
        ASSERT_EQ(PCSetSubPicEx(p, record, 100), 1);
        TBitmapInfoHeader h;
        const uint8_t* bits;
        double t;
        for (int i = 0; i <= 10; ++i)
            ASSERT_EQ(QVDGetNextFrame(p, 32, &h, &bits, &t), 1);
        // The lower band (rows are bottom-up) differs from the source where the text is.
        int changed = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* a = bits + (static_cast<size_t>(y) * 320 + x) * 4;
                const uint8_t* b = Original.At(x, 239 - y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90) ++changed;
            }
        EXPECT_GT(changed, 200);
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
        ReleaseHandle(nameBlock);
    }
}

TEST_F(Converter, TextLayerDrawsTheSourcesSubtitleStream) {
    std::string src = FixturePath(TFixture::SubtitledMkv);
    ASSERT_FALSE(src.empty());
    TPicture plain = DecodePicture(src, 10);
    uint8_t record[324] = {};
    uint32_t id = 2; // stream 1 of the file: the subtitles
    std::memcpy(record, &id, 4);
    std::u16string font = u"DejaVu Sans";
    std::memcpy(record + 8, font.data(), font.size() * 2);
    int32_t size = 30;
    uint32_t yellow = 0x00FFFF;
    std::memcpy(record + 264, &size, 4);
    std::memcpy(record + 272, &yellow, 4);
    int32_t pos[2] = {10, 180}; // within the lower band
    std::memcpy(record + 312, pos, 8);
    uint32_t v = QVDCreate(src.c_str(), 0, nullptr, nullptr);
    uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
    ASSERT_EQ(PCSetUserSubPicture(p, record, 100), 1);
    TBitmapInfoHeader h;
    const uint8_t* bits;
    double t;
    for (int i = 0; i <= 10; ++i)
        ASSERT_EQ(QVDGetNextFrame(p, 32, &h, &bits, &t), 1);
    // Changed pixels of the lower band, and among them the ones in the font's colour.
    int changed = 0, inColour = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* a = bits + (static_cast<size_t>(y) * 320 + x) * 4;
            const uint8_t* b = plain.At(x, 239 - y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 90) continue;
            ++changed;
            if (a[2] > 200 && a[1] > 200 && a[0] < 80) ++inColour;
        }
    EXPECT_GT(changed, 200);
    EXPECT_GT(inColour, 50);
    // Turned off: an empty record with 100.
    ASSERT_EQ(PCSetUserSubPicture(p, nullptr, 100), 1);
    PCDestroyVideoProcessor(p);
    QVDDestroy(v);
}

TEST_F(Converter, TextLayerPlacesItsTextAndKeepsTheSubtitlesStyleOnRequest) {
    std::string src = FixturePath(TFixture::SubtitledMkv);
    ASSERT_FALSE(src.empty());
    // Picture 10 of the source through a processor of the given output size, top-down BGRA.
    auto processed = [&](const uint8_t* record, const TVideoSizeRecord& size, int& w, int& h) {
        uint32_t v = QVDCreate(src.c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, size.Width > 0 ? &size : nullptr, -1.0);
        EXPECT_EQ(PCSetUserSubPicture(p, record, 100), 1);
        TBitmapInfoHeader hd;
        const uint8_t* bits = nullptr;
        double t;
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(QVDGetNextFrame(p, 32, &hd, &bits, &t), 1);
        w = hd.biWidth;
        h = std::abs(hd.biHeight);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * w * 4], bits + static_cast<size_t>(h - 1 - y) * w * 4,
                        w * 4);
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
        return out;
    };
    struct TCase {
        const char* Name;
        int32_t StyleWord, X, Y;
        TVideoSizeRecord Size;        // output size; 0 keeps the source's 320x240
        int Left, Top, Right, Bottom; // where the text must be, output pixels from the top
        bool Yellow;                  // drawn in the record's colour
    };
    const TCase cases[] = {
        {"own style, top left", 0, 8, 6, {0, 0, 0, 0}, 8, 6, 320, 60, true},
        {"own style, middle", 0, 40, 100, {0, 0, 0, 0}, 40, 100, 320, 160, true},
        {"own style, output pixels", 0, 300, 20, {640, 480, 0, 0}, 300, 20, 640, 80, true},
        {"subtitle's own style", -1, 8, 6, {0, 0, 0, 0}, 0, 160, 320, 240, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        uint8_t record[324] = {};
        uint32_t id = 2; // stream 1 of the file: the subtitles
        std::memcpy(record, &id, 4);
        std::memcpy(record + 4, &c.StyleWord, 4);
        std::u16string font = u"DejaVu Sans";
        std::memcpy(record + 8, font.data(), font.size() * 2);
        int32_t size = 20;
        uint32_t yellow = 0x00FFFF;
        std::memcpy(record + 264, &size, 4);
        std::memcpy(record + 272, &yellow, 4);
        std::memcpy(record + 312, &c.X, 4);
        std::memcpy(record + 316, &c.Y, 4);
        int w, h, pw, ph;
        std::vector<uint8_t> text = processed(record, c.Size, w, h);
        std::vector<uint8_t> plain = processed(nullptr, c.Size, pw, ph);
        ASSERT_EQ(w, pw);
        ASSERT_EQ(h, ph);
        int inside = 0, outside = 0, inColour = 0, white = 0, leftmost = w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* a = &text[(static_cast<size_t>(y) * w + x) * 4];
                const uint8_t* b = &plain[(static_cast<size_t>(y) * w + x) * 4];
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 90) continue;
                bool in = x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom;
                (in ? inside : outside)++;
                leftmost = std::min(leftmost, x);
                if (a[2] > 200 && a[1] > 200) ++(a[0] < 80 ? inColour : white);
            }
        EXPECT_GT(inside, 150);
        EXPECT_EQ(outside, 0);
        // The place is the text's left edge, not somewhere it may reach to the right of.
        if (c.Yellow) EXPECT_LT(leftmost, c.X + 12);
        if (c.Yellow) {
            EXPECT_GT(inColour, 50);
            EXPECT_GT(inColour, white / 4);
        } else { // the subtitle's own white
            EXPECT_GT(white, 50);
            EXPECT_LT(inColour, white / 4);
        }
    }
}

TEST_F(Converter, TextLayerStyleBitsThickenAndUnderlineTheText) {
    std::string src = FixturePath(TFixture::SubtitledMkv);
    ASSERT_FALSE(src.empty());
    // Pixels changed by text drawn at (10, 100) with the given style bits, per row from the top.
    auto textRows = [&](uint32_t bits) {
        uint8_t record[324] = {};
        uint32_t id = 2;
        std::memcpy(record, &id, 4);
        std::u16string font = u"DejaVu Sans";
        std::memcpy(record + 8, font.data(), font.size() * 2);
        int32_t size = 20, pos[2] = {10, 100};
        uint32_t white = 0xFFFFFF;
        std::memcpy(record + 264, &size, 4);
        std::memcpy(record + 268, &bits, 4);
        std::memcpy(record + 272, &white, 4);
        std::memcpy(record + 312, pos, 8);
        std::vector<int> rows(240, 0);
        uint32_t v[2], p[2];
        std::vector<uint8_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
            v[k] = QVDCreate(src.c_str(), 0, nullptr, nullptr);
            p[k] = PCCreateVideoProcessor(v[k], nullptr, -1.0);
            EXPECT_EQ(PCSetUserSubPicture(p[k], k ? record : nullptr, 100), 1);
            TBitmapInfoHeader h;
            const uint8_t* data = nullptr;
            double t;
            for (int i = 0; i <= 10; ++i)
                EXPECT_EQ(QVDGetNextFrame(p[k], 32, &h, &data, &t), 1);
            pictures[k].assign(data, data + 320 * 240 * 4);
            PCDestroyVideoProcessor(p[k]);
            QVDDestroy(v[k]);
        }
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* a = &pictures[1][(static_cast<size_t>(239 - y) * 320 + x) * 4];
                const uint8_t* b = &pictures[0][(static_cast<size_t>(239 - y) * 320 + x) * 4];
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90) ++rows[y];
            }
        return rows;
    };
    auto total = [](const std::vector<int>& r) { return std::accumulate(r.begin(), r.end(), 0); };
    std::vector<int> plain = textRows(0), bold = textRows(1), underlined = textRows(4);
    ASSERT_GT(total(plain), 150);
    EXPECT_GT(total(bold), total(plain) * 11 / 10);
    // The underline: rows under the letters changed along most of the text's width.
    int widened = 0;
    for (size_t y = 0; y < plain.size(); ++y)
        widened = std::max(widened, underlined[y] - plain[y]);
    EXPECT_GT(widened, 60);
}

namespace {
struct TProcessorCase {
    const char* Name;
    TVideoSizeRecord Size;
    double FrameRate;
    uint32_t Flip;
    int Width, Height, Frames;
    std::function<void(const TPicture& out, const TPicture& source)> Check;
    std::function<void(uint32_t processor)> Setup = nullptr;
};

// Colour differences of a picture: near 0 for grey.
int MaxChroma(const TPicture& p) {
    int m = 0;
    for (size_t i = 0; i < p.Bgra.size(); i += 4)
        m = std::max({m, std::abs(p.Bgra[i] - p.Bgra[i + 1]), std::abs(p.Bgra[i + 1] - p.Bgra[i + 2])});
    return m;
}

bool Dark(const uint8_t* p) {
    return p[0] < 30 && p[1] < 30 && p[2] < 30;
}
} // namespace

// Size with each crop mode, frame rate and flips, read straight from a processor.
TEST_F(Converter, ProcessorSizesRatesAndFlips) {
    const std::vector<TProcessorCase> cases = {
        {"letterbox",
         {160, 160, 1, cmLetterbox},
         -1.0,
         0,
         160,
         160,
         50,
         [](const TPicture& o, const TPicture&) {
             EXPECT_TRUE(Dark(o.At(80, 5))); // bars above and below the 160x120 picture
             EXPECT_TRUE(Dark(o.At(80, 154)));
             EXPECT_FALSE(Dark(o.At(20, 80)));
         }},
        {"fill",
         {160, 160, 1, cmFill},
         -1.0,
         0,
         160,
         160,
         50,
         [](const TPicture& o, const TPicture&) { EXPECT_FALSE(Dark(o.At(80, 5)) && Dark(o.At(80, 154))); }},
        {"stretch",
         {160, 160, 0, cmStretch},
         -1.0,
         0,
         160,
         160,
         50,
         [](const TPicture& o, const TPicture& s) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(o.At(40, 40)[c], s.At(80, 60)[c], 40);
         }},
        {"rate", {0, 0, 0, cmLetterbox}, 10.0, 0, 320, 240, 20, nullptr},
        {"mirror",
         {0, 0, 0, cmLetterbox},
         -1.0,
         1,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture& s) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(o.At(10, 100)[c], s.At(309, 100)[c], 40);
         }},
        {"upside down",
         {0, 0, 0, cmLetterbox},
         -1.0,
         2,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture& s) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(o.At(100, 10)[c], s.At(100, 229)[c], 40);
         }},
        {"no saturation",
         {0, 0, 0, cmLetterbox},
         -1.0,
         0,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture&) { EXPECT_LT(MaxChroma(o), 12); },
         [](uint32_t p) { PCSetVideoSaturation(p, -100); }},
        {"grey filter",
         {0, 0, 0, cmLetterbox},
         -1.0,
         0,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture&) { EXPECT_LT(MaxChroma(o), 12); },
         [](uint32_t p) { PCSetExFilterFlag(p, 1u); }},
        {"no contrast",
         {0, 0, 0, cmLetterbox},
         -1.0,
         0,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture& s) { // contrast works on brightness: its spread shrinks
             auto spread = [](const TPicture& p) {
                 double lo = 255, hi = 0;
                 for (int y = 10; y < 230; y += 20)
                     for (int x = 10; x < 310; x += 20) {
                         const uint8_t* q = p.At(x, y);
                         double l = 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
                         lo = std::min(lo, l);
                         hi = std::max(hi, l);
                     }
                 return hi - lo;
             };
             EXPECT_LT(spread(o), spread(s) / 3);
         },
         [](uint32_t p) { PCSetContrast(p, -100); }},
        {"deinterlaced",
         {0, 0, 0, cmLetterbox},
         -1.0,
         0,
         320,
         240,
         50,
         [](const TPicture& o, const TPicture& s) {
             for (int c = 0; c < 3; ++c)
                 EXPECT_NEAR(o.At(160, 120)[c], s.At(160, 120)[c], 40);
         },
         [](uint32_t p) { PCSetVideoDeintelace(p, 1); }},
    };
    TPicture first = DecodePicture(Source, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        uint32_t v = QVDCreate(Source.c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, &c.Size, c.FrameRate);
        PCSetFlipFlag(p, c.Flip);
        if (c.Setup) c.Setup(p);
        const uint32_t* info = PCGetVideoInfo(p);
        EXPECT_EQ(static_cast<int>(info[viWidth]), c.Width);
        EXPECT_EQ(static_cast<int>(info[viHeight]), c.Height);
        TBitmapInfoHeader h{};
        const uint8_t* bits = nullptr;
        double t;
        int frames = 0;
        TPicture out;
        while (QVDGetNextFrame(p, 32, &h, &bits, &t)) {
            if (frames++ == 0) {
                out.Width = h.biWidth;
                out.Height = h.biHeight;
                out.Bgra.resize(static_cast<size_t>(h.biWidth) * h.biHeight * 4);
                for (int y = 0; y < h.biHeight; ++y)
                    std::memcpy(out.Bgra.data() + static_cast<size_t>(y) * h.biWidth * 4,
                                bits + static_cast<size_t>(h.biHeight - 1 - y) * h.biWidth * 4,
                                h.biWidth * 4);
            }
        }
        EXPECT_EQ(out.Width, c.Width);
        EXPECT_EQ(out.Height, c.Height);
        EXPECT_NEAR(frames, c.Frames, 1);
        if (c.Check && out.Width == c.Width) c.Check(out, first);
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
    }
}

TEST_F(Converter, SubtitleChosenWithTheSourceIsDrawnByTheProcessor) {
    std::string src = FixturePath(TFixture::SubtitledMkv);
    TPicture plain = DecodePicture(src, 10);
    for (uint32_t chosen : {2u, 0u}) {
        uint32_t params[9] = {0, 1, 0, chosen, 0, 0, 0, 0, 0};
        uint32_t v = QVDCreate(src.c_str(), 0, nullptr, params);
        uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
        TBitmapInfoHeader h;
        const uint8_t* bits;
        double t;
        for (int i = 0; i <= 10; ++i)
            ASSERT_EQ(QVDGetNextFrame(p, 32, &h, &bits, &t), 1);
        int changed = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* a = bits + (static_cast<size_t>(y) * 320 + x) * 4;
                const uint8_t* b = plain.At(x, 239 - y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90) ++changed;
            }
        if (chosen) {
            EXPECT_GT(changed, 200);
        } else {
            EXPECT_LT(changed, 20);
        }
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
    }
}

// Corrupt sources through a whole chain: every run ends, and a failed one leaves no file.
TEST_F(Converter, CorruptSourcesThroughTheChainEndCleanly) {
    std::mt19937 rng(99);
    TDib red(4, 4, 32);
    const float rect[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    for (int i = 0; i < 12; ++i) {
        std::string seed = FixturePath(i % 2 ? TFixture::Avi : TFixture::Mp4);
        std::ifstream in(seed, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        for (int n = 0; n < 30; ++n)
            bytes[2000 + rng() % (bytes.size() - 2000)] = static_cast<char>(rng());
        if (i % 3 == 0) bytes.resize(bytes.size() * 2 / 3);
        std::string src = Dir + "/bad" + std::to_string(i) + seed.substr(seed.rfind('.'));
        std::ofstream(src, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        uint32_t v = QVDCreate(src.c_str(), 0, nullptr, nullptr);
        uint32_t a = QADCreate(src.c_str(), 0, nullptr, nullptr);
        uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
        PCSetRotation(p, 90, 0);
        PCSetUserWatermarkImage(p, red.Header(), red.Bits(), 60, rect);
        std::string out = Dir + "/out" + std::to_string(i) + ".mkv";
        bool ok = Encode(p ? p : v, a, out, Record("MKV ", "H264", "AAC "));
        EXPECT_EQ(FileSize(out) > 0, ok) << i;
        PCDestroyVideoProcessor(p);
        QVDDestroy(v);
        QADDestroy(a);
    }
    for (const auto& name : FolderEntries(Dir))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(Converter, TextWatermarkKeepsItsTransparentSurroundings) {
    std::vector<uint8_t> rec(2368, 0);
    std::u16string text = u"WWWW", font = u"DejaVu Sans";
    std::memcpy(rec.data(), text.data(), text.size() * 2);
    std::memcpy(rec.data() + 2048, font.data(), font.size() * 2);
    uint32_t white = 0xFFFFFF, bold = 1;
    int32_t size = 40;
    std::memcpy(rec.data() + 2304, &white, 4);
    std::memcpy(rec.data() + 2308, &size, 4);
    std::memcpy(rec.data() + 2312, &bold, 4);
    uint32_t mark = GenerateNormalTextEx(rec.data(), 0, 0, 0);
    ASSERT_NE(mark, 0u);
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TPicture p = Convert(
        [&](uint32_t h) { PCSetUserWatermarkImage(h, DIGetBitmapInfo(mark), DIGetBits(mark), 100, rect); },
        "textmark");
    int white_ = 0, same = 0;
    for (int y = 0; y < 240; y += 2)
        for (int x = 0; x < 320; x += 2) {
            const uint8_t* a = p.At(x, y);
            const uint8_t* b = Original.At(x, y);
            if (a[0] > 235 && a[1] > 235 && a[2] > 235 && !(b[0] > 235 && b[1] > 235 && b[2] > 235)) ++white_;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 40) ++same;
        }
    EXPECT_GT(white_, 500); // the letters
    EXPECT_GT(same, 5000);  // the picture between them
    DIDestroy(mark);
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

TEST_F(Converter, SplitOutputsAreNamedInTurn) {
    struct TCase {
        int32_t Mode, Value;
        std::vector<std::string> Files;
    };
    std::string longSource = FixturePath(TFixture::Long);
    for (const TCase& c : {TCase{1, 2000, {"split_1.mp4", "split_2.mp4", "split_3.mp4"}},
                           TCase{2, 200, {"split_1.mp4", "split_2.mp4"}}, TCase{1, 60000, {"split.mp4"}}}) {
        SCOPED_TRACE(c.Mode * 100000 + c.Value);
        uint32_t v = QVDCreate(longSource.c_str(), 0, nullptr, nullptr);
        uint32_t a = QADCreate(longSource.c_str(), 0, nullptr, nullptr);
        uint32_t e = QECreate(v, a);
        QESetOutputFile(e, (Dir + "/split.mp4").c_str());
        TEncodeRecord rec = Record("MMP4", "H264", "AAC ", 400000, 128000);
        QESetEncodeParam(e, rec.data());
        QESetSplitParam(e, c.Mode, c.Value);
        ASSERT_EQ(QEStart(e), 1);
        ASSERT_EQ(QEWait(e), 2);
        ASSERT_EQ(QEGetTargetCount(e), static_cast<int32_t>(c.Files.size()));
        auto entries = FolderEntries(Dir);
        EXPECT_EQ(entries.size(), c.Files.size());
        double total = 0;
        for (size_t i = 0; i < c.Files.size(); ++i) {
            char name[512];
            ASSERT_GT(QEGetTargetFileName(e, static_cast<int32_t>(i), name, sizeof name), 0);
            EXPECT_EQ(std::string(name), Dir + "/" + c.Files[i]);
            uint32_t info[10];
            uint32_t check = QVDCreate(name, 0, info, nullptr);
            ASSERT_NE(check, 0u) << name;
            total += info[viDurationMs] / 1000.0;
            if (c.Mode == 1 && i + 1 < c.Files.size()) {
                EXPECT_NEAR(info[viDurationMs] / 1000.0, c.Value / 1000.0, 0.2);
            }
            QVDDestroy(check);
            std::remove(name);
        }
        EXPECT_NEAR(total, 6.0, 0.3);
        char tiny[4];
        EXPECT_EQ(QEGetTargetFileName(e, 0, tiny, sizeof tiny),
                  static_cast<int32_t>((Dir + "/" + c.Files[0]).size()));
        EXPECT_EQ(tiny[3], 0);
        EXPECT_EQ(QEGetTargetFileName(e, 99, tiny, sizeof tiny), 0);
        QEDestroy(e);
        QVDDestroy(v);
        QADDestroy(a);
    }
}

// A part that cannot be put in place (a folder holds its name) takes the parts before it back:
// the user's file that the first part replaced (the user agreed to it) comes back whole, and
// nothing of the run is left.
TEST_F(Converter, APartThatCannotBePutInPlaceBringsTheUsersFileBack) {
    const std::string longSource = FixturePath(TFixture::Long);
    const std::string mine = "the user's own first part";
    std::ofstream(Dir + "/split_1.mp4", std::ios::binary) << mine;
    ASSERT_EQ(mkdir((Dir + "/split_2.mp4").c_str(), 0700), 0);
    std::ofstream(Dir + "/split_2.mp4/kept", std::ios::binary) << "x";
    uint32_t v = QVDCreate(longSource.c_str(), 0, nullptr, nullptr);
    uint32_t a = QADCreate(longSource.c_str(), 0, nullptr, nullptr);
    uint32_t e = QECreate(v, a);
    QESetOutputFile(e, (Dir + "/split.mp4").c_str());
    TEncodeRecord rec = Record("MMP4", "H264", "AAC ", 400000, 128000);
    QESetEncodeParam(e, rec.data());
    QESetSplitParam(e, 1, 2000);
    ASSERT_EQ(QEStart(e), 1);
    EXPECT_NE(QEWait(e), 2) << "the run fails";
    EXPECT_EQ(QEGetTargetCount(e), 0);
    std::ifstream in(Dir + "/split_1.mp4", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
    std::vector<std::string> entries = FolderEntries(Dir);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, std::vector<std::string>({"split_1.mp4", "split_2.mp4"}));
    QEDestroy(e);
    QVDDestroy(v);
    QADDestroy(a);
}
