// A preview processor told the size of its view makes its pictures that small from the start and
// runs the edits on them, yet shows what the full-size processor makes, scaled; the output's
// geometry it reports stays the full one.
#include "media/ffcommon/Dib.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/VideoProcessor.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}
#include <cmath>
#include <cstdio>
#include <functional>

using namespace media;
using namespace media::ff;
using namespace media::test;

namespace {

// The 11th picture of the processor, edited by Edit (with a view box when Box is set).
TFramePtr Processed(const TVideoSizeRecord* Size, const std::function<void(TVideoProcessor&)>& Edit,
                    const int* Box, TVideoInfo& Info) {
    auto decoder = std::make_shared<TFileVideoDecoder>();
    if (!decoder->Open(FixturePath(TFixture::Mp4), nullptr)) return nullptr;
    TVideoProcessor p(decoder, Size, -1.0, TPictureLayout::Bgra);
    Edit(p);
    if (Box) p.SetViewBox(Box[0], Box[1]);
    std::copy_n(p.Info(), Info.size(), Info.begin());
    TFramePtr f;
    for (int i = 0; i <= 10; ++i)
        if (!p.NextFrame(f)) return nullptr;
    return f;
}

// The PSNR of two BGRA pictures of one size over their colour channels, in the rows from
// Top to Bottom (fractions of the height).
double Psnr(const AVFrame* A, const AVFrame* B, double Top = 0, double Bottom = 1) {
    const int y0 = static_cast<int>(A->height * Top), y1 = static_cast<int>(A->height * Bottom);
    double se = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < A->width * 4; ++x) {
            if (x % 4 == 3) continue;
            const double d = A->data[0][y * A->linesize[0] + x] - B->data[0][y * B->linesize[0] + x];
            se += d * d;
        }
    const double mse = se / (A->width * (y1 - y0) * 3.0);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

TFramePtr ScaledTo(const AVFrame* F, int W, int H, int Flags = SWS_BILINEAR) {
    TFramePtr out = NewFrame();
    out->format = AV_PIX_FMT_BGRA;
    out->width = W;
    out->height = H;
    if (av_frame_get_buffer(out.get(), 0) < 0) return nullptr;
    SwsContext* c = sws_getContext(F->width, F->height, AV_PIX_FMT_BGRA, W, H, AV_PIX_FMT_BGRA, Flags,
                                   nullptr, nullptr, nullptr);
    sws_scale(c, F->data, F->linesize, 0, F->height, out->data, out->linesize);
    sws_freeContext(c);
    return out;
}

struct TBoxCase {
    const char* Name;
    TVideoSizeRecord Size; // width 0: the edited picture's own size
    int Box[2];
    bool Smaller; // pictures smaller than the full ones (else the very same)
    std::function<void(TVideoProcessor&)> Edit;
};

} // namespace

TEST(PreviewBox, PicturesAreMadeAtTheViewsSizeAndShowTheFullOnesScaled) {
    const std::string dir = MakeTempFolder("preview-box");
    const std::string srt = dir + "/line.srt";
    if (FILE* f = std::fopen(srt.c_str(), "w")) {
        std::fputs("1\n00:00:00,000 --> 00:00:10,000\nA LINE OF TEXT\n", f);
        std::fclose(f);
    }
    TDib mark(40, 20, 32);
    std::fill(mark.Bits(), mark.Bits() + 40 * 20 * 4, 0xE0);
    const int32_t crop[4] = {40, 20, 280, 220};
    const float markRect[4] = {0.6f, 0.75f, 0.9f, 0.9f};
    auto every = [&](TVideoProcessor& p) {
        p.SetCrop(crop, cmLetterbox);
        p.SetRotation(90);
        p.SetFlip(1);
        p.SetBrightness(20);
        p.SetSaturation(-30);
        p.SetWatermark(mark.Header(), mark.Bits(), 70, markRect);
        p.SetSubtitleFile(srt, 100);
    };
    const TBoxCase cases[] = {
        {"every edit into an output of the source's size",
         {320, 240, 0, cmLetterbox},
         {200, 150},
         true,
         every},
        {"a crop at the picture's own size",
         {0, 0, 0, 0},
         {100, 80},
         true,
         [&](TVideoProcessor& p) { p.SetCrop(crop); }},
        {"a filled output",
         {320, 180, 0, cmFill},
         {120, 70},
         true,
         [&](TVideoProcessor& p) {
             p.SetCrop(crop, cmFill);
             p.SetContrast(30);
         }},
        {"a box about as large as the output", {320, 240, 0, cmLetterbox}, {300, 230}, false, every},
        {"a small source in a large output", {1280, 720, 0, cmLetterbox}, {420, 250}, false, every},
    };
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVideoSizeRecord* size = c.Size.Width > 0 ? &c.Size : nullptr;
        TVideoInfo fullInfo{}, boxedInfo{};
        TFramePtr full = Processed(size, c.Edit, nullptr, fullInfo);
        TFramePtr boxed = Processed(size, c.Edit, c.Box, boxedInfo);
        ASSERT_TRUE(full && boxed);
        EXPECT_EQ(boxedInfo, fullInfo) << "the output's geometry is the full one";
        EXPECT_EQ(boxed->format, AV_PIX_FMT_BGRA);
        if (c.Smaller) {
            EXPECT_LT(boxed->width, full->width);
            EXPECT_TRUE(boxed->width >= c.Box[0] || boxed->height >= c.Box[1])
                << "the box has a pixel for each";
            EXPECT_LE(boxed->width, c.Box[0] * 2);
            EXPECT_LE(boxed->height, c.Box[1] * 2);
        } else {
            ASSERT_EQ(boxed->width, full->width);
            ASSERT_EQ(boxed->height, full->height);
        }
        EXPECT_NEAR(static_cast<double>(boxed->width) / boxed->height,
                    static_cast<double>(full->width) / full->height, 0.03);
        TFramePtr expected = ScaledTo(full.get(), boxed->width, boxed->height);
        ASSERT_TRUE(expected);
        // Alike at a third of the size, where half a pixel of rounding in the places of the
        // picture, the text and the mark no longer counts; a wrong crop, turn or colour would.
        TFramePtr a = ScaledTo(expected.get(), boxed->width / 3, boxed->height / 3, SWS_AREA);
        TFramePtr b = ScaledTo(boxed.get(), boxed->width / 3, boxed->height / 3, SWS_AREA);
        ASSERT_TRUE(a && b);
        EXPECT_GT(Psnr(a.get(), b.get()), 30.0) << boxed->width << "x" << boxed->height;
        EXPECT_GT(Psnr(expected.get(), boxed.get()), 25.0) << boxed->width << "x" << boxed->height;
    }
    RemoveFolder(dir);
}
