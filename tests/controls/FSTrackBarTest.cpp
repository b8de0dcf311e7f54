// The video track bar: range and cut rules, positions and markers from the mouse, events, ticks.
#include "controls/FSTrackBar.h"

#include <string>
#include <vector>

#include "ControlsFixture.h"

namespace {
class TRecorder : public TObject {
public:
    std::vector<std::string> Log;
    void Changing(TObject*) { Log.push_back("Changing"); }
    void Change(TObject*) { Log.push_back("Change"); }
    void TrackDown(TObject*) { Log.push_back("TrackDown"); }
    void TrackUp(TObject*) { Log.push_back("TrackUp"); }
    void CutDown(TObject*) { Log.push_back("CutDown"); }
    void CutUp(TObject*) { Log.push_back("CutUp"); }
    void CutChanging(TFSVideoTrackBar*, TCutPointer P) {
        Log.push_back(P == cpCutStart ? "StartChanging" : "EndChanging");
    }
    void CutChange(TFSVideoTrackBar*, TCutPointer P) {
        Log.push_back(P == cpCutStart ? "StartChange" : "EndChange");
    }
    std::vector<int> Ticks;
    bool Tick(TFSVideoTrackBar*, const TPoint&, int, int Index) {
        Ticks.push_back(Index);
        return false;
    }
    void Attach(TFSVideoTrackBar& B) {
        B.OnChanging = MakeEvent<&TRecorder::Changing>(this);
        B.OnChange = MakeEvent<&TRecorder::Change>(this);
        B.OnTrackButtonDown = MakeEvent<&TRecorder::TrackDown>(this);
        B.OnTrackButtonUp = MakeEvent<&TRecorder::TrackUp>(this);
        B.OnCutButtonDown = MakeEvent<&TRecorder::CutDown>(this);
        B.OnCutButtonUp = MakeEvent<&TRecorder::CutUp>(this);
        B.OnCutRangeChanging = MakeEvent<&TRecorder::CutChanging>(this);
        B.OnCutRangeChange = MakeEvent<&TRecorder::CutChange>(this);
    }
};

using Log = std::vector<std::string>;
class TrackBarTest : public SkinnedControlTest {};
} // namespace

TEST_F(TrackBarTest, StartsWithItsDefaultsAndTheSkinsFourParts) {
    TFSVideoTrackBar bar(nullptr);
    EXPECT_EQ(bar.Width(), 360);
    EXPECT_EQ(bar.Height(), 24);
    EXPECT_EQ(bar.SkinName(), "VideoTrackBar");
    ASSERT_NE(bar.SkinItem(), nullptr);
    EXPECT_EQ(bar.SliderRect(), Rect(0, 5, 14, 19)) << "slider part is 14 x 14 at 5";
    bar.SetSkinName("NoSuchItem");
    EXPECT_EQ(bar.SkinItem(), nullptr);
    EXPECT_TRUE(bar.SliderRect().IsEmpty());
}

TEST_F(TrackBarTest, CutAndRangeRules) {
    TFSVideoTrackBar bar(nullptr);
    TRecorder r;
    r.Attach(bar);
    bar.SetCutEndPos(80);
    bar.SetCutStartPos(-5);
    EXPECT_EQ(bar.CutStartPos(), 0) << "below Min is ignored, not clamped";
    bar.SetCutStartPos(90);
    EXPECT_EQ(bar.CutStartPos(), 80) << "above the end it becomes the end";
    bar.SetCutStartPos(20);
    bar.SetCutEndPos(200);
    EXPECT_EQ(bar.CutEndPos(), 80) << "above Max is ignored";
    bar.SetCutEndPos(10);
    EXPECT_EQ(bar.CutEndPos(), 20) << "below the start it becomes the start";
    bar.SetCutEndPos(80);

    r.Log.clear();
    bar.SetCutRangeSlide(true);
    EXPECT_EQ(bar.Position(), 20);
    bar.SetCutStartPos(30);
    EXPECT_EQ(bar.Position(), 30);
    EXPECT_EQ(r.Log, (Log{"Changing", "Changing", "StartChanging"}))
        << "Position follows before the cut event";
    r.Log.clear();
    bar.SetPosition(30);
    EXPECT_TRUE(r.Log.empty()) << "the current value fires nothing";

    bar.SetMax(50);
    EXPECT_EQ(bar.CutEndPos(), 50);
    bar.SetMax(40);
    bar.SetMin(45);
    EXPECT_EQ(bar.Min(), 0) << "Min above Max is ignored";
}

