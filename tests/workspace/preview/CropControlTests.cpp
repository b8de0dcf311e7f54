// The crop frame over the preview view driven by injected mouse and keys, the display rectangle
// of each resize mode, and the view hosting the player's own window.
#include "PreviewTestUtil.h"

using namespace workspace;
using namespace previewtest;

namespace {

constexpr TRect Start{50, 50, 150, 130};

class CropTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        View->SetCropVisible(true);
        View->SetCropRect(Start);
        Pump();
    }
};

struct TMoveCase {
    TPoint Press, To;
    TRect Expected;
};

TEST_F(CropTest, SettingTheRectangleFiresNoChange) {
    EXPECT_EQ(ViewRect(), Start);
    EXPECT_EQ(View->GetCropRect(), Start);
    EXPECT_EQ(Changes, 0);
}

TEST_F(CropTest, DraggingInsideMovesTheFrameAndStaysInThePicture) {
    const TMoveCase cases[] = {
        {{60, 60}, {80, 70}, {70, 60, 170, 140}},
        {{60, 60}, {360, 60}, {299, 50, 399, 130}}, // right edge stops at the last column
        {{60, 60}, {-40, -40}, {0, 0, 100, 80}},
    };
    for (const TMoveCase& c : cases) {
        View->SetCropRect(Start);
        Changes = 0;
        Press(View, c.Press.X, c.Press.Y);
        TPoint to = Screen(View, c.To.X, c.To.Y);
        MoveTo(to);
        Release(to);
        EXPECT_EQ(ViewRect(), c.Expected) << c.To.X << "," << c.To.Y;
        EXPECT_EQ(View->GetCropRect(), c.Expected) << "without a player picture and view pixels agree";
        EXPECT_EQ(Changes, 1) << "one change per step";
        EXPECT_FALSE(View->GetCropControl()->Moving());
    }
}

TEST_F(CropTest, ADoubleClickOrAPressOutsideDoesNotMove) {
    Press(View, 60, 60);
    TPoint at = Screen(View, 60, 60);
    WinInjectMouseButton(TWinMouseButton::Left, false, at.X, at.Y);
    Press(View, 60, 60); // the second press of a double click
    MoveTo(Screen(View, 90, 90));
    Release(Screen(View, 90, 90));
    EXPECT_EQ(ViewRect(), Start);
    Press(View, 200, 200);
    MoveTo(Screen(View, 220, 220));
    Release(Screen(View, 220, 220));
    EXPECT_EQ(ViewRect(), Start);
    EXPECT_EQ(Changes, 0);
}

struct THandleCase {
    int Kind;
    int DX, DY;
    double Aspect;
    TRect Expected;
};

TEST_F(CropTest, DraggingAHandleResizesTheFrame) {
    const THandleCase cases[] = {
        {hkBottomRight, 10, 5, 0, {50, 50, 160, 135}},
        {hkTopLeft, 90, 0, 0, {50, 50, 150, 130}}, // a left edge never shrinks to the minimum
        {hkTop, 0, 70, 0, {50, 50, 150, 130}},
        {hkRight, -95, 0, 0, {50, 50, 66, 130}}, // a right edge may; the clamp gives 16 back
        {hkLeft, -100, 0, 0, {0, 50, 150, 130}}, // stops at the picture's left
        {hkBottom, 0, 400, 0, {50, 50, 150, 299}},
        {hkRight, 20, 0, 2.0, {50, 50, 170, 110}},    // the aspect sets the height
        {hkTop, 0, 10, 2.0, {30, 60, 170, 130}},      // the height sets the width about the centre
        {hkTopLeft, -10, 0, 2.0, {40, 75, 150, 130}}, // the bottom-right corner stays
    };
    for (const THandleCase& c : cases) {
        View->SetCropAspect(0);
        View->SetCropRect(Start);
        View->SetCropAspect(c.Aspect);
        Changes = 0;
        TMPVResizeHandler* h = View->GetCropControl()->Handle(c.Kind);
        Press(h, 3, 3);
        TPoint to = Screen(h, 3 + c.DX, 3 + c.DY);
        MoveTo(to);
        Release(to);
        EXPECT_EQ(ViewRect(), c.Expected) << "kind " << c.Kind;
        EXPECT_EQ(Changes, 1);
        EXPECT_FALSE(View->GetCropControl()->Resizing());
    }
}

TEST_F(CropTest, AfterTheFirstStepTheHandleFollowsTheMouse) {
    TMPVResizeHandler* h = View->GetCropControl()->Handle(hkBottomRight);
    Press(h, 3, 3);
    TPoint first = Screen(View, 160, 135), second = Screen(View, 170, 140);
    MoveTo(first);
    EXPECT_EQ(ViewRect(), (TRect{50, 50, 160, 135}));
    MoveTo(second);
    Release(second);
    EXPECT_EQ(ViewRect(), (TRect{50, 50, 173, 143}));
    EXPECT_EQ(h->BoundsRect().TopLeft(), (TPoint{170, 140}));
    EXPECT_EQ(Changes, 2);
}

