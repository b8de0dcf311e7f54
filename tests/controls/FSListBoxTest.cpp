// The skinned list box: its border colour on screen and in printing.
#include "controls/FSListBox.h"

#include "ControlsFixture.h"
#include "skin/NCScrollBar.h"

TEST_F(SkinnedControlTest, ListBoxBorderColourIsStoredAndPrinted) {
    TForm form(nullptr);
    auto* list = new TFSListBox(&form);
    EXPECT_EQ(list->BorderColor(), clWindowFrame);
    ASSERT_NE(list->ScrollBar(), nullptr);
    list->SetBorderColor(clRed);
    EXPECT_FALSE(list->HandleAllocated()) << "before the window exists the colour is only stored";
    list->SetParent(&form);
    list->SetBounds(0, 0, 120, 80);
    list->SetColor(clWhite);
    for (int i = 0; i < 30; ++i)
        list->Items()->Add("file " + std::to_string(i) + ".avi");
    form.Show();
    Pump();
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(120, 80);
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect(Rect(0, 0, 120, 80));
    list->Perform(WM_PRINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), PRF_NONCLIENT | PRF_CLIENT);
    EXPECT_EQ(PixelAt(b, 60, 0), 0xFF0000u) << "outer frame in the border colour";
    EXPECT_EQ(PixelAt(b, 0, 40), 0xFF0000u);
    EXPECT_EQ(PixelAt(b, 60, 1), 0xFFFFFFu) << "inner frame in the list's colour";
    list->SetBorderColor(clBlue);
    list->Perform(WM_PRINT, reinterpret_cast<WPARAM>(b.Canvas()->GetHandle()), PRF_CLIENT);
    EXPECT_NE(PixelAt(b, 60, 0), 0x0000FFu) << "without PRF_NONCLIENT no border is drawn";
}

// The skinned bars are published: a form file reaches their settings, and assigning another
// bar copies its settings into the list box's own.
TEST_F(SkinnedControlTest, ListBoxPublishesItsScrollBar) {
    TFSListBox box(nullptr);
    const TPropInfo* prop = GetPropInfo(box.ClassInfo(), "ScrollBar");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(GetObjectProp(&box, prop), box.ScrollBar());
    SetOrdProp(&box, "ScrollBar.AddSizeGrid", 1);
    EXPECT_TRUE(box.ScrollBar()->AddSizeGrid());
    TFSListBox other(nullptr);
    other.ScrollBar()->SetSkinName("OtherBar");
    other.ScrollBar()->SetEnabled(false);
    SetObjectProp(&box, prop, other.ScrollBar());
    EXPECT_EQ(box.ScrollBar()->SkinName(), "OtherBar");
    EXPECT_FALSE(box.ScrollBar()->Enabled());
    EXPECT_FALSE(box.ScrollBar()->AddSizeGrid()) << "every setting of the other bar";
    EXPECT_NE(box.ScrollBar(), other.ScrollBar()) << "the box keeps its own bar";
}
