// The disc capacity gauge: scale, ticks and bar layout for single and dual layer, hints, drawing.
#include "controls/FSGaugeBar.h"

#include "ControlsFixture.h"

namespace {
class GaugeBarTest : public SkinnedControlTest {};
} // namespace

TEST_F(GaugeBarTest, ScaleAndLayoutForSingleAndDualLayer) {
    struct TCase {
        int Width;
        TGaugeMode Mode;
        int Position;
        int Scale, MBPerPixel, Step, Spacing;
        int UsedRight, OverLeft, OverRight; // OverRight 0: no over bar
        int Mark;                           // the mark of the mode
    } cases[] = {
        {200, GMD5, 0, 5000, 25, 250, 10, 0, 0, 0, 179},
        {635, GMD5, 5600, 6350, 10, 250, 25, 448, 448, 560, 448},
        {635, GMD9, 5600, 9525, 15, 250, 16, 358, 0, 0, 522},
        {200, GMD9, 20000, 22200, 111, 2000, 18, 73, 73, 180, 73},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width * 100000 + c.Position);
        TFSGaugeBar g(nullptr);
        g.SetBounds(0, 0, c.Width, 16);
        g.SetGaugeMode(c.Mode);
        g.SetPosition(c.Position);
        EXPECT_EQ(g.Scale(), c.Scale);
        EXPECT_EQ(g.MBPerPixel(), c.MBPerPixel);
        EXPECT_EQ(g.TickStep(), c.Step);
        EXPECT_EQ(g.TickSpacing(), c.Spacing);
        g.Layout();
        EXPECT_EQ(g.UsedRect().Right, c.UsedRight);
        if (c.OverRight) {
            EXPECT_EQ(g.OverRect(), Rect(c.OverLeft, 0, c.OverRight, 16));
        } else {
            EXPECT_TRUE(g.OverRect().IsEmpty());
        }
        EXPECT_EQ(c.Mode == GMD5 ? g.D5MarkX() : g.D9MarkX(), c.Mark);
    }
}

TEST_F(GaugeBarTest, TicksAreTenPixelsApartAtLeast) {
    TFSGaugeBar g(nullptr);
    g.SetBounds(0, 0, 100, 16);
    g.SetPosition(9000); // scale (9900 div 100 + 1) x 100 = 10000, 100 MB per pixel
    EXPECT_EQ(g.MBPerPixel(), 100);
    EXPECT_EQ(g.TickStep(), 1000);
    EXPECT_EQ(g.TickSpacing(), 10);
    g.Layout();
    ASSERT_EQ(g.Ticks().size(), 10u);
    EXPECT_EQ(g.Ticks()[3].X, 30);
    EXPECT_EQ(g.Ticks()[3].MB, 3000);
}

TEST_F(GaugeBarTest, NarrowOrEmptyGaugesDoNotDivideByZero) {
    TFSGaugeBar g(nullptr);
    TBitmap b;
    for (int w : {1, 5, 9}) {
        g.SetBounds(0, 0, w, 16);
        g.Layout();
        EXPECT_EQ(g.Ticks().size(), 1u) << w;
        PaintInto(g, b);
    }
    g.SetBounds(0, 0, 0, 16);
    EXPECT_EQ(g.Scale(), 0);
    g.Layout();
    EXPECT_TRUE(g.Ticks().empty());
    g.SetPosition(100);
}

TEST_F(GaugeBarTest, HintFollowsTheBarUnderTheMouse) {
    TFSGaugeBar g(nullptr);
    g.SetBounds(0, 0, 635, 16);
    g.SetPosition(5600);
    g.SetD5Hint("used");
    g.SetOutHint("over");
    g.Layout();
    g.Perform(WM_MOUSEMOVE, 0, At(100, 5));
    EXPECT_EQ(g.Hint(), "used");
    g.Perform(WM_MOUSEMOVE, 0, At(500, 5));
    EXPECT_EQ(g.Hint(), "over");
    g.Perform(WM_MOUSEMOVE, 0, At(600, 5));
    EXPECT_EQ(g.Hint(), "over") << "an empty bar hint keeps the previous one";
    g.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(g.Hint(), "");
}

TEST_F(GaugeBarTest, PlainLookDrawsGreenAndRedBarsAndTheMark) {
    TFSGaugeBar g(nullptr);
    g.SetSkinName("NoSuchItem");
    ASSERT_EQ(g.SkinPart(), nullptr);
    g.SetBounds(0, 0, 635, 30);
    g.SetPosition(5600);
    g.SetD5LineColor(clRed);
    TBitmap b;
    PaintInto(g, b);
    EXPECT_EQ(PixelAt(b, 0, 27), 0x00BE00u) << "the used shade starts at green 190";
    EXPECT_EQ(PixelAt(b, 449, 27), 0xBF0101u) << "the over shade starts at red 190, one pixel per column";
    EXPECT_EQ(PixelAt(b, 600, 27), 0x000000u) << "the bar background is BarColor";
    EXPECT_EQ(PixelAt(b, 448, 20), 0xFF0000u) << "the single-layer mark";
    TFSGaugeBar skinned(nullptr);
    EXPECT_NE(skinned.SkinPart(), nullptr);
    skinned.SetPosition(2000);
    PaintInto(skinned, b);
}
