#include "Paint.h"

#include <algorithm>
#include <cstdlib>

TGdiBrush* ResolveBrush(HBRUSH b) {
    auto v = reinterpret_cast<uintptr_t>(b);
    if (v > 0 && v <= 64) return BrushOf(GdiSysColorBrush(static_cast<int>(v) - 1));
    return GdiCast<TGdiBrush>(b, OBJ_BRUSH);
}

uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
    uint32_t r = 0;
    int code = rop2 - 1; // truth table over (pen, destination)
    if (code & 1) r |= ~p & ~d;
    if (code & 2) r |= ~p & d;
    if (code & 4) r |= p & ~d;
    if (code & 8) r |= p & d;
    return r;
}

uint32_t ApplyRop3(uint32_t index, uint32_t p, uint32_t s, uint32_t d) {
    switch (index) {
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFF;
    case 0xCC:
        return s;
    case 0xAA:
        return d;
    case 0xF0:
        return p;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x33:
        return ~s;
    case 0x55:
        return ~d;
    case 0x5A:
        return p ^ d;
    case 0x44:
        return s & ~d;
    case 0xBB:
        return ~s | d;
    case 0xC0:
        return p & s;
    default:
        break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (index & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

TPainter::TPainter(HDC dc) : FDC(dc), FTarget(dc), FRop2(GdiIsValidDC(dc) ? dc->FState.Rop2 : R2_COPYPEN) {
    if (FTarget.Valid())
        FBoxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(FTarget.Clip().Get()), &FBoxCount);
}

void TPainter::Span(int y, int x0, int x1, uint32_t pixel, TUseRop useRop) {
    if (!Valid()) return;
    int rop = useRop == TUseRop::Yes ? FRop2 : R2_COPYPEN;
    if (rop == R2_NOP) return;
    ForClipped(y, x0, x1, [&](int a, int e) {
        uint32_t* row = FTarget.Row(y);
        if (rop == R2_COPYPEN) {
            std::fill(row + a, row + e, pixel);
        } else {
            for (int x = a; x < e; ++x)
                row[x] = ApplyRop2(rop, pixel, row[x]);
        }
    });
}

namespace {
bool HatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 4;
    case HS_VERTICAL:
        return x == 4;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x == 7 - y;
    case HS_CROSS:
        return x == 4 || y == 4;
    case HS_DIAGCROSS:
        return x == y || x == 7 - y;
    default:
        return false;
    }
}
} // namespace

void TPainter::BrushSpan(int y, int x0, int x1, HBRUSH h, TUseRop useRop) {
    TGdiBrush* b = ResolveBrush(h);
    if (!b || !Valid()) return;
    const auto& st = FDC->FState;
    switch (b->FLog.lbStyle) {
    case BS_SOLID:
        Span(y, x0, x1, ColorToPixel(b->FLog.lbColor), useRop);
        break;
    case BS_HATCHED: {
        // The pattern is anchored at the brush origin in device space.
        POINT o = FTarget.Origin();
        uint32_t fg = ColorToPixel(b->FLog.lbColor), bg = ColorToPixel(st.BkColor);
        bool opaque = st.BkMode == OPAQUE;
        for (int x = x0; x < x1; ++x) {
            bool on =
                HatchBit(static_cast<int>(b->FLog.lbHatch), x - o.X - st.BrushOrg.X, y - o.Y - st.BrushOrg.Y);
            if (on)
                Pixel(x, y, fg, useRop);
            else if (opaque)
                Pixel(x, y, bg, useRop);
        }
        break;
    }
    case BS_PATTERN: {
        TGdiBitmap* p = b->FPattern;
        if (!p) break;
        POINT o = FTarget.Origin();
        std::vector<uint32_t> row(p->FWidth);
        int py = ((y - o.Y - st.BrushOrg.Y) % p->FHeight + p->FHeight) % p->FHeight;
        BitmapReadRow(p, py, row.data());
        bool mono = p->FBpp == 1;
        for (int x = x0; x < x1; ++x) {
            int px = ((x - o.X - st.BrushOrg.X) % p->FWidth + p->FWidth) % p->FWidth;
            uint32_t c = row[px] & 0xFFFFFF;
            if (mono) c = c ? ColorToPixel(st.BkColor) : ColorToPixel(st.TextColor);
            Pixel(x, y, c, useRop);
        }
        break;
    }
    default:
        break;
    }
}

bool TPainter::PenIsNull() const {
    TGdiPen* p = FDC->FState.Pen;
    return !p || (p->FLog.lopnStyle & PS_STYLE_MASK) == PS_NULL;
}

int TPainter::PenWidth() const {
    TGdiPen* p = FDC->FState.Pen;
    return p && p->FLog.lopnWidth.X > 1 ? p->FLog.lopnWidth.X : 1;
}

void TPainter::PenDot(int x, int y, bool on) {
    TGdiPen* p = FDC->FState.Pen;
    const auto& st = FDC->FState;
    uint32_t c;
    if (on)
        c = ColorToPixel(p->FLog.lopnColor);
    else if (st.BkMode == OPAQUE)
        c = ColorToPixel(st.BkColor);
    else
        return;
    int w = PenWidth();
    if (w == 1) {
        Pixel(x, y, c);
        return;
    }
    int a = x - (w - 1) / 2, t = y - (w - 1) / 2;
    for (int yy = t; yy < t + w; ++yy)
        Span(yy, a, a + w, c);
}

void TPainter::PenLine(int x0, int y0, int x1, int y1, TLastPixel lastPixel) {
    if (PenIsNull() || !Valid()) return;
    static const int kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                     kDashDotDot[] = {9, 3, 3, 3, 3, 3}, kAlt[] = {1, 1};
    const int* pattern = nullptr;
    int n = 0;
    switch (FDC->FState.Pen->FLog.lopnStyle & PS_STYLE_MASK) {
    case PS_DASH:
        pattern = kDash, n = 2;
        break;
    case PS_DOT:
        pattern = kDot, n = 2;
        break;
    case PS_DASHDOT:
        pattern = kDashDot, n = 4;
        break;
    case PS_DASHDOTDOT:
        pattern = kDashDotDot, n = 6;
        break;
    case PS_ALTERNATE:
        pattern = kAlt, n = 2;
        break;
    default:
        break;
    }
    if (PenWidth() > 1 && (FDC->FState.Pen->FLog.lopnStyle & PS_STYLE_MASK) != PS_ALTERNATE)
        pattern = nullptr, n = 0;
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += pattern[i];
    auto on = [&]() {
        if (!pattern) return true;
        int pos = FDashPos % total;
        for (int i = 0; i < n; ++i) {
            if (pos < pattern[i]) return (i % 2) == 0;
            pos -= pattern[i];
        }
        return true;
    };
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    int x = x0, y = y0;
    while (true) {
        if (x == x1 && y == y1) {
            if (lastPixel == TLastPixel::Draw) PenDot(x, y, on());
            break;
        }
        PenDot(x, y, on());
        ++FDashPos;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TPainter::PenPolyline(const std::vector<POINT>& pts, TPolyline shape) {
    const bool closed = shape == TPolyline::Closed;
    if (pts.size() < 2) {
        if (pts.size() == 1 && closed) PenLine(pts[0].X, pts[0].Y, pts[0].X, pts[0].Y, TLastPixel::Draw);
        return;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        PenLine(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, TLastPixel::Skip);
    if (closed) PenLine(pts.back().X, pts.back().Y, pts[0].X, pts[0].Y, TLastPixel::Skip);
}
