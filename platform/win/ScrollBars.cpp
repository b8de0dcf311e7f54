// The standard scroll bars of the non-client area: their state, drawing and mouse handling.
#include <algorithm>

#include "rtl/MathUtils.h"
#include "win/Internal.h"

namespace win {

bool ScrollBarRects(TWnd* w, TRect& horz, TRect& vert, TRect& corner) {
    horz = vert = corner = {};
    bool hb = w->Style & WS_HSCROLL, vb = w->Style & WS_VSCROLL;
    if (!hb && !vb) return false;
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    const TRect& c = w->Client;
    if (vb) {
        vert = (w->ExStyle & WS_EX_LEFTSCROLLBAR) ? TRect{c.Left - sx, c.Top, c.Left, c.Bottom}
                                                  : TRect{c.Right, c.Top, c.Right + sx, c.Bottom};
    }
    if (hb) horz = {c.Left, c.Bottom, c.Right, c.Bottom + sy};
    if (hb && vb) corner = {vert.Left, horz.Top, vert.Right, horz.Bottom};
    return true;
}

static SCROLLINFO* BarInfo(HWND wnd, int bar) {
    TWnd* w = Find(wnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->Scroll[bar];
}

static bool Scrollable(const SCROLLINFO& si) {
    int range = si.nMax - si.nMin + 1;
    return si.nMax > si.nMin && (si.nPage == 0 || static_cast<int>(si.nPage) < range);
}

struct TBarGeometry {
    int Length = 0, Arrow = 0, Track = 0, Thumb = 0, ThumbPos = 0; // along the bar
    bool Scroll = false;
};

// Which position places the thumb: the settled one, or the one a drag is at.
enum class TThumbAt { Position, TrackPosition };

static TBarGeometry Geometry(const SCROLLINFO& si, int length, TThumbAt at) {
    TBarGeometry g;
    g.Length = length;
    g.Arrow = std::min(GetSystemMetrics(SM_CXHSCROLL), length / 2);
    g.Track = std::max(0, length - 2 * g.Arrow);
    int range = si.nMax - si.nMin + 1;
    g.Scroll = Scrollable(si);
    g.Thumb = GetSystemMetrics(SM_CXHTHUMB);
    if (si.nPage) g.Thumb = std::max(MulDiv(static_cast<int>(si.nPage), g.Track, range), 8);
    g.Thumb = std::min(g.Thumb, g.Track);
    int pos = at == TThumbAt::TrackPosition ? si.nTrackPos : si.nPos;
    int span = range - static_cast<int>(si.nPage ? si.nPage : 1);
    g.ThumbPos = span > 0 ? std::min(MulDiv(pos - si.nMin, g.Track - g.Thumb, span), g.Track - g.Thumb) : 0;
    return g;
}

void PaintScrollBars(HWND wnd, HDC dc) {
    TWnd* w = Find(wnd);
    TRect h, v, c;
    if (!w || !ScrollBarRects(w, h, v, c)) return;
    auto bar = [&](const TRect& r, int which) {
        if (r.IsEmpty()) return;
        bool vertical = which == SB_VERT;
        TBarGeometry g = Geometry(w->Scroll[which], vertical ? r.Height() : r.Width(), TThumbAt::Position);
        NcFill(wnd, dc, r, GetSysColor(COLOR_SCROLLBAR));
        auto part = [&](int from, int len) {
            return vertical ? TRect{r.Left, r.Top + from, r.Right, r.Top + from + len}
                            : TRect{r.Left + from, r.Top, r.Left + from + len, r.Bottom};
        };
        COLORREF face = GetSysColor(COLOR_BTNFACE), edge = GetSysColor(COLOR_BTNSHADOW),
                 light = GetSysColor(COLOR_BTNHIGHLIGHT);
        // A raised box: light top and left, shadow bottom and right.
        auto raised = [&](const TRect& b) {
            NcFill(wnd, dc, b, edge);
            NcFill(wnd, dc, {b.Left, b.Top, b.Right - 1, b.Bottom - 1}, light);
            NcFill(wnd, dc, {b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1}, face);
        };
        const bool live = g.Scroll && w->ScrollArrows[which] != ESB_DISABLE_BOTH;
        const COLORREF glyph = GetSysColor(live ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        for (int end = 0; end < 2; ++end) {
            TRect a = end == 0 ? part(0, g.Arrow) : part(g.Length - g.Arrow, g.Arrow);
            raised(a);
            // The arrow: a triangle of 1-pixel lines, its tip towards the bar's end.
            const int size = std::max(1, std::min(a.Width(), a.Height()) / 4);
            const int cx = (a.Left + a.Right) / 2, cy = (a.Top + a.Bottom) / 2;
            for (int i = 0; i < size; ++i) {
                const int half = end == 0 ? i : size - 1 - i, at = i - size / 2;
                NcFill(wnd, dc,
                       vertical ? TRect{cx - half, cy + at, cx + half + 1, cy + at + 1}
                                : TRect{cx + at, cy - half, cx + at + 1, cy + half + 1},
                       glyph);
            }
        }
        if (g.Scroll && g.Track > 0 && g.Thumb < g.Track) raised(part(g.Arrow + g.ThumbPos, g.Thumb));
    };
    bar(h, SB_HORZ);
    bar(v, SB_VERT);
    if (!c.IsEmpty()) NcFill(wnd, dc, c, GetSysColor(COLOR_BTNFACE));
}

static void RepaintBars(HWND wnd) {
    TWnd* w = Find(wnd);
    if (w && IsReallyVisible(wnd)) PaintScrollBars(wnd, nullptr);
}

// A click on a bar: the scroll code goes to the window; the thumb is dragged in a loop.
LRESULT DefScrollBarClick(HWND wnd, int hit, POINT screen) {
    TWnd* w = Find(wnd);
    TRect h, v, c;
    if (!w || !ScrollBarRects(w, h, v, c)) return 0;
    int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO& si = w->Scroll[which];
    if (!Scrollable(si) || w->ScrollArrows[which] == ESB_DISABLE_BOTH) return 0;
    TRect r = which == SB_VERT ? v : h;
    TPoint o = ScreenOrigin(wnd);
    int along = which == SB_VERT ? screen.Y - o.Y - r.Top : screen.X - o.X - r.Left;
    int length = which == SB_VERT ? r.Height() : r.Width();
    TBarGeometry g = Geometry(si, length, TThumbAt::Position);
    UINT scrollMsg = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    int code;
    if (along < g.Arrow)
        code = SB_LINEUP;
    else if (along < g.Arrow + g.ThumbPos)
        code = SB_PAGEUP;
    else if (along < g.Arrow + g.ThumbPos + g.Thumb)
        code = SB_THUMBTRACK;
    else if (along < g.Arrow + g.Track)
        code = SB_PAGEDOWN;
    else
        code = SB_LINEDOWN;
    SetCapture(wnd);
    if (code != SB_THUMBTRACK) SendMessage(wnd, scrollMsg, MAKEWPARAM(code, 0), 0);
    int startAlong = along, startThumb = g.ThumbPos, lastPos = si.nPos;
    MSG msg;
    for (;;) {
        // A release that happened elsewhere ends the drag too.
        if (GetCapture() != wnd ||
            (GetKeyState(VK_LBUTTON) >= 0 &&
             !PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) &&
             !PeekMessage(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_NOREMOVE)))
            break;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
        if (msg.message == WM_MOUSEMOVE && code == SB_THUMBTRACK) {
            POINT cur;
            GetCursorPos(&cur);
            int now = which == SB_VERT ? cur.Y - o.Y - r.Top : cur.X - o.X - r.Left;
            int free = g.Track - g.Thumb;
            int off = std::clamp(startThumb + now - startAlong, 0, std::max(free, 0));
            int rangeEnd = si.nMax - (si.nPage ? static_cast<int>(si.nPage) - 1 : 0);
            int pos = free > 0 ? si.nMin + MulDiv(off, rangeEnd - si.nMin, free) : si.nMin;
            if (!(w = Find(wnd))) return 0;
            w->Scroll[which].nTrackPos = pos;
            if (pos != lastPos) {
                lastPos = pos;
                SendMessage(wnd, scrollMsg, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
            }
            continue;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (GetCapture() == wnd) ReleaseCapture();
    if (!Find(wnd)) return 0;
    if (code == SB_THUMBTRACK) SendMessage(wnd, scrollMsg, MAKEWPARAM(SB_THUMBPOSITION, lastPos), 0);
    SendMessage(wnd, scrollMsg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    return 0;
}

} // namespace win

using namespace win;

extern "C" {

BOOL ShowScrollBar(HWND wnd, int bar, BOOL show) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL)
                                  : 0;
    if (!bits) return FALSE;
    DWORD style = show ? (w->Style | bits) : (w->Style & ~bits);
    if (style != w->Style) {
        w->Style = style;
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO* in, BOOL redraw) {
    SCROLLINFO* si = BarInfo(wnd, bar);
    if (!si || !in) return 0;
    if (in->fMask & SIF_RANGE) si->nMin = in->nMin, si->nMax = in->nMax;
    if (in->fMask & SIF_PAGE) si->nPage = in->nPage;
    if (in->fMask & SIF_POS) si->nPos = in->nPos;
    int range = si->nMax - si->nMin + 1;
    if (range < 0) range = 0;
    if (static_cast<int>(si->nPage) > range) si->nPage = static_cast<UINT>(range);
    int maxPos = si->nMax - std::max(static_cast<int>(si->nPage) - 1, 0);
    si->nPos = std::max(si->nMin, std::min(si->nPos, maxPos));
    int pos = si->nPos;
    if (in->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool need = Scrollable(*si);
        if (need || !(in->fMask & SIF_DISABLENOSCROLL))
            ShowScrollBar(wnd, bar, need);
        else if (TWnd* w = Find(wnd))
            w->ScrollArrows[bar] = ESB_DISABLE_BOTH;
        if (need) {
            if (TWnd* w = Find(wnd)) w->ScrollArrows[bar] = ESB_ENABLE_BOTH;
        }
    }
    if (redraw) RepaintBars(wnd);
    return pos;
}

BOOL GetScrollInfo(HWND wnd, int bar, SCROLLINFO* out) {
    SCROLLINFO* si = BarInfo(wnd, bar);
    if (!si || !out) return FALSE;
    if (out->fMask & SIF_RANGE) out->nMin = si->nMin, out->nMax = si->nMax;
    if (out->fMask & SIF_PAGE) out->nPage = si->nPage;
    if (out->fMask & SIF_POS) out->nPos = si->nPos;
    if (out->fMask & SIF_TRACKPOS) out->nTrackPos = si->nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND wnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO* si = BarInfo(wnd, bar);
    if (!si) return 0;
    int old = si->nPos;
    SCROLLINFO in;
    in.fMask = SIF_POS;
    in.nPos = pos;
    SetScrollInfo(wnd, bar, &in, redraw);
    return old;
}

int GetScrollPos(HWND wnd, int bar) {
    SCROLLINFO* si = BarInfo(wnd, bar);
    return si ? si->nPos : 0;
}

BOOL SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!BarInfo(wnd, bar)) return FALSE;
    SCROLLINFO in;
    in.fMask = SIF_RANGE;
    in.nMin = minPos, in.nMax = maxPos;
    SetScrollInfo(wnd, bar, &in, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND wnd, int bar, int* minPos, int* maxPos) {
    SCROLLINFO* si = BarInfo(wnd, bar);
    if (!si) return FALSE;
    if (minPos) *minPos = si->nMin;
    if (maxPos) *maxPos = si->nMax;
    return TRUE;
}

BOOL EnableScrollBar(HWND wnd, UINT bar, UINT arrows) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    if (bar == SB_HORZ || bar == SB_BOTH) w->ScrollArrows[SB_HORZ] = arrows;
    if (bar == SB_VERT || bar == SB_BOTH) w->ScrollArrows[SB_VERT] = arrows;
    RepaintBars(wnd);
    return TRUE;
}

} // extern "C"
