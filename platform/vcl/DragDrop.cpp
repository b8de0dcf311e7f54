// The framework's drag and drop: the dragged control, the target under the mouse, CM_DRAG
// to the targets and the end notice to the source.
#include <cstdlib>

#include "vcl/Controls.h"
#include "vcl/Screen.h"

namespace {
struct TDragInfo {
    TControl* Control = nullptr;
    TControl* Target = nullptr;
    TPoint StartPos;
    int Threshold = 0;
    bool Active = false; // past the threshold
    bool Accepted = false;
};
TDragInfo GDrag;
} // namespace

void ForgetDragControl(TControl* Control) {
    if (GDrag.Control == Control) GDrag = {};
    if (GDrag.Target == Control) GDrag.Target = nullptr;
}

// ---- Drag and drop --------------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold) {
    if (GDrag.Control) return;
    TObject* dragObject = nullptr;
    DoStartDrag(dragObject);
    GDrag = {};
    GDrag.Control = this;
    GetCursorPos(&GDrag.StartPos);
    GDrag.Threshold = Threshold < 0 ? 5 : Threshold;
    GDrag.Active = Immediate;
    HWND h = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        h = w->Handle();
    else if (FParent)
        h = FParent->Handle();
    if (h) SetCapture(h);
    if (Immediate) DragTo(GDrag.StartPos);
}

void TControl::EndDrag(bool Drop) {
    if (GDrag.Control == this) DragDone(Drop);
}

bool TControl::Dragging() const {
    return GDrag.Control == this;
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

TControl* DragControl() {
    return GDrag.Control;
}

bool DragStarted() {
    return GDrag.Control && GDrag.Active;
}

static bool SendDrag(TControl* Target, TDragMessage Kind, const TPoint& Pos, TControl* Source = nullptr) {
    TDragRec rec;
    rec.Pos = Pos;
    rec.Source = Source ? Source : GDrag.Control;
    rec.Target = Target;
    return Target->Perform(CM_DRAG, Kind, reinterpret_cast<LPARAM>(&rec)) != 0;
}

void DragTo(const TPoint& Pos) {
    if (!GDrag.Control) return;
    if (!GDrag.Active) {
        if (std::abs(Pos.X - GDrag.StartPos.X) < GDrag.Threshold &&
            std::abs(Pos.Y - GDrag.StartPos.Y) < GDrag.Threshold)
            return;
        GDrag.Active = true;
    }
    TControl* target = FindDragTarget(Pos, false);
    if (target != GDrag.Target) {
        if (GDrag.Target) SendDrag(GDrag.Target, dmDragLeave, Pos);
        GDrag.Target = target;
        GDrag.Accepted = target && SendDrag(target, dmDragEnter, Pos);
    } else if (target) {
        GDrag.Accepted = SendDrag(target, dmDragMove, Pos);
    }
    // An accepted drop shows the dragged control's drag cursor (the arrow unless it chose another).
    HCURSOR c =
        GDrag.Accepted && GDrag.Control && Screen ? Screen->Cursors(GDrag.Control->DragCursor) : nullptr;
    ::SetCursor(c ? c
                  : LoadCursor(nullptr, MAKEINTATOM(static_cast<ATOM>(GDrag.Accepted ? IDC_ARROW : IDC_NO))));
}

void DragDone(bool Drop) {
    if (!GDrag.Control) return;
    TDragInfo d = GDrag;
    GDrag = {};
    ReleaseCapture();
    TPoint pos;
    GetCursorPos(&pos);
    bool dropped = Drop && d.Active && d.Target && d.Accepted;
    if (d.Target && d.Active) {
        if (dropped)
            SendDrag(d.Target, dmDragDrop, pos, d.Control);
        else
            SendDrag(d.Target, dmDragLeave, pos, d.Control);
    }
    TPoint p = dropped ? d.Target->ScreenToClient(pos) : TPoint(0, 0);
    d.Control->DoEndDrag(dropped ? d.Target : nullptr, p.X, p.Y);
}
