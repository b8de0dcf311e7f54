// Outputs are shown in the right shape: every shipped format with a frame size of its own, and
// the disc formats in both of their shapes, from sources of every pixel shape: the display
// aspect the output states is the format's, and a round circle stays round.
#include "media/ffcommon/ChainBuilder.h"
#include "media/ffcommon/EncodeJob.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/FourCCTable.h"
#include "media/ffcommon/PictureShape.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "tests/platform/media/common/PictureProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

struct TFormatCase {
    std::string Name;
    std::string FourCC, Video;
    int Width = 0, Height = 0;
    double FrameRate = 25;
    uint32_t VideoBitrate = 0;
    uint32_t Aspect = daFormat; // the DVD settings' choice, for DVD titles
};

std::string Element(const std::string& block, const char* name) {
    std::smatch m;
    std::regex re(std::string("<") + name + ">([^<]*)</" + name + ">");
    return std::regex_search(block, m, re) ? m[1].str() : std::string();
}

// The formats the program ships with a frame size of their own, and the shapes a DVD build
// and a super video CD add.
std::vector<TFormatCase> FormatCases() {
    std::vector<TFormatCase> cases;
    std::ifstream in(std::string(VC_SOURCE_DIR) + "/data/format.dat");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::regex block("<FormatInfo [^>]*FourCC=\"([^\"]*)\"[^>]*>([\\s\\S]*?)</FormatInfo>");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), block); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2].str();
        TFormatCase c;
        c.FourCC = (*it)[1].str();
        c.Name = Element(body, "name");
        c.Video = Element(body, "VideoEncoder");
        c.Width = std::atoi(Element(body, "Width").c_str());
        c.Height = std::atoi(Element(body, "Height").c_str());
        c.FrameRate = std::atoi(Element(body, "FrameRate").c_str()) / 1000.0;
        c.VideoBitrate = static_cast<uint32_t>(std::atoll(Element(body, "VideoBitrate").c_str()));
        if (c.Width > 0 && c.Height > 0 && !c.Video.empty()) cases.push_back(c);
    }
    cases.push_back({"DVD title PAL 16:9", "mpg2", "MP2V", 720, 576, 25, 6000000, da16x9});
    cases.push_back({"DVD title NTSC 16:9", "mpg2", "MP2V", 720, 480, 29.97, 6000000, da16x9});
    cases.push_back({"DVD title NTSC 4:3", "mpg2", "MP2V", 720, 480, 29.97, 6000000, da4x3});
    cases.push_back({"Super video CD PAL", "MPG2", "MP2V", 480, 576, 25, 2500000, daFormat});
    return cases;
}

// What a player must show: disc frames in MPEG video are 4:3, or 16:9 where the DVD settings
// chose it; every other format shows its frame with square pixels.
double ExpectedAspect(const TFormatCase& f) {
    const bool mpeg = f.Video == "MP2V" || f.Video == "MP1V" || f.Video == "mpg1";
    const bool disc = mpeg && (f.Width == 720 || f.Width == 704 || f.Width == 480 || f.Width == 352) &&
                      (f.Height == 576 || f.Height == 480 || f.Height == 288 || f.Height == 240);
    if (!disc) return double(f.Width) / f.Height;
    return f.Aspect == da16x9 && f.Width >= 704 ? 16.0 / 9.0 : 4.0 / 3.0;
}

struct TSourceCase {
    const char* Name;
    double Aspect; // as shown
};

