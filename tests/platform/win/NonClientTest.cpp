// Frame and caption, hit codes, the move and size loops, scroll bars, styles and subclassing.
#include "WinTestUtil.h"

TEST_F(WinTest, HitCodesOfTheDefaultFrame) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    struct TCase {
        int X, Y, Hit;
    };
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    for (TCase c :
         {TCase{150, 150, HTCLIENT}, TCase{150, 100 + 4 + cap / 2, HTCAPTION}, TCase{101, 150, HTLEFT},
          TCase{398, 150, HTRIGHT}, TCase{200, 101, HTTOP}, TCase{200, 298, HTBOTTOM},
          TCase{101, 101, HTTOPLEFT}, TCase{398, 298, HTBOTTOMRIGHT}, TCase{101, 298, HTBOTTOMLEFT},
          TCase{398 - 6, 100 + 4 + cap / 2, HTCLOSE}, TCase{50, 50, HTNOWHERE}})
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.X, c.Y)), c.Hit) << c.X << "," << c.Y;
    RECT r = Rect(0, 0, 100, 50);
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(r, Rect(-4, -4 - cap, 104, 54));
}

TEST_F(WinTest, MoveLoopFromTheCaptionHonoursPositionChanges) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    Rec.Log.clear();
    Rec.Hook = [&](HWND h, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (h != w) return false;
        if (msg == WM_ENTERSIZEMOVE) { // the user drags while the loop runs
            WinInjectMouseMove(160, 130);
            WinInjectMouseMove(187, 150);
            WinInjectMouseButton(TWinMouseButton::Left, false, 187, 150);
        }
        if (msg == WM_WINDOWPOSCHANGING) { // snap to a grid of ten pixels
            auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
            wp->x = wp->x / 10 * 10;
        }
        return false;
    };
    WinInjectMouseButton(TWinMouseButton::Left, true, 150, 110);
    Pump();
    auto order = Rec.MessagesOf(w, {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING,
                                    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_EXITSIZEMOVE});
    ASSERT_GE(order.size(), 8u);
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + 8),
              (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING,
                                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_MOVING}));
    EXPECT_EQ(order.back(), WM_EXITSIZEMOVE);
    const TLogEntry* sys = nullptr;
    for (const TLogEntry& e : Rec.Log)
        if (e.Msg == WM_SYSCOMMAND) sys = &e;
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->WParam, 0xF012u);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.TopLeft(), Point(130, 140)); // moved by (37, 40), x snapped
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, SizeLoopSendsSizingAndKeepsTheMinimumTrackSize) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    Rec.Hook = [&](HWND h, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (h != w) return false;
        if (msg == WM_ENTERSIZEMOVE) {
            WinInjectMouseMove(150, 150);
            WinInjectMouseButton(TWinMouseButton::Left, false, 150, 150);
        }
        if (msg == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {200, 120};
        return false;
    };
    WinInjectMouseButton(TWinMouseButton::Left, true, 398, 298); // bottom-right corner
    Pump();
    EXPECT_GE(Rec.Count(w, WM_SIZING), 1u);
    for (const TLogEntry& e : Rec.Log)
        if (e.Msg == WM_SIZING) {
            EXPECT_EQ(e.WParam, WMSZ_BOTTOMRIGHT);
        }
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, Rect(100, 100, 300, 220));
}

