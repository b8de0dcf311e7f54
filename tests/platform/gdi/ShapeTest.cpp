#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

struct TPenBrush {
    HPEN Pen;
    HBRUSH Brush;
    HGDIOBJ OldPen, OldBrush;
    HDC DC;
    TPenBrush(HDC dc, HPEN pen, HBRUSH brush) : Pen(pen), Brush(brush), DC(dc) {
        OldPen = SelectObject(dc, pen);
        OldBrush = SelectObject(dc, brush);
    }
    ~TPenBrush() {
        SelectObject(DC, OldPen);
        SelectObject(DC, OldBrush);
        DeleteObject(Pen);
        DeleteObject(Brush);
    }
};
} // namespace

TEST(Shapes, FillRectIsRightAndBottomExclusive) {
    TTestCanvas c(6, 5);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{1, 1, 4, 3};
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.Map(kRed), "......\n.###..\n.###..\n......\n......\n");
    EXPECT_EQ(c.Bits[1 * 6 + 1] >> 24, 0u) << "drawing writes alpha 0, as the platform does";
    FrameRect(c.DC, &r, CreateSolidBrush(kBlue)); // leaked brush is fine in a test
    EXPECT_EQ(c.Map(kBlue), "......\n.###..\n.###..\n......\n......\n");
    DeleteObject(b);
}

TEST(Shapes, RectangleWithAndWithoutPen) {
    TTestCanvas c(7, 6);
    {
        TPenBrush pb(c.DC, CreatePen(PS_SOLID, 1, kBlue), CreateSolidBrush(kRed));
        Rectangle(c.DC, 1, 1, 6, 5);
    }
    EXPECT_EQ(c.Map(kBlue), ".......\n.#####.\n.#...#.\n.#...#.\n.#####.\n.......\n");
    EXPECT_EQ(c.Map(kRed), ".......\n.......\n..###..\n..###..\n.......\n.......\n");
    TTestCanvas d(7, 6);
    {
        TPenBrush pb(d.DC, CreatePen(PS_NULL, 1, 0), CreateSolidBrush(kRed));
        Rectangle(d.DC, 1, 1, 6, 5); // one pixel smaller to the right and bottom
    }
    EXPECT_EQ(d.Map(kRed), ".......\n.####..\n.####..\n.####..\n.......\n.......\n");
}

TEST(Shapes, EllipseAndRoundRectStayInsideTheirBox) {
    for (bool nullPen : {false, true}) {
        TTestCanvas c(12, 10);
        TPenBrush pb(c.DC, nullPen ? CreatePen(PS_NULL, 0, 0) : CreatePen(PS_SOLID, 1, kBlue),
                     CreateSolidBrush(kRed));
        Ellipse(c.DC, 1, 1, 11, 9);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                if (c.At(x, y) != RGB(255, 255, 255)) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, 1);
        EXPECT_EQ(minY, 1);
        EXPECT_EQ(maxX, nullPen ? 9 : 10);
        EXPECT_EQ(maxY, nullPen ? 7 : 8);
        EXPECT_EQ(c.At(6, 5), kRed);
        if (!nullPen) {
            EXPECT_EQ(c.At(6, 1), kBlue);
        }
    }
    TTestCanvas r(12, 10);
    TPenBrush pb(r.DC, CreatePen(PS_SOLID, 1, kBlue), CreateSolidBrush(kRed));
    RoundRect(r.DC, 0, 0, 12, 10, 6, 6);
    EXPECT_EQ(r.At(0, 0), RGB(255, 255, 255)) << "corners are cut";
    EXPECT_EQ(r.At(6, 0), kBlue);
    EXPECT_EQ(r.At(0, 5), kBlue);
    EXPECT_EQ(r.At(11, 5), kBlue);
    EXPECT_EQ(r.At(6, 5), kRed);
}

TEST(Shapes, LineLeavesOutItsLastPixel) {
    TTestCanvas c(6, 4);
    HGDIOBJ old = SelectObject(c.DC, CreatePen(PS_SOLID, 1, kRed));
    MoveToEx(c.DC, 1, 1, nullptr);
    LineTo(c.DC, 5, 1);
    LineTo(c.DC, 5, 3);
    EXPECT_EQ(c.Map(kRed), "......\n.#####\n.....#\n......\n");
    POINT p;
    GetCurrentPositionEx(c.DC, &p);
    EXPECT_EQ(p, Point(5, 3));
    DeleteObject(SelectObject(c.DC, old));
}

