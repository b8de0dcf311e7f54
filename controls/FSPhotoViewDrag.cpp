// Reordering the photo view's rows by dragging them: the drag begins past the drag distance,
// the insert mark follows the cursor, and the drop moves the selected rows there.
#include "controls/FSPhotoView.h"

#include <algorithm>
#include <cstdlib>

#include "rtl/ScopeGuard.h"

void TFSCustomPhotoView::MouseMessage(TMessage& M) {
    TFSCustomListView::WndProc(M);
    TPoint p(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
        FMouseDown = true;
        FPressAt = p;
        break;
    case WM_LBUTTONUP:
        FMouseDown = false;
        break;
    default:
        if (!FMouseDown || Dragging() || !(M.WParam & MK_LBUTTON) || !(FCanChangeOrder || FCanDragPhoto))
            break;
        if (DragMode == dmManual && (std::abs(p.X - FPressAt.X) > GetSystemMetrics(SM_CXDRAG) ||
                                     std::abs(p.Y - FPressAt.Y) > GetSystemMetrics(SM_CYDRAG))) {
            FMouseDown = false;
            BeginDrag(false, GetSystemMetrics(SM_CXDRAG));
        }
        break;
    }
}

void TFSCustomPhotoView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // The owner's OnDragOver has the last word.
    if (OnDragOver) {
        ReorderDragOver(X, Y, Accept);
        TFSCustomListView::DragOver(Source, X, Y, State, Accept);
        return;
    }
    TFSCustomListView::DragOver(Source, X, Y, State, Accept);
    if (Source == this && State != dsDragLeave) ReorderDragOver(X, Y, Accept);
}

void TFSCustomPhotoView::ReorderDragOver(int X, int Y, bool& Accept) {
    if (!FCanChangeOrder || !Dragging() || !ClientRect().Contains(TPoint(X, Y))) return;
    bool after = false;
    int at = InsertPosition(X, Y, after);
    // Past the last row of a line: after the row before.
    if (!after && at > 0 && !GetItemAt(X, Y)) --at, after = true;
    if (AutoScrolling()) at = -1;
    FInsertAfter = after;
    SetInsertMark(at, after);
    Accept = true;
}

void TFSCustomPhotoView::DragDrop(TObject* Source, int X, int Y) {
    if (Source == this) {
        int at = InsertMarkIndex();
        bool after = FInsertAfter;
        SetInsertMark(-1, false);
        int count = Items()->Count();
        if (FCanChangeOrder && at >= 0 && SelCount() < count) MoveSelectionTo(after ? at + 1 : at);
    }
    TFSCustomListView::DragDrop(Source, X, Y);
}

void TFSCustomPhotoView::MoveSelectionTo(int Target) {
    if (SelCount() == 1) {
        int from = ItemIndex();
        int to = from < Target ? Target - 1 : Target;
        ClearSelection();
        to = std::clamp(to, 0, Items()->Count() - 1);
        Items()->Move(from, to);
        TFSListItem* row = Items()->GetItem(to);
        row->SetSelected(true);
        row->SetFocused(true);
        row->MakeVisible(false);
    } else {
        Items()->BeginUpdate();
        ScopeGuard end([&] { Items()->EndUpdate(); });
        Items()->MoveSelected(Target >= Items()->Count() ? -1 : Target);
    }
    if (OnOrderChange) OnOrderChange(this);
    Invalidate();
}