// The whole drag is input waiting before the loop starts: its moves and release went to whatever
// was under the cursor, or nowhere.
TEST_F(WinTest, QuickDragsMoveAndSizeAndEndAtTheRelease) {
    const int cy = 100 + 4 + GetSystemMetrics(SM_CYCAPTION) / 2;
    struct TCase {
        int X, Y, Dx, Dy;
        RECT Want;
    } cases[] = {{150, cy, 200, 150, Rect(300, 250, 600, 450)},   // caption
                 {398, 298, 250, 180, Rect(100, 100, 650, 480)}}; // bottom-right corner
    for (const TCase& c : cases) {
        HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        Pump();
        WinInjectMouseButton(TWinMouseButton::Left, true, c.X, c.Y);
        WinInjectMouseMove(c.X + c.Dx / 2, c.Y + c.Dy / 2);
        WinInjectMouseMove(c.X + c.Dx, c.Y + c.Dy);
        WinInjectMouseButton(TWinMouseButton::Left, false, c.X + c.Dx, c.Y + c.Dy);
        Pump();
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, c.Want) << c.X << "," << c.Y;
        EXPECT_EQ(GetCapture(), nullptr);
        // Plain motion afterwards changes nothing.
        WinInjectMouseMove(c.X + c.Dx + 40, c.Y + c.Dy + 30);
        Pump();
        GetWindowRect(w, &r);
        EXPECT_EQ(r, c.Want) << c.X << "," << c.Y;
        DestroyWindow(w);
    }
}

TEST_F(WinTest, EscapeCancelsTheMoveLoop) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    Rec.Hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (h == w && msg == WM_ENTERSIZEMOVE) {
            WinInjectMouseMove(300, 300);
            WinInjectKey(VK_ESCAPE, true);
        }
        return false;
    };
    SetFocus(w);
    WinInjectMouseMove(150, 110);
    SendMessage(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.TopLeft(), Point(100, 100));
}

TEST_F(WinTest, CaptionCloseButtonClosesTheWindow) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Pump();
    const int y = 100 + 4 + GetSystemMetrics(SM_CYCAPTION) / 2;
    WinInjectMouseButton(TWinMouseButton::Left, true, 392, y);
    WinInjectMouseButton(TWinMouseButton::Left, false, 392, y);
    Pump();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WinTest, ScrollInfoShowsHidesAndClampsTheBars) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0, si.nMax = 99, si.nPage = 10, si.nPos = 95;
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    RECT cr;
    GetClientRect(w, &cr);
    EXPECT_EQ(cr.Width(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(195, 50)), HTVSCROLL);
    SCROLLINFO out;
    out.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
    EXPECT_EQ(out.nPos, 90);
    EXPECT_EQ(out.nPage, 10u);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
    int mn, mx;
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    GetScrollRange(w, SB_VERT, &mn, &mx);
    EXPECT_EQ(mx, 0);
    EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &cr);
    EXPECT_EQ(cr.Width(), 200);
}

TEST_F(WinTest, ClickOnTheScrollBarSendsScrollCodes) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0, si.nMax = 99, si.nPage = 10;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Pump();
    Rec.Log.clear();
    WinInjectMouseButton(TWinMouseButton::Left, true, 195, 95); // down arrow
    WinInjectMouseButton(TWinMouseButton::Left, false, 195, 95);
    Pump();
    std::vector<WPARAM> codes;
    for (const TLogEntry& e : Rec.Log)
        if (e.Msg == WM_VSCROLL) codes.push_back(LOWORD(e.WParam));
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(WinTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 200, 116); // a bar of 116: arrows 16, track 84
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0, si.nMax = 99, si.nPage = 10;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Pump();
    Rec.Log.clear();
    Rec.Hook = [&](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (h == w && msg == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK && HIWORD(wp) == 90) {
            SCROLLINFO t;
            t.fMask = SIF_TRACKPOS;
            GetScrollInfo(w, SB_VERT, &t);
            EXPECT_EQ(t.nTrackPos, 90);
        }
        return false;
    };
    Rec.Hook = [&, first = true](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) mutable {
        if (h == w && msg == WM_NCLBUTTONDOWN && first) {
            first = false;
            SetCapture(w); // as the drag loop is about to
            WinInjectMouseMove(195, 60);
            WinInjectMouseMove(195, 200); // past the end
            WinInjectMouseButton(TWinMouseButton::Left, false, 195, 200);
        }
        return false;
    };
    WinInjectMouseButton(TWinMouseButton::Left, true, 195, 20); // on the thumb at the top of the track
    Pump();
    std::vector<std::pair<WPARAM, WPARAM>> codes;
    for (const TLogEntry& e : Rec.Log)
        if (e.Msg == WM_VSCROLL) codes.push_back({LOWORD(e.WParam), HIWORD(e.WParam)});
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[codes.size() - 3], (std::pair<WPARAM, WPARAM>{SB_THUMBTRACK, 90}));
    EXPECT_EQ(codes[codes.size() - 2], (std::pair<WPARAM, WPARAM>{SB_THUMBPOSITION, 90}));
    EXPECT_EQ(codes.back().first, static_cast<WPARAM>(SB_ENDSCROLL));
}

