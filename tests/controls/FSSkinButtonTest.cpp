// The speed button's groups, toggling and press tracking, and the associate button's repeat.
#include "controls/FSSkinButton.h"
#include "ControlsFixture.h"

namespace {
struct TCount {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
};
struct TSpeedForm {
    TForm Form{nullptr};
    TFSSkinButton* B[3];
    TCount Count;
    TSpeedForm(bool Exclusive, int Group) {
        Form.SetBounds(50, 50, 300, 200);
        for (int i = 0; i < 3; ++i) {
            B[i] = new TFSSkinButton(&Form);
            B[i]->SetBounds(10 + i * 80, 10, 75, 25);
            B[i]->SetParent(&Form);
            B[i]->SetSkinName("Button");
            B[i]->SetExclusive(Exclusive);
            B[i]->SetGroupIndex(Group);
            B[i]->OnClick = MakeEvent<&TCount::Click>(&Count);
        }
        Form.Show();
        Application->ProcessMessages();
    }
    void ClickOn(int I) {
        TPoint p = B[I]->ClientToScreen(TPoint(5, 5));
        VclTestClick(p.X, p.Y);
        Application->ProcessMessages();
    }
};
} // namespace

TEST_F(SkinnedControlTest, SpeedButtonsInAGroupReleaseEachOther) {
    TSpeedForm f(true, 1);
    f.ClickOn(0);
    EXPECT_TRUE(f.B[0]->Down());
    f.ClickOn(1);
    EXPECT_TRUE(f.B[1]->Down());
    EXPECT_FALSE(f.B[0]->Down()) << "the other button of the group goes up";
    EXPECT_EQ(f.B[0]->State(), bsUp);
    f.ClickOn(1);
    EXPECT_TRUE(f.B[1]->Down()) << "clicking the down button again keeps it down";
    EXPECT_EQ(f.Count.Clicks, 3);
}

TEST_F(SkinnedControlTest, SpeedButtonTogglesAloneAndPlainButtonsNeverStayDown) {
    TSpeedForm exclusive(true, 0);
    exclusive.ClickOn(0);
    EXPECT_TRUE(exclusive.B[0]->Down());
    exclusive.ClickOn(0);
    EXPECT_FALSE(exclusive.B[0]->Down());
    TSpeedForm plain(false, 0);
    plain.ClickOn(2);
    EXPECT_FALSE(plain.B[2]->Down());
    EXPECT_EQ(plain.B[2]->State(), bsUp);
    // Press, move out, release: the state follows the mouse and nothing clicks.
    TPoint in = plain.B[2]->ClientToScreen(TPoint(5, 5));
    TPoint out = plain.B[2]->ClientToScreen(TPoint(5, 100));
    VclTestMouseMove(in.X, in.Y);
    VclTestButton(true, in.X, in.Y);
    Pump();
    EXPECT_EQ(plain.B[2]->State(), bsDown);
    VclTestMouseMove(out.X, out.Y);
    Pump();
    EXPECT_EQ(plain.B[2]->State(), bsUp);
    VclTestButton(false, out.X, out.Y);
    Pump();
    EXPECT_EQ(plain.Count.Clicks, 1);
    plain.B[0]->SetMargin(-2);
    EXPECT_EQ(plain.B[0]->Margin(), 4) << "margins below -1 are refused";
}

TEST_F(SkinnedControlTest, AssociateButtonRepeatsWhileHeld) {
    TForm form(nullptr);
    form.SetBounds(50, 50, 200, 100);
    auto* a = new TAssociateSkinButton(&form);
    a->SetParent(&form);
    a->SetBounds(10, 10, 16, 16);
    a->RepeatClk = true;
    a->SetCaptionKind(TAssociateSkinButton::ckClose);
    TCount count;
    a->OnClick = MakeEvent<&TCount::Click>(&count);
    form.Show();
    Pump();
    EXPECT_EQ(a->Width(), 16);
    EXPECT_FALSE(a->SkinResolved());
    TPoint p = a->ClientToScreen(TPoint(4, 4));
    VclTestMouseMove(p.X, p.Y);
    VclTestButton(true, p.X, p.Y);
    Pump();
    EXPECT_TRUE(a->Pressed());
    VclTestAdvanceClock(GetDoubleClickTime() + 1);
    Pump();
    EXPECT_EQ(count.Clicks, 1) << "the first repeat after the double-click time";
    for (int i = 0; i < 3; ++i) {
        VclTestAdvanceClock(51);
        Pump();
    }
    EXPECT_EQ(count.Clicks, 4) << "then every 50 ms";
    VclTestButton(false, p.X, p.Y);
    Pump();
    int afterRelease = count.Clicks;
    VclTestAdvanceClock(500);
    Pump();
    EXPECT_EQ(count.Clicks, afterRelease) << "the release stops the repeat";
    EXPECT_FALSE(a->Pressed());
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(16, 16);
    a->Perform(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas()->GetHandle()), 0);
}

TEST_F(SkinnedControlTest, SpeedButtonFaceFillsTheButton) {
    TSpeedForm f(true, 1);
    f.B[1]->SetDown(true);
    TBitmap up, down;
    PaintInto(*f.B[0], up);
    PaintInto(*f.B[1], down);
    EXPECT_EQ(PixelAt(up, 0, 12), 0xD0D5DDu) << "the face's border at the button's left edge";
    EXPECT_EQ(PixelAt(up, 74, 12), 0xD0D5DDu) << "and at its right edge";
    EXPECT_EQ(PixelAt(down, 4, 12), 0xE1E6ECu) << "a down button of the group shows the pressed face";
}
