#include "Shapes.h"

#include <cmath>

#include "Paint.h"

namespace {
POINT MapPt(HDC dc, double x, double y) {
    double tx, ty;
    DCMap(dc, x, y, tx, ty);
    return {static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty))};
}

RECT MapRect(HDC dc, int l, int t, int r, int b) {
    POINT a = MapPt(dc, l, t), e = MapPt(dc, r, b);
    return {std::min(a.X, e.X), std::min(a.Y, e.Y), std::max(a.X, e.X), std::max(a.Y, e.Y)};
}

void FillSpans(TPainter& p, const std::vector<TSpan>& spans, HBRUSH brush) {
    for (const auto& s : spans)
        p.BrushSpan(s.Y, s.X0, s.X1, brush);
}

// The corners of a logical polygon in target coordinates.
std::vector<double> MapPoly(HDC dc, const std::vector<std::pair<double, double>>& pts) {
    std::vector<double> xy;
    for (auto [x, y] : pts) {
        double tx, ty;
        DCMap(dc, x, y, tx, ty);
        xy.push_back(tx);
        xy.push_back(ty);
    }
    return xy;
}

std::vector<POINT> ToPoints(const std::vector<double>& xy) {
    std::vector<POINT> out;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        out.push_back({static_cast<int>(std::lround(xy[i])), static_cast<int>(std::lround(xy[i + 1]))});
    return out;
}

