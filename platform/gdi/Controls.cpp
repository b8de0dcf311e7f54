#include "Controls.h"

#include <cmath>

#include "Paint.h"
#include "Shapes.h"

namespace {
void HLine(HDC dc, int x0, int x1, int y, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{x0, y, x1, y + 1};
    FillRect(dc, &r, b);
    DeleteObject(b);
}
void VLine(HDC dc, int x, int y0, int y1, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{x, y0, x + 1, y1};
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// One ring of an edge: top-left colour first, the bottom-right colour owns the far corners.
void Ring(HDC dc, RECT& r, COLORREF tl, COLORREF br, uint32_t flags) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    if (flags & BF_TOP) HLine(dc, r.Left, r.Right, r.Top, tl);
    if (flags & BF_LEFT) VLine(dc, r.Left, r.Top, r.Bottom, tl);
    if (flags & BF_BOTTOM) HLine(dc, r.Left, r.Right, r.Bottom - 1, br);
    if (flags & BF_RIGHT) VLine(dc, r.Right - 1, r.Top, r.Bottom, br);
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
}

void FillSys(HDC dc, const RECT& r, int index) {
    HBRUSH b = CreateSolidBrush(GdiSysColor(index));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Triangle(HDC dc, const RECT& r, int dir, COLORREF c) {
    // dir: 0 up, 1 down, 2 left, 3 right; a solid arrow centred in r.
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    int size = std::max(2, std::min(w, h) / 3);
    int cx = r.Left + w / 2, cy = r.Top + h / 2;
    for (int i = 0; i < size; ++i) {
        int half = i;
        switch (dir) {
        case 0:
            HLine(dc, cx - half, cx + half + 1, cy - size / 2 + i, c);
            break;
        case 1:
            HLine(dc, cx - half, cx + half + 1, cy + size / 2 - i, c);
            break;
        case 2:
            VLine(dc, cx - size / 2 + i, cy - half, cy + half + 1, c);
            break;
        default:
            VLine(dc, cx + size / 2 - i, cy - half, cy + half + 1, c);
            break;
        }
    }
}
// The mark of a caption button (close, minimise, maximise, restore, help) in a square centred
// in r, with strokes that grow with the button.
void CaptionMark(HDC dc, const RECT& r, uint32_t kind, COLORREF c) {
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    int size = std::min(w, h) - 4;
    if (size < 4) return;
    size -= size % 2 == 0 ? 0 : 1; // even, so the marks sit symmetrically
    int x0 = r.Left + (w - size) / 2, y0 = r.Top + (h - size) / 2;
    int x1 = x0 + size, y1 = y0 + size; // exclusive
    int thick = std::max(2, size / 6);
    auto box = [&](int l, int t, int rr, int b) {
        if (rr <= l || b <= t) return;
        HBRUSH br = CreateSolidBrush(c);
        RECT q{l, t, rr, b};
        FillRect(dc, &q, br);
        DeleteObject(br);
    };
    auto frame = [&](int l, int t, int rr, int b, int top) {
        box(l, t, rr, t + top); // the title bar of the little window
        box(l, b - 1, rr, b);   // bottom
        box(l, t, l + 1, b);    // left
        box(rr - 1, t, rr, b);  // right
    };
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        for (int i = 0; i + 1 < size; ++i) { // two diagonals, two pixels wide
            box(x0 + i, y0 + i, x0 + i + 2, y0 + i + 1);
            box(x1 - i - 2, y0 + i, x1 - i, y0 + i + 1);
        }
        break;
    case DFCS_CAPTIONMIN:
        box(x0 + 1, y1 - 1 - thick, x1 - 2, y1 - 1);
        break;
    case DFCS_CAPTIONMAX:
        frame(x0, y0, x1, y1, thick);
        break;
    case DFCS_CAPTIONRESTORE: {
        int d = std::max(thick + 1, size / 3);
        // The window behind: only what the one in front leaves showing.
        box(x0 + d, y0, x1, y0 + thick);
        box(x1 - 1, y0, x1, y1 - d);
        box(x0 + d, y0, x0 + d + 1, y0 + d);
        box(x1 - d, y1 - d - 1, x1, y1 - d);
        frame(x0, y0 + d, x1 - d, y1, thick);
        break;
    }
    case DFCS_CAPTIONHELP: { // a question mark: hook, stem and dot
        int cx = x0 + size / 2;
        box(x0 + size / 4, y0, x1 - size / 4, y0 + thick);
        box(x1 - size / 4 - thick, y0, x1 - size / 4, y0 + size / 2);
        box(cx - thick / 2, y0 + size / 2 - thick, x1 - size / 4, y0 + size / 2);
        box(cx - thick / 2, y0 + size / 2, cx - thick / 2 + thick, y1 - thick - 2);
        box(cx - thick / 2, y1 - thick, cx - thick / 2 + thick, y1);
        break;
    }
    default:
        break;
    }
}
} // namespace

