// The picture edits of a task as they come out in the files made: each entry of the effect
// list, a watermark with transparency, and a round logo on outputs of square and non-square
// pixels.
#include "BatchTestUtil.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "tests/platform/media/common/PictureProbe.h"

#include <cstdlib>
#include <fstream>

using namespace engine;
using namespace batchtest;
using media::test::GeneratedFile;

namespace {

// A lime clip: every effect has a colour of its own to show on it.
std::string LimeClip() {
    return GeneratedFile("lime-160x120.mp4",
                         {"-f", "lavfi", "-i", "color=c=lime:size=160x120:rate=25:duration=0.4", "-c:v",
                          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

TMediaBaseTask* AddTask(TMediaTaskMgr& mgr, const std::string& source, const std::string& output,
                        const TEncodeSpec& e) {
    TMediaBaseTask* t = AddConversion(mgr, source, output, e);
    EXPECT_TRUE(t->GetSource()->Loaded);
    return t;
}

struct TRgb {
    double R = 0, G = 0, B = 0;
};

// The mean colour of a rectangle of the first picture.
TRgb MeanColour(const TPicture& p, int x0, int y0, int x1, int y1) {
    TRgb m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const int32_t c = p.Pixel(x, y);
            m.R += (c >> 16) & 0xFF;
            m.G += (c >> 8) & 0xFF;
            m.B += c & 0xFF;
        }
    if (n) m.R /= n, m.G /= n, m.B /= n;
    return m;
}

const TEncodeSpec Small{"MMP4", "H264", nullptr, 160, 120, 25, 400000, 0, 0, 0};

} // namespace

class PictureEdits : public BatchTest {};

// The entries of the effect list store 0, 1, 2, 4 and 32 in their order.
TEST_F(PictureEdits, EachEffectOfTheListGivesThePictureItsNameSays) {
    const std::string lime = LimeClip();
    ASSERT_FALSE(lime.empty());
    struct TCase {
        const char* Name;
        int32_t Flag;
        void (*Check)(const TRgb&);
    };
    const TCase cases[] = {
        {"No effect", 0,
         [](const TRgb& c) {
             EXPECT_LT(c.R, 40);
             EXPECT_GT(c.G, 220);
             EXPECT_LT(c.B, 40);
         }},
        {"Gray", 1,
         [](const TRgb& c) {
             EXPECT_NEAR(c.R, c.G, 3);
             EXPECT_NEAR(c.B, c.G, 3);
             EXPECT_GT(c.G, 60); // lime's brightness, not black
         }},
        {"Emboss", 2,
         [](const TRgb& c) { // a flat picture has no relief: mid grey
             EXPECT_NEAR(c.R, 128, 16);
             EXPECT_NEAR(c.G, 128, 16);
             EXPECT_NEAR(c.B, 128, 16);
         }},
        {"Negative", 4,
         [](const TRgb& c) { // lime turns magenta
             EXPECT_GT(c.R, 215);
             EXPECT_LT(c.G, 40);
             EXPECT_GT(c.B, 215);
         }},
        {"Old film", 32,
         [](const TRgb& c) { // brown tones: red over green over blue
             EXPECT_GT(c.R, c.G + 8);
             EXPECT_GT(c.G, c.B + 20);
             EXPECT_GT(c.R, 120);
         }},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TCase& c : cases)
        AddTask(mgr, lime, std::string("effect") + std::to_string(c.Flag) + ".mp4", Small)
            ->GetEditParams()
            ->ExFilter = c.Flag;
    ASSERT_TRUE(ConvertAll(mgr, 2));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture p = FirstPicture(Dir + "/effect" + std::to_string(c.Flag) + ".mp4");
        ASSERT_EQ(p.Width, 160);
        c.Check(MeanColour(p, 40, 30, 120, 90));
    }
}

// A red mark whose left half is transparent, as a PNG with alpha and as a GIF with a
// transparent colour, drawn over the top-left quarter of a lime picture.
TEST_F(PictureEdits, AWatermarksTransparentPartLeavesThePictureAndItsOwnTransparencyAppliesOnTop) {
    const std::string lime = LimeClip();
    const std::string png = GeneratedFile(
        "half-clear-mark.png", {"-f", "lavfi", "-i", "color=c=red:size=32x32", "-vf",
                                "format=rgba,geq=r=255:g=0:b=0:a='if(lt(X,16),0,255)'", "-frames:v", "1"});
    ASSERT_FALSE(png.empty());
    const std::string gif = GeneratedFile(
        "half-clear-mark.gif",
        {"-i", png, "-vf",
         "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"});
    ASSERT_FALSE(gif.empty());
    struct TCase {
        const char* Output;
        std::string Mark;
        int32_t Transparency;
    };
    const TCase cases[] = {{"png.mp4", png, 0}, {"gif.mp4", gif, 0}, {"png-half.mp4", png, 50}};
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TCase& c : cases) {
        TMediaTaskEditParams* e = AddTask(mgr, lime, c.Output, Small)->GetEditParams();
        e->SetWatermarkEnabled(true);
        e->WatermarkKind = wkPicture;
        e->WatermarkFile = c.Mark;
        e->WatermarkTransparency = c.Transparency;
        e->SetWatermarkPosition({0, 0});
        e->SetWatermarkSize({80, 60});
    }
    ASSERT_TRUE(ConvertAll(mgr, 2));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Output);
        TPicture p = FirstPicture(Dir + "/" + c.Output);
        ASSERT_EQ(p.Width, 160);
        const TRgb under = MeanColour(p, 8, 8, 32, 52), mark = MeanColour(p, 48, 8, 72, 52);
        EXPECT_LT(under.R, 40);
        EXPECT_GT(under.G, 220);
        const double red = 255 * (100 - c.Transparency) / 100.0;
        EXPECT_NEAR(mark.R, red, 25);
        EXPECT_NEAR(mark.G, 255 - red, 25);
    }
}

