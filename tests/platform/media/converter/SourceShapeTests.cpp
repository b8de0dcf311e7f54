// Sources as phones and damaged downloads make them: pictures stored turned with a display
// matrix, files cut short. And the layout of the pictures the processor hands on.
#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/FourCCTable.h"
#include "media/ffcommon/MediaInfo.h"
#include "media/ffcommon/VideoProcessor.h"
#include "tests/platform/media/common/EncodeRecords.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/rtl/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

struct TCorner {
    int X, Y;
};

// Whether the picture of width by height (BGRA rows top-down) is bright near the corner.
bool BrightAt(const std::vector<uint8_t>& bgra, int width, TCorner c) {
    return bgra[(static_cast<size_t>(c.Y) * width + c.X) * 4 + 1] > 200;
}

// The first picture of a file through the decoder library, rows top-down.
std::vector<uint8_t> FirstPicture(const std::string& path, int& width, int& height) {
    uint32_t v = QVDCreate(path.c_str(), 0, nullptr, nullptr);
    TBitmapInfoHeader h{};
    const uint8_t* bits = nullptr;
    double t;
    std::vector<uint8_t> out;
    width = height = 0;
    if (QVDGetNextFrame(v, 32, &h, &bits, &t)) {
        width = h.biWidth;
        height = h.biHeight;
        out.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * width * 4,
                        bits + static_cast<size_t>(height - 1 - y) * width * 4,
                        static_cast<size_t>(width) * 4);
    }
    QVDDestroy(v);
    return out;
}

struct TTurnCase {
    const char* Tag;
    int Width, Height; // as shown
    TCorner Box;       // where the stored top-left box shows
};

void PrintTo(const TTurnCase& c, std::ostream* os) {
    *os << "rotate=" << c.Tag;
}

class TurnedSource : public ::testing::TestWithParam<TTurnCase> {};

} // namespace

TEST_P(TurnedSource, IsReportedDecodedAndConvertedUpright) {
    const TTurnCase c = GetParam();
    std::string path = TurnedClip(c.Tag);
    ASSERT_FALSE(path.empty());

    ASSERT_EQ(QZDecMgrInit(), 1);
    const uint32_t* rec = QZGetMediaInfo(path.c_str(), 0);
    ASSERT_NE(rec, nullptr);
    auto* prog = static_cast<const uint32_t*>(BlockData(rec[miPrograms]));
    auto* vs = static_cast<const uint32_t*>(BlockData(prog[prVideoStreams]));
    const uint32_t* props = vs + srVideoProps;
    EXPECT_EQ(props[viWidth], static_cast<uint32_t>(c.Width));
    EXPECT_EQ(props[viHeight], static_cast<uint32_t>(c.Height));
    QZFreeMediaInfo(rec);

    int w, h;
    auto picture = FirstPicture(path, w, h);
    ASSERT_EQ(w, c.Width);
    ASSERT_EQ(h, c.Height);
    EXPECT_TRUE(BrightAt(picture, w, c.Box));
    EXPECT_FALSE(BrightAt(picture, w, {10, 10}));

    // Through processor and encoder: the output is stored upright.
    std::string dir = MakeTempFolder("turned");
    std::string out = dir + "/upright.mp4";
    uint32_t v = QVDCreate(path.c_str(), 0, nullptr, nullptr);
    uint32_t p = PCCreateVideoProcessor(v, nullptr, -1.0);
    const uint32_t* pinfo = PCGetVideoInfo(p);
    ASSERT_NE(pinfo, nullptr);
    EXPECT_EQ(pinfo[viWidth], static_cast<uint32_t>(c.Width));
    uint32_t e = QECreate(p, 0u);
    QESetOutputFile(e, out.c_str());
    TEncodeRecord r = Mp4Record();
    QESetEncodeParam(e, r.data());
    EXPECT_TRUE(QEStart(e) && QEWait(e) == 2);
    QEDestroy(e);
    PCDestroyVideoProcessor(p);
    QVDDestroy(v);
    picture = FirstPicture(out, w, h);
    ASSERT_EQ(w, c.Width);
    ASSERT_EQ(h, c.Height);
    EXPECT_TRUE(BrightAt(picture, w, c.Box));

    // A stream copy keeps the matrix, so players still show it upright.
    uint32_t params[9] = {};
    params[dpwStreamCopy] = 0xFFFFFFFFu;
    TFileVideoDecoder copy;
    ASSERT_TRUE(copy.Open(path, params));
    TEncodeJob job(std::shared_ptr<TVideoStage>(&copy, [](TVideoStage*) {}), nullptr);
    std::string copied = dir + "/copied.mp4";
    job.SetOutputFile(copied);
    TEncodeRecord cr{};
    cr[ewFormat] = CopyFourCC();
    job.SetRecord(cr.data());
    ASSERT_TRUE(job.Run()) << job.LastError();
    picture = FirstPicture(copied, w, h);
    EXPECT_EQ(w, c.Width);
    EXPECT_TRUE(!picture.empty() && BrightAt(picture, w, c.Box));
    RemoveFolder(dir);
}