TEST_F(TrackBarTest, MinIsSetBeforeTheCutStartWhenAFormLoads) {
    TFSVideoTrackBar bar(nullptr);
    const TPropInfo* min = GetPropInfo(&bar, "Min");
    const TPropInfo* start = GetPropInfo(&bar, "CutStartPos");
    ASSERT_TRUE(min && start);
    EXPECT_LT(min, start) << "published order";
    bar.SetMin(-100);
    bar.SetCutStartPos(-100);
    EXPECT_EQ(bar.CutStartPos(), -100);
}

TEST_F(TrackBarTest, SliderDragFollowsTheMouseAndReportsItsEnd) {
    TFSVideoTrackBar bar(nullptr); // 360 wide: the slider centre follows the mouse over 346 pixels
    bar.SetMax(346);
    TRecorder r;
    r.Attach(bar);
    bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(107, 10));
    EXPECT_EQ(bar.Position(), 100) << "a press on the track jumps there";
    EXPECT_TRUE(bar.SliderDown());
    bar.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(207, 10));
    EXPECT_EQ(bar.Position(), 200);
    bar.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(500, 10));
    EXPECT_EQ(bar.Position(), 346) << "past the right edge is Max";
    bar.Perform(WM_LBUTTONUP, 0, At(500, 10));
    EXPECT_FALSE(bar.SliderDown());
    EXPECT_EQ(r.Log, (Log{"TrackDown", "Changing", "Changing", "Changing", "TrackUp", "Change"}));

    r.Log.clear();
    TRect s = bar.SliderRect();
    bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(s.Left + 2, 10));
    bar.Perform(WM_LBUTTONUP, 0, At(s.Left + 2, 10));
    EXPECT_EQ(r.Log, (Log{"TrackDown", "TrackUp", "Change"})) << "a release in place still ends the drag";
}

// The keys a focused bar takes, each a short drag: a line is a fiftieth of the range, a page a
// tenth; other keys are left to the form.
TEST_F(TrackBarTest, KeysMoveTheSliderAsAShortDragDoes) {
    TFSVideoTrackBar bar(nullptr);
    bar.SetMax(200);
    TRecorder r;
    r.Attach(bar);
    struct TCase {
        WPARAM Key;
        int To;
    };
    for (TCase c : {TCase{VK_RIGHT, 104}, TCase{VK_UP, 104}, TCase{VK_LEFT, 96}, TCase{VK_DOWN, 96},
                    TCase{VK_PRIOR, 120}, TCase{VK_NEXT, 80}, TCase{VK_HOME, 0}, TCase{VK_END, 200}}) {
        bar.SetPosition(100);
        r.Log.clear();
        EXPECT_EQ(bar.Perform(CN_KEYDOWN, c.Key), 1) << c.Key;
        EXPECT_EQ(bar.Position(), c.To) << c.Key;
        EXPECT_EQ(r.Log, (Log{"TrackDown", "Changing", "TrackUp", "Change"})) << c.Key;
    }
    EXPECT_EQ(bar.Perform(CN_KEYDOWN, VK_RETURN), 0);
    bar.SetMax(3);
    bar.SetPosition(1);
    bar.Perform(CN_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(bar.Position(), 2) << "a short range still moves by one";
    bar.SetSlideVisible(false);
    EXPECT_FALSE(bar.TakesTabFocus()) << "no stop without a slider to show";
    EXPECT_EQ(bar.Perform(CN_KEYDOWN, VK_RIGHT), 0);
}

TEST_F(TrackBarTest, MarkerDragsMoveTheCutRange) {
    TFSVideoTrackBar bar(nullptr); // markers are 8 wide: the left edge follows over 352 pixels
    bar.SetMax(352);
    bar.SetShowCuts(true);
    bar.SetCutEndPos(352);
    bar.SetCutStartPos(100);
    TRecorder r;
    r.Attach(bar);
    EXPECT_EQ(bar.CutStartRect(), Rect(100, 5, 108, 19));
    bar.SetPosition(300); // keep the slider away from the marker
    r.Log.clear();
    bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(103, 10));
    bar.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(150, 10));
    EXPECT_EQ(bar.CutStartPos(), 150);
    EXPECT_TRUE(bar.CutStartHot() == false);
    bar.Perform(WM_LBUTTONUP, 0, At(150, 10));
    EXPECT_EQ(r.Log, (Log{"CutDown", "StartChanging", "StartChange", "CutUp"}));

    r.Log.clear();
    TRect e = bar.CutEndRect();
    bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(e.Left + 1, 10));
    bar.Perform(WM_LBUTTONUP, 0, At(e.Left + 1, 10));
    EXPECT_EQ(r.Log, (Log{"CutDown", "CutUp"})) << "no move, no cut change";
    EXPECT_EQ(bar.Position(), 300) << "a marker press leaves the slider";
}