std::vector<std::pair<double, double>> RectPoly(double l, double t, double r, double b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

std::vector<std::pair<double, double>> EllipsePoly(double l, double t, double r, double b) {
    std::vector<std::pair<double, double>> pts;
    double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    for (int i = 0; i < 64; ++i) {
        double a = i * 2 * M_PI / 64;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return pts;
}

// Shapes under a rotating transform become polygons.
BOOL TransformedShape(HDC dc, const std::vector<std::pair<double, double>>& poly) {
    TPainter p(dc);
    if (!p.Valid()) return TRUE;
    auto xy = MapPoly(dc, poly);
    std::vector<TSpan> spans;
    PolygonSpans(xy.data(), static_cast<int>(poly.size()), ALTERNATE, spans);
    FillSpans(p, spans, dc->FState.Brush);
    p.PenPolyline(ToPoints(xy), TPolyline::Closed);
    return TRUE;
}

// Outline of a span shape: the outer spans minus the inner ones.
void OutlineSpans(TPainter& p, const std::vector<TSpan>& outer, const std::vector<TSpan>& inner,
                  uint32_t color) {
    size_t j = 0;
    for (const auto& o : outer) {
        while (j < inner.size() && inner[j].Y < o.Y)
            ++j;
        if (j < inner.size() && inner[j].Y == o.Y && inner[j].X1 > inner[j].X0) {
            p.Span(o.Y, o.X0, std::min(o.X1, inner[j].X0), color);
            p.Span(o.Y, std::max(o.X0, inner[j].X1), o.X1, color);
        } else {
            p.Span(o.Y, o.X0, o.X1, color);
        }
    }
}

template <typename SpanFn> BOOL SpanShape(HDC dc, int l, int t, int r, int b, SpanFn make, int shrink) {
    TPainter p(dc);
    if (!p.Valid()) return TRUE;
    RECT d = MapRect(dc, l, t, r, b);
    if (p.PenIsNull()) {
        std::vector<TSpan> spans;
        make(d.Left, d.Top, d.Right - 1, d.Bottom - 1, 0, spans);
        FillSpans(p, spans, dc->FState.Brush);
        return TRUE;
    }
    int w = p.PenWidth();
    bool inside = (dc->FState.Pen->FLog.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME;
    int grow = inside ? 0 : (w - 1) / 2;
    RECT o{d.Left - grow, d.Top - grow, d.Right + grow, d.Bottom + grow};
    std::vector<TSpan> outer, inner;
    make(o.Left, o.Top, o.Right, o.Bottom, 0, outer);
    make(o.Left + w, o.Top + w, o.Right - w, o.Bottom - w, shrink * w, inner);
    FillSpans(p, inner, dc->FState.Brush);
    OutlineSpans(p, outer, inner, ColorToPixel(dc->FState.Pen->FLog.lopnColor));
    return TRUE;
}
} // namespace

int FillRect(HDC dc, const RECT* rc, HBRUSH brush) {
    if (!GdiIsValidDC(dc) || !rc || !ResolveBrush(brush)) return FALSE;
    if (!DCAxisAligned(dc)) {
        TPainter p(dc);
        auto xy = MapPoly(dc, RectPoly(rc->Left, rc->Top, rc->Right, rc->Bottom));
        std::vector<TSpan> spans;
        PolygonSpans(xy.data(), 4, ALTERNATE, spans);
        for (const auto& s : spans)
            p.BrushSpan(s.Y, s.X0, s.X1, brush, TUseRop::No);
        return TRUE;
    }
    TPainter p(dc);
    RECT d = MapRect(dc, rc->Left, rc->Top, rc->Right, rc->Bottom);
    for (int y = d.Top; y < d.Bottom; ++y)
        p.BrushSpan(y, d.Left, d.Right, brush, TUseRop::No);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rc, HBRUSH brush) {
    if (!GdiIsValidDC(dc) || !rc || !ResolveBrush(brush)) return FALSE;
    if (rc->Right <= rc->Left || rc->Bottom <= rc->Top) return TRUE;
    RECT sides[4] = {{rc->Left, rc->Top, rc->Right, rc->Top + 1},
                     {rc->Left, rc->Bottom - 1, rc->Right, rc->Bottom},
                     {rc->Left, rc->Top, rc->Left + 1, rc->Bottom},
                     {rc->Right - 1, rc->Top, rc->Right, rc->Bottom}};
    for (auto& s : sides)
        FillRect(dc, &s, brush);
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rc) {
    if (!GdiIsValidDC(dc) || !rc) return FALSE;
    TPainter p(dc);
    RECT d = MapRect(dc, rc->Left, rc->Top, rc->Right, rc->Bottom);
    for (int y = d.Top; y < d.Bottom; ++y)
        p.ForClipped(y, d.Left, d.Right, [&](int a, int e) {
            uint32_t* row = p.Target().Row(y);
            for (int x = a; x < e; ++x)
                row[x] ^= 0x00FFFFFF;
        });
    return TRUE;
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
    if (!GdiIsValidDC(dc)) return FALSE;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (!DCAxisAligned(dc)) return TransformedShape(dc, RectPoly(l, t, r, b));
    TPainter p(dc);
    if (!p.Valid()) return TRUE;
    RECT d = MapRect(dc, l, t, r, b);
    if (p.PenIsNull()) {
        for (int y = d.Top; y < d.Bottom - 1; ++y)
            p.BrushSpan(y, d.Left, d.Right - 1, dc->FState.Brush);
        return TRUE;
    }
    int w = p.PenWidth();
    bool inside = (dc->FState.Pen->FLog.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME;
    int in = inside ? w / 2 : 0;
    for (int y = d.Top + 1; y < d.Bottom - 1; ++y)
        p.BrushSpan(y, d.Left + 1, d.Right - 1, dc->FState.Brush);
    if (d.Right - d.Left < 1 || d.Bottom - d.Top < 1) return TRUE;
    std::vector<POINT> path = {{d.Left + in, d.Top + in},
                               {d.Right - 1 - in, d.Top + in},
                               {d.Right - 1 - in, d.Bottom - 1 - in},
                               {d.Left + in, d.Bottom - 1 - in}};
    p.PenPolyline(path, TPolyline::Closed);
    return TRUE;
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int ew, int eh) {
    if (!GdiIsValidDC(dc)) return FALSE;
    if (!DCAxisAligned(dc)) return TransformedShape(dc, RectPoly(l, t, r, b));
    return SpanShape(
        dc, l, t, r, b,
        [ew, eh](int a, int c, int e, int f, int shrink, std::vector<TSpan>& s) {
            RoundRectSpans(a, c, e, f, std::max(0, ew - shrink), std::max(0, eh - shrink), s);
        },
        2);
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
    if (!GdiIsValidDC(dc)) return FALSE;
    if (!DCAxisAligned(dc)) return TransformedShape(dc, EllipsePoly(l, t, r, b));
    return SpanShape(
        dc, l, t, r, b,
        [](int a, int c, int e, int f, int, std::vector<TSpan>& s) { EllipseSpans(a, c, e, f, s); }, 0);
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
    if (!GdiIsValidDC(dc) || !pts || count < 2) return FALSE;
    std::vector<std::pair<double, double>> poly;
    for (int i = 0; i < count; ++i)
        poly.push_back({double(pts[i].X), double(pts[i].Y)});
    TPainter p(dc);
    if (!p.Valid()) return TRUE;
    auto xy = MapPoly(dc, poly);
    std::vector<TSpan> spans;
    PolygonSpans(xy.data(), count, dc->FState.PolyFillMode, spans);
    FillSpans(p, spans, dc->FState.Brush);
    p.PenPolyline(ToPoints(xy), TPolyline::Closed);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* pts, int count) {
    if (!GdiIsValidDC(dc) || !pts || count < 2) return FALSE;
    TPainter p(dc);
    std::vector<POINT> mapped;
    for (int i = 0; i < count; ++i)
        mapped.push_back(MapPt(dc, pts[i].X, pts[i].Y));
    p.PenPolyline(mapped, TPolyline::Open);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    if (!GdiIsValidDC(dc)) return FALSE;
    if (old) *old = dc->FState.CurPos;
    dc->FState.CurPos = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!GdiIsValidDC(dc)) return FALSE;
    POINT a = MapPt(dc, dc->FState.CurPos.X, dc->FState.CurPos.Y), b = MapPt(dc, x, y);
    {
        TPainter p(dc);
        p.PenLine(a.X, a.Y, b.X, b.Y, TLastPixel::Skip);
    }
    dc->FState.CurPos = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* p) {
    if (!GdiIsValidDC(dc) || !p) return FALSE;
    *p = dc->FState.CurPos;
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!GdiIsValidDC(dc)) return CLR_INVALID;
    TPainter p(dc);
    POINT t = MapPt(dc, x, y);
    p.Pixel(t.X, t.Y, ColorToPixel(color), TUseRop::No);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (!GdiIsValidDC(dc)) return CLR_INVALID;
    TDrawTarget t(dc, TTargetAccess::Read);
    if (!t.Valid()) return CLR_INVALID;
    double tx, ty;
    DCMap(dc, x, y, tx, ty);
    int px = static_cast<int>(std::floor(tx)), py = static_cast<int>(std::floor(ty));
    if (!pixman_region32_contains_point(const_cast<pixman_region32_t*>(t.Clip().Get()), px, py, nullptr))
        return CLR_INVALID;
    return PixelToColor(t.Row(py)[px]);
}

namespace {
template <typename F> BOOL ForRegion(HDC dc, HRGN rgn, F fn) {
    auto* r = GdiCast<TGdiRegion>(rgn, OBJ_REGION);
    if (!GdiIsValidDC(dc) || !r) return FALSE;
    double ox, oy;
    DCMap(dc, 0, 0, ox, oy);
    TPainter p(dc);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&r->FRgn, &n);
    for (int i = 0; i < n; ++i)
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
            fn(p, y + static_cast<int>(oy), boxes[i].x1 + static_cast<int>(ox),
               boxes[i].x2 + static_cast<int>(ox));
    return TRUE;
}
} // namespace

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    if (!ResolveBrush(brush)) return FALSE;
    return ForRegion(dc, rgn, [&](TPainter& p, int y, int a, int e) { p.BrushSpan(y, a, e, brush, TUseRop::No); });
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
    if (!GdiIsValidDC(dc)) return FALSE;
    return FillRgn(dc, rgn, dc->FState.Brush);
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
    return ForRegion(dc, rgn, [&](TPainter& p, int y, int a, int e) {
        p.ForClipped(y, a, e, [&](int x0, int x1) {
            uint32_t* row = p.Target().Row(y);
            for (int x = x0; x < x1; ++x)
                row[x] ^= 0x00FFFFFF;
        });
    });
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
    auto* r = GdiCast<TGdiRegion>(rgn, OBJ_REGION);
    if (!r || !ResolveBrush(brush)) return FALSE;
    // The frame is the region minus the region shrunk by (w, h).
    HRGN inner = CreateRectRgn(0, 0, 0, 0), tmp = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(inner, rgn, nullptr, RGN_COPY);
    for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
        CombineRgn(tmp, rgn, nullptr, RGN_COPY);
        OffsetRgn(tmp, dx, dy);
        CombineRgn(inner, inner, tmp, RGN_AND);
    }
    HRGN frame = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(frame, rgn, inner, RGN_DIFF);
    BOOL ok = FillRgn(dc, frame, brush);
    DeleteObject(inner);
    DeleteObject(tmp);
    DeleteObject(frame);
    return ok;
}