TEST_F(WinTest, WheelGoesToTheWindowUnderThePointerAndUpToItsParent) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = MakeChild(top, 0, 0, 50, 50);
    HWND focused = MakeChild(top, 50, 50, 50, 50);
    SetFocus(focused);
    WinInjectMouseWheel(-WHEEL_DELTA, 10, 10);
    Pump();
    const TLogEntry* e = nullptr;
    for (const TLogEntry& x : Rec.Log)
        if (x.Msg == WM_MOUSEWHEEL && x.Wnd == top) e = &x;
    ASSERT_TRUE(e);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(e->WParam), -WHEEL_DELTA);
    EXPECT_EQ(Rec.Count(child, WM_MOUSEWHEEL), 1u);
    EXPECT_EQ(Rec.Count(focused, WM_MOUSEWHEEL), 0u) << "the focus elsewhere takes none";
}

TEST_F(WinTest, StyleChangesAreAnnouncedAndMayBeAltered) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    Rec.Hook = [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT&) {
        if (msg == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_EXSTYLE))
            reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_EX_TOOLWINDOW;
        return false;
    };
    LONG_PTR old = SetWindowLongPtr(w, GWL_EXSTYLE, WS_EX_APPWINDOW);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(GetWindowLongPtr(w, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW));
    EXPECT_EQ(Rec.MessagesOf(w, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
}

namespace {
WNDPROC gOldProc = nullptr;
int gSubclassed = 0;
LRESULT SubclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 3) {
        ++gSubclassed;
        return 5 + CallWindowProc(gOldProc, w, msg, wp, lp);
    }
    return CallWindowProc(gOldProc, w, msg, wp, lp);
}
} // namespace

TEST_F(WinTest, SubclassingChainsProcedures) {
    gSubclassed = 0;
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    Rec.Hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        return msg == WM_USER + 3 ? (r = 1, true) : false;
    };
    gOldProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(gOldProc, &RecorderProc);
    EXPECT_EQ(SendMessage(w, WM_USER + 3, 0, 0), 6);
    EXPECT_EQ(gSubclassed, 1);
    SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gOldProc));
    EXPECT_EQ(SendMessage(w, WM_USER + 3, 0, 0), 1);
}

TEST_F(WinTest, OwnerParentAndZOrderLinks) {
    HWND owner = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND owned = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner);
    HWND a = MakeChild(owner, 0, 0, 1, 1), b = MakeChild(owner, 0, 0, 1, 1);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), b); // the newest child is on top
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), a);
    EXPECT_TRUE(IsChild(owner, a));
    SetWindowLongPtr(owned, GWL_HWNDPARENT, 0);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), nullptr);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(IsWindow(owned)); // no longer owned, so it outlives the former owner
}

TEST_F(WinTest, CoordinatesMapBetweenWindows) {
    HWND top = MakeTop(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 50, 300, 200);
    HWND child = MakeChild(top, 10, 20, 50, 50);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    const int dlg = GetSystemMetrics(SM_CXDLGFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(p, Point(100 + dlg + 10, 50 + dlg + cap + 20));
    ScreenToClient(top, &p);
    EXPECT_EQ(p, Point(10, 20));
    POINT q{1, 1};
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q, Point(11, 21));
}