// A grey picture with a white circle that is round as shown.
std::string ShapeSource(const std::string& name) {
    const std::string circle = "geq=lum='if(lt(hypot((X-W/2)*SAR_X,Y-H/2),H/3),235,128)':cb=128:cr=128";
    auto make = [&](const std::string& file, const std::string& size, const std::string& sar) {
        std::string g = circle;
        g.replace(g.find("SAR_X"), 5, sar);
        return GeneratedFile(file, {"-f", "lavfi", "-i",
                                    "nullsrc=size=" + size + ":rate=25:duration=0.4," + g + ",setsar=" + sar,
                                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    };
    if (name == "Square169") return make("shape-square169.mp4", "640x360", "1");
    if (name == "Square43") return make("shape-square43.mp4", "640x480", "1");
    if (name == "Anamorphic169") return make("shape-anamorphic169.mp4", "720x576", "64/45");
    // A phone's clip: stored lying, shown standing.
    std::string flat = make("shape-lying.mp4", "640x360", "1");
    if (flat.empty()) return {};
    return GeneratedFile("shape-standing.mp4", {"-i", flat, "-c", "copy", "-metadata:s:v", "rotate=90"});
}

struct TShapeCase {
    TFormatCase Format;
    TSourceCase Source;
};

void PrintTo(const TShapeCase& c, std::ostream* os) {
    *os << c.Format.Name << " from " << c.Source.Name;
}

std::vector<TShapeCase> ShapeCases() {
    const TSourceCase sources[] = {
        {"Square169", 16.0 / 9}, {"Square43", 4.0 / 3}, {"Anamorphic169", 16.0 / 9}, {"Phone", 9.0 / 16}};
    std::vector<TShapeCase> cases;
    for (const auto& f : FormatCases())
        for (const auto& s : sources)
            cases.push_back({f, s});
    return cases;
}

TEncodeRecord RecordOf(const TFormatCase& f, int32_t cropMode) {
    TEncodeRecord r{};
    r[ewFormat] = MakeFourCC(f.FourCC.c_str());
    r[ewVideoCodec] = MakeFourCC(f.Video.c_str());
    r[ewWidth] = static_cast<uint32_t>(f.Width);
    r[ewHeight] = static_cast<uint32_t>(f.Height);
    std::memcpy(r.data() + ewFrameRate, &f.FrameRate, 8);
    r[ewVideoBitrate] = f.VideoBitrate;
    r[ewCropMode] = static_cast<uint32_t>(cropMode);
    r[ewInterpolation] = 1;
    r[ewAspect] = f.Aspect;
    r[ewNoAudio] = 1;
    return r;
}

// Converts the source with the format through the one chain every conversion uses.
std::string Convert(const std::string& source, const TFormatCase& f, int32_t cropMode, const std::string& dir,
                    std::string& error) {
    TEncodeRecord r = RecordOf(f, cropMode);
    auto decoder = std::make_shared<TFileVideoDecoder>();
    if (!decoder->Open(source, nullptr)) {
        error = "cannot open " + source;
        return {};
    }
    auto video = BuildVideoChain(decoder, ChainTargetOf(r.data()), TChainEdits{});
    TEncodeJob job(video, nullptr);
    const TFormatMap* map = FindFormat(r[ewFormat]);
    std::string out = dir + "/out." + (map ? map->Extension : "bin");
    job.SetOutputFile(out);
    job.SetRecord(r.data());
    if (!job.Run()) {
        error = job.LastError();
        return {};
    }
    return out;
}

class OutputShape : public ::testing::TestWithParam<TShapeCase> {};

} // namespace

TEST_P(OutputShape, StatesTheFormatsAspectAndKeepsTheCircleRound) {
    const TShapeCase c = GetParam();
    const std::string source = ShapeSource(c.Source.Name);
    ASSERT_FALSE(source.empty());
    std::string dir = MakeTempFolder("shape");
    std::string error;
    std::string out = Convert(source, c.Format, cmLetterbox, dir, error);
    ASSERT_FALSE(out.empty()) << error;
    TPictureProbe p = ProbePicture(out);
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(p.Width, c.Format.Width);
    EXPECT_EQ(p.Height, c.Format.Height);
    const double expected = ExpectedAspect(c.Format);
    // MPEG-1 states its pixel shape from a short table: the nearest entry is the best it can.
    const bool mpeg1 = c.Format.Video == "MP1V" || c.Format.Video == "mpg1";
    const double tolerance = mpeg1 ? 0.025 : 0.01;
    EXPECT_NEAR(p.DisplayAspect() / expected, 1.0, tolerance)
        << "shown " << p.DisplayAspect() << ", SAR " << p.Sar.num << ":" << p.Sar.den;
    EXPECT_NEAR(CircleShape(p), 1.0, 0.04);
    RemoveFolder(dir);
}

INSTANTIATE_TEST_SUITE_P(FormatsBySources, OutputShape, ::testing::ValuesIn(ShapeCases()),
                         [](const ::testing::TestParamInfo<TShapeCase>& i) {
                             std::string n = i.param.Format.Name + "_" + i.param.Source.Name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n + "_" + std::to_string(i.index);
                         });

// The crop modes keep their meaning in display shape: letterbox shows all of a wide picture
// with bars above and below, fill covers the frame and cuts the sides, stretch fills the frame
// with the whole picture.
TEST(OutputShapeCropModes, LetterboxFillAndStretchAsShown) {
    const std::string source = ShapeSource("Anamorphic169");
    ASSERT_FALSE(source.empty());
    const TFormatCase dvd{"DVD PAL 4:3", "mpg2", "MP2V", 720, 576, 25, 6000000, da4x3};
    struct TCase {
        int32_t Mode;
        bool BarsAbove; // black at the top middle
        double Circle;  // the circle's shape as shown
    } cases[] = {{cmLetterbox, true, 1.0}, {cmFill, false, 1.0}, {cmStretch, false, (4.0 / 3) / (16.0 / 9)}};
    for (const auto& c : cases) {
        std::string dir = MakeTempFolder("crop");
        std::string error;
        std::string out = Convert(source, dvd, c.Mode, dir, error);
        ASSERT_FALSE(out.empty()) << error;
        TPictureProbe p = ProbePicture(out);
        ASSERT_TRUE(p.Ok);
        EXPECT_NEAR(p.DisplayAspect(), 4.0 / 3, 0.01) << c.Mode;
        EXPECT_EQ(p.At(p.Width / 2, 4) < 40, c.BarsAbove) << c.Mode << ": " << int(p.At(p.Width / 2, 4));
        EXPECT_GT(p.At(4, p.Height / 2), 100) << c.Mode; // no bars at the sides
        EXPECT_NEAR(CircleShape(p), c.Circle, 0.04) << c.Mode;
        RemoveFolder(dir);
    }
}

// The pixel shape every output is written with, which a preview of it takes too.
TEST(OutputPixelAspect, DiscFramesInMpegVideoElseSquare) {
    struct TCase {
        TFormatCase Format;
        AVRational Sar;
    } cases[] = {
        {{"DVD NTSC 4:3", "mpg2", "MP2V", 720, 480, 29.97, 0, da4x3}, {8, 9}},
        {{"DVD NTSC 16:9", "mpg2", "MP2V", 720, 480, 29.97, 0, da16x9}, {32, 27}},
        {{"DVD PAL 4:3", "mpg2", "MP2V", 720, 576, 25, 0, da4x3}, {16, 15}},
        {{"DVD PAL 16:9", "mpg2", "MP2V", 720, 576, 25, 0, da16x9}, {64, 45}},
        {{"MPEG-2 NTSC, no aspect chosen", "MPG2", "MP2V", 720, 480, 29.97, 0, daFormat}, {8, 9}},
        {{"MPEG-2 by the format's own codec", "MPG2", "", 720, 576, 25, 0, daFormat}, {16, 15}},
        {{"VCD PAL", "MPG1", "MP1V", 352, 288, 25, 0, daFormat}, {12, 11}},
        {{"VCD NTSC, 16:9 asked", "MPG1", "MP1V", 352, 240, 29.97, 0, da16x9}, {10, 11}},
        {{"SVCD PAL", "MPG2", "MP2V", 480, 576, 25, 0, daFormat}, {8, 5}},
        {{"MPEG-2 at a square size", "MPG2", "MP2V", 640, 480, 25, 0, daFormat}, {1, 1}},
        {{"H.264 at a DVD size", "MMP4", "H264", 720, 480, 25, 0, da4x3}, {1, 1}},
        {{"H.264 square", "MMP4", "H264", 1280, 720, 25, 0, daFormat}, {1, 1}},
    };
    for (const auto& c : cases) {
        TEncodeRecord r = RecordOf(c.Format, cmLetterbox);
        const AVRational sar = OutputPixelAspect(r.data(), c.Format.Width, c.Format.Height);
        EXPECT_EQ(av_cmp_q(sar, c.Sar), 0) << c.Format.Name << ": " << sar.num << ":" << sar.den;
        EXPECT_EQ(av_cmp_q(ChainTargetOf(r.data()).PixelAspect, c.Sar), 0) << c.Format.Name;
    }
}

namespace {

// The rows of a picture that are not black bars, down its middle column.
template <typename TLuma> int PictureRows(int height, TLuma luma) {
    int rows = 0;
    for (int y = 0; y < height; ++y)
        rows += luma(y) > 60 ? 1 : 0;
    return rows;
}

} // namespace

// A preview's processor at the output's size, told the output's record, fits the picture where
// the conversion puts it: a 16:9 picture in a 720 x 480 4:3 frame takes 360 rows, not the 405
// a square-pixel frame would give it.
TEST(OutputPixelAspect, PreviewProcessorFitsThePictureAsTheConversion) {
    const std::string source = ShapeSource("Square169");
    ASSERT_FALSE(source.empty());
    const TFormatCase dvd{"DVD NTSC 4:3", "mpg2", "MP2V", 720, 480, 29.97, 6000000, da4x3};
    const TEncodeRecord r = RecordOf(dvd, cmLetterbox);

    std::string dir = MakeTempFolder("preview-shape");
    std::string error;
    const std::string out = Convert(source, dvd, cmLetterbox, dir, error);
    ASSERT_FALSE(out.empty()) << error;
    TPictureProbe converted = ProbePicture(out);
    ASSERT_TRUE(converted.Ok);
    const int convertedRows =
        PictureRows(converted.Height, [&](int y) { return converted.At(converted.Width / 4, y); });

    uint32_t v = QVDCreate(source.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(v, 0u);
    TVideoSizeRecord size{dvd.Width, dvd.Height, 0, cmLetterbox}; // as the player's view makes it
    uint32_t p = PCCreateVideoProcessor(v, &size, -1.0);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(PCSetOutputAspectFromRecord(p, r.data()), 1);
    const uint32_t* info = PCGetVideoInfo(p);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[viWidth], 720u);
    EXPECT_EQ(info[viHeight], 480u);
    EXPECT_EQ(av_cmp_q({int(info[viAspectNum]), int(info[viAspectDen])}, {8, 9}), 0);
    TBitmapInfoHeader h;
    const uint8_t* bits = nullptr;
    double t;
    ASSERT_EQ(QVDGetNextFrame(p, 24, &h, &bits, &t), 1);
    ASSERT_EQ(h.biWidth, 720);
    const int height = std::abs(h.biHeight), stride = (h.biWidth * 3 + 3) & ~3;
    const int previewRows = PictureRows(
        height, [&](int y) { return bits[static_cast<size_t>(y) * stride + (h.biWidth / 4) * 3 + 1]; });
    PCDestroyVideoProcessor(p);
    QVDDestroy(v);
    RemoveFolder(dir);

    EXPECT_NEAR(convertedRows, 360, 4);
    EXPECT_NEAR(previewRows, convertedRows, 2);
}
