// Update regions, WM_PAINT, the retained back buffers of top-level windows, window regions
// and scrolling of pixels.
#include <algorithm>
#include <cstring>

#include "win/Internal.h"

namespace win {

TWinDCHooks gDCHooks;
static std::map<HWND, TRect> gDirty;                   // top-level -> changed pixels, interface thread
static std::map<HDC, std::pair<HWND, TRect>> gOpenDCs; // from GetDC: top-level and reachable pixels

TPoint OriginInTop(HWND wnd) {
    TPoint a = ScreenOrigin(wnd), b = ScreenOrigin(TopLevelOf(wnd));
    return {a.X - b.X, a.Y - b.Y};
}

static TRect AreaRect(TWnd* w, TWinArea area) {
    return area == TWinArea::Client ? w->Client : TRect{0, 0, w->Rect.Width(), w->Rect.Height()};
}

// The pixels a window takes from what lies under it: its rectangle cut to its region.
static TWinRegion CoveredBy(HWND h, TWnd* w) {
    TPoint o = OriginInTop(h);
    TWinRegion r(Bounds(o.X, o.Y, w->Rect.Width(), w->Rect.Height()));
    if (w->Shape) {
        TWinRegion s = *w->Shape;
        s.Offset(o.X, o.Y);
        r.Intersect(s);
    }
    return r;
}

// The part of a window that shows, in its top-level window's buffer coordinates.
TWinRegion VisibleRegion(HWND wnd, TWinArea area) {
    TWnd* w = Find(wnd);
    if (!w || w->MessageOnly || !IsReallyVisible(wnd)) return {};
    TPoint o = OriginInTop(wnd);
    TWinRegion r(OffsetRectBy(AreaRect(w, area), o.X, o.Y));
    if (w->Shape) {
        TWinRegion s = *w->Shape;
        s.Offset(o.X, o.Y);
        r.Intersect(s);
    }
    // Children cover their parent.
    for (HWND c : w->Children) {
        TWnd* cw = Find(c);
        if (!cw || !(cw->Style & WS_VISIBLE)) continue;
        r.Subtract(CoveredBy(c, cw));
    }
    // Ancestors clip to their client areas and shapes; siblings above cover.
    for (HWND h = wnd; TWnd* hw = Find(h);) {
        if (!hw->Parent) break;
        TWnd* p = Find(hw->Parent);
        TPoint po = OriginInTop(hw->Parent);
        r.Intersect(OffsetRectBy(p->Client, po.X, po.Y));
        if (p->Shape) {
            TWinRegion s = *p->Shape;
            s.Offset(po.X, po.Y);
            r.Intersect(s);
        }
        for (HWND sib : p->Children) {
            if (sib == h) break;
            TWnd* sw = Find(sib);
            if (!sw || !(sw->Style & WS_VISIBLE)) continue;
            r.Subtract(CoveredBy(sib, sw));
        }
        h = hw->Parent;
    }
    return r;
}

static void AddPending(TWnd* w) {
    TQueue* q = w->Queue;
    std::lock_guard lock(q->Lock);
    if (std::find(q->PaintPending.begin(), q->PaintPending.end(), w->Handle) == q->PaintPending.end())
        q->PaintPending.push_back(w->Handle);
    q->Wake();
}

void DropPaint(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w || !w->Queue) return;
    std::lock_guard lock(w->Queue->Lock);
    auto& p = w->Queue->PaintPending;
    p.erase(std::remove(p.begin(), p.end(), wnd), p.end());
}