TEST_F(TrackBarTest, EmptyRangeAndZeroWidthDoNotDivideByZero) {
    TFSVideoTrackBar bar(nullptr);
    bar.SetMax(0); // Max = Min
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_EQ(bar.SliderRect().Left, 0);
    bar.SetShowTicks(true);
    bar.SetShowCuts(true);
    TBitmap b;
    PaintInto(bar, b);
    bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(200, 10));
    bar.Perform(WM_LBUTTONUP, 0, At(200, 10));
    EXPECT_EQ(bar.Position(), 0);
    bar.SetMax(100);
    bar.SetBounds(0, 0, 10, 24); // narrower than the slider
    EXPECT_EQ(bar.SliderValueAt(5), 0);
    bar.SetSkinName("NoSuchItem");
    bar.SetBounds(0, 0, 2, 24);
    EXPECT_EQ(bar.SliderValueAt(1), 0);
    PaintInto(bar, b);
}

TEST_F(TrackBarTest, TicksFallOnMultiplesOfTheStep) {
    TFSVideoTrackBar bar(nullptr);
    bar.SetMin(-100);
    bar.SetMax(100);
    bar.SetTickStep(20);
    bar.SetTickStep(0);
    EXPECT_EQ(bar.TickStep(), 20) << "below 1 is ignored";
    bar.SetShowTicks(true);
    bar.SetTickStyle(tkOwnerDraw);
    TRecorder r;
    bar.OnDrawTick = MakeEvent<&TRecorder::Tick>(&r);
    TBitmap b;
    PaintInto(bar, b);
    EXPECT_EQ(r.Ticks, (std::vector<int>{-100, -80, -60, -40, -20, 0, 20, 40, 60, 80, 100}));
}

TEST_F(TrackBarTest, PaintsTheCutRangeLineOnlyForAPartialRange) {
    TFSVideoTrackBar bar(nullptr);
    bar.SetShowCuts(true);
    bar.SetSlideVisible(false);
    bar.SetCutEndPos(100);
    TBitmap b;
    PaintInto(bar, b);
    const int y = 12; // the markers' middle row
    EXPECT_NE(PixelAt(b, 180, y), 0x0000FFu) << "whole range: no line";
    bar.SetCutStartPos(20);
    bar.SetCutEndPos(80);
    PaintInto(bar, b);
    EXPECT_EQ(PixelAt(b, 180, y), 0x0000FFu) << "the range line in blue ($FF0000 is BGR)";
    bar.SetCutRangeColor(clNone);
    PaintInto(bar, b);
    EXPECT_NE(PixelAt(b, 180, y), 0x0000FFu);
}
