#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "GdiObjects.h"

HRGN__::HRGN__() : TGdiObject(OBJ_REGION) {
    pixman_region32_init(&FRgn);
}
HRGN__::~HRGN__() {
    pixman_region32_fini(&FRgn);
}

namespace {
TGdiRegion* Rgn(HRGN h) {
    return GdiCast<TGdiRegion>(h, OBJ_REGION);
}

void Normalize(int& a, int& b) {
    if (a > b) std::swap(a, b);
}
} // namespace

int RegionType(const pixman_region32_t* r) {
    int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(r));
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionFromSpans(pixman_region32_t* r, const std::vector<TSpan>& spans) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(spans.size());
    for (const auto& s : spans)
        if (s.X1 > s.X0) boxes.push_back({s.X0, s.Y, s.X1, s.Y + 1});
    pixman_region32_fini(r);
    if (boxes.empty())
        pixman_region32_init(r);
    else
        pixman_region32_init_rects(r, boxes.data(), static_cast<int>(boxes.size()));
}

void EllipseSpans(int left, int top, int right, int bottom, std::vector<TSpan>& spans) {
    Normalize(left, right);
    Normalize(top, bottom);
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0) return;
    for (int y = top; y < bottom; ++y) {
        double dy = (y + 0.5 - cy) / ry;
        double q = 1.0 - dy * dy;
        if (q < 0) continue;
        double half = rx * std::sqrt(q);
        int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
        int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
        if (x1 <= x0) { // keep the outline closed on very flat rows
            x0 = static_cast<int>(std::floor(cx - 0.5));
            x1 = static_cast<int>(std::ceil(cx - 0.5)) + 1;
        }
        spans.push_back({y, std::max(x0, left), std::min(x1, right)});
    }
}

void RoundRectSpans(int left, int top, int right, int bottom, int ew, int eh, std::vector<TSpan>& spans) {
    Normalize(left, right);
    Normalize(top, bottom);
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    ew = std::clamp(std::abs(ew), 0, w);
    eh = std::clamp(std::abs(eh), 0, h);
    if (ew < 2 || eh < 2) {
        for (int y = top; y < bottom; ++y)
            spans.push_back({y, left, right});
        return;
    }
    std::vector<TSpan> corner;
    EllipseSpans(0, 0, ew, eh, corner);
    std::vector<int> inset(eh, ew / 2);
    for (const auto& s : corner)
        inset[s.Y] = s.X0;
    int halfRows = eh / 2;
    for (int y = top; y < bottom; ++y) {
        int i = y - top, j = bottom - 1 - y, in = 0;
        if (i < halfRows)
            in = inset[i];
        else if (j < halfRows)
            in = inset[eh - 1 - j];
        spans.push_back({y, left + in, right - in});
    }
}

