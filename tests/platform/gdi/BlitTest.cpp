#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "GdiTestUtil.h"

namespace {
const COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlack = 0;
}

TEST(Bitmaps, DibSectionReportsBitsWidthAndSignedHeight) {
    for (int h : {-3, 3}) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = 5;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr);
        DIBSECTION ds;
        ASSERT_EQ(GetObject(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmWidth, 5);
        EXPECT_EQ(ds.dsBmih.biHeight, h);
        // Bottom-up: logical row 0 is the last row in memory.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        SetPixel(dc, 0, 0, kRed);
        uint32_t* px = static_cast<uint32_t*>(bits);
        EXPECT_EQ(px[h < 0 ? 0 : 2 * 5], 0x00FF0000u);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    }
}

TEST(Bitmaps, MalformedHeadersAreRefused) {
    struct {
        int w, h, bpp;
    } cases[] = {{0, 5, 32}, {5, 0, 32},          {-1, 5, 32}, {5, std::numeric_limits<int32_t>::min(), 32},
                 {5, 5, 7},  {100000, 100000, 32}};
    for (auto& c : cases) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = c.w;
        bi.bmiHeader.biHeight = c.h;
        bi.bmiHeader.biBitCount = static_cast<uint16_t>(c.bpp);
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bi, 0, &bits, nullptr, 0), nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
    }
}

TEST(Bitmaps, OtherDepthsDrawThroughConversion) {
    for (int bpp : {1, 4, 8, 16, 24}) {
        TTestCanvas c(8, 4, kWhite, bpp);
        HBRUSH b = CreateSolidBrush(kBlack);
        RECT r{2, 1, 5, 3};
        FillRect(c.DC, &r, b);
        DeleteObject(b);
        EXPECT_EQ(GetPixel(c.DC, 2, 1), kBlack) << bpp;
        EXPECT_EQ(GetPixel(c.DC, 5, 1), kWhite) << bpp;
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = 8;
        bi.bmiHeader.biHeight = -4;
        bi.bmiHeader.biBitCount = 32;
        uint32_t out[32];
        EXPECT_EQ(GetDIBits(c.DC, c.Bmp, 0, 4, out, &bi, DIB_RGB_COLORS), 4);
        EXPECT_EQ(out[1 * 8 + 2] & 0xFFFFFF, 0u) << bpp;
        EXPECT_EQ(out[1 * 8 + 5] & 0xFFFFFF, 0xFFFFFFu) << bpp;
    }
}

// A 24-bit source is read row by row as blits ask; buffers kept between blits carry nothing
// over (a transparent blit leaves the key's pixels out, the copy after it writes them all).
TEST(Blits, PartsOfADeepSourceAndBuffersKeptBetweenBlits) {
    TTestCanvas src(8, 4, kWhite, 24);
    auto colour = [](int x, int y) { return RGB(x * 30, y * 60, 7); };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(src.DC, x, y, colour(x, y));
    TTestCanvas dst(3, 2, kBlack);
    EXPECT_TRUE(TransparentBlt(dst.DC, 0, 0, 3, 2, src.DC, 4, 2, 3, 2, colour(5, 2)));
    EXPECT_EQ(GetPixel(dst.DC, 1, 0), kBlack) << "the key colour stays out";
    EXPECT_EQ(GetPixel(dst.DC, 2, 1), colour(6, 3));
    EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 3, 2, src.DC, 4, 2, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(dst.DC, x, y), colour(x + 4, y + 2)) << x << "," << y;
}

