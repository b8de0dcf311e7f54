// Sub-pictures without a disc: the display queue, blending into pictures, and the decoder fed
// with sub-picture units built here.
#include "DvdSubtitles.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/pixdesc.h>
}

using namespace media::dvd;
using namespace media::ff;

namespace {

// A sub-picture unit: a w x h box of the colour the title palette holds at entry, with opacity
// alpha (0..15), at (x, y) on the canvas, shown from startTicks and, when stopTicks is not
// below 0, hidden at stopTicks (ticks of 1024/90000 s).
std::vector<uint8_t> MakeSpu(int x, int y, int w, int h, int entry, int alpha, int startTicks,
                             int stopTicks) {
    std::vector<uint8_t> b(4, 0);
    const int top = (h + 1) / 2, bottom = h / 2;
    const int topAt = 4;
    for (int i = 0; i < top + bottom; ++i)
        b.insert(b.end(), {0x00, 0x01}); // the whole line in colour 1
    const int bottomAt = topAt + 2 * top;
    const int first = static_cast<int>(b.size());
    const int second = first + 2 + 2 + 1 + 3 + 3 + 7 + 5 + 1;
    const int x2 = x + w - 1, y2 = y + h - 1;
    auto be16 = [&](int v) { b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); };
    be16(startTicks);
    be16(stopTicks >= 0 ? second : first);
    b.push_back(0x01);
    b.insert(b.end(), {0x03, 0x00, static_cast<uint8_t>(entry << 4)});
    b.insert(b.end(), {0x04, 0x00, static_cast<uint8_t>(alpha << 4)});
    b.insert(b.end(), {0x05, static_cast<uint8_t>(x >> 4), static_cast<uint8_t>(((x & 15) << 4) | (x2 >> 8)),
                       static_cast<uint8_t>(x2), static_cast<uint8_t>(y >> 4),
                       static_cast<uint8_t>(((y & 15) << 4) | (y2 >> 8)), static_cast<uint8_t>(y2)});
    b.push_back(0x06);
    be16(topAt);
    be16(bottomAt);
    b.push_back(0xFF);
    if (stopTicks >= 0) {
        be16(stopTicks);
        be16(second);
        b.insert(b.end(), {0x02, 0xFF});
    }
    b[0] = static_cast<uint8_t>(b.size() >> 8);
    b[1] = static_cast<uint8_t>(b.size());
    b[2] = static_cast<uint8_t>(first >> 8);
    b[3] = static_cast<uint8_t>(first);
    return b;
}

TPacketPtr PacketOf(const std::vector<uint8_t>& bytes) {
    TPacketPtr p = NewPacket();
    if (av_new_packet(p.get(), static_cast<int>(bytes.size())) == 0)
        std::copy(bytes.begin(), bytes.end(), p->data);
    return p;
}

// Palette: entry 0 black, entry 1 white, entry 2 a red (0x00YYCrCb).
std::array<uint32_t, 16> TestPalette() {
    std::array<uint32_t, 16> p{};
    p.fill(0x108080);
    p[1] = 0xEB8080;
    p[2] = 0x51F05A;
    return p;
}

TFramePtr GreyPicture(int w, int h, AVPixelFormat fmt = AV_PIX_FMT_YUV420P) {
    TFramePtr f = NewFrame();
    f->width = w;
    f->height = h;
    f->format = fmt;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(fmt);
    for (int p = 0; p < 4 && f->data[p]; ++p) {
        int ph = p == 0 || (d->flags & AV_PIX_FMT_FLAG_RGB) ? h : AV_CEIL_RSHIFT(h, d->log2_chroma_h);
        std::fill_n(f->data[p], static_cast<size_t>(f->linesize[p]) * ph, p == 0 ? 100 : 128);
    }
    return f;
}

TSubPicture Box(int x, int y, int w, int h, TSubColor c, int64_t start = 0, int64_t end = NoEndUs) {
    TSubPicture p;
    p.StartUs = start;
    p.EndUs = end;
    TSubRect r;
    r.X = x;
    r.Y = y;
    r.W = w;
    r.H = h;
    r.Index.assign(static_cast<size_t>(w) * h, 1);
    r.Colors = {TSubColor{}, c};
    p.Rects.push_back(r);
    return p;
}

// Pixels of the Y plane equal to v inside [x0, x1) x [y0, y1), and none outside equal to it.
void ExpectLumaBox(const AVFrame* f, int x0, int y0, int x1, int y1, int v) {
    int inside = 0, outside = 0;
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            int got = f->data[0][y * f->linesize[0] + x];
            if (in && got == v) ++inside;
            if (!in && got != 100) ++outside;
        }
    EXPECT_EQ(inside, (x1 - x0) * (y1 - y0));
    EXPECT_EQ(outside, 0);
}

} // namespace