void PolygonSpans(const double* xy, int count, int fillMode, std::vector<TSpan>& spans) {
    if (count < 3) return;
    double minY = xy[1], maxY = xy[1];
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    if (maxY - minY > 1 << 16) return;
    struct TCross {
        double X;
        int Dir;
    };
    std::vector<TCross> cross;
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
        double sy = y + 0.5;
        cross.clear();
        for (int i = 0; i < count; ++i) {
            double x0 = xy[2 * i], y0 = xy[2 * i + 1];
            double x1 = xy[2 * ((i + 1) % count)], y1 = xy[2 * ((i + 1) % count) + 1];
            if (y0 == y1) continue;
            int dir = y1 > y0 ? 1 : -1;
            if (y0 > y1) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            if (sy < y0 || sy >= y1) continue;
            cross.push_back({x0 + (sy - y0) * (x1 - x0) / (y1 - y0), dir});
        }
        std::sort(cross.begin(), cross.end(), [](const TCross& a, const TCross& b) { return a.X < b.X; });
        int wind = 0;
        for (size_t k = 0; k + 1 < cross.size(); ++k) {
            wind += cross[k].Dir;
            bool inside = fillMode == WINDING ? wind != 0 : (k % 2) == 0;
            if (!inside) continue;
            int xa = static_cast<int>(std::ceil(cross[k].X - 0.5));
            int xb = static_cast<int>(std::ceil(cross[k + 1].X - 0.5));
            if (xb > xa) spans.push_back({y, xa, xb});
        }
    }
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    Normalize(left, right);
    Normalize(top, bottom);
    auto* r = new TGdiRegion;
    if (right > left && bottom > top)
        pixman_region32_init_rect(&r->FRgn, left, top, right - left, bottom - top);
    return GdiRegister(r);
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    return rc ? CreateRectRgn(rc->Left, rc->Top, rc->Right, rc->Bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    std::vector<TSpan> spans;
    EllipseSpans(left, top, right, bottom, spans);
    auto* r = new TGdiRegion;
    RegionFromSpans(&r->FRgn, spans);
    return GdiRegister(r);
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
    return rc ? CreateEllipticRgn(rc->Left, rc->Top, rc->Right, rc->Bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh) {
    std::vector<TSpan> spans;
    RoundRectSpans(left, top, right, bottom, ew, eh, spans);
    auto* r = new TGdiRegion;
    RegionFromSpans(&r->FRgn, spans);
    return GdiRegister(r);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    if (!pts || count < 0) return nullptr;
    std::vector<double> xy;
    for (int i = 0; i < count; ++i) {
        xy.push_back(pts[i].X);
        xy.push_back(pts[i].Y);
    }
    std::vector<TSpan> spans;
    PolygonSpans(xy.data(), count, fillMode, spans);
    auto* r = new TGdiRegion;
    RegionFromSpans(&r->FRgn, spans);
    return GdiRegister(r);
}

BOOL SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    auto* r = Rgn(h);
    if (!r) return FALSE;
    Normalize(left, right);
    Normalize(top, bottom);
    pixman_region32_fini(&r->FRgn);
    if (right > left && bottom > top)
        pixman_region32_init_rect(&r->FRgn, left, top, right - left, bottom - top);
    else
        pixman_region32_init(&r->FRgn);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto *d = Rgn(dest), *a = Rgn(src1), *b = Rgn(src2);
    if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
    pixman_region32_t tmp;
    pixman_region32_init(&tmp);
    bool ok = true;
    switch (mode) {
    case RGN_AND:
        ok = pixman_region32_intersect(&tmp, &a->FRgn, &b->FRgn);
        break;
    case RGN_OR:
        ok = pixman_region32_union(&tmp, &a->FRgn, &b->FRgn);
        break;
    case RGN_DIFF:
        ok = pixman_region32_subtract(&tmp, &a->FRgn, &b->FRgn);
        break;
    case RGN_COPY:
        ok = pixman_region32_copy(&tmp, &a->FRgn);
        break;
    case RGN_XOR: {
        pixman_region32_t ab, ba;
        pixman_region32_init(&ab);
        pixman_region32_init(&ba);
        ok = pixman_region32_subtract(&ab, &a->FRgn, &b->FRgn) &&
             pixman_region32_subtract(&ba, &b->FRgn, &a->FRgn) && pixman_region32_union(&tmp, &ab, &ba);
        pixman_region32_fini(&ab);
        pixman_region32_fini(&ba);
        break;
    }
    default:
        ok = false;
    }
    if (!ok) {
        pixman_region32_fini(&tmp);
        return ERROR;
    }
    pixman_region32_fini(&d->FRgn);
    d->FRgn = tmp; // pixman regions move by value
    return RegionType(&d->FRgn);
}

int OffsetRgn(HRGN h, int dx, int dy) {
    auto* r = Rgn(h);
    if (!r) return ERROR;
    pixman_region32_translate(&r->FRgn, dx, dy);
    return RegionType(&r->FRgn);
}

