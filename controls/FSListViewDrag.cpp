// Dragging rows of the skinned list view: the drag cursors (several rows, and the auto-scroll
// arrows while the cursor rests in the 40-pixel band at an edge), the row under the cursor
// highlighted as the drop target, and the insertion mark for reordering.
#include "controls/FSListView.h"

#include "skin/CommonFuncs.h"
#include "vcl/Screen.h"

TCursor crDragMultiIcon = crDefault, crAutoScrollUp = crDefault, crAutoScrollDown = crDefault,
        crAutoScrollLeft = crDefault, crAutoScrollRight = crDefault;

namespace {
struct TNamedCursor {
    TCursor* Slot;
    const char* Name;
};
const TNamedCursor ListViewCursors[] = {{&crDragMultiIcon, "DragMultiIcon"},
                                        {&crAutoScrollUp, "AutoScrollUp"},
                                        {&crAutoScrollDown, "AutoScrollDown"},
                                        {&crAutoScrollLeft, "AutoScrollLeft"},
                                        {&crAutoScrollRight, "AutoScrollRight"}};

// A cursor slot's cursor, or the fallback while the program's cursors are not registered.
TCursor Or(TCursor Slot, TCursor Fallback) {
    return Slot == crDefault ? Fallback : Slot;
}
} // namespace

void InitListViewCursors() {
    if (!Screen) return;
    for (const TNamedCursor& c : ListViewCursors)
        if (*c.Slot == crDefault)
            // A name rather than a system cursor's id: the cursor comes from the program's resources.
            if (HCURSOR h = LoadCursor(nullptr, c.Name)) *c.Slot = static_cast<TCursor>(AddCursor(h));
}

void DoneListViewCursors() {
    if (!Screen) return;
    for (const TNamedCursor& c : ListViewCursors) {
        if (*c.Slot == crDefault) continue;
        HCURSOR h = Screen->Cursors(*c.Slot);
        Screen->SetCursors(*c.Slot, nullptr);
        DestroyCursor(h);
        *c.Slot = crDefault;
    }
}

// ---- Drag and drop ------------------------------------------------------------------------------

int TFSCustomListView::InsertPosition(int X, int Y, bool& After) {
    After = false;
    if (!HandleAllocated()) return -1;
    int last = FItems->Count() - 1;
    int answer;
    if (!FOwnerData) {
        POINT p{X, Y};
        LVINSERTMARK m;
        answer = SendMessage(Handle(), LVM_INSERTMARKHITTEST, reinterpret_cast<WPARAM>(&p),
                             reinterpret_cast<LPARAM>(&m))
                     ? m.iItem
                     : -1;
        After = (m.dwFlags & LVIM_AFTER) != 0;
    } else {
        LVHITTESTINFO hi;
        hi.pt = {X, Y};
        int h = static_cast<int>(SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
        if (h >= 0) return h > last ? -1 : h;
        LVFINDINFO f;
        f.flags = LVFI_NEARESTXY;
        f.pt = {X, Y};
        int n = static_cast<int>(
            SendMessage(Handle(), LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)));
        if (n != -1) {
            After = true;
            answer = n;
        } else {
            answer = h;
        }
    }
    return answer > last ? -1 : answer;
}

void TFSCustomListView::SetInsertMark(int Index, bool After) {
    if (!HandleAllocated()) return;
    LVINSERTMARK m;
    m.dwFlags = After ? LVIM_AFTER : 0;
    m.iItem = Index;
    SendMessage(Handle(), LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&m));
    FInsertMark = Index;
}

void TFSCustomListView::DoStartDrag(TObject*& DragObject) {
    // Several rows carry their own cursor; it is what the cursor returns to after an edge.
    DragCursor = SelCount() >= 2 ? Or(crDragMultiIcon, crMultiDrag) : crDrag;
    FKeptDragCursor = DragCursor;
    FZoneCursor = false;
    inherited::DoStartDrag(DragObject);
    SetDropTarget(-1);
}