INSTANTIATE_TEST_SUITE_P(Tags, TurnedSource,
                         ::testing::Values(TTurnCase{"90", 360, 640, {10, 630}},
                                           TTurnCase{"270", 360, 640, {350, 10}},
                                           TTurnCase{"180", 640, 360, {630, 350}}),
                         [](const ::testing::TestParamInfo<TTurnCase>& i) {
                             return std::string("Rotate") + i.param.Tag;
                         });

// A file that ends well before the length its header states fails with the reason, and leaves
// no output behind.
TEST(CutSource, EndsTheRunAsFailedWithTheReason) {
    std::string mkv = FixturePath(TFixture::NineSecondMkv), mp4 = FixturePath(TFixture::TenSecondMp4);
    ASSERT_FALSE(mkv.empty());
    ASSERT_FALSE(mp4.empty());
    std::string dir = MakeTempFolder("cut");
    auto mkvBytes = ReadFileBytes(mkv), mp4Bytes = ReadFileBytes(mp4);
    ASSERT_GT(mkvBytes.size(), 30000u);
    struct TCut {
        std::string Name;
        std::vector<uint8_t> Bytes;
    } cuts[] = {{"cut.mkv", {mkvBytes.begin(), mkvBytes.begin() + 30000}},
                {"cut.mp4", {mp4Bytes.begin(), mp4Bytes.begin() + mp4Bytes.size() / 2}}};
    for (const auto& cut : cuts) {
        std::string src = dir + "/" + cut.Name;
        WriteFileBytes(src, cut.Bytes);
        auto video = std::make_shared<TFileVideoDecoder>();
        auto audio = std::make_shared<TFileAudioDecoder>();
        ASSERT_TRUE(video->Open(src, nullptr)) << cut.Name;
        ASSERT_TRUE(audio->Open(src, nullptr)) << cut.Name;
        auto processor = std::make_shared<TVideoProcessor>(video, nullptr, -1.0);
        TEncodeJob job(processor, audio);
        std::string out = dir + "/out-" + cut.Name + ".mp4";
        job.SetOutputFile(out);
        TEncodeRecord r = Mp4Record();
        job.SetRecord(r.data());
        EXPECT_FALSE(job.Run()) << cut.Name;
        EXPECT_NE(job.LastError().find("cut short"), std::string::npos)
            << cut.Name << ": " << job.LastError();
        EXPECT_TRUE(ReadFileBytes(out).empty()) << cut.Name;
    }
    // A range that ends before the cut converts: only what was asked for must be there.
    {
        std::string src = dir + "/cut.mp4";
        auto video = std::make_shared<TFileVideoDecoder>();
        ASSERT_TRUE(video->Open(src, nullptr));
        TEncodeJob job(video, nullptr);
        job.SetOutputFile(dir + "/range.mp4");
        TEncodeRecord r = Mp4Record();
        job.SetRecord(r.data());
        job.SetRange(0, 1.0);
        EXPECT_TRUE(job.Run()) << job.LastError();
    }
    RemoveFolder(dir);
}

// Pictures keep the source's layout through the processor unless an edit or the consumer
// needs BGRA.
TEST(ProcessorLayout, KeepsTheSourceLayoutUnlessBgraIsNeeded) {
    std::string path = FixturePath(TFixture::Mp4);
    TDib red(4, 4, 32);
    const float rect[4] = {0.1f, 0.1f, 0.4f, 0.4f};
    struct TCase {
        TPictureLayout Layout;
        bool Deinterlace, Watermark;
        AVPixelFormat Expect;
    } cases[] = {{TPictureLayout::Source, false, false, AV_PIX_FMT_YUV420P},
                 {TPictureLayout::Source, true, false, AV_PIX_FMT_YUV420P},
                 {TPictureLayout::Source, false, true, AV_PIX_FMT_BGRA},
                 {TPictureLayout::Bgra, true, false, AV_PIX_FMT_BGRA}};
    for (const auto& c : cases) {
        auto decoder = std::make_shared<TFileVideoDecoder>();
        ASSERT_TRUE(decoder->Open(path, nullptr));
        TVideoSizeRecord size{160, 120, 1, cmStretch};
        TVideoProcessor p(decoder, &size, -1.0, c.Layout);
        p.SetDeinterlace(c.Deinterlace ? 1 : 0);
        if (c.Watermark) p.SetWatermark(red.Header(), red.Bits(), 60, rect);
        TFramePtr f;
        ASSERT_TRUE(p.NextFrame(f));
        EXPECT_EQ(f->format, c.Expect);
        EXPECT_EQ(f->width, 160);
        EXPECT_EQ(f->height, 120);
    }
}
