// AnimateWindow's frames and end states, and the shape a colour key gives a layered window.
#include "WinTestUtil.h"

namespace {
struct TAnimated : WinTest {
    void TearDown() override {
        WinSetAnimations(true);
        WinTest::TearDown();
    }
    // Widths of the window region seen at each paint.
    std::vector<int> Widths;
    void WatchPaints() {
        Rec.Hook = [this](HWND w, UINT msg, WPARAM, LPARAM, LRESULT&) {
            TWinRegion r;
            if (msg == WM_PAINT && GetWindowRegion(w, r)) Widths.push_back(r.Bounds().Width());
            return false;
        };
    }
};
} // namespace

TEST_F(TAnimated, SlideRevealsTheWindowFrameByFrameAndEndsWhole) {
    HWND w = MakeTop(WS_POPUP, 100, 100, 200, 100);
    WatchPaints();
    ASSERT_TRUE(AnimateWindow(w, 200, AW_SLIDE | AW_HOR_POSITIVE));
    EXPECT_TRUE(IsWindowVisible(w));
    ASSERT_GE(Widths.size(), 3u);
    EXPECT_TRUE(std::is_sorted(Widths.begin(), Widths.end())) << "the shown part grows";
    EXPECT_LT(Widths.front(), 200);
    TWinRegion r;
    EXPECT_FALSE(GetWindowRegion(w, r)) << "the window ends without a region";
    EXPECT_FALSE(AnimateWindow(w, 200, AW_SLIDE | AW_HOR_POSITIVE)) << "already shown";
    EXPECT_TRUE(AnimateWindow(w, 5000, AW_HIDE | AW_CENTER)) << "a long time is bounded";
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(TAnimated, BlendKeepsTheOpacityAndAnimationsCanBeSwitchedOff) {
    HWND w = MakeTop(WS_POPUP, 100, 100, 200, 100, "Recorder", WS_EX_LAYERED);
    SetLayeredWindowAttributes(w, 0, 200, LWA_ALPHA);
    ASSERT_TRUE(AnimateWindow(w, 100, AW_BLEND));
    Byte alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    ASSERT_TRUE(AnimateWindow(w, 100, AW_BLEND | AW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));

    WinSetAnimations(false);
    WatchPaints();
    ASSERT_TRUE(AnimateWindow(w, 300, AW_SLIDE | AW_VER_NEGATIVE));
    EXPECT_TRUE(Widths.empty()) << "shown at once";
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(WinTest, ColorKeyMakesHolesOfTheKeyPixels) {
    HWND w = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 60, 40, "Recorder", WS_EX_LAYERED);
    TWinPaintTarget t;
    ASSERT_TRUE(GetWindowPaintTarget(w, TWinArea::Window, t));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            t.Surface->SetPixel(x, y, (x >= 10 && x < 30 && y >= 5 && y < 25) ? 0xFF123456 : 0xFFFF00FF);
    ASSERT_TRUE(SetLayeredWindowAttributes(w, RGB(255, 0, 255), 0, LWA_COLORKEY));
    TWinRegion shape;
    ASSERT_TRUE(WinColorKeyShape(w, shape));
    EXPECT_EQ(shape.Bounds(), TRect(10, 5, 30, 25));
    EXPECT_FALSE(shape.Contains({5, 5}));
    SetLayeredWindowAttributes(w, 0, 255, LWA_ALPHA);
    EXPECT_FALSE(WinColorKeyShape(w, shape)) << "no key, no holes";
    HWND plain = MakeTop(WS_POPUP, 0, 0, 10, 10);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 0, LWA_COLORKEY)) << "only layered windows";
}
