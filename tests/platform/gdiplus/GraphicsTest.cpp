#include <gtest/gtest.h>

#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"

namespace {
GpBitmap* Blank(int w, int h, ARGB fill = 0xFFFFFFFF) {
    GpBitmap* b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    for (auto& c : b->Cur().Argb)
        c = fill;
    return b;
}
ARGB Px(GpBitmap* b, int x, int y) {
    ARGB c = 0;
    GdipBitmapGetPixel(b, x, y, &c);
    return c;
}
} // namespace

TEST(GdiplusGraphics, FillsWithAlphaAndTransforms) {
    GpBitmap* b = Blank(20, 20);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(b, &g), Ok);
    GpSolidFill* red = nullptr;
    GdipCreateSolidFill(0x80FF0000, &red);
    GdipFillRectangleI(g, red, 0, 0, 10, 10);
    ARGB c = Px(b, 5, 5);
    EXPECT_EQ(c >> 24, 255u);
    EXPECT_EQ((c >> 16) & 0xFF, 255u);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 2) << "half-transparent red over white";
    EXPECT_EQ(Px(b, 15, 15), 0xFFFFFFFFu);
    // Translate then scale (prepend order): a unit square lands at (10, 10)-(14, 14).
    GpSolidFill* blue = nullptr;
    GdipCreateSolidFill(0xFF0000FF, &blue);
    GdipTranslateWorldTransform(g, 10, 10, MatrixOrderAppend);
    GdipScaleWorldTransform(g, 4, 4, MatrixOrderPrepend);
    GdipFillRectangle(g, blue, 0, 0, 1, 1);
    EXPECT_EQ(Px(b, 11, 11), 0xFF0000FFu);
    EXPECT_EQ(Px(b, 15, 15), 0xFFFFFFFFu);
    // Containers restore the transform; clipping limits drawing.
    GraphicsContainer st;
    GdipBeginContainer2(g, &st);
    GdipResetWorldTransform(g);
    GdipSetClipRectI(g, 0, 15, 20, 5, CombineModeReplace);
    BOOL vis;
    GdipIsVisiblePoint(g, 1, 1, &vis);
    EXPECT_FALSE(vis);
    GdipFillRectangleI(g, blue, 0, 0, 20, 20);
    EXPECT_EQ(Px(b, 2, 17), 0xFF0000FFu);
    EXPECT_EQ(Px(b, 2, 12), 0xFFFFFFFFu);
    GdipEndContainer(g, st);
    GpMatrix m;
    GdipGetWorldTransform(g, &m);
    EXPECT_EQ(m.M11, 4);
    EXPECT_EQ(m.Dx, 10);
    GdipDeleteBrush(red);
    GdipDeleteBrush(blue);
    GdipDeleteGraphics(g);
    GdipDisposeImage(b);
}

TEST(GdiplusGraphics, DrawImageWithGreyColourMatrix) {
    GpBitmap* src = Blank(4, 4, 0xFFFF0000);
    GpBitmap* dst = Blank(8, 8, 0xFF000000);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(dst, &g);
    GpImageAttributes* attr = nullptr;
    GdipCreateImageAttributes(&attr);
    ColorMatrix cm;
    for (int i = 0; i < 3; ++i) {
        cm.m[0][i] = 0.299f;
        cm.m[1][i] = 0.587f;
        cm.m[2][i] = 0.114f;
    }
    cm.m[3][3] = 1;
    cm.m[4][4] = 1;
    GdipSetImageAttributesColorMatrix(attr, ColorAdjustTypeBitmap, TRUE, &cm, nullptr,
                                      ColorMatrixFlagsDefault);
    GdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
    EXPECT_EQ(GdipDrawImageRectRectI(g, src, 0, 0, 8, 8, 0, 0, 4, 4, UnitPixel, attr, nullptr, nullptr), Ok);
    ARGB c = Px(dst, 4, 4);
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 76, 1); // 0.299 * 255
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
    GdipDisposeImageAttributes(attr);
    GdipDeleteGraphics(g);
    GdipDisposeImage(src);
    GdipDisposeImage(dst);
}

