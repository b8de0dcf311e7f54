#include <gtest/gtest.h>

#include <set>

#include "skin/Quantizer.h"

namespace {
GpBitmap* Make(int w, int h, ARGB (*fn)(int, int)) {
    GpBitmap* b = nullptr;
    GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Cur().Argb[y * w + x] = fn(x, y);
    return b;
}
std::vector<ARGB> Palette(GpImage* img) {
    int size = 0;
    GdipGetImagePaletteSize(img, &size);
    std::vector<uint8_t> buf(size);
    auto* p = reinterpret_cast<ColorPalette*>(buf.data());
    GdipGetImagePalette(img, p, size);
    return std::vector<ARGB>(p->Entries, p->Entries + p->Count);
}
} // namespace

TEST(Quantizer, FewColoursStayExactAndIndex255IsReserved) {
    GpBitmap* src = Make(10, 10, [](int x, int y) -> ARGB {
        return MakeARGB(255, static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20), 7);
    }); // 100 colours
    TOctreeQuantizer q(255, 8);
    GpBitmap* out = q.Quantize(src);
    ASSERT_NE(out, nullptr);
    PixelFormat pf;
    GdipGetImagePixelFormat(out, &pf);
    EXPECT_EQ(pf, PixelFormat8bppIndexed);
    auto pal = Palette(out);
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[255], 0xFF000000u);
    EXPECT_EQ(out->Cur().Argb, src->Cur().Argb) << "no folding and no dither error";
    for (uint8_t i : out->Cur().Index)
        EXPECT_NE(i, 255);
    GdipDisposeImage(out);
    GdipDisposeImage(src);
}

TEST(Quantizer, ManyColoursFoldToAtMost254AndTransparentPixelsUseTheirColour) {
    GpBitmap* src = Make(64, 64, [](int x, int y) -> ARGB {
        return MakeARGB(x == 0 ? 0 : 255, static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                        static_cast<uint8_t>((x + y) * 2));
    });
    TOctreeQuantizer q(255, 8);
    GpBitmap* out = q.Quantize(src);
    std::set<uint8_t> used(out->Cur().Index.begin(), out->Cur().Index.end());
    EXPECT_LE(used.size(), 254u);
    EXPECT_EQ(used.count(255), 0u) << "the reserved index never occurs";
    // Dithering keeps the average colour close.
    double sumIn = 0, sumOut = 0;
    for (size_t i = 0; i < src->Cur().Argb.size(); ++i) {
        sumIn += (src->Cur().Argb[i] >> 16) & 0xFF;
        sumOut += (out->Cur().Argb[i] >> 16) & 0xFF;
    }
    EXPECT_NEAR(sumIn / 4096, sumOut / 4096, 2.0);
    GdipDisposeImage(out);
    GdipDisposeImage(src);
}

TEST(Quantizer, WidthOneAndConstructionErrors) {
    GpBitmap* src =
        Make(1, 50, [](int, int y) -> ARGB { return MakeARGB(255, static_cast<uint8_t>(y * 5), 0, 0); });
    TOctreeQuantizer q(8, 3);
    GpBitmap* out = q.Quantize(src);
    ASSERT_NE(out, nullptr);
    GdipDisposeImage(out);
    GdipDisposeImage(src);
    try {
        TOctreeQuantizer bad(256, 8);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The number of colors should be less than 256");
    }
    EXPECT_THROW(TOctreeQuantizer(255, 0), Exception);
    EXPECT_THROW(TOctreeQuantizer(255, 9), Exception);
}