BOOL PtInRegion(HRGN h, int x, int y) {
    auto* r = Rgn(h);
    return r && pixman_region32_contains_point(&r->FRgn, x, y, nullptr) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    auto* r = Rgn(h);
    if (!r || !rc) return FALSE;
    int l = rc->Left, t = rc->Top, rr = rc->Right, b = rc->Bottom;
    Normalize(l, rr);
    Normalize(t, b);
    pixman_box32_t box{l, t, rr, b};
    return pixman_region32_contains_rectangle(&r->FRgn, &box) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, RECT* rc) {
    auto* r = Rgn(h);
    if (!r || !rc) return ERROR;
    const pixman_box32_t* e = pixman_region32_extents(&r->FRgn);
    if (pixman_region32_not_empty(&r->FRgn))
        *rc = {e->x1, e->y1, e->x2, e->y2};
    else
        *rc = {};
    return RegionType(&r->FRgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto *ra = Rgn(a), *rb = Rgn(b);
    if (!ra || !rb) return ERROR;
    return pixman_region32_equal(&ra->FRgn, &rb->FRgn) ? TRUE : FALSE;
}

uint32_t GetRegionData(HRGN h, uint32_t count, RGNDATA* data) {
    auto* r = Rgn(h);
    if (!r) return 0;
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&r->FRgn, &n);
    uint32_t needed = sizeof(RGNDATAHEADER) + static_cast<uint32_t>(n) * sizeof(RECT);
    if (!data) return needed;
    if (count < needed) return 0;
    RGNDATAHEADER hdr;
    hdr.nCount = static_cast<uint32_t>(n);
    hdr.nRgnSize = static_cast<uint32_t>(n) * sizeof(RECT);
    const pixman_box32_t* e = pixman_region32_extents(&r->FRgn);
    if (n) hdr.rcBound = {e->x1, e->y1, e->x2, e->y2};
    std::memcpy(static_cast<void*>(data), &hdr, sizeof hdr);
    auto* out = reinterpret_cast<uint8_t*>(data) + sizeof hdr;
    for (int i = 0; i < n; ++i) {
        RECT rc{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        std::memcpy(out + i * sizeof(RECT), &rc, sizeof rc);
    }
    return count;
}

HRGN ExtCreateRegion(const XFORM* xf, uint32_t count, const RGNDATA* data) {
    if (!data || count < sizeof(RGNDATAHEADER)) return nullptr;
    RGNDATAHEADER hdr;
    std::memcpy(&hdr, static_cast<const void*>(data), sizeof hdr);
    if (hdr.dwSize != sizeof(RGNDATAHEADER) || hdr.iType != RDH_RECTANGLES) return nullptr;
    if (hdr.nCount > (count - sizeof hdr) / sizeof(RECT)) return nullptr;
    const auto* in = reinterpret_cast<const uint8_t*>(data) + sizeof hdr;
    bool plain = !xf || (xf->eM11 == 1 && xf->eM22 == 1 && xf->eM12 == 0 && xf->eM21 == 0 && xf->eDx == 0 &&
                         xf->eDy == 0);
    bool axis = xf && xf->eM12 == 0 && xf->eM21 == 0;
    std::vector<pixman_box32_t> boxes;
    std::vector<TSpan> spans;
    for (uint32_t i = 0; i < hdr.nCount; ++i) {
        RECT rc;
        std::memcpy(&rc, in + i * sizeof(RECT), sizeof rc);
        int l = rc.Left, t = rc.Top, rr = rc.Right, b = rc.Bottom;
        Normalize(l, rr);
        Normalize(t, b);
        if (plain) {
            if (rr > l && b > t) boxes.push_back({l, t, rr, b});
        } else if (axis) {
            int x0 = static_cast<int>(std::lround(l * xf->eM11 + xf->eDx));
            int x1 = static_cast<int>(std::lround(rr * xf->eM11 + xf->eDx));
            int y0 = static_cast<int>(std::lround(t * xf->eM22 + xf->eDy));
            int y1 = static_cast<int>(std::lround(b * xf->eM22 + xf->eDy));
            Normalize(x0, x1);
            Normalize(y0, y1);
            if (x1 > x0 && y1 > y0) boxes.push_back({x0, y0, x1, y1});
        } else {
            double pts[8];
            const double cx[4] = {double(l), double(rr), double(rr), double(l)};
            const double cy[4] = {double(t), double(t), double(b), double(b)};
            for (int k = 0; k < 4; ++k) {
                pts[2 * k] = cx[k] * xf->eM11 + cy[k] * xf->eM21 + xf->eDx;
                pts[2 * k + 1] = cx[k] * xf->eM12 + cy[k] * xf->eM22 + xf->eDy;
            }
            PolygonSpans(pts, 4, WINDING, spans);
        }
    }
    for (const auto& s : spans)
        if (s.X1 > s.X0) boxes.push_back({s.X0, s.Y, s.X1, s.Y + 1});
    auto* r = new TGdiRegion;
    if (!boxes.empty()) {
        pixman_region32_fini(&r->FRgn);
        pixman_region32_init_rects(&r->FRgn, boxes.data(), static_cast<int>(boxes.size()));
    }
    return GdiRegister(r);
}
