// The skinned check box: box looks from the skin, toggling by mouse, Space and accelerator,
// the plain box without an item and the automatic size.
#include <vector>

#include "ControlsFixture.h"
#include "controls/FSCheckBox.h"
#include "skin/SkinItem.h"

namespace {
struct TClickCount {
    int Count = 0;
    void Click(TObject*) { ++Count; }
};
struct TCheckForm {
    TForm Form{nullptr};
    TFSCheckBox* Box;
    TClickCount Clicks;
    TCheckForm() {
        Form.SetBounds(50, 50, 300, 200);
        Box = new TFSCheckBox(&Form);
        Box->SetCaption("&Remember");
        Box->SetBounds(10, 10, 121, 17);
        Box->SetParent(&Form);
        Box->OnClick = MakeEvent<&TClickCount::Click>(&Clicks);
        Form.Show();
        Application->ProcessMessages();
    }
};
} // namespace

TEST_F(SkinnedControlTest, CheckBoxPicksPartAndLookFromTheSkin) {
    TCheckForm f;
    TSkinItem* item = f.Box->SkinItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(f.Box->GlyphState(), item->FindPartById(1)->GetState(siNormal)) << "part 1: not ticked";
    f.Box->SetChecked(true);
    EXPECT_EQ(f.Box->GlyphState(), item->FindPartById(0)->GetState(siNormal));
    EXPECT_EQ(f.Clicks.Count, 0) << "setting Checked in code fires nothing";
    f.Box->SetEnabled(false);
    EXPECT_EQ(f.Box->GlyphState(), item->FindPartById(0)->GetState(siDisabled));
    EXPECT_EQ(f.Box->GlyphSize(), TSize(14, 14));
    EXPECT_GE(f.Box->Height(), 14);
}

TEST_F(SkinnedControlTest, CheckBoxTogglesByMouseSpaceAndAccelerator) {
    TCheckForm f;
    TPoint in = f.Box->ClientToScreen(TPoint(5, 5));
    VclTestMouseMove(in.X, in.Y);
    VclTestButton(true, in.X, in.Y);
    Pump();
    EXPECT_TRUE(f.Box->Pressed());
    EXPECT_EQ(f.Box->GlyphState(), f.Box->SkinItem()->FindPartById(1)->GetState(siDown));
    VclTestButton(false, in.X, in.Y);
    Pump();
    EXPECT_TRUE(f.Box->Checked());
    EXPECT_EQ(f.Clicks.Count, 1);
    // Pressed, then released away from the control: no toggle.
    TPoint out = f.Box->ClientToScreen(TPoint(5, 80));
    VclTestButton(true, in.X, in.Y);
    VclTestMouseMove(out.X, out.Y);
    VclTestButton(false, out.X, out.Y);
    Pump();
    EXPECT_TRUE(f.Box->Checked());
    EXPECT_EQ(f.Clicks.Count, 1);
    EXPECT_FALSE(f.Box->Pressed());
    Key(VK_SPACE, U' ');
    EXPECT_FALSE(f.Box->Checked());
    EXPECT_EQ(f.Clicks.Count, 2);
    VclTestKeyState(VK_MENU, true);
    Key('R', U'r');
    VclTestKeyState(VK_MENU, false);
    Pump();
    EXPECT_TRUE(f.Box->Checked()) << "the accelerator toggles";
    EXPECT_EQ(f.Clicks.Count, 2) << "without OnClick";
}

TEST_F(SkinnedControlTest, CheckBoxWithoutItemMeasuresThirteenAndWrapsItsCaption) {
    TFSCheckBox b(nullptr);
    b.SetSkinName("NoSuchItem");
    EXPECT_EQ(b.SkinItem(), nullptr);
    EXPECT_EQ(b.GlyphSize(), TSize(13, 13));
    EXPECT_GE(b.Height(), 13);
    b.SetCaption("A caption long enough to wrap inside a narrow check box");
    int oneLine = b.Height();
    b.SetWordWrap(true);
    b.SetAutoSize(false);
    b.SetWidth(80);
    b.SetAutoSize(true);
    EXPECT_GT(b.Height(), oneLine) << "the wrapped caption grows the height";
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(b.Width(), b.Height());
    b.Perform(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas()->GetHandle()), 0);
}

// A disabled caption is embossed: its colours reach the text, not the canvas default.
TEST_F(SkinnedControlTest, CheckBoxCaptionColoursReachTheText) {
    TCheckForm f;
    f.Box->SetCaption("MMMMMM");
    auto colours = [&] {
        TBitmap b;
        PaintInto(*f.Box, b);
        std::vector<uint32_t> seen;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 20; x < b.Width(); ++x)
                seen.push_back(PixelAt(b, x, y));
        return seen;
    };
    auto has = [](const std::vector<uint32_t>& v, TColor c) {
        uint32_t rgb = ColorToRGB(c);
        uint32_t want = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); // BGR in the bitmap
        for (uint32_t p : v)
            if (p == want) return true;
        return false;
    };
    f.Box->SetEnabled(false);
    std::vector<uint32_t> disabled = colours();
    EXPECT_TRUE(has(disabled, clBtnShadow)) << "the disabled caption's shadow colour";
}