TEST(DvdSubPictureQueue, EachReplacesTheOneBefore) {
    TSubPictureQueue q;
    q.Add(Box(0, 0, 2, 2, {}, 3000000));          // no end: until the next
    q.Add(Box(0, 0, 2, 2, {}, 1000000, 2000000)); // added out of order
    q.Add(Box(0, 0, 2, 2, {}, 5000000, 6000000));
    const struct {
        int64_t Us;
        int64_t ShownStart; // -1: nothing
    } cases[] = {{0, -1},       {999999, -1},       {1000000, 1000000}, {1999999, 1000000}, {2000000, -1},
                 {2999999, -1}, {3000000, 3000000}, {4999999, 3000000}, {5000000, 5000000}, {6000000, -1},
                 {9000000, -1}};
    for (const auto& c : cases) {
        const TSubPicture* p = q.At(c.Us);
        EXPECT_EQ(p ? p->StartUs : -1, c.ShownStart) << c.Us;
    }
    EXPECT_EQ(q.Size(), 1u) << "the replaced ones are forgotten";
    q.Clear();
    EXPECT_EQ(q.At(5500000), nullptr);
}

TEST(DvdSubPictureQueue, PaletteOptionIsRgb) {
    std::array<uint32_t, 16> p{};
    p.fill(0x108080);
    p[1] = 0xEB8080;
    std::string s = PaletteOption(p);
    EXPECT_EQ(s.substr(0, 14), "000000,ffffff,");
    EXPECT_EQ(s.size(), 16u * 7 - 1);
}

TEST(DvdSubPictureBlend, OpaqueBoxLandsScaledWhereTheCanvasPutsIt) {
    const TSubColor white{235, 128, 128, 255};
    const struct {
        int W, H;
        int X0, Y0, X1, Y1; // where a box at (100, 100) 40 x 20 of a 720 x 576 canvas lands
    } cases[] = {
        {720, 576, 100, 100, 140, 120}, {360, 288, 50, 50, 70, 60}, {1440, 1152, 200, 200, 280, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W);
        TFramePtr f = GreyPicture(c.W, c.H);
        ASSERT_TRUE(BlendSubPicture(f.get(), Box(100, 100, 40, 20, white), {720, 576}));
        ExpectLumaBox(f.get(), c.X0, c.Y0, c.X1, c.Y1, 235);
    }
}

TEST(DvdSubPictureBlend, TranslucentColoursMixAndChromaFollows) {
    TFramePtr f = GreyPicture(64, 64);
    // Half opacity over Y 100: halfway to 200; chroma of the covered samples moves halfway.
    ASSERT_TRUE(BlendSubPicture(f.get(), Box(8, 8, 8, 8, {200, 28, 228, 128}), {64, 64}));
    EXPECT_NEAR(f->data[0][10 * f->linesize[0] + 10], 150, 1);
    EXPECT_NEAR(f->data[1][5 * f->linesize[1] + 5], 78, 1);
    EXPECT_NEAR(f->data[2][5 * f->linesize[2] + 5], 178, 1);
    EXPECT_EQ(f->data[1][2 * f->linesize[1] + 2], 128);
    // A box that covers half of a chroma sample moves it half as far.
    TFramePtr g = GreyPicture(64, 64);
    ASSERT_TRUE(BlendSubPicture(g.get(), Box(9, 8, 2, 2, {200, 28, 228, 255}), {64, 64}));
    EXPECT_NEAR(g->data[1][4 * g->linesize[1] + 4], 78, 1);
}

TEST(DvdSubPictureBlend, NothingDrawnIsNothingChanged) {
    const TSubColor white{235, 128, 128, 255};
    TFramePtr f = GreyPicture(64, 64);
    EXPECT_FALSE(BlendSubPicture(f.get(), Box(70, 70, 8, 8, white), {64, 64})) << "off the canvas";
    EXPECT_FALSE(BlendSubPicture(f.get(), TSubPicture{}, {64, 64}));
    TFramePtr rgb = GreyPicture(64, 64, AV_PIX_FMT_BGRA);
    EXPECT_FALSE(BlendSubPicture(rgb.get(), Box(8, 8, 8, 8, white), {64, 64})) << "a layout not drawn into";
    ExpectLumaBox(f.get(), 0, 0, 0, 0, 0);
    // Partly off the canvas: the part on it is drawn.
    ASSERT_TRUE(BlendSubPicture(f.get(), Box(60, 60, 8, 8, white), {64, 64}));
    ExpectLumaBox(f.get(), 60, 60, 64, 64, 235);
}