TEST(Blits, RasterOperationsPerPixel) {
    // Source 0x00F0F0F0-ish values chosen so every operation differs.
    const uint32_t S = 0x00C0A050, D = 0x00306090, P = 0x000F0F0F;
    struct {
        uint32_t rop, want;
    } cases[] = {
        {SRCCOPY, S},       {SRCAND, S & D},  {SRCPAINT, S | D},  {SRCINVERT, S ^ D},
        {SRCERASE, S & ~D}, {NOTSRCCOPY, ~S}, {DSTINVERT, ~D},    {BLACKNESS, 0},
        {WHITENESS, ~0u},   {PATCOPY, P},     {PATINVERT, P ^ D}, {MERGECOPY, P & S},
    };
    for (auto& c : cases) {
        TTestCanvas src(2, 1), dst(2, 1);
        src.Bits[0] = src.Bits[1] = S;
        dst.Bits[0] = dst.Bits[1] = D;
        HBRUSH b = CreateSolidBrush(PixelToColor(P));
        HGDIOBJ old = SelectObject(dst.DC, b);
        EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, c.rop));
        EXPECT_EQ(dst.Bits[0], c.want) << std::hex << c.rop;
        EXPECT_EQ(dst.Bits[1], D) << "outside the rectangle";
        SelectObject(dst.DC, old);
        DeleteObject(b);
    }
}

TEST(Blits, MonochromeAndColourConversions) {
    // Colour to mono: the source background colour becomes 1 (white).
    TTestCanvas colour(3, 1), mono(3, 1, kBlack, 1);
    colour.Bits[0] = 0x00FF00FF; // magenta key
    colour.Bits[1] = 0x00000000;
    colour.Bits[2] = 0x00FF00FF;
    SetBkColor(colour.DC, RGB(255, 0, 255));
    BitBlt(mono.DC, 0, 0, 3, 1, colour.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono.DC, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono.DC, 1, 0), kBlack);
    // Mono to colour: 0 -> text colour, 1 -> background colour.
    TTestCanvas out(3, 1);
    SetTextColor(out.DC, RGB(1, 2, 3));
    SetBkColor(out.DC, RGB(4, 5, 6));
    BitBlt(out.DC, 0, 0, 3, 1, mono.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(out.At(0, 0), RGB(4, 5, 6));
    EXPECT_EQ(out.At(1, 0), RGB(1, 2, 3));
}

TEST(Blits, MaskBltQuaternaryCopiesWhereTheMaskIsBlack) {
    TTestCanvas src(4, 1, kRed), dst(4, 1, RGB(0, 0, 255));
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mask);
    SetPixel(mdc, 1, 0, kWhite);
    SetPixel(mdc, 3, 0, kWhite);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    EXPECT_TRUE(MaskBlt(dst.DC, 0, 0, 4, 1, src.DC, 0, 0, mask, 0, 0, 0xCCAA0000));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(2, 0), kRed);
    EXPECT_EQ(dst.At(3, 0), RGB(0, 0, 255));
    DeleteObject(mask);
}

