// Default handling of messages: the non-client model (frame, caption, hit codes), painting
// defaults, the system commands and the move and size loops.
#include <algorithm>
#include <cstring>

#include "rtl/ScopeGuard.h"
#include "win/Internal.h"

namespace win {

static int FrameX(const TWnd* w) {
    if (w->Style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (w->Style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}
static int FrameY(const TWnd* w) {
    if (w->Style & WS_THICKFRAME) return GetSystemMetrics(SM_CYFRAME);
    if ((w->Style & WS_DLGFRAME) || (w->ExStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CYDLGFRAME);
    if (w->Style & WS_BORDER) return GetSystemMetrics(SM_CYBORDER);
    return 0;
}
static int CaptionHeight(const TWnd* w) {
    if ((w->Style & WS_CAPTION) != WS_CAPTION) return 0;
    return GetSystemMetrics((w->ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

void DefNcCalcSize(TWnd* w, RECT* r) {
    if (w->Style & WS_MINIMIZE) {
        r->Right = r->Left, r->Bottom = r->Top;
        return;
    }
    int fx = FrameX(w), fy = FrameY(w);
    r->Left += fx, r->Right -= fx, r->Top += fy + CaptionHeight(w), r->Bottom -= fy;
    if (w->ExStyle & WS_EX_CLIENTEDGE) {
        int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
        r->Left += ex, r->Right -= ex, r->Top += ey, r->Bottom -= ey;
    } else if (w->ExStyle & WS_EX_STATICEDGE) {
        r->Left += 1, r->Right -= 1, r->Top += 1, r->Bottom -= 1;
    }
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    if ((w->Style & WS_VSCROLL) && r->Right - r->Left >= sx) {
        if (w->ExStyle & WS_EX_LEFTSCROLLBAR)
            r->Left += sx;
        else
            r->Right -= sx;
    }
    if ((w->Style & WS_HSCROLL) && r->Bottom - r->Top >= sy) r->Bottom -= sy;
    if (r->Right < r->Left) r->Right = r->Left;
    if (r->Bottom < r->Top) r->Bottom = r->Top;
}

// Caption parts in window coordinates.
struct TCaptionLayout {
    TRect Caption, SysMenu, Close, Max, Min;
};
static TCaptionLayout CaptionLayout(const TWnd* w) {
    TCaptionLayout l;
    int ch = CaptionHeight(w);
    if (!ch) return l;
    int fx = FrameX(w), fy = FrameY(w), width = w->Rect.Width();
    l.Caption = {fx, fy, width - fx, fy + ch};
    int bh = ch - 4, bw = bh + 2;
    int x = l.Caption.Right - 2 - bw;
    if (w->Style & WS_SYSMENU) {
        l.Close = Bounds(x, fy + 2, bw, bh);
        x -= bw + 2;
        if (!(w->ExStyle & WS_EX_TOOLWINDOW)) l.SysMenu = Bounds(fx + 2, fy + 1, ch - 2, ch - 2);
    }
    if (w->Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX) && (w->Style & WS_SYSMENU) &&
        !(w->ExStyle & WS_EX_TOOLWINDOW)) {
        l.Max = Bounds(x, fy + 2, bw, bh);
        l.Min = Bounds(x - bw, fy + 2, bw, bh);
    }
    return l;
}

int DefHitTest(TWnd* w, POINT screen) {
    TRect wr = ScreenRectOf(w->Handle);
    if (!wr.Contains(screen)) return HTNOWHERE;
    TPoint p{screen.X - wr.Left, screen.Y - wr.Top};
    if (w->Shape && !w->Shape->Contains(p)) return HTNOWHERE;
    if (w->Style & WS_MINIMIZE) return HTCAPTION;
    if (w->Client.Contains(p)) return HTCLIENT;
    TRect h, v, c;
    if (ScrollBarRects(w, h, v, c)) {
        if (v.Contains(p)) return HTVSCROLL;
        if (h.Contains(p)) return HTHSCROLL;
        if (c.Contains(p))
            return (w->Style & WS_THICKFRAME)
                       ? ((w->ExStyle & WS_EX_LEFTSCROLLBAR) ? HTBOTTOMLEFT : HTBOTTOMRIGHT)
                       : HTGROWBOX;
    }
    int width = w->Rect.Width(), height = w->Rect.Height();
    if ((w->Style & WS_THICKFRAME) && !(w->Style & WS_MAXIMIZE)) {
        int fx = FrameX(w), fy = FrameY(w);
        int cx = GetSystemMetrics(SM_CYCAPTION) + fx, cy = GetSystemMetrics(SM_CYCAPTION) + fy;
        bool left = p.X < fx, right = p.X >= width - fx, top = p.Y < fy, bottom = p.Y >= height - fy;
        if (top || bottom || left || right) {
            bool nearLeft = p.X < cx, nearRight = p.X >= width - cx, nearTop = p.Y < cy,
                 nearBottom = p.Y >= height - cy;
            if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
            return top ? HTTOP : bottom ? HTBOTTOM : left ? HTLEFT : HTRIGHT;
        }
    }
    TCaptionLayout l = CaptionLayout(w);
    if (l.Caption.Contains(p)) {
        if (l.Close.Contains(p)) return HTCLOSE;
        if (l.Max.Contains(p)) return HTMAXBUTTON;
        if (l.Min.Contains(p)) return HTMINBUTTON;
        if (l.SysMenu.Contains(p)) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTBORDER;
}

// While the default WM_NCPAINT runs with a region: the part it may paint, buffer coordinates.
static thread_local const TWinRegion* gNcClip = nullptr;

void NcFill(HWND wnd, HDC printDC, const TRect& rect, COLORREF color) {
    TWnd* w = Find(wnd);
    if (!w) return;
    if (printDC) {
        if (WinDCHooks().FillDCRect) WinDCHooks().FillDCRect(printDC, rect, color);
        return;
    }
    TWnd* top = Find(TopLevelOf(wnd));
    if (!top || !top->Surface) return;
    TPoint o = OriginInTop(wnd);
    TWinRegion r(OffsetRectBy(rect, o.X, o.Y));
    r.Intersect(VisibleRegion(wnd, TWinArea::Window));
    r.Subtract(OffsetRectBy(w->Client, o.X, o.Y));
    if (gNcClip) r.Intersect(*gNcClip);
    FillSurfaceRegion(top->Surface.get(), r, color);
    WinSurfaceChanged(top->Handle, r.Bounds());
}

static void NcBox(HWND wnd, HDC dc, const TRect& r, COLORREF face) {
    if (r.IsEmpty()) return;
    NcFill(wnd, dc, r, GetSysColor(COLOR_3DDKSHADOW));
    NcFill(wnd, dc, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
    NcFill(wnd, dc, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, face);
}

// The default frame: drawn simply, since the skinned forms draw their own.
void PaintDefaultFrame(HWND wnd, HDC dc) {
    TWnd* w = Find(wnd);
    if (!w) return;
    TRect whole{0, 0, w->Rect.Width(), w->Rect.Height()};
    if (w->Client == whole) return;
    NcFill(wnd, dc, whole, GetSysColor(w->NcActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    if (FrameX(w)) {
        NcFill(wnd, dc, {0, 0, whole.Right, 1}, GetSysColor(COLOR_3DLIGHT));
        NcFill(wnd, dc, {0, 0, 1, whole.Bottom}, GetSysColor(COLOR_3DLIGHT));
        NcFill(wnd, dc, {0, whole.Bottom - 1, whole.Right, whole.Bottom}, GetSysColor(COLOR_3DDKSHADOW));
        NcFill(wnd, dc, {whole.Right - 1, 0, whole.Right, whole.Bottom}, GetSysColor(COLOR_3DDKSHADOW));
    }
    TCaptionLayout l = CaptionLayout(w);
    if (!l.Caption.IsEmpty()) {
        NcFill(wnd, dc, l.Caption, GetSysColor(w->NcActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        const bool maximized = w->Style & WS_MAXIMIZE;
        const struct {
            const TRect& Rect;
            int Hit;
            UINT Kind;
            bool Enabled;
        } buttons[] = {
            {l.Close, HTCLOSE, DFCS_CAPTIONCLOSE, !(w->Class->Info.style & CS_NOCLOSE)},
            {l.Max, HTMAXBUTTON, maximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
             (w->Style & WS_MAXIMIZEBOX) != 0},
            {l.Min, HTMINBUTTON, DFCS_CAPTIONMIN, (w->Style & WS_MINIMIZEBOX) != 0},
        };
        for (const auto& b : buttons) {
            if (b.Rect.IsEmpty()) continue;
            if (!WinDCHooks().DrawCaptionButton) {
                NcBox(wnd, dc, b.Rect, GetSysColor(COLOR_BTNFACE));
                continue;
            }
            UINT state = b.Kind;
            if (w->NcPressed == b.Hit) state |= DFCS_PUSHED;
            if (!b.Enabled) state |= DFCS_INACTIVE;
            WinDCHooks().DrawCaptionButton(wnd, dc, b.Rect, state);
        }
        if (WinDCHooks().DrawCaptionText && !w->Text.empty()) {
            int right = l.Caption.Right - 2;
            for (const TRect& b : {l.Close, l.Max, l.Min})
                if (!b.IsEmpty() && b.Left < right) right = b.Left - 2;
            TRect title{l.Caption.Left + 4, l.Caption.Top, right, l.Caption.Bottom};
            if (!title.IsEmpty())
                WinDCHooks().DrawCaptionText(
                    wnd, dc, title, w->Text.c_str(),
                    GetSysColor(w->NcActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        }
    }
    PaintScrollBars(wnd, dc);
}

static void RedrawFrame(HWND wnd) {
    if (TWnd* w = Find(wnd); w && (w->Style & WS_VISIBLE) && IsReallyVisible(wnd))
        PaintDefaultFrame(wnd, nullptr);
}

// The loop follows the points the input carried (the press, each move, the release), never the
// cursor read later: a quick drag arrives as a batch of input before the loop runs. A loop a
// button press started ends when that button is up, even when its release went elsewhere
// because the loop had not taken the capture yet.
void RunSizeMoveLoop(HWND wnd, UINT cmd, POINT given) {
    TWnd* w = Find(wnd);
    if (!w) return;
    UINT kind = cmd & 0xFFF0, edge = cmd & 0x000F;
    if (kind == SC_MOVE && (w->Style & WS_MAXIMIZE)) return;
    if (kind == SC_SIZE && (!(w->Style & WS_THICKFRAME) || (w->Style & WS_MAXIMIZE) || edge == 0)) return;
    const TRect start = w->Rect; // parent coordinates
    const MSG trigger = CurrentQueue().LastMsg;
    const bool byButton = trigger.message == WM_NCLBUTTONDOWN || trigger.message == WM_LBUTTONDOWN;
    POINT cur0;
    if (given.X || given.Y)
        cur0 = given;
    else if (byButton)
        cur0 = trigger.pt;
    else
        GetCursorPos(&cur0);
    SetCapture(wnd);
    SendMessage(wnd, WM_ENTERSIZEMOVE, 0, 0);
    TPoint po = w->Parent ? ScreenOrigin(w->Parent) : TPoint{};
    if (TWnd* p = Find(w->Parent)) po.X += p->Client.Left, po.Y += p->Client.Top;
    auto track = [&](POINT cur) {
        int dx = cur.X - cur0.X, dy = cur.Y - cur0.Y;
        TRect r = OffsetRectBy(start, po.X, po.Y); // screen
        if (kind == SC_MOVE) {
            r = OffsetRectBy(r, dx, dy);
            SendMessage(wnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        } else {
            if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.Left += dx;
            if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.Right += dx;
            if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.Top += dy;
            if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.Bottom += dy;
            SendMessage(wnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
        }
        if (!Find(wnd)) return false;
        SetWindowPos(wnd, nullptr, r.Left - po.X, r.Top - po.Y, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (kind == SC_MOVE ? SWP_NOSIZE : 0));
        return Find(wnd) != nullptr;
    };
    MSG msg;
    bool quit = false;
    while (GetCapture() == wnd) {
        // Released already: what is queued up to the release still counts, then the release point.
        const bool released = byButton && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
        if (released) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!track(State().LeftUpPos)) return;
                break;
            }
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
        } else if (!GetMessage(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        if (!Find(wnd)) return;
        UINT m = msg.message;
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
            if (!track(msg.pt)) return;
            continue;
        }
        if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) {
            if (!track(msg.pt)) return;
            break;
        }
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            if (msg.wParam == VK_ESCAPE) {
                SetWindowPos(wnd, nullptr, start.Left, start.Top, start.Width(), start.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
                break;
            }
            if (msg.wParam == VK_RETURN) break;
            continue;
        }
        if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (GetCapture() == wnd) ReleaseCapture();
    if (Find(wnd)) SendMessage(wnd, WM_EXITSIZEMOVE, 0, 0);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

} // namespace win

using namespace win;

extern "C" LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWnd* w = Find(wnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && !IS_INTATOM(cs->lpszName)) w->Text = cs->lpszName;
        // The native window exists already; it learns its name here.
        if (w->Native && Backend()) Backend()->TitleNative(*w);
        return TRUE;
    }
    case WM_NCCALCSIZE:
        if (wParam)
            DefNcCalcSize(w, &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]);
        else if (lParam)
            DefNcCalcSize(w, reinterpret_cast<RECT*>(lParam));
        return 0;
    case WM_NCHITTEST:
        return DefHitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
        if (!(w->Style & WS_VISIBLE)) return 0;
        // wParam 1 is the whole frame; otherwise a region in screen coordinates limits it.
        TWinRegion clip;
        HRGN rgn = reinterpret_cast<HRGN>(wParam);
        bool limited = wParam > 1 && WinDCHooks().RegionToRects && WinDCHooks().RegionToRects(rgn, clip);
        if (limited) {
            TPoint top = ScreenOrigin(TopLevelOf(wnd));
            clip.Offset(-top.X, -top.Y);
        }
        TemporaryChange ncClip(gNcClip, limited ? &clip : nullptr);
        PaintDefaultFrame(wnd, nullptr);
        return 0;
    }
    case WM_NCACTIVATE:
        w->NcActive = wParam != 0;
        RedrawFrame(wnd);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND f = GetFocus();
            if (!f || TopLevelOf(f) != wnd) SetFocus(wnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->Parent) {
            LRESULT r = SendMessage(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (w->Parent && SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        int hit = static_cast<int16_t>(LOWORD(lParam));
        uintptr_t id = IDC_ARROW;
        switch (hit) {
        case HTCLIENT:
            if (!w->Class->Info.hCursor) return FALSE;
            SetCursor(w->Class->Info.hCursor);
            return TRUE;
        case HTERROR:
            if (HIWORD(lParam) >= WM_LBUTTONDOWN && HIWORD(lParam) <= WM_MBUTTONDBLCLK) MessageBeep(0);
            return FALSE;
        case HTLEFT:
        case HTRIGHT:
            id = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            id = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            id = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            id = IDC_SIZENESW;
            break;
        default:
            break;
        }
        SetCursor(reinterpret_cast<HCURSOR>(id));
        return TRUE;
    }
    case WM_ERASEBKGND: {
        uintptr_t br = reinterpret_cast<uintptr_t>(w->Class->Info.hbrBackground);
        if (br == 0 || br > static_cast<uintptr_t>(COLOR_COUNT)) return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (dc != reinterpret_cast<HDC>(wnd) && WinDCHooks().FillDCRect) {
            WinDCHooks().FillDCRect(dc, {0, 0, w->Client.Width(), w->Client.Height()},
                                    GetSysColor(static_cast<int>(br - 1)));
            return TRUE;
        }
        FillWindowRect(wnd, TWinArea::Client, {0, 0, w->Client.Width(), w->Client.Height()},
                       GetSysColor(static_cast<int>(br - 1)));
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_PRINT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(wnd)) return 0;
        if (lParam & PRF_NONCLIENT) PaintDefaultFrame(wnd, dc);
        if (lParam & PRF_ERASEBKGND) SendMessage(wnd, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT) SendMessage(wnd, WM_PRINTCLIENT, wParam, lParam);
        if (lParam & PRF_CHILDREN)
            for (HWND c : std::vector<HWND>(w->Children))
                if (IsWindowVisible(c)) SendMessage(c, WM_PRINT, wParam, lParam);
        return 0;
    }
    case WM_SETREDRAW:
        if (!wParam) {
            if (w->Style & WS_VISIBLE) w->RedrawOff = true, w->Style &= ~WS_VISIBLE;
        } else if (w->RedrawOff) {
            w->RedrawOff = false;
            w->Style |= WS_VISIBLE;
        }
        return 0;
    case WM_SETTEXT:
        w->Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->Native && Backend()) Backend()->TitleNative(*w);
        if ((w->Style & WS_VISIBLE) && (w->Style & WS_CAPTION) == WS_CAPTION) RedrawFrame(wnd);
        return TRUE;
    case WM_SETICON: {
        HICON& slot = w->Icons[wParam == ICON_BIG ? 1 : 0];
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (w->Native && Backend()) Backend()->TitleNative(*w);
        if ((w->Style & WS_VISIBLE) && (w->Style & WS_CAPTION) == WS_CAPTION) RedrawFrame(wnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(w->Icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        size_t n = std::min<size_t>(w->Text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), w->Text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->Text.size());
    case WM_CLOSE:
        DestroyWindow(wnd);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!w->Parent && !(wp->flags & SWP_NOSIZE) && (w->Style & WS_THICKFRAME) &&
            !(w->Style & WS_MINIMIZE)) {
            MINMAXINFO mmi{};
            mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
            SendMessage(wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            wp->cx = std::clamp(wp->cx, mmi.ptMinTrackSize.X,
                                std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
            wp->cy = std::clamp(wp->cy, mmi.ptMinTrackSize.Y,
                                std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(wp->flags & SWP_NOMOVE))
            SendMessage(wnd, WM_MOVE, 0,
                        MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
        if ((w = Find(wnd)) && (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) &&
            !(w->Style & WS_MINIMIZE))
            SendMessage(wnd, WM_SIZE, (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                        MAKELPARAM(w->Client.Width(), w->Client.Height()));
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RunSizeMoveLoop(wnd, static_cast<UINT>(wParam), p);
            return 0;
        }
        case SC_MINIMIZE:
            ShowWindow(wnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(wnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(wnd, SW_RESTORE);
            return 0;
        case SC_CLOSE:
            SendMessage(wnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
            // The system menu, by a press on its icon or by Alt+Space.
            if ((wParam & 0xFFF0) == SC_KEYMENU && lParam != ' ') return 0;
            if (!w->Parent && (w->Style & WS_SYSMENU)) {
                TRect r = ScreenRectOf(wnd);
                ShowSystemMenu(wnd, {r.Left + FrameX(w), r.Top + FrameY(w) + CaptionHeight(w)});
            }
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN: {
        int hit = static_cast<int>(wParam);
        if (hit == HTCAPTION) return SendMessage(wnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            return SendMessage(wnd, WM_SYSCOMMAND, SC_SIZE | static_cast<UINT>(hit - HTLEFT + WMSZ_LEFT),
                               lParam);
        if (hit == HTVSCROLL || hit == HTHSCROLL)
            return DefScrollBarClick(wnd, hit, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit == HTSYSMENU) return SendMessage(wnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON) {
            w->NcPressed = hit;
            RedrawFrame(wnd);
        }
        return 0;
    }
    case WM_NCLBUTTONUP: {
        int hit = static_cast<int>(wParam), pressed = w->NcPressed;
        w->NcPressed = 0;
        if (pressed) RedrawFrame(wnd);
        if (hit != pressed) return 0;
        if (hit == HTCLOSE)
            SendMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (hit == HTMINBUTTON)
            SendMessage(wnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
        else if (hit == HTMAXBUTTON)
            SendMessage(wnd, WM_SYSCOMMAND, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->Style & WS_MAXIMIZEBOX) && (w->Style & WS_THICKFRAME))
            SendMessage(wnd, WM_SYSCOMMAND, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(wnd, &p);
        SendMessage(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(p.X, p.Y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        if (w->Parent) return SendMessage(w->Parent, msg, wParam, lParam);
        if (msg == WM_CONTEXTMENU && (w->Style & WS_SYSMENU)) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int hit = DefHitTest(w, p);
            if (hit == HTCAPTION || hit == HTSYSMENU) ShowSystemMenu(wnd, p);
        }
        return 0;
    case WM_NCRBUTTONUP:
        SendMessage(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), lParam);
        return 0;
    case WM_SYSCHAR:
        // Alt with a character nobody took goes to the window's menu (Alt+Space: the system menu).
        if (lParam & (1 << 29))
            SendMessage(wParam == ' ' ? wnd : GetAncestor(wnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU,
                        static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 in a focused child closes its top-level window; F10 goes to its menu, Shift+F10
        // asks the window for its context menu, placed by the window itself (-1, -1).
        if (wParam == VK_F1 + 3 && (lParam & (1 << 29)))
            PostMessage(GetAncestor(wnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        if (wParam == VK_F10 && !(lParam & (1 << 29)) && !(lParam & (1 << 30))) {
            if (GetKeyState(VK_SHIFT) < 0)
                SendMessage(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(-1, -1));
            else
                SendMessage(GetAncestor(wnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_KEYUP:
        // The menu key, pressed and let go, asks for the context menu as Shift+F10 does.
        if (wParam == VK_APPS)
            SendMessage(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(-1, -1));
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == wnd) ReleaseCapture();
        return 0;
    case WM_SHOWWINDOW:
    case WM_GETMINMAXINFO:
    default:
        return 0;
    }
}