TEST(Shapes, DottedPenAndXorRop2AndFocusRect) {
    TTestCanvas c(8, 3);
    HGDIOBJ old = SelectObject(c.DC, CreatePen(PS_DOT, 1, 0));
    SetBkMode(c.DC, TRANSPARENT);
    MoveToEx(c.DC, 0, 0, nullptr);
    LineTo(c.DC, 8, 0);
    EXPECT_EQ(c.Map(0).substr(0, 8), "###...##");
    DeleteObject(SelectObject(c.DC, old));
    // XOR pen twice restores the picture.
    TTestCanvas d(4, 1, kRed);
    old = SelectObject(d.DC, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    SetROP2(d.DC, R2_XORPEN);
    for (int i = 0; i < 2; ++i) {
        MoveToEx(d.DC, 0, 0, nullptr);
        LineTo(d.DC, 4, 0);
        EXPECT_EQ(d.At(1, 0), i == 0 ? RGB(0, 255, 255) : kRed);
    }
    DeleteObject(SelectObject(d.DC, old));
    TTestCanvas f(5, 4);
    RECT r{0, 0, 5, 4};
    DrawFocusRect(f.DC, &r);
    EXPECT_EQ(f.Map(0), "#.#.#\n.....\n#...#\n.#.#.\n");
    DrawFocusRect(f.DC, &r);
    EXPECT_EQ(f.Map(RGB(255, 255, 255)), "#####\n#####\n#####\n#####\n");
}

TEST(Shapes, HatchBrushUsesBackgroundWhenOpaque) {
    TTestCanvas c(8, 8);
    HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, kRed);
    SetBkColor(c.DC, kBlue);
    RECT r{0, 0, 8, 8};
    FillRect(c.DC, &r, h);
    int red = 0, blue = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            (c.At(x, y) == kRed ? red : blue) += c.At(x, y) == kRed || c.At(x, y) == kBlue;
    EXPECT_EQ(red, 8);
    EXPECT_EQ(blue, 56);
    DeleteObject(h);
}

TEST(Shapes, PolygonFillsInsideTheOutline) {
    TTestCanvas c(10, 10);
    TPenBrush pb(c.DC, CreatePen(PS_SOLID, 1, kBlue), CreateSolidBrush(kRed));
    POINT pts[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
    Polygon(c.DC, pts, 4);
    EXPECT_EQ(c.At(1, 1), kBlue);
    EXPECT_EQ(c.At(8, 8), kBlue);
    EXPECT_EQ(c.At(4, 4), kRed);
    EXPECT_EQ(c.At(9, 9), RGB(255, 255, 255));
}

TEST(DC, ClippingOriginsAndSavedStates) {
    TTestCanvas c(8, 8);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT all{0, 0, 8, 8};
    int saved = SaveDC(c.DC);
    EXPECT_EQ(IntersectClipRect(c.DC, 2, 2, 6, 6), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c.DC, 3, 3, 5, 5), COMPLEXREGION);
    FillRect(c.DC, &all, b);
    EXPECT_EQ(c.Map(kRed),
              "........\n........\n..####..\n..#..#..\n..#..#..\n..####..\n........\n........\n");
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.DC, r), 1);
    RECT box;
    EXPECT_EQ(GetClipBox(c.DC, &box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(2, 2, 6, 6));
    EXPECT_TRUE(RestoreDC(c.DC, saved));
    EXPECT_EQ(GetClipRgn(c.DC, r), 0);
    // Window origin: logical (10, 10) lands on device (0, 0).
    SetWindowOrgEx(c.DC, 10, 10, nullptr);
    RECT one{10, 10, 11, 11};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(c.DC, &one, blue);
    EXPECT_EQ(c.At(0, 0), kBlue);
    GetClipBox(c.DC, &box);
    EXPECT_EQ(box, Rect(10, 10, 18, 18));
    SetWindowOrgEx(c.DC, 0, 0, nullptr);
    // Offsetting the clip.
    HRGN cr = CreateRectRgn(0, 0, 1, 1);
    SelectClipRgn(c.DC, cr);
    OffsetClipRgn(c.DC, 7, 7);
    EXPECT_TRUE(PtVisible(c.DC, 7, 7));
    EXPECT_FALSE(PtVisible(c.DC, 0, 0));
    SelectClipRgn(c.DC, nullptr);
    EXPECT_TRUE(PtVisible(c.DC, 0, 0));
    for (HGDIOBJ o : {(HGDIOBJ)b, (HGDIOBJ)blue, (HGDIOBJ)r, (HGDIOBJ)cr})
        DeleteObject(o);
}

