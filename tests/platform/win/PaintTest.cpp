// Invalidation, WM_PAINT, back buffers, window regions and scrolling of pixels.
#include "WinTestUtil.h"

namespace {
uint32_t Argb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
} // namespace

TEST_F(WinTest, ChildRegionClipsPaintingAndHitTesting) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 200, 100, 100, 100);
    HWND child = MakeChild(top, 10, 10, 50, 50, "Dark");
    TWinRegion left(Rect(0, 0, 25, 50)); // only the left half of the child shows
    SetWindowRegion(child, &left, TRUE);
    Pump();
    TSurface* s = GetWindowSurface(top);
    ASSERT_TRUE(s);
    const uint32_t white = Argb(GetSysColor(COLOR_WINDOW)), dark = Argb(GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(s->Pixel(20, 20), dark);
    EXPECT_EQ(s->Pixel(34, 59), dark);
    EXPECT_EQ(s->Pixel(35, 20), white); // inside the child's rectangle, outside its region
    EXPECT_EQ(s->Pixel(5, 5), white);
    EXPECT_EQ(WindowFromPoint({220, 120}), child);
    EXPECT_EQ(WindowFromPoint({245, 120}), top);
    WinInjectMouseButton(TWinMouseButton::Left, true, 245, 120);
    Pump();
    EXPECT_EQ(Rec.Count(child, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(Rec.Count(top, WM_LBUTTONDOWN), 1u);
    // Painting the child through its paint target stays inside the region.
    TWinPaintTarget t;
    ASSERT_TRUE(GetWindowPaintTarget(child, TWinArea::Client, t));
    EXPECT_EQ(t.Origin, Point(10, 10));
    EXPECT_EQ(t.Clip.Bounds(), Rect(10, 10, 35, 60));
}

TEST_F(WinTest, TopLevelRegionClipsHitTesting) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    TWinRegion r(Rect(0, 0, 50, 50));
    SetWindowRegion(top, &r, TRUE);
    EXPECT_EQ(WindowFromPoint({10, 10}), top);
    EXPECT_EQ(WindowFromPoint({70, 70}), nullptr);
    TWinRegion back;
    ASSERT_TRUE(GetWindowRegion(top, back));
    EXPECT_TRUE(back == r);
}

TEST_F(WinTest, InvalidationGivesThePaintRectangleAndUpdatesClear) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    RECT seen{};
    BOOL erased = TRUE;
    Rec.Hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(top, &ps);
        seen = ps.rcPaint;
        erased = ps.fErase;
        EndPaint(top, &ps);
        return true;
    };
    RECT r = Rect(10, 20, 30, 40);
    Rec.Log.clear();
    InvalidateRect(top, &r, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u, r);
    Pump();
    EXPECT_EQ(seen, r);
    EXPECT_FALSE(erased);
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(Rec.Count(top, WM_ERASEBKGND), 0u);
    // Validated parts are not painted.
    InvalidateRect(top, nullptr, TRUE);
    ValidateRect(top, nullptr);
    Rec.Log.clear();
    Pump();
    EXPECT_EQ(Rec.Count(top, WM_PAINT), 0u);
}

TEST_F(WinTest, RedrawOffSuppressesPaintingUntilTurnedBackOn) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    SendMessage(top, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(top));
    InvalidateRect(top, nullptr, TRUE);
    Rec.Log.clear();
    Pump();
    EXPECT_EQ(Rec.Count(top, WM_PAINT), 0u);
    SendMessage(top, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(top));
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(Rec.Count(top, WM_PAINT), 1u);
}

TEST_F(WinTest, RedrawWindowWithChildrenPaintsThemToo) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = MakeChild(top, 10, 10, 20, 20);
    Pump();
    Rec.Log.clear();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Rec.Count(top, WM_PAINT), 1u);
    EXPECT_EQ(Rec.Count(child, WM_PAINT), 0u);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Rec.Count(child, WM_PAINT), 1u);
}

TEST_F(WinTest, PrintAsksForBackgroundClientAndChildren) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = MakeChild(top, 10, 10, 20, 20);
    Rec.Log.clear();
    HDC dc = reinterpret_cast<HDC>(uintptr_t{0x1234});
    SendMessage(top, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    EXPECT_EQ(Rec.MessagesOf(nullptr, {WM_ERASEBKGND, WM_PRINTCLIENT, WM_PRINT}),
              (std::vector<UINT>{WM_PRINT, WM_ERASEBKGND, WM_PRINTCLIENT, WM_PRINT, WM_ERASEBKGND,
                                 WM_PRINTCLIENT}));
    EXPECT_EQ(Rec.Log.back().Wnd, child);
}

TEST_F(WinTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    Pump();
    TSurface* s = GetWindowSurface(top);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            s->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y));
    ScrollWindowEx(top, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_EQ(s->Pixel(5, 0), 0xFF00000Au);
    EXPECT_EQ(s->Pixel(5, 29), 0xFF000027u);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u, Rect(0, 30, 40, 40));
}

TEST_F(WinTest, HidingAChildRepaintsWhatItCovered) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = MakeChild(top, 10, 10, 20, 20, "Dark");
    Pump();
    TSurface* s = GetWindowSurface(top);
    EXPECT_EQ(s->Pixel(15, 15), Argb(GetSysColor(COLOR_3DDKSHADOW)));
    ShowWindow(child, SW_HIDE);
    Pump();
    EXPECT_EQ(s->Pixel(15, 15), Argb(GetSysColor(COLOR_WINDOW)));
    MoveWindow(child, 50, 50, 20, 20, TRUE);
    ShowWindow(child, SW_SHOW);
    Pump();
    EXPECT_EQ(s->Pixel(55, 55), Argb(GetSysColor(COLOR_3DDKSHADOW)));
}

TEST_F(WinTest, EraseNowErasesAtOnceAndLeavesThePaintQueued) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Rec.Log.clear();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ERASENOW);
    EXPECT_EQ(Rec.MessagesOf(top, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND}));
    Pump();
    EXPECT_EQ(Rec.MessagesOf(top, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));
}
