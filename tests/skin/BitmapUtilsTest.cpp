#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "skin/BitmapUtils.h"
#include "skin/GPGraphic.h"

namespace {
TBitmap* Bmp32(int w, int h, uint32_t fill) {
    auto* b = new TBitmap;
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(b->ScanLine(y))[x] = fill;
    return b;
}
uint32_t& Px(TBitmap* b, int x, int y) {
    return reinterpret_cast<uint32_t*>(b->ScanLine(y))[x];
}
std::vector<RECT> RectsOf(const RGNDATA* d) {
    RGNDATAHEADER h;
    std::memcpy(&h, static_cast<const void*>(d), 32);
    std::vector<RECT> r(h.nCount);
    std::memcpy(r.data(), reinterpret_cast<const uint8_t*>(d) + 32, 16 * h.nCount);
    return r;
}
} // namespace

TEST(BitmapRegions, AlphaAndKeyColour) {
    std::unique_ptr<TBitmap> b(Bmp32(4, 2, 0xFF112233));
    Px(b.get(), 1, 0) = 0x00112233; // transparent by alpha
    Px(b.get(), 2, 0) = 0x00445566;
    HRGN r = CreateRegionFromBitmap(b.get(), TRect{0, 0, 4, 2}, clNone);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, 1, 0));
    EXPECT_FALSE(PtInRegion(r, 2, 0));
    EXPECT_TRUE(PtInRegion(r, 3, 0)) << "the opaque pixel after a run stays";
    EXPECT_TRUE(PtInRegion(r, 4, 0)) << "one column more";
    EXPECT_TRUE(PtInRegion(r, 0, 2)) << "one row more";
    DeleteObject(r);
    // Another colour: alpha is ignored and the colour compared.
    r = CreateRegionFromBitmap(b.get(), TRect{0, 0, 4, 2}, static_cast<TColor>(RGB(0x11, 0x22, 0x33)));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 2, 0));
    DeleteObject(r);
    // 24-bit with clNone: nothing transparent.
    TBitmap b24;
    b24.SetPixelFormat(pf24bit);
    b24.SetSize(3, 3);
    r = CreateRegionFromBitmap(&b24, TRect{0, 0, 3, 3}, clNone);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 4, 4));
    DeleteObject(r);
    TBitmap b8;
    b8.SetPixelFormat(pf8bit);
    b8.SetSize(2, 2);
    EXPECT_EQ(CreateRegionFromBitmap(&b8, TRect{0, 0, 2, 2}, clNone), nullptr);
    EXPECT_EQ(CreateRegionFromBitmap(nullptr, TRect{0, 0, 2, 2}, clNone), nullptr);
}

TEST(BitmapRegions, DataSizeAndScaling) {
    std::unique_ptr<TBitmap> b(Bmp32(6, 6, 0xFF000000));
    Px(b.get(), 0, 0) = 0; // a transparent top-left pixel
    RGNDATA* d = GetBitmapRegionData(b.get(), TRect{0, 0, 6, 6}, clNone);
    ASSERT_NE(d, nullptr);
    auto before = RectsOf(d);
    EXPECT_EQ(RegionDataSize(d), 32u + 16u * before.size());
    // Same layout: unchanged.
    TBorderMargins m{2, 2, 2, 2, false};
    ScaleRegionData(d, TRect{0, 0, 6, 6}, m, m, 6, 6);
    EXPECT_EQ(RectsOf(d)[0], before[0]);
    // Twice the middle: margins keep their size, the far edges move.
    ScaleRegionData(d, TRect{0, 0, 6, 6}, m, m, 8, 8);
    auto after = RectsOf(d);
    EXPECT_EQ(after[0].Left, 1) << "left margin unscaled";
    EXPECT_EQ(after.back().Bottom, 9) << "the extra row follows the bottom edge";
    RGNDATAHEADER bad{};
    bad.iType = 2;
    EXPECT_EQ(RegionDataSize(reinterpret_cast<RGNDATA*>(&bad)), 0u);
    EXPECT_EQ(RegionDataSize(nullptr), 0u);
    HRGN r = ExtCreateRegion(nullptr, RegionDataSize(d), d);
    EXPECT_NE(r, nullptr);
    DeleteObject(r);
    std::free(d);
}

TEST(BitmapCopies, AreasAlphaAndMasks) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap s, d;
        s.SetPixelFormat(f);
        s.SetSize(9, 3);
        s.Canvas()->SetPixel(5, 1, clWhite);
        EXPECT_TRUE(CopyBitmapArea(&s, TRect{3, 1, 8, 3}, &d)) << f;
        EXPECT_EQ(d.PixelFormat(), f);
        EXPECT_EQ(d.Width(), 5);
        EXPECT_EQ(d.Canvas()->GetPixel(2, 0), clWhite) << "pixel (5, 1) moved to (2, 0), format " << f;
        EXPECT_EQ(d.Canvas()->GetPixel(1, 0), clBlack) << f;
    }
    std::unique_ptr<TBitmap> a(Bmp32(3, 1, 0x11223344));
    SetBitmapAlphaRect(a.get(), TRect{1, 0, 2, 1}, 0);
    EXPECT_EQ(Px(a.get(), 1, 0), 0x00223344u);
    EXPECT_EQ(Px(a.get(), 0, 0), 0x11223344u);
    std::unique_ptr<TBitmap> mask(CreateAlphaMask(a.get()));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->PixelFormat(), pf1bit);
    EXPECT_EQ(mask->Canvas()->GetPixel(1, 0), clWhite);
    EXPECT_EQ(mask->Canvas()->GetPixel(0, 0), clBlack);
    SetBitmapAlpha(a.get(), 255);
    EXPECT_EQ(Px(a.get(), 1, 0), 0xFF223344u);
    std::unique_ptr<TBitmap> c(Bmp32(4, 4, 0));
    CopyBitmapRect32(a.get(), c.get(), TRect{0, 0, 3, 1}, 1, 2);
    EXPECT_EQ(Px(c.get(), 1, 2), 0xFF223344u);
    CopyBitmapRect32(a.get(), c.get(), TRect{0, 0, 3, 1}, 3, 3); // partly outside: cut
    std::unique_ptr<TBitmap> e(Bmp32(4, 4, 0));
    CopyBitmapPixels(e.get(), c.get());
    EXPECT_EQ(Px(e.get(), 1, 2), 0xFF223344u);
}