BOOL DrawEdge(HDC dc, RECT* rect, uint32_t edge, uint32_t flags) {
    if (!GdiIsValidDC(dc) || !rect) return FALSE;
    RECT r = *rect;
    if (flags & (BF_FLAT | BF_MONO)) {
        COLORREF c = GdiSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
        if (edge & 3) Ring(dc, r, c, c, flags);
        if (edge & 12) {
            COLORREF inner = GdiSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
            Ring(dc, r, inner, inner, flags);
        }
    } else {
        if (edge & BDR_RAISEDOUTER)
            Ring(dc, r, GdiSysColor((flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT),
                 GdiSysColor(COLOR_3DDKSHADOW), flags);
        else if (edge & BDR_SUNKENOUTER)
            Ring(dc, r, GdiSysColor(COLOR_3DSHADOW), GdiSysColor(COLOR_3DHILIGHT), flags);
        if (edge & BDR_RAISEDINNER)
            Ring(dc, r, GdiSysColor((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT),
                 GdiSysColor(COLOR_3DSHADOW), flags);
        else if (edge & BDR_SUNKENINNER)
            Ring(dc, r, GdiSysColor(COLOR_3DDKSHADOW), GdiSysColor(COLOR_3DLIGHT), flags);
    }
    if ((flags & BF_MIDDLE) && r.Right > r.Left && r.Bottom > r.Top)
        FillSys(dc, r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rc) {
    if (!GdiIsValidDC(dc) || !rc) return FALSE;
    TPainter p(dc);
    if (!p.Valid()) return TRUE;
    double l, t, r, b;
    DCMap(dc, rc->Left, rc->Top, l, t);
    DCMap(dc, rc->Right, rc->Bottom, r, b);
    int x0 = static_cast<int>(std::lround(l)), y0 = static_cast<int>(std::lround(t));
    int x1 = static_cast<int>(std::lround(r)), y1 = static_cast<int>(std::lround(b));
    if (x1 <= x0 || y1 <= y0) return TRUE;
    // Every other pixel of the frame is inverted, so drawing twice restores the picture.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) != 0) return;
        p.ForClipped(y, x, x + 1, [&](int a, int) { p.Target().Row(y)[a] ^= 0x00FFFFFF; });
    };
    for (int x = x0; x < x1; ++x) {
        dot(x, y0);
        if (y1 - 1 != y0) dot(x, y1 - 1);
    }
    for (int y = y0 + 1; y < y1 - 1; ++y) {
        dot(x0, y);
        if (x1 - 1 != x0) dot(x1 - 1, y);
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, uint32_t type, uint32_t state) {
    if (!GdiIsValidDC(dc) || !rect) return FALSE;
    RECT r = *rect;
    bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, checked = state & DFCS_CHECKED;
    bool transparent = state & DFCS_TRANSPARENT;
    if (type == DFC_BUTTON) {
        uint32_t kind = state & 0xFF;
        if (kind == DFCS_BUTTONPUSH) {
            if (pushed || checked) {
                DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (transparent ? 0u : uint32_t(BF_MIDDLE)));
            } else {
                DrawEdge(dc, &r, EDGE_RAISED,
                         BF_RECT | BF_ADJUST | BF_SOFT | (transparent ? 0u : uint32_t(BF_MIDDLE)));
            }
            if (state & DFCS_ADJUSTRECT) *rect = r;
            return TRUE;
        }
        // Check boxes and radio buttons sit in a square at the left of the rectangle, centred.
        int size = std::min(r.Right - r.Left, r.Bottom - r.Top);
        RECT box{r.Left, r.Top + (r.Bottom - r.Top - size) / 2, r.Left + size, 0};
        box.Bottom = box.Top + size;
        int face = (pushed || inactive) ? COLOR_BTNFACE : COLOR_WINDOW;
        COLORREF mark = GdiSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            int saved = SaveDC(dc);
            SelectObject(dc, GetStockObject(NULL_PEN));
            HBRUSH outer = CreateSolidBrush(GdiSysColor(COLOR_3DSHADOW));
            HBRUSH inner = CreateSolidBrush(GdiSysColor(face));
            SelectObject(dc, outer);
            Ellipse(dc, box.Left, box.Top, box.Right + 1, box.Bottom + 1);
            SelectObject(dc, inner);
            Ellipse(dc, box.Left + 2, box.Top + 2, box.Right - 1, box.Bottom - 1);
            if (checked) {
                HBRUSH dot = CreateSolidBrush(mark);
                SelectObject(dc, dot);
                int q = size / 3;
                Ellipse(dc, box.Left + q, box.Top + q, box.Right - q + 1, box.Bottom - q + 1);
                RestoreDC(dc, saved);
                DeleteObject(dot);
            } else {
                RestoreDC(dc, saved);
            }
            DeleteObject(outer);
            DeleteObject(inner);
            return TRUE;
        }
        RECT in = box;
        DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillSys(dc, in, face);
        if (checked) { // a tick of three-pixel-thick strokes
            int w = in.Right - in.Left;
            int x0 = in.Left + w / 5, y0 = in.Top + (in.Bottom - in.Top) / 2 - 1;
            int down = std::max(2, w / 4), up = std::max(3, w / 2);
            for (int i = 0; i < down; ++i)
                VLine(dc, x0 + i, y0 + i, y0 + i + 3, mark);
            for (int i = 0; i < up; ++i)
                VLine(dc, x0 + down + i, y0 + down - 2 - i, y0 + down + 1 - i, mark);
        }
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        uint32_t kind = state & 0xFF;
        if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            if (!transparent) FillSys(dc, r, COLOR_BTNFACE);
            int size = std::min(r.Right - r.Left, r.Bottom - r.Top);
            for (int d = 3; d < size; d += 4) {
                for (int k = 0; k < 2; ++k) {
                    COLORREF c = GdiSysColor(k == 0 ? COLOR_3DHILIGHT : COLOR_3DSHADOW);
                    int off = d + k;
                    for (int i = 0; i < off && i < size; ++i) {
                        RECT px{r.Right - off + i, r.Bottom - 1 - i, r.Right - off + i + 1, r.Bottom - i};
                        if (px.Left >= r.Left) {
                            HBRUSH b = CreateSolidBrush(c);
                            FillRect(dc, &px, b);
                            DeleteObject(b);
                        }
                    }
                }
            }
            return TRUE;
        }
        RECT in = r;
        if (pushed)
            DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST | BF_MIDDLE);
        else
            DrawEdge(dc, &in, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
        int dir = kind == DFCS_SCROLLUP                                      ? 0
                  : (kind == DFCS_SCROLLDOWN || kind == DFCS_SCROLLCOMBOBOX) ? 1
                  : kind == DFCS_SCROLLLEFT                                  ? 2
                                                                             : 3;
        if (pushed) in = {in.Left + 1, in.Top + 1, in.Right + 1, in.Bottom + 1};
        if (inactive) {
            RECT sh = in;
            sh.Left++, sh.Right++, sh.Top++, sh.Bottom++;
            Triangle(dc, sh, dir, GdiSysColor(COLOR_3DHILIGHT));
            Triangle(dc, in, dir, GdiSysColor(COLOR_3DSHADOW));
        } else {
            Triangle(dc, in, dir, GdiSysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    if (type == DFC_CAPTION) {
        RECT in = r;
        if (pushed)
            DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (transparent ? 0u : uint32_t(BF_MIDDLE)));
        else
            DrawEdge(dc, &in, EDGE_RAISED, BF_RECT | BF_ADJUST | (transparent ? 0u : uint32_t(BF_MIDDLE)));
        RECT mark = r;
        if (pushed) mark = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        uint32_t kind = state & 0xFF;
        if (inactive) {
            RECT sh{mark.Left + 1, mark.Top + 1, mark.Right + 1, mark.Bottom + 1};
            CaptionMark(dc, sh, kind, GdiSysColor(COLOR_3DHILIGHT));
            CaptionMark(dc, mark, kind, GdiSysColor(COLOR_3DSHADOW));
        } else {
            CaptionMark(dc, mark, kind, GdiSysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    // Menus: a raised face.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    return TRUE;
}
