// The skinned radio button: exclusive groups, clicks by mouse and Space, accelerator, size, layout.
#include "controls/FSRadioButton.h"

#include "ControlsFixture.h"
#include "vcl/Panels.h"

namespace {
class TClicks : public TObject {
public:
    int Clicks = 0, Downs = 0;
    void Click(TObject*) { ++Clicks; }
    void Down(TObject*, TMouseButton, TShiftState, int, int) { ++Downs; }
};

class RadioButtonTest : public SkinnedControlTest {
protected:
    TFSRadioButton* Make(TWinControl* Parent, int Group, const std::string& Caption = "Option") {
        auto* b = new TFSRadioButton(Parent);
        b->SetParent(Parent);
        b->SetGroupIndex(Group);
        b->SetCaption(Caption);
        return b;
    }
};
} // namespace

TEST_F(RadioButtonTest, CheckingOneUnchecksItsGroupOnItsParentOnly) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* other = new TPanel(&form);
    other->SetParent(&form);
    TFSRadioButton* a = Make(panel, 1);
    TFSRadioButton* b = Make(panel, 1);
    TFSRadioButton* c = Make(panel, 1);
    TFSRadioButton* g2 = Make(panel, 2);
    TFSRadioButton* elsewhere = Make(other, 1);
    a->SetChecked(true);
    g2->SetChecked(true);
    elsewhere->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(c->Checked());
    EXPECT_TRUE(g2->Checked()) << "another group index";
    EXPECT_TRUE(elsewhere->Checked()) << "another parent";
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop()) << "only the checked button is a tab stop";
    c->Click();
    EXPECT_TRUE(c->Checked());
    EXPECT_FALSE(b->Checked());
}

TEST_F(RadioButtonTest, MouseAndSpaceCheckAndClickOnlyWhenUnchecked) {
    TForm form(nullptr);
    form.HandleNeeded();
    TFSRadioButton* a = Make(&form, 0);
    TFSRadioButton* b = Make(&form, 0);
    TClicks log;
    a->OnClick = MakeEvent<&TClicks::Click>(&log);
    a->OnMouseDown = MakeEvent<&TClicks::Down>(&log);
    b->SetChecked(true);
    a->Perform(WM_RBUTTONDOWN, MK_RBUTTON, At(3, 3));
    a->Perform(WM_RBUTTONUP, 0, At(3, 3));
    EXPECT_EQ(log.Downs, 0) << "a right press is ignored entirely";
    a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    EXPECT_TRUE(a->Pressed());
    a->Perform(WM_LBUTTONUP, 0, At(3, 3));
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(log.Clicks, 1);
    EXPECT_EQ(log.Downs, 1);
    a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    a->Perform(WM_LBUTTONUP, 0, At(3, 3));
    EXPECT_EQ(log.Clicks, 1) << "a checked button fires no click";
    a->Perform(CN_KEYDOWN, VK_SPACE, 0);
    a->Perform(CN_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(log.Clicks, 1) << "nor does Space on it";
    b->Perform(CN_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(b->Pressed());
    b->Perform(CN_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
}

TEST_F(RadioButtonTest, AcceleratorFocusesWithoutChecking) {
    TForm form(nullptr);
    form.HandleNeeded();
    TFSRadioButton* a = Make(&form, 0, "&PAL");
    form.Show();
    ASSERT_TRUE(a->CanFocus());
    EXPECT_EQ(a->Perform(CM_DIALOGCHAR, 'p', 0), 1);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(a->Perform(CM_DIALOGCHAR, 'x', 0), 0);
}

TEST_F(RadioButtonTest, AutoSizeFollowsGlyphAndCaption) {
    TFSRadioButton b(nullptr);
    b.SetSkinName("NoSuchItem");
    EXPECT_EQ(b.GlyphSize(), TSize(13, 13));
    b.SetCaption("NTSC");
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas m;
    m.SetHandle(dc);
    m.Font()->Assign(b.Font());
    TRect r(0, 0, 100, 17);
    DrawText(m.GetHandle(), "NTSC", &r, DT_CALCRECT);
    TSize text(r.Width(), r.Height());
    m.SetHandle(nullptr);
    DeleteDC(dc);
    EXPECT_EQ(b.Width(), 13 + 4 + text.cx + 1);
    EXPECT_EQ(b.Height(), std::max(text.cy + 2, 13));
    b.SetSkinName("RadioButton");
    EXPECT_EQ(b.GlyphSize(), TSize(14, 14));
    EXPECT_EQ(b.Width(), 14 + 4 + text.cx + 1);
}

TEST_F(RadioButtonTest, BottomLayoutPutsTheCaptionOnTheBottomEdge) {
    for (TAlignment a : {taRightJustify, taLeftJustify}) {
        TFSRadioButton b(nullptr);
        b.SetCaption("16:9");
        b.SetAutoSize(false);
        b.SetBounds(0, 0, 120, 40);
        b.SetAlignment(a);
        b.SetLayout(tlBottom);
        TBitmap bmp;
        PaintInto(b, bmp);
        EXPECT_EQ(b.CaptionRect().Bottom, 40) << a;
        if (a == taLeftJustify) {
            EXPECT_EQ(b.CaptionRect().Right, 120 - 14 - 4);
        } else {
            EXPECT_EQ(b.CaptionRect().Left, 14 + 4);
        }
    }
}

// The focus rectangle runs from the top of the control to its bottom, whatever the caption's
// height: on a 40 pixel button its dots lie on the first and the last row.
TEST_F(RadioButtonTest, FocusFrameSpansTheWholeHeight) {
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    TFSRadioButton* a = Make(&form, 0, "Option");
    a->SetAutoSize(false);
    a->SetBounds(10, 10, 150, 40);
    form.Show();
    a->SetFocus();
    ASSERT_TRUE(a->Focused());
    a->Perform(WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    TBitmap b;
    PaintInto(*a, b);
    auto inkOnRow = [&](int Y) {
        int ink = 0;
        for (int x = a->GlyphSize().cx; x < b.Width(); ++x)
            ink += PixelAt(b, x, Y) != 0xFFFFFFu && PixelAt(b, x, Y) != (ColorToRGB(a->Color()) & 0xFFFFFF);
        return ink;
    };
    EXPECT_GT(inkOnRow(0), 5) << "the frame's top edge";
    EXPECT_GT(inkOnRow(39), 5) << "the frame's bottom edge";
}