TEST(GdiplusGraphics, DrawsIntoADeviceContextAndHandsOutOne) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 10;
    bi.bmiHeader.biHeight = -10;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetWindowOrgEx(dc, -2, -2, nullptr); // logical (0, 0) at device (2, 2)
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    GpSolidFill* b = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &b);
    GdipFillRectangleI(g, b, 0, 0, 2, 2);
    auto* px = static_cast<uint32_t*>(bits);
    EXPECT_EQ(px[2 * 10 + 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    GdipDeleteBrush(b);
    GdipDeleteGraphics(g);
    // An image's context: GDI drawing lands in the image on release.
    GpBitmap* img = Blank(4, 4, 0xFF000000);
    GdipGetImageGraphicsContext(img, &g);
    HDC idc = nullptr;
    ASSERT_EQ(GdipGetDC(g, &idc), Ok);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT r{0, 0, 2, 2};
    FillRect(idc, &r, white);
    GdipReleaseDC(g, idc);
    EXPECT_EQ(Px(img, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Px(img, 3, 3), 0xFF000000u);
    DeleteObject(white);
    GdipDeleteGraphics(g);
    GdipDisposeImage(img);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(GdiplusImages, LockBitsIndexedWriteAndPalette) {
    GpBitmap* b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat8bppIndexed, nullptr, &b), Ok);
    std::vector<uint8_t> buf(sizeof(ColorPalette) + 255 * sizeof(ARGB));
    auto* pal = reinterpret_cast<ColorPalette*>(buf.data());
    int size = 0;
    GdipGetImagePaletteSize(b, &size);
    ASSERT_EQ(GdipGetImagePalette(b, pal, size), Ok);
    EXPECT_EQ(pal->Count, 256u);
    pal->Entries[5] = 0xFF123456;
    GdipSetImagePalette(b, pal);
    BitmapData data;
    GpRect r{0, 0, 3, 2};
    ASSERT_EQ(GdipBitmapLockBits(b, &r, ImageLockModeWrite, PixelFormat8bppIndexed, &data), Ok);
    EXPECT_EQ(GdipBitmapLockBits(b, &r, ImageLockModeRead, PixelFormat8bppIndexed, &data), WrongState);
    static_cast<uint8_t*>(data.Scan0)[data.Stride + 2] = 5;
    GdipBitmapUnlockBits(b, &data);
    EXPECT_EQ(Px(b, 2, 1), 0xFF123456u);
    // 32-bit read of the same.
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + data.Stride)[2], 0xFF123456u);
    GdipBitmapUnlockBits(b, &data);
    GpGraphics* g = nullptr;
    EXPECT_NE(GdipGetImageGraphicsContext(b, &g), Ok) << "no drawing on indexed images";
    GdipDisposeImage(b);
}

TEST(GdiplusImages, ThumbnailAndHBitmapConversions) {
    GpBitmap* b = Blank(40, 20, 0xFF00FF00);
    GpImage* t = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(b, 10, 5, &t, nullptr, nullptr), Ok);
    EXPECT_EQ(t->Width(), 10);
    EXPECT_EQ(Px(t, 5, 2), 0xFF00FF00u);
    HBITMAP h = nullptr;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(b, &h, 0xFF000000), Ok);
    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(h, nullptr, &back), Ok);
    EXPECT_EQ(Px(back, 3, 3), 0xFF00FF00u);
    PixelFormat pf;
    GdipGetImagePixelFormat(back, &pf);
    EXPECT_EQ(pf, PixelFormat32bppRGB);
    DeleteObject(h);
    for (GpImage* i : {b, t, back})
        GdipDisposeImage(i);
}

