#include "win/Region.h"

#include <algorithm>

TRect IntersectRects(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

TRect UnionRects(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

TRect OffsetRectBy(const TRect& r, int dx, int dy) {
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TRect TWinRegion::Bounds() const {
    TRect b;
    for (const TRect& r : FRects)
        b = UnionRects(b, r);
    return b;
}

bool TWinRegion::Contains(const TPoint& p) const {
    return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& r) { return r.Contains(p); });
}

bool TWinRegion::Intersects(const TRect& r) const {
    return std::any_of(FRects.begin(), FRects.end(),
                       [&](const TRect& x) { return !IntersectRects(x, r).IsEmpty(); });
}

// Pieces of a that lie outside b (at most four).
static void SubtractInto(const TRect& a, const TRect& b, std::vector<TRect>& out) {
    TRect i = IntersectRects(a, b);
    if (i.IsEmpty()) {
        out.push_back(a);
        return;
    }
    if (a.Top < i.Top) out.push_back({a.Left, a.Top, a.Right, i.Top});
    if (i.Bottom < a.Bottom) out.push_back({a.Left, i.Bottom, a.Right, a.Bottom});
    if (a.Left < i.Left) out.push_back({a.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < a.Right) out.push_back({i.Right, i.Top, a.Right, i.Bottom});
}

void TWinRegion::Add(const TRect& r) {
    if (r.IsEmpty()) return;
    Subtract(r);
    FRects.push_back(r);
}

void TWinRegion::Add(const TWinRegion& r) {
    for (const TRect& x : r.FRects)
        Add(x);
}

void TWinRegion::Subtract(const TRect& r) {
    if (r.IsEmpty() || FRects.empty()) return;
    std::vector<TRect> out;
    out.reserve(FRects.size() + 4);
    for (const TRect& x : FRects)
        SubtractInto(x, r, out);
    FRects.swap(out);
}

void TWinRegion::Subtract(const TWinRegion& r) {
    for (const TRect& x : r.FRects)
        Subtract(x);
}

void TWinRegion::Intersect(const TRect& r) {
    std::vector<TRect> out;
    for (const TRect& x : FRects) {
        TRect i = IntersectRects(x, r);
        if (!i.IsEmpty()) out.push_back(i);
    }
    FRects.swap(out);
}

void TWinRegion::Intersect(const TWinRegion& r) {
    std::vector<TRect> out;
    // Rectangles of both lists are disjoint, so the pairwise intersections are too.
    for (const TRect& x : FRects)
        for (const TRect& y : r.FRects) {
            TRect i = IntersectRects(x, y);
            if (!i.IsEmpty()) out.push_back(i);
        }
    FRects.swap(out);
}

void TWinRegion::Offset(int dx, int dy) {
    for (TRect& x : FRects)
        x = OffsetRectBy(x, dx, dy);
}

static long long AreaOf(const std::vector<TRect>& rs) {
    long long a = 0;
    for (const TRect& r : rs)
        a += static_cast<long long>(r.Width()) * r.Height();
    return a;
}

bool TWinRegion::operator==(const TWinRegion& o) const {
    TWinRegion a = *this;
    a.Subtract(o);
    if (!a.IsEmpty()) return false;
    TWinRegion b = o;
    b.Subtract(*this);
    return b.IsEmpty() && AreaOf(FRects) == AreaOf(o.FRects);
}