void TFSCustomListView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    inherited::DragOver(Source, X, Y, State, Accept);
    // The 40-pixel band at an edge scrolls the rows while the cursor stays there: the top and
    // bottom for rows laid out downwards, the left and right for rows laid out sideways.
    FScrollStep = {};
    TCursor zone = crDefault; // the arrow's slot, crDefault before the program's cursors are registered
    LONG_PTR style = HandleAllocated() ? GetWindowLongPtr(Handle(), GWL_STYLE) : 0;
    if (FIconOptions->Arrangement() == iaTop && (style & WS_VSCROLL)) {
        int h = ClientHeight();
        if (Y < 40)
            FScrollStep.Y = Y - 40, zone = crAutoScrollUp;
        else if (Y < h && h - Y < 40)
            FScrollStep.Y = Y - h + 40, zone = crAutoScrollDown;
    } else if (FIconOptions->Arrangement() == iaLeft && (style & WS_HSCROLL)) {
        int w = ClientWidth();
        if (X < 40)
            FScrollStep.X = X - 40, zone = crAutoScrollLeft;
        else if (X < w && w - X < 40)
            FScrollStep.X = X - w + 40, zone = crAutoScrollRight;
    }
    bool inZone = (FScrollStep.X || FScrollStep.Y) && State != dsDragLeave;
    // Out of the band the cursor the drag started with comes back.
    if (inZone) {
        if (!FZoneCursor) FKeptDragCursor = DragCursor;
        FZoneCursor = true;
        DragCursor = Or(zone, FKeptDragCursor);
    } else if (FZoneCursor) {
        FZoneCursor = false;
        DragCursor = FKeptDragCursor;
    }
    if (inZone) {
        if (!FScrollTimer) FScrollTimer = SetTimer(Handle(), AutoScrollTimerId, 25, nullptr) != 0;
    } else {
        StopAutoScroll();
    }
}

void TFSCustomListView::DragMessage(TMessage& M) {
    inherited::WndProc(M); // DragOver or DragDrop
    if (!HandleAllocated()) return;
    switch (M.WParam) {
    case dmDragEnter:
    case dmDragMove: {
        // The row under the cursor is highlighted while it would take the drop.
        TPoint p = ScreenToClient(reinterpret_cast<TDragRec*>(M.LParam)->Pos);
        LVHITTESTINFO hi;
        hi.pt = {p.X, p.Y};
        int row = static_cast<int>(SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
        SetDropTarget(M.Result ? row : -1);
        break;
    }
    case dmDragLeave:
    case dmDragDrop:
        SetDropTarget(-1);
        break;
    default:
        break;
    }
}

void TFSCustomListView::SetDropTarget(int Index) {
    if (Index == FDropIndex || !HandleAllocated()) return;
    LVITEM it;
    it.stateMask = LVIS_DROPHILITED;
    it.state = 0;
    if (FDropIndex >= 0) SendMessage(Handle(), LVM_SETITEMSTATE, FDropIndex, reinterpret_cast<LPARAM>(&it));
    FDropIndex = Index;
    it.state = LVIS_DROPHILITED;
    if (Index >= 0) SendMessage(Handle(), LVM_SETITEMSTATE, Index, reinterpret_cast<LPARAM>(&it));
}

TFSListItem* TFSCustomListView::DropTarget() {
    return RowOfIndex(FDropIndex);
}

void TFSCustomListView::StopAutoScroll() {
    if (FScrollTimer && HandleAllocated()) KillTimer(Handle(), AutoScrollTimerId);
    FScrollTimer = false;
    FScrollStep = {};
}

void TFSCustomListView::DoEndDrag(TObject* Target, int X, int Y) {
    inherited::DoEndDrag(Target, X, Y);
    SetDropTarget(-1);
    StopAutoScroll();
    SetInsertMark(-1, false);
    if (FZoneCursor) DragCursor = FKeptDragCursor;
    FZoneCursor = false;
    FDragIndex = -1;
}