TEST(BitmapGrey, FormulaKeyAndFormats) {
    std::unique_ptr<TBitmap> b(Bmp32(2, 1, 0x7F102030));
    Px(b.get(), 1, 0) = 0x00FF00FF;
    GrayscaleBitmap(b.get(), clFuchsia);
    uint32_t g = (77 * 0x10 + 150 * 0x20 + 29 * 0x30 + 128) >> 8;
    EXPECT_EQ(Px(b.get(), 0, 0), 0x7F000000u | g << 16 | g << 8 | g) << "alpha kept";
    EXPECT_EQ(Px(b.get(), 1, 0), 0x00FF00FFu) << "the key colour survives";
    TBitmap b16;
    b16.SetPixelFormat(pf16bit);
    b16.SetSize(2, 2);
    GrayscaleBitmap(&b16, clNone);
    EXPECT_EQ(b16.PixelFormat(), pf24bit);
    std::unique_ptr<TBitmap> gr(CreateGrayBitmap(b.get(), TRect{0, 0, 1, 1}, 2));
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->PixelFormat(), pf32bit);
    EXPECT_EQ(CreateGrayBitmap(nullptr, TRect{0, 0, 1, 1}, 0), nullptr);
    std::unique_ptr<TBitmap> g24(CreateGrayBitmap(b.get(), TRect{0, 0, 2, 1}, 0));
    EXPECT_EQ(g24->PixelFormat(), pf24bit);
}

TEST(BitmapIcons, FromBitmaps) {
    std::unique_ptr<TBitmap> b(Bmp32(16, 16, 0xFF00FF00));
    Px(b.get(), 0, 0) = 0;
    std::unique_ptr<TIcon> icon(GraphicToIcon(b.get()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 16);
    std::unique_ptr<TIcon> icon2(BitmapToIcon(b.get()));
    ASSERT_NE(icon2, nullptr);
    EXPECT_EQ(icon2->Height(), 16);
}

TEST(BitmapLoaders, FilesAndFailures) {
    GpBitmap* img = nullptr;
    GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &img);
    for (auto& c : img->Cur().Argb)
        c = 0x80FF0000;
    std::string png = testing::TempDir() + "/alpha.png", jpg = testing::TempDir() + "/plain.jpg",
                bmp = testing::TempDir() + "/plain.bmp";
    GdipSaveImageToFile(img, png.c_str(), &EncoderClsidPNG, nullptr);
    GdipSaveImageToFile(img, jpg.c_str(), &EncoderClsidJPEG, nullptr);
    GdipSaveImageToFile(img, bmp.c_str(), &EncoderClsidBMP, nullptr);
    GdipDisposeImage(img);
    std::unique_ptr<TGraphic> a(LoadImageAsBitmap(png));
    ASSERT_NE(dynamic_cast<TBitmap*>(a.get()), nullptr);
    EXPECT_EQ(static_cast<TBitmap*>(a.get())->PixelFormat(), pf32bit);
    std::unique_ptr<TGraphic> j(LoadImageAsBitmap(jpg));
    ASSERT_NE(dynamic_cast<TBitmap*>(j.get()), nullptr);
    EXPECT_EQ(static_cast<TBitmap*>(j.get())->PixelFormat(), pf24bit);
    // An opaque picture keeps every pixel where it was, in 24 bits.
    GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat24bppRGB, nullptr, &img);
    auto colour = [](int x, int y) { return 0xFF000000u | (x * 80u) << 16 | (y * 100u) << 8 | (x + y) * 30u; };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img->Cur().Argb[y * 3 + x] = colour(x, y);
    std::string opaque = testing::TempDir() + "/opaque.png";
    GdipSaveImageToFile(img, opaque.c_str(), &EncoderClsidPNG, nullptr);
    GdipDisposeImage(img);
    std::unique_ptr<TGraphic> o(LoadImageAsBitmap(opaque));
    auto* ob = dynamic_cast<TBitmap*>(o.get());
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(ob->PixelFormat(), pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = ob->ScanLine(y) + 3 * x;
            EXPECT_EQ(0xFF000000u | p[2] << 16 | p[1] << 8 | p[0], colour(x, y)) << x << "," << y;
        }

    std::unique_ptr<TGPGraphic> g(LoadGraphicFile(png));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Resizable());
    EXPECT_EQ(LoadGraphicFile("/nonexistent.png"), nullptr);
    EXPECT_EQ(LoadImageAsBitmap("/nonexistent.png"), nullptr);
    std::unique_ptr<TBitmap> b(LoadBitmapFile(bmp));
    EXPECT_EQ(b->PixelFormat(), pf24bit);
    EXPECT_THROW(LoadBitmapFile("/nonexistent.bmp"), Exception);
}