void InvalidateArea(HWND wnd, const TWinRegion& rgnIn, UINT flags) {
    TWnd* w = Find(wnd);
    if (!w || w->MessageOnly) return;
    TRect whole{0, 0, w->Rect.Width(), w->Rect.Height()};
    TWinRegion rgn = rgnIn;
    rgn.Intersect((flags & RDW_FRAME) ? whole : w->Client);
    if (flags & RDW_INVALIDATE) {
        if (!rgn.IsEmpty()) {
            w->Update.Add(rgn);
            if (flags & RDW_ERASE) w->UpdateErase = true;
            AddPending(w);
        }
        if (flags & RDW_FRAME) {
            TWinRegion nc = rgnIn;
            nc.Intersect(whole);
            nc.Subtract(w->Client);
            if (!nc.IsEmpty() || rgnIn.IsEmpty()) {
                w->UpdateFrame = true;
                AddPending(w);
            }
        }
    }
    if (flags & RDW_INTERNALPAINT) {
        w->InternalPaint = true;
        AddPending(w);
    }
    if (flags & RDW_VALIDATE) {
        w->Update.Subtract(rgn);
        if (flags & RDW_NOFRAME) w->UpdateFrame = false;
        if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
        if (w->Update.IsEmpty()) w->UpdateErase = false;
    }
    if (flags & RDW_NOERASE) w->UpdateErase = false;
    if ((flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN)) {
        std::vector<HWND> kids = w->Children;
        for (HWND c : kids) {
            TWnd* cw = Find(c);
            if (!cw || !(cw->Style & WS_VISIBLE)) continue;
            TWinRegion cr = rgnIn;
            cr.Intersect(w->Client);
            cr.Offset(-w->Client.Left - cw->Rect.Left, -w->Client.Top - cw->Rect.Top);
            if (cr.IsEmpty()) continue;
            InvalidateArea(c, cr, flags | RDW_FRAME);
        }
    }
}

