// The drag image list.
#include "vcl/DragImageList.h"

VC_PUBLISH(TDragImageList) {
    P.Prop("DragCursor", &TDragImageList::DragCursor, &TDragImageList::SetDragCursor).Default(crNone);
}

bool TDragImageList::HideDragImage() {
    HWND w = DragWindow();
    if (!w) return false;
    ShowWindow(w, SW_HIDE);
    return true;
}

bool TDragImageList::ShowDragImage() {
    HWND w = DragWindow();
    if (!w) return false;
    ShowWindow(w, SW_SHOWNA);
    return true;
}