TEST(GdiplusText, FamiliesMeasureDrawAndPaths) {
    GpFontFamily* fam = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName("No Such Family 123", nullptr, &fam), FontFamilyNotFound);
    ASSERT_EQ(GdipCreateFontFamilyFromName("dejavu sans", nullptr, &fam), Ok);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(fam, 16, FontStyleBold, UnitPixel, &font), Ok);
    GpBitmap* b = Blank(120, 40);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(b, &g);
    GpRectF box{0, 0, 120, 40}, bounds;
    GpStringFormat* fmt = nullptr;
    GdipCreateStringFormat(0, 0, &fmt);
    GdipSetStringFormatAlign(fmt, StringAlignmentCenter);
    GdipSetStringFormatLineAlign(fmt, StringAlignmentCenter);
    ASSERT_EQ(GdipMeasureString(g, "Hello", -1, font, &box, fmt, &bounds, nullptr, nullptr), Ok);
    EXPECT_GT(bounds.Width, 20);
    EXPECT_GT(bounds.X, 10) << "centred";
    GpSolidFill* black = nullptr;
    GdipCreateSolidFill(0xFF000000, &black);
    GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);
    ASSERT_EQ(GdipDrawString(g, "Hello \xE4\xB8\xAD", -1, font, &box, fmt, black), Ok);
    int ink = 0;
    for (ARGB c : b->Cur().Argb)
        ink += c != 0xFFFFFFFF;
    EXPECT_GT(ink, 30);
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    ASSERT_EQ(GdipAddPathString(path, "A", -1, fam, 0, 20, &box, nullptr), Ok);
    int points = 0;
    GdipGetPointCount(path, &points);
    EXPECT_GT(points, 3);
    GpFontFamily* sans = nullptr;
    GdipGetGenericFontFamilySansSerif(&sans);
    GpFont* small = nullptr;
    EXPECT_EQ(GdipCreateFont(sans, 8, 0, UnitPixel, &small), Ok);
    GdipDeleteFont(small);
    EXPECT_EQ(GdipCreateFont(sans, 0, 0, UnitPixel, &small), InvalidParameter);
    GdipDeletePath(path);
    GdipDeleteBrush(black);
    GdipDeleteStringFormat(fmt);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(fam);
    GdipDeleteFontFamily(sans);
    GdipDeleteGraphics(g);
    GdipDisposeImage(b);
}

// A text path holds the whole line, however far it runs: as wide as the string measures.
TEST(GdiplusText, APathHoldsALongLineWhole) {
    GpFontFamily* fam = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName("dejavu sans", nullptr, &fam), Ok);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(fam, 16, FontStyleBold, UnitPixel, &font), Ok);
    GpBitmap* b = Blank(10, 10);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(b, &g);
    const char* text = "Sommer 2026 'Ferien' & more, WWWWWWWWWWWWWWWWWWWW";
    GpRectF none{0, 0, 0, 0}, measured{}, bounds{};
    ASSERT_EQ(GdipMeasureString(g, text, -1, font, &none, nullptr, &measured, nullptr, nullptr), Ok);
    ASSERT_GT(measured.Width, 400);
    GpPath* path = nullptr;
    GdipCreatePath(FillModeWinding, &path);
    ASSERT_EQ(GdipAddPathString(path, text, -1, fam, FontStyleBold, 16, &none, nullptr), Ok);
    GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    EXPECT_NEAR(bounds.X + bounds.Width, measured.Width, 6);
    GdipDeletePath(path);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(fam);
    GdipDeleteGraphics(g);
    GdipDisposeImage(b);
}

TEST(GdiplusErrors, ExceptionNamesFollowTheStatus) {
    try {
        GdipCheck(FileNotFound);
        FAIL();
    } catch (const GDIPlusException& e) {
        EXPECT_EQ(e.Message(), "GdiplusFileNotFound");
        EXPECT_EQ(e.Status, FileNotFound);
    }
    EXPECT_NO_THROW(GdipCheck(Ok));
}

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
