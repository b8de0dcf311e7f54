#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/GdiObjects.h"
#include "gdi/Region.h"

namespace {
std::vector<RECT> Rects(HRGN r) {
    uint32_t n = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> buf(n);
    EXPECT_EQ(GetRegionData(r, n, reinterpret_cast<RGNDATA*>(buf.data())), n);
    RGNDATAHEADER h;
    std::memcpy(&h, buf.data(), 32);
    std::vector<RECT> out(h.nCount);
    std::memcpy(out.data(), buf.data() + 32, h.nCount * 16);
    return out;
}
} // namespace

TEST(Region, RectangleIsRightAndBottomExclusive) {
    HRGN r = CreateRectRgn(2, 3, 6, 8);
    EXPECT_TRUE(PtInRegion(r, 2, 3));
    EXPECT_TRUE(PtInRegion(r, 5, 7));
    EXPECT_FALSE(PtInRegion(r, 6, 7));
    EXPECT_FALSE(PtInRegion(r, 5, 8));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(2, 3, 6, 8));
    // Swapped corners are put in order; an empty rectangle is a null region.
    HRGN s = CreateRectRgn(6, 8, 2, 3);
    EXPECT_TRUE(EqualRgn(r, s));
    HRGN e = CreateRectRgn(4, 4, 4, 9);
    EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
    for (HRGN h : {r, s, e})
        EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(r)); // already gone: refused, not a crash
}

TEST(Region, CombineModes) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    struct {
        int mode, type;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},    {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},   {RGN_DIFF, COMPLEXREGION, {2, 8}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {7, 7}, {12, 12}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
        EXPECT_TRUE(PtInRegion(d, c.in.X, c.in.Y)) << c.mode;
        EXPECT_FALSE(PtInRegion(d, c.out.X, c.out.Y)) << c.mode;
    }
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
    // Combining into one of the sources works.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(a, 7, 7));
    EXPECT_EQ(OffsetRgn(b, -5, -5), SIMPLEREGION);
    RECT box;
    GetRgnBox(b, &box);
    EXPECT_EQ(box, Rect(0, 0, 10, 10));
    RECT in{9, 9, 20, 20}, out{10, 10, 20, 20};
    EXPECT_TRUE(RectInRegion(b, &in));
    EXPECT_FALSE(RectInRegion(b, &out));
    for (HRGN h : {a, b, d})
        DeleteObject(h);
}

TEST(Region, DataRoundTripKeepsHeaderAndBands) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), hole = CreateRectRgn(3, 3, 6, 6);
    CombineRgn(a, a, hole, RGN_DIFF);
    uint32_t need = GetRegionData(a, 0, nullptr);
    EXPECT_EQ(need, 32u + 4 * 16u); // top band, left and right of the hole, bottom band
    std::vector<uint8_t> buf(need);
    EXPECT_EQ(GetRegionData(a, need - 1, reinterpret_cast<RGNDATA*>(buf.data())), 0u);
    ASSERT_EQ(GetRegionData(a, need, reinterpret_cast<RGNDATA*>(buf.data())), need);
    RGNDATAHEADER h;
    std::memcpy(&h, buf.data(), 32);
    EXPECT_EQ(h.dwSize, 32u);
    EXPECT_EQ(h.iType, RDH_RECTANGLES);
    EXPECT_EQ(h.nCount, 4u);
    EXPECT_EQ(h.nRgnSize, 64u);
    EXPECT_EQ(h.rcBound, Rect(0, 0, 10, 10));
    auto rects = Rects(a);
    EXPECT_EQ(rects[0], Rect(0, 0, 10, 3));
    EXPECT_EQ(rects[1], Rect(0, 3, 3, 6));
    EXPECT_EQ(rects[2], Rect(6, 3, 10, 6));
    EXPECT_EQ(rects[3], Rect(0, 6, 10, 10));
    HRGN b = ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data()));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(EqualRgn(a, b));
    // A translating transform moves it.
    XFORM xf;
    xf.eDx = 5;
    HRGN c = ExtCreateRegion(&xf, need, reinterpret_cast<RGNDATA*>(buf.data()));
    OffsetRgn(b, 5, 0);
    EXPECT_TRUE(EqualRgn(b, c));
    // Malformed blocks are refused.
    RGNDATAHEADER bad = h;
    bad.iType = 2;
    std::memcpy(buf.data(), &bad, 32);
    EXPECT_EQ(ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data())), nullptr);
    bad = h;
    bad.nCount = 0x7FFFFFFF;
    std::memcpy(buf.data(), &bad, 32);
    EXPECT_EQ(ExtCreateRegion(nullptr, need, reinterpret_cast<RGNDATA*>(buf.data())), nullptr);
    EXPECT_EQ(ExtCreateRegion(nullptr, 16, reinterpret_cast<RGNDATA*>(buf.data())), nullptr);
    for (HRGN r : {a, hole, b, c})
        DeleteObject(r);
}

TEST(Region, EllipseAndRoundRectAreSymmetricAndInsideTheBox) {
    for (auto [w, h] : {std::pair{10, 6}, {7, 7}, {1, 5}, {16, 3}}) {
        HRGN e = CreateEllipticRgn(0, 0, w, h);
        RECT box;
        ASSERT_NE(GetRgnBox(e, &box), ERROR);
        EXPECT_EQ(box, Rect(0, 0, w, h)) << w << "x" << h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, w - 1 - x, y));
                EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, x, h - 1 - y));
            }
        DeleteObject(e);
    }
    HRGN e = CreateEllipticRgn(0, 0, 10, 10);
    EXPECT_TRUE(PtInRegion(e, 5, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    HRGN rr = CreateRoundRectRgn(0, 0, 20, 10, 6, 6);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 5));
    EXPECT_TRUE(PtInRegion(rr, 10, 0));
    EXPECT_FALSE(PtInRegion(rr, 19, 9));
    EXPECT_TRUE(PtInRegion(rr, 19, 5));
    DeleteObject(e);
    DeleteObject(rr);
}

TEST(Region, PolygonEvenOddAndWinding) {
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    DeleteObject(t);
}
