#include <gtest/gtest.h>

#include "win/Region.h"

static long long Area(const TWinRegion& r) {
    long long a = 0;
    for (const TRect& x : r.Rects())
        a += static_cast<long long>(x.Width()) * x.Height();
    return a;
}

TEST(WinRegion, UnionSubtractIntersectKeepDisjointArea) {
    TWinRegion r(Rect(0, 0, 10, 10));
    r.Add(Rect(5, 5, 15, 15));
    EXPECT_EQ(Area(r), 100 + 100 - 25);
    EXPECT_EQ(r.Bounds(), Rect(0, 0, 15, 15));
    EXPECT_TRUE(r.Contains({12, 12}));
    EXPECT_FALSE(r.Contains({12, 2}));
    r.Subtract(Rect(0, 0, 15, 5));
    EXPECT_EQ(Area(r), 175 - 50);
    TWinRegion i = r;
    i.Intersect(Rect(4, 4, 8, 8));
    EXPECT_EQ(Area(i), 12); // rows 5..7 of columns 4..7
    r.Offset(100, 0);
    EXPECT_TRUE(r.Contains({112, 12}));
    EXPECT_TRUE(TWinRegion(Rect(0, 0, 4, 4)) == [] {
        TWinRegion q(Rect(0, 0, 2, 4));
        q.Add(Rect(2, 0, 4, 4));
        return q;
    }());
}