TEST(DvdSubPictureBlend, APictureTheDecoderStillHoldsIsCopiedNotWritten) {
    TFramePtr held = GreyPicture(32, 32);
    TFramePtr f = NewFrame();
    ASSERT_EQ(av_frame_ref(f.get(), held.get()), 0);
    ASSERT_TRUE(BlendSubPicture(f.get(), Box(0, 0, 8, 8, {235, 128, 128, 255}), {32, 32}));
    EXPECT_EQ(f->data[0][0], 235);
    EXPECT_EQ(held->data[0][0], 100);
}

TEST(DvdSubPictureDecoder, UnitsBecomeTimedBoxesInThePaletteColours) {
    TSubPictureDecoder dec;
    ASSERT_TRUE(dec.Open(TestPalette()));
    TSubPictureQueue q;
    // Shown 1 s after its packet for about 1 s; then one with no end; then a damaged one.
    auto a = PacketOf(MakeSpu(100, 50, 40, 20, 1, 15, 88, 176));
    dec.Feed(a.get(), 1000000, q);
    auto b = PacketOf(MakeSpu(10, 10, 16, 8, 2, 15, 0, -1));
    dec.Feed(b.get(), 5000000, q);
    auto bad = PacketOf({0x00, 0x20, 0xFF, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8});
    dec.Feed(bad.get(), 6000000, q);
    ASSERT_EQ(q.Size(), 2u);
    EXPECT_EQ(q.At(1900000), nullptr);
    const TSubPicture* p = q.At(2100000);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->StartUs, 2001000, 1000);
    EXPECT_NEAR(p->EndUs, 3002000, 1000);
    ASSERT_EQ(p->Rects.size(), 1u);
    const TSubRect& r = p->Rects[0];
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, 50);
    EXPECT_EQ(r.W, 40);
    EXPECT_GE(r.H, 19);
    const TSubColor& c = r.Colors.at(r.Index.at(0));
    EXPECT_NEAR(c.Y, 235, 1);
    EXPECT_EQ(c.A, 255);
    EXPECT_EQ(q.At(3100000), nullptr);
    p = q.At(9000000);
    ASSERT_NE(p, nullptr) << "no end: shows until the next";
    EXPECT_EQ(p->EndUs, NoEndUs);
    const TSubColor& red = p->Rects.at(0).Colors.at(p->Rects[0].Index.at(0));
    EXPECT_NEAR(red.Y, 0x51, 2);
    EXPECT_NEAR(red.V, 0xF0, 2);
    EXPECT_NEAR(red.U, 0x5A, 2);
}

TEST(DvdSubPictureDecoder, ContinuationsWithoutTheirStartAreDropped) {
    TSubPictureDecoder dec;
    ASSERT_TRUE(dec.Open(TestPalette()));
    TSubPictureQueue q;
    auto unit = MakeSpu(0, 0, 8, 8, 1, 15, 0, 10);
    std::vector<uint8_t> head(unit.begin(), unit.begin() + 10), tail(unit.begin() + 10, unit.end());
    auto t = PacketOf(tail), h = PacketOf(head);
    dec.Feed(t.get(), NoEndUs, q); // the rest of one begun before a seek
    EXPECT_EQ(q.Size(), 0u);
    dec.Feed(h.get(), 1000000, q);
    dec.Feed(t.get(), NoEndUs, q);
    ASSERT_EQ(q.Size(), 1u) << "a unit split over two packets";
    EXPECT_EQ(q.At(1000000)->StartUs, 1000000);
}

// Mutated units never crash the decoder or the drawing.
TEST(DvdSubPictureDecoder, DamagedUnitsAreSkipped) {
    TSubPictureDecoder dec;
    ASSERT_TRUE(dec.Open(TestPalette()));
    const std::vector<uint8_t> seeds[] = {MakeSpu(100, 50, 40, 20, 1, 15, 0, 88),
                                          MakeSpu(0, 0, 720, 576, 2, 8, 10, -1)};
    std::mt19937 rng(20261212);
    TFramePtr f = GreyPicture(720, 576);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> u = seeds[i % 2];
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k)
            u[rng() % u.size()] = static_cast<uint8_t>(rng());
        if (rng() % 4 == 0) u.resize(rng() % u.size() + 1);
        TSubPictureQueue q;
        auto p = PacketOf(u);
        dec.Feed(p.get(), rng() % 3 ? int64_t(i) * 1000 : NoEndUs, q);
        for (int64_t at : {int64_t(i) * 1000, int64_t(i) * 1000 + 1000000, INT64_MAX - 1})
            if (const TSubPicture* s = q.At(at)) BlendSubPicture(f.get(), *s, {720, 576});
    }
    SUCCEED();
}