TEST(Blits, StretchModes) {
    TTestCanvas src(4, 1), dst(2, 1), half(2, 1);
    src.Bits[0] = 0x000000;
    src.Bits[1] = 0xFFFFFF;
    src.Bits[2] = 0x000000;
    src.Bits[3] = 0xFFFFFF;
    SetStretchBltMode(dst.DC, COLORONCOLOR);
    StretchBlt(dst.DC, 0, 0, 2, 1, src.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_TRUE(dst.At(0, 0) == kBlack || dst.At(0, 0) == kWhite);
    SetStretchBltMode(half.DC, HALFTONE);
    StretchBlt(half.DC, 0, 0, 2, 1, src.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(half.At(0, 0), RGB(128, 128, 128)) << "averaged";
    // Enlarging doubles pixels.
    TTestCanvas big(8, 2);
    StretchBlt(big.DC, 0, 0, 8, 2, src.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(big.Map(kWhite), "..##..##\n..##..##\n");
    // A mirrored destination.
    TTestCanvas mir(4, 1);
    StretchBlt(mir.DC, 3, 0, -4, 1, src.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(mir.Map(kWhite), "#.#.\n");
}

TEST(Blits, AlphaBlendTakesPremultipliedSource) {
    TTestCanvas src(1, 1), dst(1, 1);
    src.Bits[0] = 0x80400000; // alpha 128, red 64 (premultiplied)
    dst.Bits[0] = 0x00FFFFFF;
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, 1, 1, bf));
    // red 64 + 255 * 127 / 255 = 191; green and blue 0 + 127; alpha 128 + 0.
    EXPECT_EQ(dst.Bits[0], 0x80BF7F7Fu);
    dst.Bits[0] = 0x00000000;
    src.Bits[0] = 0x00FF0000;
    BLENDFUNCTION ca{AC_SRC_OVER, 0, 51, 0};
    EXPECT_TRUE(AlphaBlend(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, 1, 1, ca));
    EXPECT_EQ(dst.Bits[0], 0x00330000u);
    EXPECT_FALSE(AlphaBlend(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, 2, 1, bf)) << "source outside its bitmap";
}

TEST(Blits, GradientFillHorizontal) {
    TTestCanvas c(5, 1);
    TRIVERTEX v[2];
    v[0].x = 0, v[0].y = 0, v[0].Red = 0, v[0].Green = 0, v[0].Blue = 0;
    v[1].x = 5, v[1].y = 1, v[1].Red = 0xFF00, v[1].Green = 0, v[1].Blue = 0;
    GRADIENT_RECT gr{0, 1};
    EXPECT_TRUE(GradientFill(c.DC, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetRValue(c.At(0, 0)), 0);
    EXPECT_GT(GetRValue(c.At(4, 0)), GetRValue(c.At(2, 0)));
}

TEST(Blits, StretchDIBitsBottomUpSource) {
    uint32_t px[2] = {0x00FF0000, 0x000000FF}; // bottom-up: row 0 in memory is the bottom row
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 1;
    bi.bmiHeader.biHeight = 2;
    bi.bmiHeader.biBitCount = 32;
    TTestCanvas c(1, 2);
    EXPECT_EQ(StretchDIBits(c.DC, 0, 0, 1, 2, 0, 0, 1, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(0, 1), kRed);
}

TEST(Icons, MaskAndColourAndAlpha) {
    TTestCanvas colour(2, 1, kRed), dst(2, 1, RGB(0, 0, 255));
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mask);
    SetPixel(mdc, 1, 0, kWhite); // transparent pixel
    SelectObject(mdc, old);
    DeleteDC(mdc);
    SetPixel(colour.DC, 1, 0, kBlack);
    ICONINFO ii;
    ii.hbmMask = mask;
    ii.hbmColor = colour.Bmp;
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(DrawIconEx(dst.DC, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 0), RGB(0, 0, 255));
    DestroyIcon(icon);
    DeleteObject(mask);
}

TEST(FrameControls, EdgesAndButtonsPaintInsideTheirRectangle) {
    TTestCanvas c(20, 20, RGB(1, 2, 3));
    RECT r{2, 2, 12, 12};
    DrawEdge(c.DC, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, Rect(4, 4, 10, 10));
    EXPECT_EQ(c.At(2, 2), GdiSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(c.At(11, 11), GdiSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(12, 12), RGB(1, 2, 3));
    const uint32_t states[] = {DFCS_BUTTONPUSH, DFCS_BUTTONPUSH | DFCS_PUSHED,
                               DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONCHECK | DFCS_INACTIVE,
                               DFCS_BUTTONRADIO | DFCS_CHECKED};
    for (uint32_t s : states) {
        TTestCanvas d(20, 20, RGB(1, 2, 3));
        RECT b{3, 3, 16, 16};
        EXPECT_TRUE(DrawFrameControl(d.DC, &b, DFC_BUTTON, s));
        int changed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (d.At(x, y) != RGB(1, 2, 3)) {
                    ++changed;
                    EXPECT_TRUE(x >= 3 && x < 17 && y >= 3 && y < 17) << s << " at " << x << "," << y;
                }
        EXPECT_GT(changed, 20) << s;
    }
    for (uint32_t s :
         {uint32_t(DFCS_SCROLLUP), DFCS_SCROLLDOWN | DFCS_PUSHED, DFCS_SCROLLLEFT | DFCS_INACTIVE,
          uint32_t(DFCS_SCROLLRIGHT), uint32_t(DFCS_SCROLLSIZEGRIP)}) {
        TTestCanvas d(16, 16, RGB(1, 2, 3));
        RECT b{0, 0, 16, 16};
        EXPECT_TRUE(DrawFrameControl(d.DC, &b, DFC_SCROLL, s));
        EXPECT_NE(d.At(15, 15), RGB(1, 2, 3)) << s;
    }
}

// The marks of the caption buttons (the default frame and skinned controls draw them), in the
// button text colour on a raised face.
TEST(FrameControls, CaptionButtonsCarryTheirMarks) {
    struct TCase {
        uint32_t State;
        const char* Map;
    } cases[] = {{DFCS_CAPTIONCLOSE, "................\n"
                                     "................\n"
                                     "...##......##...\n"
                                     "....##....##....\n"
                                     ".....##..##.....\n"
                                     "......####......\n"
                                     ".......##.......\n"
                                     "......####......\n"
                                     ".....##..##.....\n"
                                     "....##....##....\n"
                                     "...##......##...\n"
                                     "................\n"
                                     "................\n"
                                     "................\n"},
                 {DFCS_CAPTIONMIN, "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"
                                   "....#######.....\n"
                                   "....#######.....\n"
                                   "................\n"
                                   "................\n"
                                   "................\n"},
                 {DFCS_CAPTIONMAX, "................\n"
                                   "................\n"
                                   "...##########...\n"
                                   "...##########...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...#........#...\n"
                                   "...##########...\n"
                                   "................\n"
                                   "................\n"},
                 {DFCS_CAPTIONRESTORE, "................\n"
                                       "................\n"
                                       "......#######...\n"
                                       "......#######...\n"
                                       "......#.....#...\n"
                                       "...#######..#...\n"
                                       "...#######..#...\n"
                                       "...#.....#..#...\n"
                                       "...#.....####...\n"
                                       "...#.....#......\n"
                                       "...#.....#......\n"
                                       "...#######......\n"
                                       "................\n"
                                       "................\n"}};
    for (const TCase& c : cases) {
        TTestCanvas d(16, 14, RGB(1, 2, 3));
        RECT b{0, 0, 16, 14};
        EXPECT_TRUE(DrawFrameControl(d.DC, &b, DFC_CAPTION, c.State));
        EXPECT_EQ(d.Map(GdiSysColor(COLOR_BTNTEXT)), c.Map) << c.State;
        EXPECT_EQ(d.At(0, 0), GdiSysColor(COLOR_3DLIGHT)) << c.State;
        EXPECT_EQ(d.At(2, 11), GdiSysColor(COLOR_BTNFACE)) << c.State;

        // Pressed: the mark moves down and right by one; unavailable: greyed, no text colour.
        TTestCanvas pushed(16, 14, RGB(1, 2, 3)), inactive(16, 14, RGB(1, 2, 3));
        DrawFrameControl(pushed.DC, &b, DFC_CAPTION, c.State | DFCS_PUSHED);
        DrawFrameControl(inactive.DC, &b, DFC_CAPTION, c.State | DFCS_INACTIVE);
        for (int y = 2; y < 12; ++y)
            for (int x = 2; x < 14; ++x) {
                bool mark = d.At(x, y) == GdiSysColor(COLOR_BTNTEXT);
                EXPECT_EQ(pushed.At(x + 1, y + 1) == GdiSysColor(COLOR_BTNTEXT), mark)
                    << c.State << " " << x << "," << y;
                EXPECT_EQ(inactive.At(x, y) == GdiSysColor(COLOR_3DSHADOW), mark)
                    << c.State << " " << x << "," << y;
            }
    }
}
