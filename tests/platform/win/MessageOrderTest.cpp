// The order of the messages a window gets when shown, resized, painted and closed.
#include "WinTestUtil.h"

namespace {
const std::vector<UINT> kLifecycle = {
    WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
    WM_SETFOCUS,   WM_KILLFOCUS,         WM_GETMINMAXINFO,    WM_NCCALCSIZE,  WM_SIZE,       WM_MOVE,
    WM_PAINT,      WM_NCPAINT,           WM_ERASEBKGND,       WM_CLOSE,       WM_DESTROY,    WM_NCDESTROY,
    WM_CREATE,     WM_NCCREATE};
}

TEST_F(WinTest, CreateSendsCreationMessagesInOrder) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    ASSERT_TRUE(w);
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
}

TEST_F(WinTest, ShowResizeAndCloseKeepTheirOrder) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    Rec.Log.clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP,
                                 WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    Rec.Log.clear();
    Pump();
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));

    Rec.Log.clear();
    SetWindowPos(w, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED,
                                 WM_SIZE}));
    RECT cr;
    GetClientRect(w, &cr);
    EXPECT_EQ(cr.Width(), 400 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(cr.Height(), 250 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    Rec.Log.clear();
    Pump();
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));

    Rec.Log.clear();
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(Rec.MessagesOf(w, kLifecycle),
              (std::vector<UINT>{WM_CLOSE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
                                 WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WinTest, ParentIsDestroyedBeforeItsChildrenAndFreedAfterThem) {
    HWND top = MakeTop(WS_POPUP, 0, 0, 100, 100);
    HWND child = MakeChild(top, 0, 0, 10, 10);
    Rec.Log.clear();
    DestroyWindow(top);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const TLogEntry& e : Rec.Log)
        if (e.Msg == WM_DESTROY || e.Msg == WM_NCDESTROY) seen.push_back({e.Wnd, e.Msg});
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                        {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WinTest, MinimizeMaximizeRestore) {
    HWND w = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, Rect(-4, -4, 1024 + 4, 740 + 4)); // the work area plus the frame
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, Rect(50, 60, 350, 260));
}
