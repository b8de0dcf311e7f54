#include <gtest/gtest.h>

#include "skin/ARGBBlend.h"
#include "vcl/Graphics.h"

namespace {
const TBlendFunctions& P = PortableBlendFunctions();
const TBlendFunctions& K = PackedBlendFunctions();

struct TDib {
    HBITMAP Bmp;
    HDC DC;
    HGDIOBJ Old;
    uint32_t* Bits;
    TDib(int w, int h, uint32_t fill) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h; // positive: bottom-up
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint32_t*>(bits);
        for (int i = 0; i < w * std::abs(h); ++i)
            Bits[i] = fill;
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bmp);
    }
    ~TDib() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bmp);
    }
};
} // namespace

TEST(Blend, WorkedValuesOfBothSets) {
    // 255 over 0 with weight 255: exact in the portable set, one less in the packed set.
    EXPECT_EQ(P.MixPixels(0xFFFFFFFF, 0, 255), 0xFFFFFFFFu);
    EXPECT_EQ(K.MixPixels(0xFFFFFFFF, 0, 255), 0xFEFEFEFEu);
    EXPECT_EQ(P.MixPixels(0x12345678, 0x9ABCDEF0, 0x10000), 0x9ABCDEF0u)
        << "weight 0 read from the low 16 bits";
    // Half-transparent red over opaque blue.
    EXPECT_EQ(P.BlendPixel(0x80FF0000, 0xFF0000FF), 0xBF80007Fu);
    EXPECT_EQ(K.BlendPixel(0x80FF0000, 0xFF0000FF), 0xC0800080u);
    // Master alpha 127 over an opaque foreground: three channels (alpha 0) against four.
    EXPECT_EQ(P.BlendPixelMaster(0xFFFF0000, 0xFF0000FF, 127), 0x007F0080u);
    EXPECT_EQ(K.BlendPixelMaster(0xFFFF0000, 0xFF0000FF, 127), 0xFF7F0080u);
    // Mix into: portable writes three channels.
    uint32_t y = 0xFF000000;
    P.MixPixelInto(0xFFFFFFFF, y, 128);
    EXPECT_EQ(y, 0x00808080u);
    for (const TBlendFunctions* s : {&P, &K}) {
        uint32_t b = 0x11223344;
        s->BlendPixelInto(0x00FFFFFF, b);
        EXPECT_EQ(b, 0x11223344u) << "alpha 0 leaves the background";
        s->BlendPixelInto(0xFF010203, b);
        EXPECT_EQ(b, 0xFF010203u) << "alpha 255 copies";
    }
}

TEST(Blend, RowsAndTheFaintPixelDifference) {
    uint32_t src[2] = {0x01FFFFFF, 0xFF00FF00}, a[2] = {0, 0}, b[2] = {0, 0};
    P.BlendRowMaster(src, a, 1, 128);
    K.BlendRowMaster(src, b, 1, 128);
    EXPECT_EQ(a[0], 0u) << "portable: w = (129 * 1) >> 8 = 0";
    EXPECT_NE(b[0], 0u) << "packed: w = (2 * 128) >> 8 = 1";
    uint32_t d[2] = {7, 7};
    BlendRow(src, d, 0);
    BlendRowMaster(src, d, -1, 200);
    EXPECT_EQ(d[0], 7u);
    BlendRow(src + 1, d + 1, 1);
    EXPECT_EQ(d[1], 0xFF00FF00u);
    InitBlendFunctions();
    EXPECT_EQ(UsesPackedBlend(), UsesPackedBlend()) << "chosen once";
}

TEST(Blend, AlphaBlendDCOnSections) {
    // Constant alpha 255 without per-pixel alpha: (d + 255 s) >> 8, not s.
    TDib d(2, 2, 0x10101010), s(2, 2, 0x20202020);
    EXPECT_TRUE(AlphaBlendDC(d.DC, 0, 0, 2, 2, s.DC, 0, 0, 2, 2, BlendFunctionValue(0, 0, 255, 0)));
    EXPECT_EQ(d.Bits[0], 0x1F1F1F1Fu);
    // Bottom-up sections: logical row 0 is the last row in memory.
    TDib d2(1, 2, 0), s2(1, 2, 0);
    s2.Bits[1] = 0xFFABCDEF; // memory row 1 = logical row 0
    EXPECT_TRUE(AlphaBlendDC(d2.DC, 0, 0, 1, 1, s2.DC, 0, 0, 1, 1, BlendFunctionValue(0, 0, 255, 1)));
    EXPECT_EQ(d2.Bits[1], 0xFFABCDEFu);
    EXPECT_EQ(d2.Bits[0], 0u);
    EXPECT_FALSE(AlphaBlendDC(d2.DC, 0, 0, 1, 1, s2.DC, 0, 0, 0, 1, BlendFunctionValue(0, 0, 255, 1)));
    // Different sizes: the source is stretched first, then blended.
    TDib big(4, 4, 0xFF000000), small(2, 2, 0xFFFF0000);
    EXPECT_TRUE(AlphaBlendDC(big.DC, 0, 0, 4, 4, small.DC, 0, 0, 2, 2, BlendFunctionValue(0, 0, 255, 1)));
    EXPECT_EQ(big.Bits[5], 0xFFFF0000u);
    // Areas reaching outside the sections are cut, never written out of bounds.
    EXPECT_TRUE(AlphaBlendDC(big.DC, 3, 3, 2, 2, small.DC, 0, 0, 2, 2, BlendFunctionValue(0, 0, 255, 1)));
}

TEST(Blend, BlendBitmap32NeedsTwo32BitBitmaps) {
    TBitmap a, b;
    a.SetPixelFormat(pf32bit);
    b.SetPixelFormat(pf24bit);
    a.SetSize(2, 2);
    b.SetSize(2, 2);
    EXPECT_FALSE(BlendBitmap32(&a, &b, 0, 0, 0, 0, 2, 2, 255));
    b.SetPixelFormat(pf32bit);
    reinterpret_cast<uint32_t*>(b.ScanLine(1))[1] = 0xFF00FF00;
    EXPECT_TRUE(BlendBitmap32(&a, &b, 0, 0, 0, 0, 2, 2, 255));
    EXPECT_NE(reinterpret_cast<uint32_t*>(a.ScanLine(1))[1] & 0xFF00, 0u);
}

TEST(Blend, MatchesTheChannelFormulasOnRandomPixels) {
    // Reference formulas per channel, as written: mul(c, w) = (c w + 128) >> 8 and
    // mmx(f, b, w) = (b (256 - w) + f w + 128) >> 8.
    auto mul = [](uint32_t c, uint32_t w) { return (c * w + 128) >> 8; };
    auto mix = [&](uint32_t x, uint32_t y, uint32_t w) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8)
            r |= ((mul((x >> s) & 0xFF, w) + mul((y >> s) & 0xFF, 255 - w)) & 0xFF) << s;
        return r;
    };
    auto mmx = [](uint32_t f, uint32_t b, uint32_t w) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8)
            r |= ((((b >> s) & 0xFF) * (256 - w) + ((f >> s) & 0xFF) * w + 128) >> 8) << s;
        return r;
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 100000; ++i) {
        uint32_t x = next(), y = next(), w = next() % 254 + 1;
        ASSERT_EQ(P.MixPixels(x, y, static_cast<int>(w)), mix(x, y, w));
        ASSERT_EQ(K.MixPixels(x, y, static_cast<int>(w)), mmx(x, y, w));
        ASSERT_EQ(K.BlendPixel(x, y), mmx(x, y, x >> 24));
    }
}