void InvalidateParentArea(HWND wnd, const TRect& screenRect) {
    TWnd* w = Find(wnd);
    if (!w || !w->Parent) return;
    TPoint po = ScreenOrigin(w->Parent);
    TWinRegion r(OffsetRectBy(screenRect, -po.X, -po.Y));
    InvalidateArea(w->Parent, r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FillSurfaceRegion(TSurface* s, const TWinRegion& rgn, COLORREF c) {
    if (!s) return;
    uint32_t argb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    TRect bounds{0, 0, s->Width(), s->Height()};
    for (const TRect& r0 : rgn.Rects()) {
        TRect r = IntersectRects(r0, bounds);
        for (int y = r.Top; y < r.Bottom; ++y)
            std::fill(s->Row(y) + r.Left, s->Row(y) + r.Right, argb);
    }
}

void FillWindowRect(HWND wnd, TWinArea area, const TRect& rect, COLORREF color) {
    TWnd* w = Find(wnd);
    TWnd* top = Find(TopLevelOf(wnd));
    if (!w || !top || !top->Surface) return;
    TPoint o = OriginInTop(wnd);
    if (area == TWinArea::Client) o.X += w->Client.Left, o.Y += w->Client.Top;
    TWinRegion r(OffsetRectBy(rect, o.X, o.Y));
    r.Intersect(VisibleRegion(wnd, area));
    if (w->InPaint && area == TWinArea::Client) r.Intersect(w->PaintClip);
    FillSurfaceRegion(top->Surface.get(), r, color);
    WinSurfaceChanged(top->Handle, r.Bounds());
}

void FlushSurfaces() {
    if (gDirty.empty() || !Backend()) return;
    auto dirty = std::move(gDirty);
    gDirty.clear();
    for (auto& [h, r] : dirty)
        if (TWnd* w = Find(h); w && w->Native && (w->Style & WS_VISIBLE)) {
            if (w->AlphaFlags & LWA_COLORKEY) UpdateColorKeyShape(w);
            Backend()->Present(*w, r);
        }
}

} // namespace win

using namespace win;

TWinDCHooks& WinDCHooks() {
    return gDCHooks;
}

bool GetWindowPaintTarget(HWND wnd, TWinArea area, TWinPaintTarget& target) {
    TWnd* w = Find(wnd);
    TWnd* top = Find(TopLevelOf(wnd));
    if (!w || !top || !top->Surface) return false;
    target.Surface = top->Surface.get();
    TPoint o = OriginInTop(wnd);
    if (area == TWinArea::Client) o.X += w->Client.Left, o.Y += w->Client.Top;
    target.Origin = o;
    target.Clip = VisibleRegion(wnd, area);
    if (w->InPaint && area == TWinArea::Client) target.Clip.Intersect(w->PaintClip);
    return true;
}

void WinSurfaceChanged(HWND topLevel, const TRect& rect) {
    if (rect.IsEmpty()) return;
    TRect& d = gDirty[topLevel];
    d = UnionRects(d, rect);
}

uintptr_t WinNativeWindow(HWND topLevel) {
    TWnd* w = Find(topLevel);
    return w && w->Native && Backend() ? Backend()->NativeId(*w) : 0;
}

TSurface* GetWindowSurface(HWND topLevel) {
    TWnd* w = Find(topLevel);
    return w && w->Surface ? w->Surface.get() : nullptr;
}

int SetWindowRegion(HWND wnd, const TWinRegion* rgn, BOOL redraw) {
    TWnd* w = Find(wnd);
    if (!w) return 0;
    bool visible = IsReallyVisible(wnd);
    TRect oldScreen = ScreenRectOf(wnd);
    if (rgn)
        w->Shape = std::make_unique<TWinRegion>(*rgn);
    else
        w->Shape.reset();
    if (w->Native && Backend()) Backend()->ShapeNative(*w);
    if (redraw && visible) {
        if (w->Parent) InvalidateParentArea(wnd, oldScreen);
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return 1;
}

bool GetWindowRegion(HWND wnd, TWinRegion& out) {
    TWnd* w = Find(wnd);
    if (!w || !w->Shape) return false;
    out = *w->Shape;
    return true;
}

extern "C" {

BOOL RedrawWindow(HWND wnd, const RECT* update, HRGN updateRgn, UINT flags) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    TWinRegion r;
    if (updateRgn && gDCHooks.RegionToRects) {
        gDCHooks.RegionToRects(updateRgn, r);
        r.Offset(w->Client.Left, w->Client.Top);
    } else if (update) {
        r.Add(OffsetRectBy(*update, w->Client.Left, w->Client.Top));
    } else {
        r.Add((flags & RDW_FRAME) ? TRect{0, 0, w->Rect.Width(), w->Rect.Height()} : w->Client);
    }
    if (!update && !updateRgn && (flags & RDW_FRAME)) r.Add(TRect{0, 0, w->Rect.Width(), w->Rect.Height()});
    InvalidateArea(wnd, r, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        std::vector<HWND> order{wnd};
        for (size_t i = 0; i < order.size(); ++i)
            if (TWnd* x = Find(order[i]); x && !(flags & RDW_NOCHILDREN))
                order.insert(order.end(), x->Children.begin(), x->Children.end());
        for (HWND h : order) {
            if (flags & RDW_UPDATENOW) {
                UpdateWindow(h);
                continue;
            }
            // Frame and background now; WM_PAINT stays queued.
            TWnd* x = Find(h);
            if (!x || !IsReallyVisible(h)) continue;
            if (x->UpdateFrame) {
                x->UpdateFrame = false;
                SendMessage(h, WM_NCPAINT, 1, 0);
            }
            if ((x = Find(h)) && x->UpdateErase) {
                x->UpdateErase = false;
                TWinRegion u = x->Update;
                u.Intersect(x->Client);
                TPoint o = OriginInTop(h);
                u.Offset(o.X, o.Y);
                x->PaintClip = u;
                x->InPaint = true;
                HDC dc = reinterpret_cast<HDC>(h);
                TWinPaintTarget t;
                if (gDCHooks.CreatePaintDC && GetWindowPaintTarget(h, TWinArea::Client, t))
                    dc = gDCHooks.CreatePaintDC(h, t);
                SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
                if (dc != reinterpret_cast<HDC>(h) && gDCHooks.ReleasePaintDC) gDCHooks.ReleasePaintDC(h, dc);
                if ((x = Find(h))) {
                    x->InPaint = false;
                    WinSurfaceChanged(TopLevelOf(h), x->PaintClip.Bounds());
                    x->PaintClip.Clear();
                }
            }
        }
    }
    return TRUE;
}

BOOL InvalidateRect(HWND wnd, const RECT* rect, BOOL erase) {
    if (!wnd) return FALSE;
    return RedrawWindow(wnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND wnd, HRGN rgn, BOOL erase) {
    if (!rgn) return InvalidateRect(wnd, nullptr, erase);
    return RedrawWindow(wnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND wnd, const RECT* rect) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    if (!rect) {
        w->Update.Clear();
        w->UpdateErase = w->UpdateFrame = w->InternalPaint = false;
        DropPaint(wnd);
        return TRUE;
    }
    return RedrawWindow(wnd, rect, nullptr, RDW_VALIDATE);
}

BOOL ValidateRgn(HWND wnd, HRGN rgn) {
    if (!rgn) return ValidateRect(wnd, nullptr);
    return RedrawWindow(wnd, nullptr, rgn, RDW_VALIDATE);
}

BOOL GetUpdateRect(HWND wnd, RECT* rect, BOOL) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    TWinRegion u = w->Update;
    u.Intersect(w->Client);
    TRect b = u.Bounds();
    if (rect) *rect = b.IsEmpty() ? TRect{} : OffsetRectBy(b, -w->Client.Left, -w->Client.Top);
    return b.IsEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    if (IsReallyVisible(wnd) && (!w->Update.IsEmpty() || w->UpdateFrame || w->InternalPaint)) {
        SendMessage(wnd, WM_PAINT, 0, 0);
        if ((w = Find(wnd)) && (!w->Update.IsEmpty() || w->InternalPaint)) ValidateRect(wnd, nullptr);
    }
    return TRUE;
}

HDC BeginPaint(HWND wnd, PAINTSTRUCT* ps) {
    TWnd* w = Find(wnd);
    if (!w || !ps) return nullptr;
    if (w->UpdateFrame) {
        w->UpdateFrame = false;
        SendMessage(wnd, WM_NCPAINT, 1, 0);
        if (!(w = Find(wnd))) return nullptr;
    }
    TWinRegion u = w->Update;
    u.Intersect(w->Client);
    bool erase = w->UpdateErase;
    w->Update.Clear();
    w->UpdateErase = false;
    w->InternalPaint = false;
    DropPaint(wnd);
    CaretPaintBegin(wnd);
    TPoint o = OriginInTop(wnd);
    w->PaintClip = u;
    w->PaintClip.Offset(o.X, o.Y);
    w->InPaint = true;
    TRect b = u.Bounds();
    ps->rcPaint = b.IsEmpty() ? TRect{} : OffsetRectBy(b, -w->Client.Left, -w->Client.Top);
    TWinPaintTarget target;
    HDC dc = reinterpret_cast<HDC>(wnd); // a token that names the window when no drawing layer is there
    if (gDCHooks.CreatePaintDC && GetWindowPaintTarget(wnd, TWinArea::Client, target))
        dc = gDCHooks.CreatePaintDC(wnd, target);
    ps->hdc = dc;
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND wnd, const PAINTSTRUCT* ps) {
    TWnd* w = Find(wnd);
    if (ps && ps->hdc && gDCHooks.ReleasePaintDC && ps->hdc != reinterpret_cast<HDC>(wnd))
        gDCHooks.ReleasePaintDC(wnd, ps->hdc);
    if (!w) return FALSE;
    w->InPaint = false;
    TRect b = w->PaintClip.Bounds();
    w->PaintClip.Clear();
    CaretPaintEnd(wnd);
    WinSurfaceChanged(TopLevelOf(wnd), b);
    return TRUE;
}

int SetWindowRgn(HWND wnd, HRGN rgn, BOOL redraw) {
    if (!Find(wnd)) return 0;
    if (!rgn) return SetWindowRegion(wnd, nullptr, redraw);
    TWinRegion r;
    if (!gDCHooks.RegionToRects || !gDCHooks.RegionToRects(rgn, r)) return 0;
    if (gDCHooks.DeleteRegion) gDCHooks.DeleteRegion(rgn); // the window owns the region from now on
    return SetWindowRegion(wnd, &r, redraw);
}

int GetWindowRgn(HWND wnd, HRGN rgn) {
    TWinRegion r;
    if (!rgn || !GetWindowRegion(wnd, r)) return ERROR_REGION;
    if (!gDCHooks.SetRegionRects || !gDCHooks.SetRegionRects(rgn, r)) return ERROR_REGION;
    return r.IsEmpty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int ScrollWindowEx(HWND wnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                   RECT* update, UINT flags) {
    TWnd* w = Find(wnd);
    if (!w) return ERROR_REGION;
    TRect client{0, 0, w->Client.Width(), w->Client.Height()};
    TRect area = scroll ? IntersectRects(*scroll, client) : client;
    if (clip) area = IntersectRects(area, *clip);
    TWinRegion exposed(area);
    TWnd* top = Find(TopLevelOf(wnd));
    if (top && top->Surface && IsReallyVisible(wnd)) {
        TPoint o = OriginInTop(wnd);
        o.X += w->Client.Left, o.Y += w->Client.Top;
        TWinRegion vis = VisibleRegion(wnd, TWinArea::Client);
        vis.Offset(-o.X, -o.Y); // client coordinates
        // Pixels that can move: visible at the source and landing visible inside the area.
        TWinRegion src = vis;
        src.Intersect(area);
        TWinRegion dst = src;
        dst.Offset(dx, dy);
        dst.Intersect(area);
        dst.Intersect(vis);
        TSurface copy = *top->Surface;
        TSurface* s = top->Surface.get();
        for (const TRect& r : dst.Rects())
            for (int y = r.Top; y < r.Bottom; ++y)
                std::memcpy(s->Row(y + o.Y) + r.Left + o.X, copy.Row(y - dy + o.Y) + r.Left - dx + o.X,
                            static_cast<size_t>(r.Width()) * 4);
        exposed.Subtract(dst);
        TRect db = dst.Bounds();
        WinSurfaceChanged(top->Handle, OffsetRectBy(db, o.X, o.Y));
    }
    // Pending updates inside the area move with the pixels.
    TWinRegion pend = w->Update;
    pend.Offset(-w->Client.Left, -w->Client.Top);
    pend.Intersect(area);
    if (!pend.IsEmpty()) {
        TWinRegion moved = pend;
        moved.Offset(dx, dy);
        moved.Intersect(area);
        pend.Offset(w->Client.Left, w->Client.Top);
        w->Update.Subtract(pend);
        exposed.Add(moved);
    }
    if (flags & SW_SCROLLCHILDREN)
        for (HWND c : std::vector<HWND>(w->Children)) {
            TWnd* cw = Find(c);
            if (cw && (!scroll || !IntersectRects(cw->Rect, area).IsEmpty()))
                SetWindowPos(c, nullptr, cw->Rect.Left + dx, cw->Rect.Top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    if (update) *update = exposed.Bounds();
    if (updateRgn && gDCHooks.SetRegionRects) gDCHooks.SetRegionRects(updateRgn, exposed);
    if (flags & SW_INVALIDATE) {
        TWinRegion inv = exposed;
        inv.Offset(w->Client.Left, w->Client.Top);
        InvalidateArea(wnd, inv,
                       RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                           ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    }
    return exposed.IsEmpty() ? NULLREGION : exposed.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND wnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    return ScrollWindowEx(wnd, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR_REGION;
}

BOOL LockWindowUpdate(HWND) {
    return TRUE;
}

HDC GetDCEx(HWND wnd, HRGN clip, DWORD flags) {
    TWinPaintTarget t;
    if (!gDCHooks.CreatePaintDC ||
        !GetWindowPaintTarget(wnd, (flags & DCX_WINDOW) ? TWinArea::Window : TWinArea::Client, t))
        return nullptr;
    // Outside painting the whole visible part is open, not only the part being painted.
    t.Clip = VisibleRegion(wnd, (flags & DCX_WINDOW) ? TWinArea::Window : TWinArea::Client);
    TWinRegion r;
    if (clip && clip != reinterpret_cast<HRGN>(uintptr_t{1}) &&
        (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && gDCHooks.RegionToRects &&
        gDCHooks.RegionToRects(clip, r)) {
        TPoint top = ScreenOrigin(TopLevelOf(wnd));
        r.Offset(-top.X, -top.Y);
        if (flags & DCX_INTERSECTRGN)
            t.Clip.Intersect(r);
        else
            t.Clip.Subtract(r);
    }
    HDC dc = gDCHooks.CreatePaintDC(wnd, t);
    if (dc) gOpenDCs[dc] = {TopLevelOf(wnd), t.Clip.Bounds()};
    return dc;
}

HDC GetDC(HWND wnd) {
    return wnd ? GetDCEx(wnd, nullptr, 0) : nullptr;
}
HDC GetWindowDC(HWND wnd) {
    return wnd ? GetDCEx(wnd, nullptr, DCX_WINDOW) : nullptr;
}

int ReleaseDC(HWND wnd, HDC dc) {
    auto it = gOpenDCs.find(dc);
    if (it == gOpenDCs.end()) return 0;
    WinSurfaceChanged(it->second.first, it->second.second);
    gOpenDCs.erase(it);
    if (gDCHooks.ReleasePaintDC) gDCHooks.ReleasePaintDC(wnd, dc);
    return 1;
}

} // extern "C"
