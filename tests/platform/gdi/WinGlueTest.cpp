#include <gtest/gtest.h>

#include "gdi/Gdi.h"
#include "gdi/WinGlue.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

namespace {
// A shown top-level window with the default frame, its frame painted (the layer started
// headless with the drawing hooks).
HWND MakeFramedWindow(const char* title) {
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProc(w, m, wp, lp); };
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "FramedTest";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "FramedTest", title, WS_OVERLAPPEDWINDOW, 10, 10, 300, 120, nullptr, nullptr, nullptr,
                            nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    SendMessage(w, WM_NCPAINT, 1, 0);
    return w;
}
} // namespace

TEST(WinGlue, PaintContextsAndRegionsForTheWindowLayer) {
    InstallGdiWindowHooks();
    TWinDCHooks& h = WinDCHooks();
    ASSERT_NE(h.CreatePaintDC, nullptr);
    TWinRegion w;
    w.Add(TRect{0, 0, 4, 4});
    w.Add(TRect{6, 0, 8, 2});
    HRGN r = h.RegionFromRects(w);
    TWinRegion back;
    ASSERT_TRUE(h.RegionToRects(r, back));
    EXPECT_TRUE(back == w);
    h.DeleteRegion(r);
    // A paint context at origin (2, 3) of a buffer, clipped in buffer coordinates.
    TSurface s(10, 10);
    TWinPaintTarget t;
    t.Surface = &s;
    t.Origin = {2, 3};
    t.Clip = TWinRegion(TRect{2, 3, 5, 6});
    HDC dc = h.CreatePaintDC(nullptr, t);
    ASSERT_NE(dc, nullptr);
    h.FillDCRect(dc, TRect{0, 0, 100, 100}, RGB(255, 0, 0));
    EXPECT_EQ(s.Pixel(2, 3), 0x00FF0000u);
    EXPECT_EQ(s.Pixel(4, 5), 0x00FF0000u);
    EXPECT_EQ(s.Pixel(5, 5), 0u);
    EXPECT_EQ(s.Pixel(1, 3), 0u);
    h.ReleasePaintDC(nullptr, dc);
}

// The default caption shows the window's title in the caption text colour.
TEST(WinGlue, DefaultCaptionDrawsTheTitle) {
    WinStartup(TWinBackendKind::Headless);
    InstallGdiWindowHooks();
    auto countTitlePixels = [](const char* title) {
        HWND w = MakeFramedWindow(title);
        TSurface* s = GetWindowSurface(w);
        int found = 0;
        uint32_t text = GetSysColor(COLOR_CAPTIONTEXT);
        uint32_t want = ((text & 0xFF) << 16) | (text & 0xFF00) | ((text >> 16) & 0xFF);
        int top = GetSystemMetrics(SM_CYFRAME);
        int bottom = top + GetSystemMetrics(SM_CYCAPTION);
        for (int y = top; s && y < bottom && y < s->Height(); ++y)
            for (int x = 0; x < 150; ++x)
                if ((s->Pixel(x, y) & 0xFFFFFF) == want) ++found;
        DestroyWindow(w);
        return found;
    };
    EXPECT_GT(countTitlePixels("Video Converter"), 20);
    EXPECT_EQ(countTitlePixels(""), 0);
    WinShutdown();
}

TEST(WinGlue, DefaultCaptionButtonsCarryMarks) {
    WinStartup(TWinBackendKind::Headless);
    InstallGdiWindowHooks();
    HWND w = MakeFramedWindow("");
    // Mark pixels (button text colour) over each button, found by its hit code.
    auto markPixels = [&](int hit) {
        TSurface* s = GetWindowSurface(w);
        uint32_t text = GetSysColor(COLOR_BTNTEXT);
        uint32_t want = ((text & 0xFF) << 16) | (text & 0xFF00) | ((text >> 16) & 0xFF);
        RECT wr;
        GetWindowRect(w, &wr);
        int found = 0;
        for (int y = 0; s && y < 40; ++y)
            for (int x = 0; x < s->Width(); ++x)
                if (SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(wr.Left + x, wr.Top + y)) == hit &&
                    (s->Pixel(x, y) & 0xFFFFFF) == want)
                    ++found;
        return found;
    };
    const int close = markPixels(HTCLOSE), max = markPixels(HTMAXBUTTON), min = markPixels(HTMINBUTTON);
    EXPECT_GT(close, 10);
    EXPECT_GT(max, 10);
    EXPECT_GT(min, 4);
    EXPECT_NE(close, max);
    ShowWindow(w, SW_MAXIMIZE);
    SendMessage(w, WM_NCPAINT, 1, 0);
    EXPECT_GT(markPixels(HTMAXBUTTON), 10);
    EXPECT_NE(markPixels(HTMAXBUTTON), max); // the restore mark
    DestroyWindow(w);
    WinShutdown();
}
