#include "vcl/ImgList.h"
#include "VclFixture.h"

namespace {
struct TCounter {
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
};

// An 8 x 4 strip: red on the left, blue on the right, one fuchsia pixel at (5, 1).
void MakeStrip(TBitmap& b) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(8, 4);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(TRect(0, 0, 4, 4));
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(TRect(4, 0, 8, 4));
    b.Canvas()->SetPixel(5, 1, clFuchsia);
}
} // namespace

TEST_F(VclTest, ImageListMasksDrawsAndOverlays) {
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    TCounter counter;
    TChangeLink link;
    link.OnChange = MakeEvent<&TCounter::Changed>(&counter);
    list.RegisterChanges(&link);

    TBitmap strip;
    MakeStrip(strip);
    EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 2) << "a wide picture is cut into images";
    EXPECT_EQ(list.Pixel(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(list.Pixel(1, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(list.Pixel(1, 1, 1) >> 24, 0u) << "the mask colour is transparent";

    TBitmap mask;
    mask.SetSize(4, 4);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(TRect(0, 0, 4, 4));
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect(TRect(0, 0, 2, 4)); // left half transparent
    TBitmap green;
    green.SetSize(4, 4);
    green.Canvas()->Brush()->SetColor(clLime);
    green.Canvas()->FillRect(TRect(0, 0, 4, 4));
    EXPECT_EQ(list.Add(&green, &mask), 2);
    EXPECT_EQ(list.Pixel(2, 0, 0) >> 24, 0u);
    EXPECT_EQ(list.Pixel(2, 3, 0), 0xFF00FF00u);
    EXPECT_EQ(counter.Changes, 2);

    TBitmap canvas;
    canvas.SetPixelFormat(pf32bit);
    canvas.SetSize(20, 10);
    canvas.Canvas()->Brush()->SetColor(clWhite);
    canvas.Canvas()->FillRect(TRect(0, 0, 20, 10));
    list.Draw(canvas.Canvas(), 2, 2, 1);
    EXPECT_EQ(canvas.Canvas()->GetPixel(2, 2), clBlue);
    EXPECT_EQ(canvas.Canvas()->GetPixel(3, 3), clWhite) << "transparent pixel leaves the background";
    list.Draw(canvas.Canvas(), 10, 2, 1, false);
    COLORREF grey = static_cast<COLORREF>(canvas.Canvas()->GetPixel(10, 2));
    EXPECT_EQ(GetRValue(grey), GetBValue(grey)) << "disabled images are grey";
    EXPECT_NE(grey, static_cast<COLORREF>(clWhite));

    ASSERT_TRUE(list.Overlay(2, 0));
    list.DrawOverlay(canvas.Canvas(), 2, 6, 0, 0);
    EXPECT_EQ(canvas.Canvas()->GetPixel(2, 6), clRed) << "overlay transparent there";
    EXPECT_EQ(canvas.Canvas()->GetPixel(5, 6), clLime) << "overlay drawn over the image";

    TBitmap out;
    list.GetBitmap(1, &out);
    EXPECT_EQ(out.Width(), 4);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(counter.Changes, 3);
}

TEST_F(VclTest, ImageListDragImageFollowsTheMouse) {
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    TBitmap strip;
    MakeStrip(strip);
    list.AddMasked(&strip, clFuchsia);
    ASSERT_TRUE(list.SetDragImage(1, 2, 2));
    ASSERT_TRUE(list.BeginDrag(nullptr, 100, 50));
    HWND w = list.DragWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    TRect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, TRect(98, 48, 102, 52));
    list.DragMove(200, 100);
    GetWindowRect(w, &r);
    EXPECT_EQ(r, TRect(198, 98, 202, 102));
    EXPECT_TRUE(list.EndDrag());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(list.Dragging());
}
