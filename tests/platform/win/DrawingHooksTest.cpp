// The seams the drawing layer fills: paint contexts, region handles, context fills.
#include "WinTestUtil.h"

namespace {

// Stand-ins for the drawing layer: a context remembers its target, a region is our rectangle list.
struct TFakeDC {
    HWND Wnd;
    TWinPaintTarget Target;
};
std::vector<TFakeDC*> gLiveDCs;
int gDeletedRegions = 0;
HRGN MakeRgn(const TWinRegion& r) {
    return reinterpret_cast<HRGN>(new TWinRegion(r));
}

class DrawingHooksTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        Saved = WinDCHooks();
        TWinDCHooks& h = WinDCHooks();
        h.CreatePaintDC = [](HWND w, const TWinPaintTarget& t) {
            auto* dc = new TFakeDC{w, t};
            gLiveDCs.push_back(dc);
            return reinterpret_cast<HDC>(dc);
        };
        h.ReleasePaintDC = [](HWND, HDC dc) {
            auto* f = reinterpret_cast<TFakeDC*>(dc);
            gLiveDCs.erase(std::find(gLiveDCs.begin(), gLiveDCs.end(), f));
            delete f;
        };
        h.RegionToRects = [](HRGN r, TWinRegion& out) {
            return out = *reinterpret_cast<TWinRegion*>(r), true;
        };
        h.DeleteRegion = [](HRGN r) {
            delete reinterpret_cast<TWinRegion*>(r);
            ++gDeletedRegions;
        };
        h.SetRegionRects = [](HRGN r, const TWinRegion& in) {
            return *reinterpret_cast<TWinRegion*>(r) = in, true;
        };
        gDeletedRegions = 0;
    }
    void TearDown() override {
        WinTest::TearDown();
        WinDCHooks() = Saved;
        EXPECT_TRUE(gLiveDCs.empty());
    }
    TWinDCHooks Saved;
};

} // namespace

TEST_F(DrawingHooksTest, BeginPaintHandsTheDrawingLayerTheUpdateArea) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    HWND child = MakeChild(top, 20, 30, 40, 40);
    Pump();
    TWinPaintTarget seen;
    HDC erasedWith = nullptr;
    Rec.Hook = [&](HWND w, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (w != child) return false;
        if (msg == WM_ERASEBKGND) erasedWith = reinterpret_cast<HDC>(wp);
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        seen = reinterpret_cast<TFakeDC*>(dc)->Target;
        EXPECT_EQ(erasedWith, dc);
        EndPaint(w, &ps);
        return true;
    };
    RECT r = Rect(5, 5, 15, 10);
    InvalidateRect(child, &r, TRUE);
    Pump();
    EXPECT_EQ(seen.Surface, GetWindowSurface(top));
    EXPECT_EQ(seen.Origin, Point(20, 30));
    EXPECT_EQ(seen.Clip.Bounds(), Rect(25, 35, 35, 40));
}

TEST_F(DrawingHooksTest, WindowContextsClipToAGivenScreenRegion) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100);
    HRGN rgn = MakeRgn(TWinRegion(Rect(90, 90, 110, 110))); // screen coordinates
    HDC dc = GetDCEx(top, rgn, DCX_WINDOW | DCX_INTERSECTRGN);
    ASSERT_TRUE(dc);
    EXPECT_EQ(reinterpret_cast<TFakeDC*>(dc)->Target.Clip.Bounds(), Rect(0, 0, 10, 10));
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    delete reinterpret_cast<TWinRegion*>(rgn);
    HDC client = GetDC(top);
    ASSERT_TRUE(client);
    EXPECT_EQ(reinterpret_cast<TFakeDC*>(client)->Target.Origin,
              Point(4, 4 + GetSystemMetrics(SM_CYCAPTION)));
    ReleaseDC(top, client);
    EXPECT_EQ(GetDC(nullptr), nullptr);
}

TEST_F(DrawingHooksTest, NonClientPaintWithARegionPaintsOnlyThere) {
    HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100);
    Pump();
    TSurface* s = GetWindowSurface(top);
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x)
            s->SetPixel(x, y, 0xFF123456u);
    HRGN rgn = MakeRgn(TWinRegion(Rect(100, 100, 150, 200))); // the left quarter, screen coordinates
    SendMessage(top, WM_NCPAINT, reinterpret_cast<WPARAM>(rgn), 0);
    EXPECT_NE(s->Pixel(10, 5), 0xFF123456u);
    EXPECT_EQ(s->Pixel(120, 5), 0xFF123456u);
    delete reinterpret_cast<TWinRegion*>(rgn);
}

TEST_F(DrawingHooksTest, SetWindowRgnTakesTheRegionAndGetWindowRgnCopiesIt) {
    HWND top = MakeTop(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetWindowRgn(top, MakeRgn(TWinRegion(Rect(0, 0, 30, 30))), TRUE);
    EXPECT_EQ(gDeletedRegions, 1);
    TWinRegion out;
    HRGN copy = MakeRgn(out);
    EXPECT_EQ(GetWindowRgn(top, copy), SIMPLEREGION);
    EXPECT_EQ(reinterpret_cast<TWinRegion*>(copy)->Bounds(), Rect(0, 0, 30, 30));
    delete reinterpret_cast<TWinRegion*>(copy);
    EXPECT_EQ(WindowFromPoint({50, 50}), nullptr);
}
