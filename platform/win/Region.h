#pragma once
// A region as a list of disjoint rectangles: enough for update areas, clipping and window
// shapes of the window layer. The drawing layer's region handles convert to and from it.
#include <vector>

#include "rtl/Types.h"

class TWinRegion {
public:
    TWinRegion() = default;
    explicit TWinRegion(const TRect& r) { Add(r); }

    bool IsEmpty() const { return FRects.empty(); }
    const std::vector<TRect>& Rects() const { return FRects; }
    TRect Bounds() const;
    bool Contains(const TPoint& p) const;
    bool Intersects(const TRect& r) const;

    void Clear() { FRects.clear(); }
    void Add(const TRect& r);      // union with a rectangle
    void Add(const TWinRegion& r); // union
    void Subtract(const TRect& r);
    void Subtract(const TWinRegion& r);
    void Intersect(const TRect& r);
    void Intersect(const TWinRegion& r);
    void Offset(int dx, int dy);
    bool operator==(const TWinRegion& o) const; // same area

private:
    std::vector<TRect> FRects;
};

TRect IntersectRects(const TRect& a, const TRect& b);
TRect UnionRects(const TRect& a, const TRect& b);
TRect OffsetRectBy(const TRect& r, int dx, int dy);
