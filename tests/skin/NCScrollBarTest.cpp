// Skinned scroll bars on a headless window with the Default skin: the redirected scroll calls,
// geometry, painting, and the mouse on arrows, thumb and size grip.
#include <gtest/gtest.h>

#include "gdi/WinGlue.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinEngine.h"
#include "tests/platform/win/WinTestUtil.h"

extern "C" int HookCallerSetScrollInfo(HWND wnd, int bar, const SCROLLINFO* si, BOOL redraw);

namespace {

const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";

class NCScrollBarTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        InstallGdiWindowHooks();
        Engine.SetSkinFolder(DefaultSkin);
        ASSERT_TRUE(Engine.LoadSkinFile("SkinForm"));
        Bars = std::make_unique<TNCScrollBar>(nullptr, &Engine);
    }
    void TearDown() override {
        Bars.reset();
        WinTest::TearDown();
    }
    HWND Open(DWORD scrollStyle, bool grip = false) {
        Wnd = MakeTop(WS_POPUP | WS_VISIBLE | WS_BORDER | scrollStyle, 10, 10, 200, 150);
        Bars->SetAddSizeGrid(grip);
        Bars->AttachWindow(Wnd, TTrackThumb::Yes);
        Pump();
        return Wnd;
    }
    void SetRange(int bar, int max, int page) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = max;
        si.nPage = static_cast<UINT>(page);
        HookCallerSetScrollInfo(Wnd, bar, &si, TRUE);
    }
    // Screen point at a distance along the vertical bar.
    LPARAM AlongVert(int along) {
        TRect h, v, c;
        Bars->UpdateGeometry();
        Bars->GetScrollBarRects(h, v, c);
        RECT wr;
        GetWindowRect(Wnd, &wr);
        return MAKELPARAM(wr.Left + v.Left + v.Width() / 2, wr.Top + v.Top + along);
    }
    std::vector<int> ScrollCodes() const {
        std::vector<int> out;
        for (const TLogEntry& e : Rec.Log)
            if (e.Wnd == Wnd && e.Msg == WM_VSCROLL) out.push_back(LOWORD(e.WParam));
        return out;
    }
    std::vector<int> TrackPositions() const {
        std::vector<int> out;
        for (const TLogEntry& e : Rec.Log)
            if (e.Wnd == Wnd && e.Msg == WM_VSCROLL && LOWORD(e.WParam) == SB_THUMBTRACK)
                out.push_back(HIWORD(e.WParam));
        return out;
    }
    TFSSkinEngine Engine;
    std::unique_ptr<TNCScrollBar> Bars;
    HWND Wnd = nullptr;
};

TEST_F(NCScrollBarTest, ACallFromAnotherModuleRepaintsTheSkinnedBars) {
    Open(WS_VSCROLL);
    ASSERT_TRUE(Bars->Active());
    int before = Bars->RepaintCount();
    SetRange(SB_VERT, 99, 10);
    EXPECT_GT(Bars->RepaintCount(), before);
    // The skin's thumb colour is on the window; the plain bar's colour is not.
    TSurface* s = GetWindowSurface(Wnd);
    ASSERT_NE(s, nullptr);
    TRect h, v, c;
    Bars->GetScrollBarRects(h, v, c);
    int thumb = 0, plain = 0;
    COLORREF sys = GetSysColor(COLOR_SCROLLBAR);
    uint32_t plainPixel = ((sys & 0xFF) << 16) | (sys & 0xFF00) | ((sys >> 16) & 0xFF);
    for (int y = v.Top; y < v.Bottom; ++y)
        for (int x = v.Left; x < v.Right; ++x) {
            uint32_t p = s->Pixel(x, y) & 0xFFFFFF;
            thumb += p == 0xC1C7D0;
            plain += p == plainPixel;
        }
    EXPECT_GT(thumb, 20);
    EXPECT_EQ(plain, 0);
}

TEST_F(NCScrollBarTest, MetricsAndHitsAlongTheBar) {
    Open(WS_VSCROLL);
    SetRange(SB_VERT, 99, 10);
    Bars->UpdateGeometry();
    TRect h, v, c;
    Bars->GetScrollBarRects(h, v, c);
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_EQ(v.Width(), GetSystemMetrics(SM_CXVSCROLL));
    SendMessage(Wnd, WM_NCMOUSEMOVE, HTVSCROLL, AlongVert(1));
    const TNCScrollBar::TBar& b = Bars->Bar(1);
    EXPECT_TRUE(b.Scrollable);
    EXPECT_EQ(b.Track, v.Height() - 2 * b.ArrowSize);
    EXPECT_EQ(b.Thumb, std::max(MulDiv(10, b.Track, 100), 16));
    EXPECT_EQ(Bars->HitAlong(1, 0), SB_LINEUP);
    EXPECT_EQ(Bars->HitAlong(1, b.ArrowLength), SB_THUMBTRACK);
    EXPECT_EQ(Bars->HitAlong(1, b.ArrowLength + b.Thumb + 1), SB_PAGEDOWN);
    EXPECT_EQ(Bars->HitAlong(1, v.Height() - 1), SB_LINEDOWN);
    EXPECT_EQ(Bars->HitAlong(1, v.Height()), -1);
    EXPECT_EQ(Bars->HotPart(), sbpUp);
}

