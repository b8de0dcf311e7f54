// On the real display (Xvfb in CI): the main window drawn from the Default skin as a screenshot
// in the case's shots folder. Skipped without DISPLAY.
#include "controls/FSButton.h"
#include "controls/FSSkinImage.h"
#include "controls/FSToolBar.h"
#include "controls/FSTreeListView.h"
#include "rtl/Resources.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/workspace/mainwin/MainFormTestEnv.h"
#include "vcl/Bitmap.h"
#include "vcl/CommCtrl.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {

class MainWindowScreen : public MainFormTestEnv {
protected:
    void SetUp() override { StartUp(TTestDisplay::Screen); }
};

TEST_F(MainWindowScreen, EmptyWindowShowsItsMenuBarToolsPreviewAndOutputBar) {
    RegisterResources(&VcResources_program); // as the program does: its icon among them
    TMainForm* f = Create();
    f->Show();
    ASSERT_TRUE(PumpUntil([&] { return f->HandleAllocated() && IsWindowVisible(f->Handle()); }));
    Pump(600);
    // The menu bar shows File, Edit, Tool and Help.
    ASSERT_TRUE(f->tbMenuList->HandleAllocated());
    EXPECT_EQ(SendMessage(f->tbMenuList->Handle(), TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_TRUE(f->FimgGettingStart->Visible());
    EXPECT_FALSE(f->lvFileList->Visible());
    EXPECT_TRUE(f->btnStart->Visible());
    // The program's icon in the caption, left of the title: the accent colour behind its mark.
    TWinPaintTarget frame;
    ASSERT_TRUE(GetWindowPaintTarget(f->Handle(), TWinArea::Window, frame));
    EXPECT_EQ(frame.Surface->Pixel(frame.Origin.X + 14, frame.Origin.Y + 18) & 0xFFFFFF, 0x2F6FEBu);
    EXPECT_TRUE(Shot("MainForm_empty.png"));
    f->Close();
}

// Every column title shows whole in the header's bold font (after its 5-pixel indent, clear of
// the item's 2-pixel right border), and the columns fit the list beside a vertical scroll bar.
TEST_F(MainWindowScreen, TaskColumnsFitTheirTitlesWithinTheList) {
    TMainForm* f = Create();
    f->Show();
    ASSERT_TRUE(PumpUntil([&] { return f->HandleAllocated() && IsWindowVisible(f->Handle()); }));
    TBitmap b;
    b.SetSize(8, 8);
    b.Canvas()->Font()->SetName("DejaVu Sans");
    b.Canvas()->Font()->SetSize(9);
    TFontStyles bold;
    bold.Include(fsBold);
    b.Canvas()->Font()->SetStyle(bold);
    TFSListColumns* cols = f->lvFileList->Columns();
    ASSERT_EQ(cols->Count(), 5);
    int total = 0;
    for (int i = 0; i < cols->Count(); ++i) {
        TFSListColumn* c = cols->Items(i);
        int need = b.Canvas()->TextWidth(c->Caption()) + 5 + 1 + 2;
        EXPECT_GE(c->Width(), need) << c->Caption();
        total += c->Width();
    }
    EXPECT_LE(total, f->lvFileList->ClientWidth() - GetSystemMetrics(SM_CXVSCROLL))
        << f->lvFileList->ClientWidth();
    f->Close();
}

} // namespace
