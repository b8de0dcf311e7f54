// Positions, sizes, visibility and z-order; coordinate mapping.
#include <algorithm>

#include "win/Internal.h"

namespace win {

TPoint ScreenOrigin(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return {};
    if (!w->Parent) return w->Rect.TopLeft();
    TWnd* p = Find(w->Parent);
    TPoint o = ScreenOrigin(w->Parent);
    return {o.X + p->Client.Left + w->Rect.Left, o.Y + p->Client.Top + w->Rect.Top};
}

TRect ScreenRectOf(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return {};
    TPoint o = ScreenOrigin(wnd);
    return Bounds(o.X, o.Y, w->Rect.Width(), w->Rect.Height());
}

bool IsReallyVisible(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return false;
    for (; w; w = Find(w->Parent)) {
        if (!(w->Style & WS_VISIBLE)) return false;
        if (!w->Parent) break;
    }
    return true;
}

void RecalcClient(TWnd* w, WINDOWPOS* pos) {
    HWND h = w->Handle;
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = p.rgrc[1] = p.rgrc[2] = w->Rect;
    WINDOWPOS local;
    if (!pos) {
        local.hwnd = h;
        local.x = w->Rect.Left, local.y = w->Rect.Top;
        local.cx = w->Rect.Width(), local.cy = w->Rect.Height();
        pos = &local;
    }
    p.lppos = pos;
    SendMessage(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!(w = Find(h))) return;
    TRect c = IntersectRects(p.rgrc[0], w->Rect);
    if (c.IsEmpty()) c = Bounds(w->Rect.Left, w->Rect.Top, 0, 0);
    w->Client = OffsetRectBy(c, -w->Rect.Left, -w->Rect.Top);
}

void WinMaximizedRect(TWnd* w, TRect& rect) {
    TRect work = Backend() ? Backend()->WorkArea() : State().WorkArea;
    int fx = (w->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
    int fy = (w->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME) : 0;
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {work.Width() + 2 * fx, work.Height() + 2 * fy};
    mmi.ptMaxPosition = {-fx, -fy};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(w->Handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    rect = Bounds(work.Left + mmi.ptMaxPosition.X, work.Top + mmi.ptMaxPosition.Y, mmi.ptMaxSize.X,
                  mmi.ptMaxSize.Y);
}

static void Reorder(TWnd* w, HWND after) {
    TState& s = State();
    std::lock_guard lock(s.Lock);
    std::vector<HWND>& sib = w->Parent ? Find(w->Parent)->Children : s.TopLevels;
    HWND h = w->Handle;
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    if (after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        sib.insert(sib.begin(), h);
    } else if (after == HWND_BOTTOM) {
        sib.push_back(h);
    } else {
        auto it = std::find(sib.begin(), sib.end(), after);
        sib.insert(it == sib.end() ? sib.begin() : it + 1, h);
    }
    if (!w->Parent) // topmost windows stay above the others
        std::stable_partition(sib.begin(), sib.end(), [](HWND x) {
            TWnd* xw = Find(x);
            return xw && (xw->ExStyle & WS_EX_TOPMOST);
        });
}

static HWND NextToActivate(HWND leaving) {
    TWnd* w = Find(leaving);
    if (w && w->Owner && IsReallyVisible(w->Owner) && IsWindowEnabled(w->Owner)) return w->Owner;
    std::vector<HWND> tops;
    {
        std::lock_guard lock(State().Lock);
        tops = State().TopLevels;
    }
    for (HWND t : tops) {
        TWnd* tw = Find(t);
        if (t != leaving && tw && (tw->Style & WS_VISIBLE) && !(tw->Style & (WS_DISABLED | WS_MINIMIZE)) &&
            !(tw->ExStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)))
            return t;
    }
    return nullptr;
}

} // namespace win

using namespace win;

extern "C" {

BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    TWnd* w = Find(wnd);
    if (!w || w->MessageOnly) return FALSE;
    WINDOWPOS wp{wnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) wp.x = w->Rect.Left, wp.y = w->Rect.Top;
    if (flags & SWP_NOSIZE) wp.cx = w->Rect.Width(), wp.cy = w->Rect.Height();
    if ((flags & SWP_SHOWWINDOW) && (w->Style & WS_VISIBLE)) wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->Style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
    if (!(wp.flags & SWP_NOSENDCHANGING)) {
        SendMessage(wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(wnd))) return FALSE;
    }
    wp.cx = std::max(wp.cx, 0), wp.cy = std::max(wp.cy, 0);
    bool wasVisible = IsReallyVisible(wnd);
    TRect oldScreen = ScreenRectOf(wnd);
    TRect oldRect = w->Rect;
    TRect newRect = Bounds(wp.x, wp.y, wp.cx, wp.cy);
    if (wp.flags & SWP_NOMOVE) newRect = Bounds(oldRect.Left, oldRect.Top, newRect.Width(), newRect.Height());
    if (wp.flags & SWP_NOSIZE)
        newRect.Right = newRect.Left + oldRect.Width(), newRect.Bottom = newRect.Top + oldRect.Height();
    bool moved = newRect.TopLeft() != oldRect.TopLeft();
    bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (!(wp.flags & SWP_NOZORDER)) {
        Reorder(w, wp.hwndInsertAfter);
        if (!w->Parent && w->Native && Backend()) Backend()->RaiseNative(*w);
        if (!w->Parent) KeepOwnedAbove(wnd);
    }
    w->Rect = newRect;
    TRect oldClient = w->Client;
    if (moved || sized || (wp.flags & SWP_FRAMECHANGED)) RecalcClient(w, &wp);
    if (!(w = Find(wnd))) return FALSE;
    if (w->Surface && sized) w->Surface->Resize(newRect.Width(), newRect.Height());
    if (wp.flags & SWP_SHOWWINDOW) w->Style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->Style &= ~WS_VISIBLE;
    if (w->Native && Backend()) {
        if (moved || sized) Backend()->MoveNative(*w);
        if (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
            Backend()->ShowNative(*w, (w->Style & WS_VISIBLE) && !(w->Style & WS_MINIMIZE));
    }
    bool nowVisible = IsReallyVisible(wnd);
    if (!(wp.flags & SWP_NOREDRAW)) {
        bool clientMoved = oldClient != w->Client;
        if (nowVisible &&
            (!wasVisible || sized || (wp.flags & SWP_FRAMECHANGED) || clientMoved || (moved && w->Parent)))
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        if (wasVisible && (!nowVisible || moved || sized) && w->Parent) InvalidateParentArea(wnd, oldScreen);
    }
    bool isTop = w->Parent == nullptr;
    SendMessage(wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (wasVisible && !nowVisible && isTop) {
        HWND f = State().Focus;
        if (State().Active == wnd)
            ActivateWindow(NextToActivate(wnd), WA_ACTIVE);
        else if (f && IsChild(wnd, f))
            SetFocus(nullptr);
    }
    if (!(w = Find(wnd))) return TRUE;
    if (!w->Parent && nowVisible && !(wp.flags & SWP_NOACTIVATE) && !(w->ExStyle & WS_EX_NOACTIVATE) &&
        State().Active != wnd && ((wp.flags & SWP_SHOWWINDOW) || !(wp.flags & SWP_NOZORDER)))
        ActivateWindow(wnd, WA_ACTIVE);
    return TRUE;
}

BOOL CanMinimizeWindow(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    return w->Parent || !Backend() || Backend()->MinimizeRestorable() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND wnd, int cmd) {
    TWnd* w = Find(wnd);
    if (!w || w->MessageOnly) return FALSE;
    BOOL wasVisible = (w->Style & WS_VISIBLE) ? TRUE : FALSE;
    // Nothing could give a minimised window back: it stays on the screen, or comes as it is.
    if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) &&
        !(w->Style & WS_MINIMIZE) && !CanMinimizeWindow(wnd)) {
        if (wasVisible) return TRUE;
        cmd = cmd == SW_SHOWMINNOACTIVE ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL;
    }
    UINT noActivate = w->Parent ? SWP_NOACTIVATE : 0;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        SendMessage(wnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!(w->Style & WS_MINIMIZE)) {
            PointerLeaves(wnd);
            if (!(w = Find(wnd))) return FALSE;
            if (!(w->Style & WS_MAXIMIZE)) w->NormalRect = w->Rect;
            w->Style = (w->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            if (w->Native && Backend()) Backend()->MinimizeNative(*w);
        }
        if (!wasVisible) SendMessage(wnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                         SWP_FRAMECHANGED);
        if ((w = Find(wnd))) {
            SendMessage(wnd, WM_SIZE, SIZE_MINIMIZED, 0);
            if (State().Active == wnd) ActivateWindow(NextToActivate(wnd), WA_ACTIVE);
        }
        return wasVisible;
    }
    case SW_MAXIMIZE: {
        if (!(w->Style & WS_MINIMIZE) && !(w->Style & WS_MAXIMIZE)) w->NormalRect = w->Rect;
        bool fromMin = w->Style & WS_MINIMIZE;
        w->Style = (w->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        if (fromMin && w->Native && Backend() && wasVisible) Backend()->ShowNative(*w, true);
        TRect r;
        WinMaximizedRect(w, r);
        if (!wasVisible) SendMessage(wnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(wnd, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(),
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            bool fromMin = w->Style & WS_MINIMIZE;
            bool wasMax = w->Style & WS_MAXIMIZE;
            w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (fromMin && w->Native && Backend() && wasVisible) Backend()->ShowNative(*w, true);
            TRect r = w->NormalRect;
            if (!wasVisible) SendMessage(wnd, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(wnd, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(),
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
            if (fromMin && !wasMax && (w = Find(wnd)))
                SendMessage(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
            return wasVisible;
        }
        [[fallthrough]];
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
        if (wasVisible) {
            if (cmd == SW_SHOW && !w->Parent && State().Active != wnd) ActivateWindow(wnd, WA_ACTIVE);
            return TRUE;
        }
        SendMessage(wnd, WM_SHOWWINDOW, TRUE, 0);
        UINT f = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
        if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || w->Parent) f |= SWP_NOACTIVATE;
        if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || w->Parent) f |= SWP_NOZORDER;
        SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, f);
        return FALSE;
    }
    default:
        return wasVisible;
    }
}

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(wnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND wnd) {
    return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND wnd, RECT* rect) {
    if (!Find(wnd) || !rect) return FALSE;
    *rect = ScreenRectOf(wnd);
    return TRUE;
}

BOOL GetClientRect(HWND wnd, RECT* rect) {
    TWnd* w = Find(wnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->Client.Width(), w->Client.Height()};
    return TRUE;
}

static TPoint ClientOrigin(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return {};
    TPoint o = ScreenOrigin(wnd);
    return {o.X + w->Client.Left, o.Y + w->Client.Top};
}

BOOL ClientToScreen(HWND wnd, POINT* pt) {
    if (!Find(wnd) || !pt) return FALSE;
    TPoint o = ClientOrigin(wnd);
    pt->X += o.X, pt->Y += o.Y;
    return TRUE;
}

BOOL ScreenToClient(HWND wnd, POINT* pt) {
    if (!Find(wnd) || !pt) return FALSE;
    TPoint o = ClientOrigin(wnd);
    pt->X -= o.X, pt->Y -= o.Y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    TPoint a = from ? ClientOrigin(from) : TPoint{};
    TPoint b = to ? ClientOrigin(to) : TPoint{};
    int dx = a.X - b.X, dy = a.Y - b.Y;
    for (UINT i = 0; points && i < count; ++i)
        points[i].X += dx, points[i].Y += dy;
    return static_cast<int>((static_cast<uint32_t>(dx) & 0xFFFF) |
                            ((static_cast<uint32_t>(dy) & 0xFFFF) << 16));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    TWnd tmp;
    tmp.Style = style, tmp.ExStyle = exStyle;
    TRect probe{0, 0, 1000, 1000};
    DefNcCalcSize(&tmp, &probe);
    rect->Left -= probe.Left, rect->Top -= probe.Top;
    rect->Right += 1000 - probe.Right, rect->Bottom += 1000 - probe.Bottom;
    return TRUE;
}

} // extern "C"