// A round logo set in the middle of a 512x288 output stays round and in the middle when the
// task is converted for 4:3 and 16:9 DVDs, whose pixels are not square.
TEST_F(PictureEdits, ARoundLogoStaysRoundOnEveryOutputShape) {
    const std::string grey = GeneratedFile(
        "grey-320x240.mp4", {"-f", "lavfi", "-i", "color=c=0x808080:size=320x240:rate=25:duration=0.4",
                             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const std::string disk = GeneratedFile(
        "white-disk.png",
        {"-f", "lavfi", "-i", "color=c=black:size=64x64", "-vf",
         "format=rgba,geq=r=255:g=255:b=255:a='255*lte(hypot(X-31.5,Y-31.5),30)'", "-frames:v", "1"});
    ASSERT_FALSE(grey.empty());
    ASSERT_FALSE(disk.empty());
    struct TCase {
        const char* Output;
        TEncodeSpec Spec;
        uint32_t Aspect; // word 15: 2 a 4:3 DVD title, 3 a 16:9 one
        double Shown;
    };
    const TCase cases[] = {
        {"square.mp4", {"MMP4", "H264", nullptr, 512, 288, 25, 800000}, 0, 16.0 / 9.0},
        {"dvd43.mpg", {"mpg2", "MP2V", nullptr, 720, 480, 29.97, 4000000}, 2, 4.0 / 3.0},
        {"dvd169.mpg", {"mpg2", "MP2V", nullptr, 720, 480, 29.97, 4000000}, 3, 16.0 / 9.0},
        {"dvd43pal.mpg", {"mpg2", "MP2V", nullptr, 720, 576, 25, 4000000}, 2, 4.0 / 3.0},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TCase& c : cases) {
        TMediaBaseTask* t = AddTask(mgr, grey, c.Output, cases[0].Spec);
        TMediaTaskEditParams* e = t->GetEditParams();
        e->SetWatermarkEnabled(true);
        e->WatermarkKind = wkPicture;
        e->WatermarkFile = disk;
        // Dragged in the middle of the 512x288 picture, 96 pixels across and down.
        e->SetWatermarkPosition({208, 96});
        e->SetWatermarkSize({96, 96});
        // Then the task is made for its own output (as the DVD window does with its titles).
        TBatchTaskItem item = MakeItem("", "", c.Spec);
        item.EncodeParam[15] = c.Aspect;
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        EXPECT_NEAR(t->GetOutputDisplayAspect(), c.Shown, 1e-6);
        // The editor shows it square on the new output too, in its pixels.
        const TPoint size = e->GetWatermarkSize();
        EXPECT_NEAR(size.X * c.Shown * c.Spec.Height / c.Spec.Width, size.Y, 1.0) << c.Output;
    }
    ASSERT_TRUE(ConvertAll(mgr, 2));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Output);
        media::test::TPictureProbe p = media::test::ProbePicture(Dir + "/" + c.Output, 2);
        ASSERT_TRUE(p.Ok);
        EXPECT_NEAR(p.DisplayAspect(), c.Shown, 0.01);
        EXPECT_NEAR(media::test::CircleShape(p, 126, 235), 1.0, 0.03);
        // As tall a part of the picture as it was set: the disk is 60.5 of the logo's 64 rows,
        // and the logo 96 of 288.
        double down = 0;
        for (int y = 0; y < p.Height; ++y)
            down += std::clamp((p.At(p.Width / 2, y) - 126) / 109.0, 0.0, 1.0);
        EXPECT_NEAR(down / p.Height, 60.5 / 64 * 96 / 288, 0.01);
    }
}

// The words of a subtitle file take as much of the picture's width as shown on every output
// shape: on wide or narrow pixels their letters are not squeezed or stretched.
TEST_F(PictureEdits, SubtitleWordsKeepTheirShapeOnEveryOutputShape) {
    const std::string grey = GeneratedFile(
        "grey-320x240.mp4", {"-f", "lavfi", "-i", "color=c=0x808080:size=320x240:rate=25:duration=0.4",
                             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(grey.empty());
    const std::string srt = Dir + "/words.srt";
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:05,000\nWIDE WORDS\n";
    struct TCase {
        const char* Output;
        TEncodeSpec Spec;
        uint32_t Aspect;
    };
    const TCase cases[] = {
        {"square.mp4", {"MMP4", "H264", nullptr, 512, 288, 25, 800000}, 0},
        {"dvd43.mpg", {"mpg2", "MP2V", nullptr, 720, 480, 29.97, 4000000}, 2},
        {"dvd169.mpg", {"mpg2", "MP2V", nullptr, 720, 480, 29.97, 4000000}, 3},
    };
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (const TCase& c : cases) {
        TMediaBaseTask* t = AddTask(mgr, grey, c.Output, c.Spec);
        t->GetEncodeParams()->GetParams()[15] = c.Aspect;
        TMediaTaskEditParams* e = t->GetEditParams();
        e->TextLayerEnabled = true;
        e->SubtitleFile = srt;
    }
    ASSERT_TRUE(ConvertAll(mgr, 2));
    // The words' width as shown, in picture heights.
    std::vector<double> widths;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Output);
        media::test::TPictureProbe p = media::test::ProbePicture(Dir + "/" + c.Output, 2);
        ASSERT_TRUE(p.Ok);
        int left = p.Width, right = -1;
        for (int y = p.Height / 2; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                if (p.At(x, y) > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GT(right, left);
        widths.push_back((right - left + 1) * av_q2d(p.Sar) / p.Height);
    }
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_NEAR(widths[i] / widths[0], 1.0, 0.04) << cases[i].Output;
}
