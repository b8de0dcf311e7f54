// The skinned panel and group box: skin links, transparency, client area, plain and skinned looks.
#include "controls/FSPanel.h"

#include "ControlsFixture.h"

namespace {
class PanelTest : public SkinnedControlTest {};

class TParentFill : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
};
} // namespace

TEST_F(PanelTest, PanelResolvesItsPartAndStoresOnlyAnotherName) {
    TFSPanel p(nullptr);
    EXPECT_EQ(p.Width(), 185);
    EXPECT_EQ(p.Height(), 41);
    EXPECT_EQ(p.SkinPart(), SkinEngine->FindPart("Panel", 0));
    EXPECT_TRUE(p.Transparent()) << "the Default part is drawn with alpha";
    EXPECT_TRUE(p.DoubleBuffered) << "a transparent panel buffers its drawing";
    const TPropInfo* name = GetPropInfo(&p, "SkinName");
    ASSERT_TRUE(name && name->StoredFn);
    EXPECT_FALSE(name->StoredFn(&p));
    p.SetSkinName("Panel(2)");
    EXPECT_TRUE(name->StoredFn(&p));
    EXPECT_EQ(p.SkinPart(), nullptr);
}

TEST_F(PanelTest, MissingItemShowsOnlyTheColour) {
    TFSPanel p(nullptr);
    p.SetTransparent(false);
    p.SetSkinName("NoSuchItem");
    p.SetColor(0x00FFFF); // yellow
    p.SetCaption("never drawn");
    TBitmap b;
    PaintInto(p, b);
    for (int x : {0, 40, 92, 184})
        EXPECT_EQ(PixelAt(b, x, 20), 0xFFFF00u) << x;
    p.SetSkinName("Panel");
    PaintInto(p, b);
    EXPECT_EQ(PixelAt(b, 92, 20), 0xF5F6F8u) << "the part's box";
}

TEST_F(PanelTest, TransparentPanelPaintsItsParentOnErase) {
    TForm form(nullptr);
    auto* parent = new TParentFill(&form);
    parent->SetParent(&form);
    parent->SetBounds(0, 0, 300, 200);
    auto* p = new TFSPanel(&form);
    p->SetParent(parent);
    p->SetSkinName("NoSuchItem"); // no state drawn over the parent's image
    form.HandleNeeded();
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(p->Width(), p->Height());
    HDC dc = b.Canvas()->GetHandle();
    EXPECT_EQ(p->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc)), 1);
    EXPECT_EQ(PixelAt(b, 10, 10), 0xFF0000u);
}

TEST_F(PanelTest, GroupBoxClientAreaFollowsFontAndCtl3D) {
    TFSGroupBox g(nullptr);
    EXPECT_EQ(g.Width(), 185);
    EXPECT_EQ(g.Height(), 105);
    EXPECT_FALSE(g.ControlStyle.Contains(csParentBackground) && !g.SkinPart());
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas m;
    m.SetHandle(dc);
    m.Font()->Assign(g.Font());
    int h = m.TextHeight("0");
    m.SetHandle(nullptr);
    DeleteDC(dc);
    TRect r = Rect(0, 0, 185, 105);
    g.AdjustClientRect(r);
    EXPECT_EQ(r, Rect(2, h + 2, 183, 103));
    g.SetCtl3D(false);
    r = Rect(0, 0, 185, 105);
    g.AdjustClientRect(r);
    EXPECT_EQ(r, Rect(1, h + 1, 184, 104));
}

TEST_F(PanelTest, GroupBoxFrameLeavesAGapForItsCaptionOnly) {
    TFSGroupBox g(nullptr);
    g.SetTransparent(false);
    g.SetColor(clWhite);
    TBitmap b;
    PaintInto(g, b);
    EXPECT_EQ(PixelAt(b, 100, 0), 0xD0D5DDu) << "no caption: the frame starts at the top";
    g.SetCaption("Video");
    PaintInto(g, b);
    EXPECT_NE(PixelAt(b, 100, 0), 0xD0D5DDu);
    EXPECT_EQ(PixelAt(b, 7, 0), 0xFFFFFFu) << "the gap starts 2 pixels left of the caption";
    for (TPoint p : {TPoint(0, 50), TPoint(184, 50), TPoint(100, 104)})
        EXPECT_EQ(PixelAt(b, p.X, p.Y), 0xD0D5DDu) << "every side inside the control: " << p.X << "," << p.Y;
    g.SetSkinName("NoSuchItem");
    g.SetCtl3D(false);
    g.SetCaption("");
    PaintInto(g, b);
    EXPECT_EQ(PixelAt(b, 100, 0), 0xB8BFCAu) << "the plain frame in the window-frame colour";
}
