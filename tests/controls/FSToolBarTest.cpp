// The transparent tool bar erases with its parent's background.
#include <gtest/gtest.h>

#include "ListViewFixture.h"
#include "controls/FSToolBar.h"
#include "vcl/Bitmap.h"
#include "vcl/CommCtrl.h"

namespace {
class ToolBarTest : public SkinnedFormTest {};

uint32_t ErasedPixel(TFSToolBar* Bar) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(Bar->ClientWidth(), Bar->ClientHeight());
    HDC dc = b.Canvas()->GetHandle();
    Bar->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    return reinterpret_cast<uint32_t*>(b.ScanLine(Bar->ClientHeight() / 2))[Bar->ClientWidth() / 2] &
           0xFFFFFF;
}
} // namespace

TEST_F(ToolBarTest, TransparentBarShowsTheParentsBackground) {
    Form->SetColor(static_cast<TColor>(0x0040C0)); // BGR: orange-red
    auto* bar = new TFSToolBar(Form);
    bar->SetParent(Form);
    bar->SetBounds(0, 0, 300, 30);
    bar->SetColor(static_cast<TColor>(0x00FF00));
    bar->SetTransparent(true);
    bar->HandleNeeded();
    EXPECT_EQ(ErasedPixel(bar), 0xC04000u);
    EXPECT_TRUE(SendMessage(bar->Handle(), TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DOUBLEBUFFER);
    bar->SetTransparent(false);
    EXPECT_NE(ErasedPixel(bar), 0xC04000u) << "an opaque bar erases its own way";
}
