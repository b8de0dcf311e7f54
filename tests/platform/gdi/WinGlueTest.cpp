#include <gtest/gtest.h>

#include "gdi/Gdi.h"
#include "gdi/WinGlue.h"
#include "win/WinSystem.h"

TEST(WinGlue, PaintContextsAndRegionsForTheWindowLayer) {
    InstallGdiWindowHooks();
    TWinDCHooks& h = WinDCHooks();
    ASSERT_NE(h.CreatePaintDC, nullptr);
    TWinRegion w;
    w.Add(TRect{0, 0, 4, 4});
    w.Add(TRect{6, 0, 8, 2});
    HRGN r = h.RegionFromRects(w);
    TWinRegion back;
    ASSERT_TRUE(h.RegionToRects(r, back));
    EXPECT_TRUE(back == w);
    h.DeleteRegion(r);
    // A paint context at origin (2, 3) of a buffer, clipped in buffer coordinates.
    TSurface s(10, 10);
    TWinPaintTarget t;
    t.Surface = &s;
    t.Origin = {2, 3};
    t.Clip = TWinRegion(TRect{2, 3, 5, 6});
    HDC dc = h.CreatePaintDC(nullptr, t);
    ASSERT_NE(dc, nullptr);
    h.FillDCRect(dc, TRect{0, 0, 100, 100}, RGB(255, 0, 0));
    EXPECT_EQ(s.Pixel(2, 3), 0x00FF0000u);
    EXPECT_EQ(s.Pixel(4, 5), 0x00FF0000u);
    EXPECT_EQ(s.Pixel(5, 5), 0u);
    EXPECT_EQ(s.Pixel(1, 3), 0u);
    h.ReleasePaintDC(nullptr, dc);
}