namespace win {

// The deepest visible window at a screen point, by geometry and window regions.
static HWND ChildAt(HWND parent, TPoint screen) {
    TWnd* p = Find(parent);
    if (!p) return nullptr;
    TPoint o = ScreenOrigin(parent);
    TPoint inClient{screen.X - o.X - p->Client.Left, screen.Y - o.Y - p->Client.Top};
    if (!p->Client.Contains({screen.X - o.X, screen.Y - o.Y})) return parent;
    std::vector<HWND> kids = p->Children;
    for (HWND c : kids) {
        TWnd* cw = Find(c);
        if (!cw || !(cw->Style & WS_VISIBLE) || !cw->Rect.Contains(inClient)) continue;
        if (cw->Shape && !cw->Shape->Contains({inClient.X - cw->Rect.Left, inClient.Y - cw->Rect.Top}))
            continue;
        if (cw->ExStyle & WS_EX_TRANSPARENT) continue;
        if (cw->Style & WS_DISABLED) return parent;
        return ChildAt(c, screen);
    }
    return parent;
}

HWND TopLevelAt(TPoint screen) {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(State().Lock);
        tops = State().TopLevels;
    }
    for (HWND t : tops) {
        TWnd* w = Find(t);
        if (!w || !(w->Style & WS_VISIBLE) || (w->Style & WS_MINIMIZE) || !w->Rect.Contains(screen)) continue;
        if (w->Shape && !w->Shape->Contains({screen.X - w->Rect.Left, screen.Y - w->Rect.Top})) continue;
        // A transparent pop-up (a hint, a drag image) lets the mouse reach what lies beneath.
        if ((w->ExStyle & WS_EX_TRANSPARENT) && (w->Style & WS_POPUP)) continue;
        return t;
    }
    return nullptr;
}

HWND WindowAt(TPoint screen) {
    HWND t = TopLevelAt(screen);
    return t ? ChildAt(t, screen) : nullptr;
}

} // namespace win

extern "C" HWND WindowFromPoint(POINT pt) {
    return win::WindowAt(pt);
}

extern "C" HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    TWnd* p = Find(parent);
    if (!p) return nullptr;
    TPoint scr = pt;
    ClientToScreen(parent, &scr);
    for (HWND c : p->Children) {
        TWnd* cw = Find(c);
        if (cw && cw->Rect.Contains(pt) &&
            (!cw->Shape || cw->Shape->Contains({pt.X - cw->Rect.Left, pt.Y - cw->Rect.Top})))
            return c;
    }
    TRect cr;
    GetClientRect(parent, &cr);
    return cr.Contains(pt) ? parent : nullptr;
}