TEST_F(CropTest, ArrowKeysMoveAndResizeWithCtrlAndShift) {
    View->SetFocus();
    ASSERT_TRUE(View->Focused());
    View->SetCropRect({0, 50, 100, 130});
    WinInjectKey(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(Changes, 1) << "Ctrl's own press is another key with Ctrl";
    WinInjectKey(VK_CONTROL, false);
    Pump();
    Changes = 0;
    Key(VK_LEFT, VK_CONTROL);
    EXPECT_EQ(ViewRect(), (TRect{0, 50, 100, 130})) << "nothing left of the client's first column";
    EXPECT_EQ(Changes, 0);
    View->SetCropRect({298, 50, 398, 130});
    Key(VK_RIGHT, VK_CONTROL);
    EXPECT_EQ(ViewRect(), (TRect{299, 50, 399, 130}));
    Key(VK_RIGHT, VK_CONTROL);
    EXPECT_EQ(ViewRect(), (TRect{299, 50, 399, 130})) << "stops at the view's width - 1";
    EXPECT_EQ(Changes, 1);
    Key('A', VK_CONTROL);
    EXPECT_EQ(Changes, 2) << "another key with Ctrl re-applies the frame";
    View->SetCropRect(Start);
    Key(VK_DOWN, VK_SHIFT);
    EXPECT_EQ(ViewRect(), (TRect{50, 50, 150, 131}));
    View->SetCropAspect(2.0);
    Key(VK_LEFT, VK_SHIFT);
    EXPECT_EQ(ViewRect(), (TRect{50, 50, 149, 100})) << "width 99 sets height round(49.5) = 50";
    EXPECT_EQ(Changes, 4);
}

TEST_F(CropTest, HidingTheFrameHidesItsParts) {
    TMPVCropControl* crop = View->GetCropControl();
    EXPECT_TRUE(crop->FrameLine(flTop)->Visible());
    EXPECT_EQ(crop->FrameLine(flTop)->BoundsRect(), (TRect{50, 50, 150, 51}));
    EXPECT_EQ(crop->Handle(hkTop)->BoundsRect(), (TRect{97, 47, 104, 54}));
    crop->SetHandlesVisible(false);
    EXPECT_FALSE(crop->Handle(hkTop)->Visible());
    View->SetCropVisible(false);
    EXPECT_FALSE(View->IsCropVisible());
    EXPECT_FALSE(crop->FrameLine(flTop)->Visible());
    crop->SetHandlesVisible(true);
    EXPECT_FALSE(crop->Handle(hkTop)->Visible()) << "handles show only with the frame";
}

TEST_F(ViewTest, TheStoredSizeShapesTheDisplayWithoutAPlayer) {
    EXPECT_EQ(View->GetDisplayRect(), (TRect{0, 0, 400, 300})) << "no player: the client area";
    View->SetInitialResizeMode(rmKeepAspect);
    View->SetVideoSize(640, 360);
    EXPECT_EQ(View->GetDisplayRect(), (TRect{0, 37, 400, 262}));
}

// ---- with a player ----------------------------------------------------------------------------

class PlayerViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(LoadPlayerWithManualClock());
        ClipFile = Clip();
        ASSERT_FALSE(ClipFile.empty());
        Player = std::make_unique<engine::TMediaPlayer>();
        ASSERT_TRUE(Player->OpenFile(ClipFile, 0, nullptr, nullptr));
        View->SetBounds(0, 0, 480, 300);
        View->SetPlayer(Player.get());
        Pump();
    }
    void TearDown() override {
        View->SetPlayer(nullptr);
        Player.reset();
        ViewTest::TearDown();
        engine::SetMediaLibraryFolder("");
    }
    std::string ClipFile;
    std::unique_ptr<engine::TMediaPlayer> Player;
};

TEST_F(PlayerViewTest, TheViewIsThePlayersWindow) {
    ASSERT_NE(View->View(), 0u);
    EXPECT_EQ(View->Handle(), Player->GetPlayerHwnd(View->View()));
    EXPECT_EQ(Player->SubclassedWindow(), Form->Handle()) << "the player hears its messages on the parent";
    char cls[64];
    GetClassName(View->Handle(), cls, sizeof cls);
    EXPECT_TRUE(GetClassLongPtr(View->Handle(), GCL_STYLE) & CS_DBLCLKS) << cls;
}