TEST(DC, WorldTransformRotatesAndScales) {
    TTestCanvas c(10, 10);
    EXPECT_FALSE(SetWorldTransform(c.DC, nullptr));
    SetGraphicsMode(c.DC, GM_ADVANCED);
    XFORM xf;
    xf.eM11 = 2;
    xf.eM22 = 2;
    EXPECT_TRUE(SetWorldTransform(c.DC, &xf));
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{1, 1, 2, 2};
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.Map(kRed).substr(0, 44), "..........\n..........\n..##......\n..##......\n");
    XFORM shift;
    shift.eDx = 5;
    ModifyWorldTransform(c.DC, &shift, MWT_RIGHTMULTIPLY); // scale, then move
    POINT p{1, 1};
    LPtoDP(c.DC, &p, 1);
    EXPECT_EQ(p, Point(7, 2));
    ModifyWorldTransform(c.DC, nullptr, MWT_IDENTITY);
    EXPECT_EQ(SetGraphicsMode(c.DC, GM_COMPATIBLE), GM_ADVANCED);
    DeleteObject(b);
}

TEST(DC, SurfaceContextDrawsAtItsOriginInsideItsVisibleRegion) {
    auto s = std::make_shared<TSurface>(10, 10);
    HRGN vis = CreateRectRgn(0, 0, 3, 3);
    HDC dc = CreateSurfaceDC(s, {4, 4}, vis);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{-5, -5, 50, 50};
    FillRect(dc, &r, b);
    EXPECT_EQ(s->Pixel(4, 4), 0x00FF0000u);
    EXPECT_EQ(s->Pixel(6, 6), 0x00FF0000u);
    EXPECT_EQ(s->Pixel(7, 7), 0u);
    EXPECT_EQ(s->Pixel(3, 3), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    DeleteDC(dc);
    DeleteObject(b);
    DeleteObject(vis);
}

TEST(Objects, StockSelectionAndDeferredDelete) {
    TTestCanvas c(2, 2);
    HPEN p = CreatePen(PS_DASH, 3, kRed);
    HGDIOBJ old = SelectObject(c.DC, p);
    EXPECT_EQ(GetCurrentObject(c.DC, OBJ_PEN), p);
    EXPECT_TRUE(DeleteObject(p)); // selected: freed once deselected
    LOGPEN lp;
    EXPECT_EQ(GetObject(p, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.X, 3);
    SelectObject(c.DC, old);
    EXPECT_EQ(GetObjectType(p), 0u);
    EXPECT_TRUE(DeleteObject(GetStockObject(NULL_BRUSH))) << "stock objects ignore deletion";
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), static_cast<uint32_t>(OBJ_BRUSH));
    EXPECT_EQ(GetDeviceCaps(c.DC, LOGPIXELSY), 96);
}

TEST(DC, ExtSelectClipRgnModes) {
    TTestCanvas c(6, 1);
    HRGN a = CreateRectRgn(0, 0, 4, 1), b = CreateRectRgn(2, 0, 6, 1);
    SelectClipRgn(c.DC, a);
    EXPECT_EQ(ExtSelectClipRgn(c.DC, b, RGN_AND), SIMPLEREGION);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 6, 1};
    FillRect(c.DC, &all, red);
    EXPECT_EQ(c.Map(kRed), "..##..\n");
    SelectClipRgn(c.DC, a);
    ExtSelectClipRgn(c.DC, b, RGN_XOR);
    TTestCanvas d(6, 1);
    SelectClipRgn(d.DC, a);
    ExtSelectClipRgn(d.DC, b, RGN_XOR);
    FillRect(d.DC, &all, red);
    EXPECT_EQ(d.Map(kRed), "##..##\n");
    EXPECT_EQ(ExtSelectClipRgn(d.DC, nullptr, RGN_AND), ERROR);
    EXPECT_NE(ExtSelectClipRgn(d.DC, nullptr, RGN_COPY), ERROR);
    for (HGDIOBJ o : {(HGDIOBJ)a, (HGDIOBJ)b, (HGDIOBJ)red})
        DeleteObject(o);
}