TEST_F(NCScrollBarTest, ARangeThatFitsThePageIsNotScrollableAndSwallowsClicks) {
    Open(WS_VSCROLL);
    SetRange(SB_VERT, 9, 10); // ten items, ten fit
    ShowScrollBar(Wnd, SB_VERT, TRUE);
    Rec.Log.clear();
    SendMessage(Wnd, WM_NCLBUTTONDOWN, HTVSCROLL, AlongVert(2));
    EXPECT_FALSE(Bars->Bar(1).Scrollable);
    EXPECT_TRUE(ScrollCodes().empty());
}

TEST_F(NCScrollBarTest, HoldingTheDownArrowRepeats) {
    Open(WS_VSCROLL);
    SetRange(SB_VERT, 99, 10);
    Rec.Log.clear();
    TRect h, v, c;
    Bars->GetScrollBarRects(h, v, c);
    SendMessage(Wnd, WM_NCLBUTTONDOWN, HTVSCROLL, AlongVert(v.Height() - 2));
    EXPECT_EQ(ScrollCodes(), std::vector<int>{SB_LINEDOWN});
    EXPECT_EQ(Bars->PressedPart(), sbpDown);
    SendMessage(Wnd, WM_TIMER, ScrollRepeatTimer, 0);
    SendMessage(Wnd, WM_TIMER, ScrollRepeatTimer, 0);
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    SendMessage(Wnd, WM_NCLBUTTONUP, HTVSCROLL, AlongVert(v.Height() - 2));
    EXPECT_EQ(Bars->PressedPart(), sbpNone);
    // Timers of other ids pass to the window.
    SendMessage(Wnd, WM_TIMER, 7, 0);
    EXPECT_EQ(Rec.Count(Wnd, WM_TIMER), 1u);
}

TEST_F(NCScrollBarTest, DraggingTheThumbToTheEndTracksUpToTheLastPage) {
    Open(WS_VSCROLL);
    SetRange(SB_VERT, 99, 10);
    int trackPosSeen = -1;
    Rec.Hook = [&](HWND w, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (w == Wnd && msg == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(w, SB_VERT, &si);
            trackPosSeen = si.nTrackPos;
        }
        return false;
    };
    const TNCScrollBar::TBar& b = Bars->Bar(1);
    Bars->UpdateGeometry();
    SendMessage(Wnd, WM_NCMOUSEMOVE, HTVSCROLL, AlongVert(1)); // metrics
    int thumbAt = b.ArrowLength + b.ThumbOffset + 2;
    LPARAM start = AlongVert(thumbAt);
    // The drag: halfway, then far past the end, then the release.
    for (int y : {40, 400}) {
        POINT p{GET_X_LPARAM(start), GET_Y_LPARAM(start) + y};
        ScreenToClient(Wnd, &p);
        PostMessage(Wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    }
    PostMessage(Wnd, WM_LBUTTONUP, 0, 0);
    Rec.Log.clear();
    SendMessage(Wnd, WM_NCLBUTTONDOWN, HTVSCROLL, start);
    std::vector<int> track = TrackPositions();
    ASSERT_EQ(track.size(), 2u);
    EXPECT_GT(track[0], 0);
    EXPECT_EQ(track[1], 99 - 10 + 1);
    EXPECT_EQ(trackPosSeen, 90);
    std::vector<int> codes = ScrollCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    EXPECT_FALSE(Bars->Tracking());
    EXPECT_NE(GetCapture(), Wnd);
}

TEST_F(NCScrollBarTest, TheSizeGripResizesAndEscapeEndsTheDrag) {
    Open(WS_VSCROLL, true);
    SetRange(SB_VERT, 99, 10);
    Bars->UpdateGeometry();
    TRect h, v, c;
    Bars->GetScrollBarRects(h, v, c);
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_EQ(c.Top, v.Bottom);
    RECT wr;
    GetWindowRect(Wnd, &wr);
    POINT at{wr.Left + c.Left + 2, wr.Top + c.Top + 2};
    PostMessage(Wnd, WM_NCMOUSEMOVE, HTBOTTOMRIGHT, MAKELPARAM(at.X + 30, at.Y + 20));
    PostMessage(Wnd, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessage(Wnd, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(at.X, at.Y));
    RECT after;
    GetWindowRect(Wnd, &after);
    EXPECT_EQ(after.Right - after.Left, wr.Right - wr.Left + 30);
    EXPECT_EQ(after.Bottom - after.Top, wr.Bottom - wr.Top + 20);
    EXPECT_NE(GetCapture(), Wnd);
}

TEST_F(NCScrollBarTest, WithoutTheSkinItemTheWindowKeepsItsOwnBars) {
    Bars->SetSkinName("NoSuchItem");
    Open(WS_VSCROLL);
    EXPECT_FALSE(Bars->Active());
    Rec.Log.clear();
    SetRange(SB_VERT, 99, 10);
    SendMessage(Wnd, WM_NCLBUTTONDOWN, HTVSCROLL, AlongVert(2));
    EXPECT_EQ(Rec.Count(Wnd, WM_NCLBUTTONDOWN), 1u); // reached the window's own procedure
}

} // namespace