TEST_F(PlayerViewTest, EachResizeModeHasItsDisplayRectangle) {
    struct {
        int32_t Mode;
        int W, H;
        TRect Expected;
    } cases[] = {
        {rmStretch, 480, 300, {0, 0, 480, 300}},     {rmKeepAspect, 480, 300, {40, 0, 440, 300}},
        {rmWide, 480, 300, {0, 15, 480, 285}},       {rmStandard, 480, 300, {40, 0, 440, 300}},
        {rmLetterBox, 400, 400, {0, 50, 400, 350}},  {rmPanAndScan, 400, 400, {-66, 0, 467, 400}},
        {rmKeepAspect, 400, 400, {0, 50, 400, 350}},
    };
    for (const auto& c : cases) {
        View->SetBounds(0, 0, c.W, c.H);
        View->SetDisplayResizeMode(c.Mode);
        EXPECT_EQ(View->GetDisplayResizeMode(), c.Mode);
        EXPECT_EQ(View->GetDisplayRect(), c.Expected) << "mode " << c.Mode;
    }
}

TEST_F(PlayerViewTest, TheFrameMapsPicturePixelsToTheDisplay) {
    View->SetDisplayResizeMode(rmKeepAspect);
    View->SetCropVisible(true);
    View->SetCropRect({0, 0, 320, 240});
    EXPECT_EQ(ViewRect(), (TRect{40, 0, 439, 299}));
    EXPECT_EQ(View->GetCropRect(), (TRect{0, 0, 320, 240}));
    View->SetDisplayResizeMode(rmWide);
    EXPECT_EQ(ViewRect(), (TRect{0, 15, 479, 284})) << "a new mode places the frame again";
    View->SetDisplayResizeMode(rmKeepAspect);
    View->SetCropRect({80, 60, 240, 180});
    EXPECT_EQ(ViewRect(), (TRect{140, 75, 339, 224}));
    int notices = 0;
    struct TCounter {
        int* N;
        void Notify(engine::TMediaPlayer*) { ++*N; }
    } counter{&notices};
    Player->OnPlayerNotify = MakeEvent<&TCounter::Notify>(&counter);
    View->SetFocus();
    Key(VK_RIGHT, VK_CONTROL);
    EXPECT_EQ(ViewRect(), (TRect{141, 75, 340, 224}));
    EXPECT_EQ(View->GetCropRect(), (TRect{81, 60, 241, 180}));
    EXPECT_EQ(notices, 2) << "the player hears of each change (Ctrl's own press, then the arrow)";
    Player->OnPlayerNotify = {};
}

TEST_F(PlayerViewTest, ANewPlayerTakesTheFrameOverToItsWindow) {
    View->SetCropVisible(true);
    View->SetCropRect({80, 60, 240, 180});
    const uint32_t oldView = View->View();
    HWND oldWnd = View->Handle();
    TMPVFrameLine* line = View->GetCropControl()->FrameLine(flLeft);
    TRect lineBounds = line->BoundsRect();
    engine::TMediaPlayer second;
    ASSERT_TRUE(second.OpenFile(ClipFile, 0, nullptr, nullptr));
    View->SetPlayer(&second);
    EXPECT_NE(View->Handle(), oldWnd);
    EXPECT_EQ(View->Handle(), second.GetPlayerHwnd(View->View()));
    EXPECT_FALSE(IsWindow(oldWnd));
    EXPECT_EQ(Player->GetPlayerHwnd(oldView), nullptr) << "the old player let its view go";
    EXPECT_EQ(GetParent(line->Handle()), View->Handle());
    EXPECT_EQ(line->BoundsRect(), lineBounds);
    View->SetVideoSize(320, 240); // a new size makes a new window through the same player
    EXPECT_EQ(View->Handle(), second.GetPlayerHwnd(View->View()));
    EXPECT_EQ(GetParent(line->Handle()), View->Handle());
    View->SetPlayer(nullptr);
    EXPECT_EQ(View->View(), 0u);
}

TEST_F(PlayerViewTest, FullScreenBorrowsTheWindowAndGivesItBack) {
    HWND parent = GetParent(View->Handle());
    View->SetFullScreen(true);
    ASSERT_TRUE(View->FullScreen());
    HWND fs = View->FullScreenWindow();
    ASSERT_TRUE(fs);
    EXPECT_EQ(GetParent(View->Handle()), fs);
    RECT rc{};
    GetClientRect(View->Handle(), &rc);
    EXPECT_EQ(rc.Right, 1024);
    EXPECT_GE(rc.Bottom, 740) << "the work area at least";
    View->SetFullScreen(false);
    EXPECT_FALSE(IsWindow(fs));
    EXPECT_EQ(GetParent(View->Handle()), parent);
    EXPECT_EQ(View->BoundsRect(), (TRect{0, 0, 480, 300}));
}

} // namespace
