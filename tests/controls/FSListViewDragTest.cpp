// Dragging rows of the skinned list view: the program's drag cursors (several rows, the
// auto-scroll arrows at the edges) and the row under the cursor highlighted as drop target.
#include <gtest/gtest.h>

#include <string>

#include "ListViewFixture.h"
#include "controls/FSListView.h"
#include "rtl/Resources.h"
#include "rtl/ScopeGuard.h"
#include "vcl/Screen.h"

const TResourceEntry* VcResources_program(size_t& Count);

namespace {
class ListViewDragTest : public SkinnedFormTest {
protected:
    void SetUp() override {
        SkinnedFormTest::SetUp();
        RegisterResources(&VcResources_program);
        InitListViewCursors();
        View = new TFSListView(Form);
        View->SetParent(Form);
        View->SetBounds(0, 0, 400, 300);
        View->SetViewStyle(vsReport);
        View->Columns()->Add()->SetWidth(200);
        for (int i = 0; i < 200; ++i)
            View->Items()->Add()->SetCaption("Row " + std::to_string(i));
        View->OnDragOver = MakeEvent<&ListViewDragTest::AcceptAbove100>(this);
    }
    void TearDown() override {
        DoneListViewCursors();
        SkinnedFormTest::TearDown();
    }
    // Drop targets: the rows before row 100.
    void AcceptAbove100(TObject*, TObject*, int X, int Y, TDragState, bool& Accept) {
        TFSListItem* row = View->GetItemAt(X, Y);
        Accept = row && row->GetIndex() < 100;
    }
    // The framework's drag message at a client point of the view; its answer is the acceptance.
    bool DragAt(TDragMessage Kind, int Row) {
        TRect r = View->Items()->GetItem(Row)->DisplayRect(LVIR_BOUNDS);
        TDragRec rec;
        rec.Pos = View->ClientToScreen(TPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
        rec.Source = View;
        rec.Target = View;
        return View->Perform(CM_DRAG, Kind, reinterpret_cast<LPARAM>(&rec)) != 0;
    }
    bool Highlighted(int Row) {
        return SendMessage(View->Handle(), LVM_GETITEMSTATE, Row, LVIS_DROPHILITED) != 0;
    }
    TFSListView* View = nullptr;
};
} // namespace

TEST_F(ListViewDragTest, CursorsForSeveralRowsAndForTheEdges) {
    TCursor slots[] = {crDragMultiIcon, crAutoScrollUp, crAutoScrollDown, crAutoScrollLeft,
                       crAutoScrollRight};
    for (size_t i = 0; i < std::size(slots); ++i) {
        ASSERT_NE(slots[i], crDefault) << "cursor " << i << " is registered";
        EXPECT_NE(Screen->Cursors(slots[i]), nullptr);
        for (size_t k = 0; k < i; ++k)
            EXPECT_NE(slots[i], slots[k]) << "each has its own slot";
    }
    View->SetMultiSelect(true);
    View->Items()->GetItem(1)->SetSelected(true);
    TObject* dragObject = nullptr;
    View->DoStartDrag(dragObject);
    EXPECT_EQ(View->DragCursor, crDrag) << "one row: the standard drag cursor";
    View->Items()->GetItem(2)->SetSelected(true);
    View->DoStartDrag(dragObject);
    EXPECT_EQ(View->DragCursor, crDragMultiIcon);

    View->Items()->GetItem(100)->MakeVisible(false);
    bool accept = true;
    View->DragOver(View, 50, 10, dsDragMove, accept);
    EXPECT_EQ(View->DragCursor, crAutoScrollUp);
    View->DragOver(View, 50, View->ClientHeight() - 10, dsDragMove, accept);
    EXPECT_EQ(View->DragCursor, crAutoScrollDown);
    View->DragOver(View, 50, View->ClientHeight() / 2, dsDragMove, accept);
    EXPECT_EQ(View->DragCursor, crDragMultiIcon) << "out of the band the drag's cursor comes back";
    View->DragOver(View, 50, 10, dsDragMove, accept);
    View->DoEndDrag(nullptr, 0, 0);
    EXPECT_EQ(View->DragCursor, crDragMultiIcon) << "and when the drag ends at an edge";
    EXPECT_FALSE(View->AutoScrolling());
}

TEST_F(ListViewDragTest, TheRowUnderTheCursorIsHighlightedWhileItTakesTheDrop) {
    EXPECT_TRUE(DragAt(dmDragEnter, 3));
    EXPECT_TRUE(Highlighted(3));
    EXPECT_EQ(View->DropTarget(), View->Items()->GetItem(3));
    EXPECT_TRUE(DragAt(dmDragMove, 5));
    EXPECT_FALSE(Highlighted(3)) << "the previous target loses the highlight";
    EXPECT_TRUE(Highlighted(5));
    EXPECT_FALSE(View->Items()->GetItem(5)->Selected()) << "a highlight, not a selection";
    DragAt(dmDragLeave, 5);
    EXPECT_FALSE(Highlighted(5));
    EXPECT_EQ(View->DropTarget(), nullptr);

    View->Items()->GetItem(100)->MakeVisible(false);
    EXPECT_FALSE(DragAt(dmDragMove, 100)) << "a row refusing the drop";
    EXPECT_FALSE(Highlighted(100));
    EXPECT_TRUE(DragAt(dmDragMove, 99));
    EXPECT_TRUE(Highlighted(99));
    DragAt(dmDragDrop, 99);
    EXPECT_FALSE(Highlighted(99)) << "the drop ends the highlight";
}

TEST_F(ListViewDragTest, AnAutomaticDragStartsWhenARowIsPulled) {
    View->DragMode = dmAutomatic;
    TRect r = View->Items()->GetItem(1)->DisplayRect(LVIR_BOUNDS);
    int y = (r.Top + r.Bottom) / 2;
    SendMessage(View->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
    SendMessage(View->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, y + 30));
    EXPECT_TRUE(View->Dragging());
    EXPECT_EQ(View->DragIndex(), 1);
    View->EndDrag(false);
    EXPECT_FALSE(View->Dragging());
    EXPECT_EQ(View->DragIndex(), -1);
}
