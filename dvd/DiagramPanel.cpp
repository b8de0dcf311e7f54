// The diagram panel: page size and zoom over the scroll box, selection, mouse routing that
// respects rotated items, painting with GDI+ and the page as a picture.
#include <algorithm>
#include <cmath>

#include "dvd/Diagrams.h"
#include "dvd/DrawingHelpers.h"
#include "gdi/GdiObjects.h"
#include "gdi/Shapes.h"
#include "vcl/Screen.h"

namespace dvd {

namespace {
void SetQuality(GpGraphics* G) {
    GdipSetTextRenderingHint(G, TextRenderingHintAntiAlias);
    GdipSetSmoothingMode(G, SmoothingModeAntiAlias);
    GdipSetInterpolationMode(G, InterpolationModeBicubic);
    GdipSetPixelOffsetMode(G, PixelOffsetModeHalf);
}
int DragKindOf(int Code) {
    return Code == dhBody ? 1 : (Code >= dhTopLeft && Code <= dhBottomRight) ? 2 : Code == dhRotate ? 3 : 0;
}
} // namespace

VC_PUBLISH(TDiagramPanel) {}

TDiagramPanel::TDiagramPanel(TComponent* AOwner) : TScrollBox(AOwner) {
    SetAutoScroll(false);
}

TDiagramPanel::~TDiagramPanel() {
    FMouseControl = nullptr;
    FFocusedItem = nullptr;
}

void TDiagramPanel::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollBox::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FMouseControl) FMouseControl = nullptr;
        if (AComponent == FFocusedItem) FFocusedItem = nullptr;
    }
}

TRect TDiagramPanel::PageRect() const {
    const TControlScrollBar* h = GetHorzScrollBar();
    const TControlScrollBar* v = GetVertScrollBar();
    return TRect(h->Visible() ? h->Position() : 0, v->Visible() ? v->Position() : 0, h->Range(), v->Range());
}

void TDiagramPanel::UpdateRanges() {
    HorzScrollBar()->SetRange(RoundI(FPageWidth * FScale));
    VertScrollBar()->SetRange(RoundI(FPageHeight * FScale));
}

void TDiagramPanel::SetScale(double S) {
    if (S == FScale || S <= 0) return;
    double factor = FScale == 0 ? 1.0 : S / FScale;
    FScale = S;
    UpdateRanges();
    ScaleItems(factor, factor);
    if (HasOption(dpoCenter)) RecalcFrame();
    Invalidate();
    Perform(CM_DG_SCALECHANGED);
    TMessage m{CM_DG_SCALECHANGED, 0, 0, 0};
    BroadcastToGraphicChildren(this, m);
}

void TDiagramPanel::SetPageWidth(int W) {
    if (W == FPageWidth) return;
    double factor = FPageWidth == 0 ? 1.0 : double(W) / FPageWidth;
    FPageWidth = W;
    UpdateRanges();
    ScaleItems(factor, 1);
    FitPage();
    if (HasOption(dpoCenter)) RecalcFrame();
    Invalidate();
}

void TDiagramPanel::SetPageHeight(int H) {
    if (H == FPageHeight) return;
    double factor = FPageHeight == 0 ? 1.0 : double(H) / FPageHeight;
    FPageHeight = H;
    UpdateRanges();
    ScaleItems(1, factor);
    FitPage();
    if (HasOption(dpoCenter)) RecalcFrame();
    Invalidate();
}

void TDiagramPanel::FitPage() {
    if (!HasOption(dpoFitPage) || FPageWidth == 0 || FPageHeight == 0) return;
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
    double sx = double(Width()) / FPageWidth, sy = double(Height()) / FPageHeight;
    SetScale(sy <= sx ? sy : sx);
}

void TDiagramPanel::Resize() {
    TScrollBox::Resize();
    if (HasOption(dpoFitPage)) FitPage();
}

void TDiagramPanel::SetOption(int Bit, bool Value) {
    if (Bit < 0 || Bit > 7 || HasOption(Bit) == Value) return;
    FOptions = Value ? (FOptions | (1 << Bit)) : (FOptions & ~(1 << Bit));
    if (Bit == dpoRubberBand && !Value) DeselectAll();
    if (Bit == dpoFitPage) {
        HorzScrollBar()->SetVisible(!Value);
        VertScrollBar()->SetVisible(!Value);
        if (Value)
            FitPage();
        else
            SetScale(1.0);
    }
    if (Bit == dpoCenter) RecalcFrame();
    Invalidate();
}

void TDiagramPanel::ScaleItems(double XF, double YF) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        TSizeConstraints* k = c->Constraints();
        if (k->MinWidth()) k->SetMinWidth(RoundI(k->MinWidth() * XF));
        if (k->MaxWidth()) k->SetMaxWidth(RoundI(k->MaxWidth() * XF));
        if (k->MinHeight()) k->SetMinHeight(RoundI(k->MinHeight() * YF));
        if (k->MaxHeight()) k->SetMaxHeight(RoundI(k->MaxHeight() * YF));
        if (auto* d = dynamic_cast<TDiagramItem*>(c)) {
            TRectF b = d->BoundsF();
            d->Font()->SetSize(RoundI(d->Font()->Size() * XF));
            d->SetBoundsF(float(b.X * XF), float(b.Y * YF), float(b.W * XF), float(b.H * YF));
        } else {
            c->Font()->SetSize(RoundI(c->Font()->Size() * XF));
            c->SetBounds(RoundI(c->Left() * XF), RoundI(c->Top() * YF), RoundI(c->Width() * XF),
                         RoundI(c->Height() * YF));
        }
    }
}

TControl* TDiagramPanel::ItemAt(const TPoint& P, bool AllowDisabled, bool AllowWinControls) {
    for (int i = ControlCount() - 1; i >= 0; --i) {
        auto* d = dynamic_cast<TDiagramItem*>(Controls(i));
        if (!d || !d->Visible() || (!AllowDisabled && !d->Enabled())) continue;
        TPoint q = d->PanelToItem(P);
        if (q.X >= 0 && q.Y >= 0 && q.X < d->Width() && q.Y < d->Height()) return d;
    }
    return ControlAtPos(P, AllowDisabled, AllowWinControls);
}

TDiagramItem* TDiagramPanel::HandleItemAt(int X, int Y) {
    for (int i = ControlCount() - 1; i >= 0; --i) {
        auto* d = dynamic_cast<TDiagramItem*>(Controls(i));
        if (!d || !d->Visible() || !d->Enabled() || !d->HasState(disSelected)) continue;
        TPoint q = d->PanelToItem(TPoint(X, Y));
        if (d->HitTest(q.X, q.Y) > dhBody) return d;
    }
    return nullptr;
}

TDiagramItem* TDiagramPanel::FirstSelectedItem() const {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i)); d && d->HasState(disSelected)) return d;
    return nullptr;
}

int TDiagramPanel::SelectedCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i)); d && d->HasState(disSelected)) ++n;
    return n;
}

void TDiagramPanel::DeselectAll() {
    for (int i = ControlCount() - 1; i >= 0; --i)
        if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i))) d->SetState(disSelected, false);
}

void TDiagramPanel::FocusItem(TDiagramItem* Item) {
    if (!Item) return;
    Item->SetState(disSelected, true);
    Item->SetState(disHot, true);
    Perform(CM_FOCUSCHANGED, reinterpret_cast<WPARAM>(Item));
}

bool TDiagramPanel::IsQualifying(TControl* C, bool TabStopsOnly) const {
    auto* d = dynamic_cast<TDiagramItem*>(C);
    if (!d) return false;
    if (HasOption(dpoEditing)) return true;
    return !TabStopsOnly || d->HasOption(dioTabStop);
}

bool TDiagramPanel::SelectNext(TDiagramItem* From, bool Forward, bool TabStopsOnly, bool Wrap) {
    int n = ControlCount(), start = -1;
    for (int i = 0; From && i < n; ++i)
        if (Controls(i) == From) start = i;
    TControl* found = nullptr;
    if (Forward) {
        for (int i = start + 1; i < n && !found; ++i)
            if (IsQualifying(Controls(i), TabStopsOnly)) found = Controls(i);
        for (int i = 0; Wrap && From && i < start && !found; ++i)
            if (IsQualifying(Controls(i), TabStopsOnly)) found = Controls(i);
    } else {
        int from = start < 0 ? n : start;
        for (int i = from - 1; i >= 0 && !found; --i)
            if (IsQualifying(Controls(i), TabStopsOnly)) found = Controls(i);
        for (int i = n - 1; Wrap && From && i > start && !found; --i)
            if (IsQualifying(Controls(i), TabStopsOnly)) found = Controls(i);
    }
    if (!found) return false;
    FocusItem(static_cast<TDiagramItem*>(found));
    return true;
}

void TDiagramPanel::RestoreAll() {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i))) d->RestoreStartBounds();
}

bool TDiagramPanel::ControlsOverlap() {
    if (HasOption(dpoOverlap)) return false;
    std::vector<TRect> seen;
    for (int i = 0; i < ControlCount(); ++i) {
        TRect r = Controls(i)->BoundsRect();
        for (const TRect& s : seen)
            if (r.Left < s.Right && s.Left < r.Right && r.Top < s.Bottom && s.Top < r.Bottom) return true;
        seen.push_back(r);
    }
    return false;
}

void TDiagramPanel::SelectByBand() {
    TRect band(std::min(FBandStart.X, FBandCurrent.X), std::min(FBandStart.Y, FBandCurrent.Y),
               std::max(FBandStart.X, FBandCurrent.X), std::max(FBandStart.Y, FBandCurrent.Y));
    int selected = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* d = dynamic_cast<TDiagramItem*>(Controls(i));
        if (!d || !d->Visible() || !d->Enabled()) continue;
        TRect r = d->BoundsRect();
        bool hit = r.Left < band.Right && band.Left < r.Right && r.Top < band.Bottom && band.Top < r.Bottom;
        d->SetState(disSelected, hit);
        if (hit) {
            ++selected;
            if (!FFocusedItem) FFocusedItem = d;
        }
    }
    if (selected) {
        TMessage m{CM_DG_SELECTIONCHANGED, 0, selected, 0};
        BroadcastToGraphicChildren(this, m);
        if (OnSelectItem) OnSelectItem(this, nullptr);
    }
}

void TDiagramPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TScrollBox::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        FBandActive = true;
        FBandStart = FBandCurrent = TPoint(X, Y);
        FBandRect = TRect();
    }
}

void TDiagramPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TScrollBox::MouseMove(Shift, X, Y);
    if (!HasOption(dpoEditing) || !FBandActive || !HasOption(dpoRubberBand)) return;
    if (HandleAllocated() && !FBandRect.IsEmpty()) InvalidateRect(Handle(), &FBandRect, FALSE);
    FBandCurrent = TPoint(X, Y);
    FBandRect = TRect(std::min(FBandStart.X, X), std::min(FBandStart.Y, Y), std::max(FBandStart.X, X),
                      std::max(FBandStart.Y, Y));
    if (HandleAllocated()) InvalidateRect(Handle(), &FBandRect, FALSE);
}

void TDiagramPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TScrollBox::MouseUp(Button, Shift, X, Y);
    if (!FBandActive) return;
    FBandActive = false;
    if (HasOption(dpoEditing) && HasOption(dpoRubberBand)) SelectByBand();
    FBandRect = TRect();
    Invalidate();
}

void TDiagramPanel::KeyDown(Word& Key, TShiftState Shift) {
    TScrollBox::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE) Perform(WM_CANCELMODE);
}

bool TDiagramPanel::KeySelect(Word Key, TShiftState Shift) {
    if (!HasOption(dpoKeySelect) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return false;
    bool forward;
    bool tabOnly;
    if (Key == VK_TAB)
        forward = !Shift.Contains(ssShift), tabOnly = true;
    else if (Key >= VK_LEFT && Key <= VK_DOWN)
        forward = Key == VK_RIGHT || Key == VK_DOWN, tabOnly = false;
    else
        return false;
    if (SelectNext(FirstSelectedItem(), forward, tabOnly, !TabStop())) return true;
    DeselectAll();
    return false;
}

void TDiagramPanel::TrackMouseControl(TControl* T, TControl* C) {
    if (T == FMouseControl) return;
    TControl* old = FMouseControl;
    if (old && (!C || C == old || (C && old == C->Parent()))) old->Perform(CM_MOUSELEAVE);
    if (old) old->RemoveFreeNotification(this);
    FMouseControl = T;
    if (T) T->FreeNotification(this);
    if (T && (!C || T == C)) T->Perform(CM_MOUSEENTER);
    if (!FLeaveTracking && HandleAllocated()) {
        FLeaveTracking = true;
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = Handle();
        tme.dwHoverTime = 0xFFFFFFFF; // the system default
        TrackMouseEvent(&tme);
    }
}

// Mouse messages reach the item under the pointer (rotated shapes included) with the point in
// the item's own unrotated pixels. True when the message went to a control.
bool TDiagramPanel::RouteMouse(TMessage& M) {
    TPoint p(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
    if (M.Msg == WM_MOUSEWHEEL) p = ScreenToClient(p);
    FLastMouse = p;
    TDiagramItem* h = HandleItemAt(p.X, p.Y);
    TControl* c = GetCaptureControl();
    if (M.Msg == WM_MOUSEMOVE) {
        TControl* t = c ? c : h ? h : ItemAt(p, true);
        if (t == this) t = nullptr;
        TrackMouseControl(t, c);
    }
    auto deliver = [&](TControl* target) {
        TMessage m = M;
        if (auto* d = dynamic_cast<TDiagramItem*>(target)) {
            TPoint q = d->PanelToItem(p);
            m.LParam = MAKELPARAM(q.X, q.Y);
            if (M.Msg == WM_LBUTTONDOWN) d->MouseActivate(KeysToShiftState(Word(M.WParam)));
            if (M.Msg == WM_LBUTTONUP && OnItemClick) OnItemClick(this, d);
        } else {
            m.LParam = MAKELPARAM(p.X - target->Left(), p.Y - target->Top());
        }
        target->WindowProc(m);
        M.Result = m.Result;
        if (m.Result == 0 && HandleAllocated()) DefaultHandler(M);
    };
    if ((!c || c == this) && h) {
        deliver(h);
        return true;
    }
    // The panel holding the mouse (a rubber band) handles it itself; so does a capture
    // outside it.
    if (c == this || (c && c->Parent() != this)) return false;
    TControl* target = (c && c != this) ? c : nullptr;
    if (!target) {
        TControl* t = ItemAt(p, false);
        if (t && t != this && !dynamic_cast<TWinControl*>(t)) target = t;
    }
    if (!target) {
        if (M.Msg == WM_LBUTTONDOWN || M.Msg == WM_RBUTTONDOWN) {
            if (CanFocus() && HandleAllocated()) SetFocus();
            Perform(CM_FOCUSCHANGED, reinterpret_cast<WPARAM>(this));
        }
        return false;
    }
    deliver(target);
    return true;
}

void TDiagramPanel::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_DG_GETSCALE:
        M.Result = RoundI(FScale * 65536);
        return;
    case CM_DG_GETPAGERECT:
        *reinterpret_cast<TRect*>(M.LParam) = PageRect();
        return;
    case CM_DG_ISEDITING:
        M.Result = HasOption(dpoEditing) ? 1 : 0;
        return;
    case CM_DG_GETOPTION:
        M.Result = HasOption(int(M.WParam)) ? 1 : 0;
        return;
    case CM_DG_DRAGQUERY: {
        bool allow = true;
        if (OnDragQuery) OnDragQuery(this, DragKindOf(int(M.LParam)), allow);
        M.Result = allow ? 0 : 1;
        return;
    }
    case CM_DG_DRAGAPPLY:
        return;
    case CM_DG_ENDDRAG:
        if (ControlsOverlap())
            RestoreAll();
        else if (OnDragEnd)
            OnDragEnd(this, DragKindOf(int(M.LParam)));
        return;
    case CM_DG_SELECTIONCHANGED: {
        TMessage m{CM_DG_SELECTIONCHANGED, M.WParam, SelectedCount(), 0};
        BroadcastToGraphicChildren(this, m);
        if (OnSelectItem)
            OnSelectItem(this, dynamic_cast<TDiagramItem*>(reinterpret_cast<TControl*>(M.WParam)));
        return;
    }
    case CM_FOCUSCHANGED: {
        TScrollBox::WndProc(M);
        TMessage m{CM_FOCUSCHANGED, M.WParam, M.LParam, 0};
        for (int i = 0; i < ControlCount(); ++i)
            Controls(i)->WindowProc(m);
        auto* c = reinterpret_cast<TControl*>(M.WParam);
        if (auto* d = dynamic_cast<TDiagramItem*>(c)) {
            FFocusedItem = d;
            if (OnSelectItem) OnSelectItem(this, d);
        } else if (c) {
            FFocusedItem = nullptr;
        }
        return;
    }
    case CM_CONTROLCHANGE: {
        auto* c = reinterpret_cast<TControl*>(M.WParam);
        if (M.LParam) {
            FitPage();
            if (OnItemAdded) OnItemAdded(this, c);
        } else {
            if (c == FFocusedItem) FFocusedItem = nullptr;
            if (c == FMouseControl) FMouseControl = nullptr;
            if (OnItemRemoved) OnItemRemoved(this, c);
        }
        return;
    }
    case CN_KEYDOWN:
        if (KeySelect(Word(M.WParam), KeyDataToShiftState(M.LParam))) {
            M.Result = 1;
            return;
        }
        break;
    case WM_ERASEBKGND:
        M.Result = 1;
        return;
    case WM_NCCALCSIZE:
        TScrollBox::WndProc(M);
        if (M.WParam)
            CalcCenteredClient(reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0]);
        else if (M.LParam)
            CalcCenteredClient(*reinterpret_cast<RECT*>(M.LParam));
        return;
    case WM_NCPAINT:
        TScrollBox::WndProc(M);
        PaintCenteredMargins();
        return;
    case WM_PAINT:
        PaintMessage(M);
        return;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(M.WParam) == Handle() && LOWORD(M.LParam) == HTCLIENT) {
            TCursor cur = Screen->Cursor();
            if (cur == crDefault) {
                POINT pt{};
                GetCursorPos(&pt);
                TPoint p = ScreenToClient(TPoint(pt.X, pt.Y));
                if (TDiagramItem* h = HandleItemAt(p.X, p.Y)) {
                    TPoint q = h->PanelToItem(p);
                    cur = h->GetHandleCursor(h->HitTest(q.X, q.Y));
                } else if (TControl* c = ItemAt(p, false); c && c != this) {
                    cur = c->Cursor();
                } else {
                    cur = Cursor();
                }
            }
            ::SetCursor(Screen->Cursors(cur));
            M.Result = 1;
            return;
        }
        break;
    case WM_MOUSELEAVE:
        if (FMouseControl)
            FMouseControl->Perform(CM_MOUSELEAVE);
        else
            Perform(CM_MOUSELEAVE);
        if (FMouseControl) FMouseControl->RemoveFreeNotification(this);
        FMouseControl = nullptr;
        FLeaveTracking = false;
        return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (FFocusedItem) {
            TMessage m = M;
            FFocusedItem->WindowProc(m);
            M.WParam = m.WParam;
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i))) d->SavePosition();
        TScrollBox::WndProc(M);
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i))) d->FollowScroll();
        return;
    }
    default:
        if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSEWHEEL && RouteMouse(M)) return;
        break;
    }
    TScrollBox::WndProc(M);
}

void TDiagramPanel::PaintBackground(GpGraphics* G) {
    if (!FExportItemsOnly) GdipGraphicsClear(G, OpaqueArgb(Color()));
}

void TDiagramPanel::PaintTo(GpGraphics* G, bool WithDecorations) {
    SetQuality(G);
    PaintBackground(G);
    auto inItem = [&](TDiagramItem* d, auto&& draw) {
        TRectF r = d->GetPaintRect();
        int W = d->Width(), H = d->Height();
        if (W <= 0 || H <= 0) return;
        BOOL vis = TRUE;
        GdipIsVisibleRect(G, r.X - r.W, r.Y - r.H, r.W * 3, r.H * 3, &vis);
        if (!vis) return;
        GraphicsContainer gc;
        GdipBeginContainer2(G, &gc);
        SetQuality(G);
        GdipTranslateWorldTransform(G, r.X, r.Y, MatrixOrderPrepend);
        GdipScaleWorldTransform(G, r.W / W, r.H / H, MatrixOrderPrepend);
        GdipTranslateWorldTransform(G, W / 2.0f, H / 2.0f, MatrixOrderPrepend);
        GdipRotateWorldTransform(G, float(d->Angle()), MatrixOrderPrepend);
        GdipTranslateWorldTransform(G, -W / 2.0f, -H / 2.0f, MatrixOrderPrepend);
        draw();
        GdipEndContainer(G, gc);
    };
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || dynamic_cast<TWinControl*>(c)) continue;
        if (auto* d = dynamic_cast<TDiagramItem*>(c)) inItem(d, [&] { d->PaintItem(G); });
    }
    if (!WithDecorations) return;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* d = dynamic_cast<TDiagramItem*>(Controls(i)); d && d->Visible())
            inItem(d, [&] { d->PaintDecorations(G); });
    if (!FBandRect.IsEmpty()) {
        TRect b = FBandRect;
        GpSolidFill* fill = nullptr;
        GpPen* pen = nullptr;
        GdipCreateSolidFill(0x320000FF, &fill);
        GdipCreatePen1(0xFF0000FF, 1, UnitPixel, &pen);
        GdipFillRectangleI(G, fill, b.Left + 1, b.Top + 1, b.Width() - 2, b.Height() - 2);
        GdipDrawRectangleI(G, pen, b.Left + 1, b.Top + 1, b.Width() - 2, b.Height() - 2);
        GdipDeleteBrush(fill);
        GdipDeletePen(pen);
    }
}

void TDiagramPanel::PaintMessage(TMessage& M) {
    PAINTSTRUCT ps{};
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    bool own = dc == nullptr;
    if (own) dc = BeginPaint(Handle(), &ps);
    TRect cr = ClientRect();
    if (DoubleBuffered && own && cr.Width() > 0 && cr.Height() > 0) {
        TGPBitmapPtr buf(NewGpImage(cr.Width(), cr.Height(), PixelFormat32bppARGB));
        GpGraphics* g = nullptr;
        if (buf && GdipGetImageGraphicsContext(buf.get(), &g) == Ok) {
            PaintTo(g, true);
            GdipDeleteGraphics(g);
            GpGraphics* out = nullptr;
            if (GdipCreateFromHDC(dc, &out) == Ok) {
                GdipDrawImageRectI(out, buf.get(), 0, 0, cr.Width(), cr.Height());
                GdipDeleteGraphics(out);
            }
        }
    } else {
        GpGraphics* g = nullptr;
        if (GdipCreateFromHDC(dc, &g) == Ok) {
            PaintTo(g, true);
            GdipDeleteGraphics(g);
        }
    }
    if (own) EndPaint(Handle(), &ps);
}

TPoint TDiagramPanel::BorderSize() const {
    if (BorderStyle() != bsSingle) return TPoint(0, 0);
    return TPoint(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
}

TPoint TDiagramPanel::SpareSize() const {
    TPoint b = BorderSize();
    int hr = GetHorzScrollBar()->Range(), vr = GetVertScrollBar()->Range();
    // Both sides' borders count, across as well as down.
    int w = hr == 0 ? 0 : Width() - 2 * b.X - hr;
    int h = vr == 0 ? 0 : Height() - 2 * b.Y - vr;
    return TPoint(std::max(0, w), std::max(0, h));
}

void TDiagramPanel::RecalcFrame() {
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TDiagramPanel::CalcCenteredClient(RECT& R) {
    if (!HasOption(dpoFitPage) || !HasOption(dpoCenter)) return;
    TPoint spare = SpareSize();
    R.Left += spare.X / 2;
    R.Right -= spare.X / 2;
    R.Top += spare.Y / 2;
    R.Bottom -= spare.Y / 2;
}

void TDiagramPanel::PaintCenteredMargins() {
    if (!HasOption(dpoFitPage) || !HasOption(dpoCenter) || !HandleAllocated()) return;
    TPoint b = BorderSize(), spare = SpareSize();
    int h = spare.X / 2, v = spare.Y / 2;
    RECT bands[2];
    if (h >= 1) {
        bands[0] = Bounds(b.X, b.Y, h, Height() - 2 * b.Y);
        bands[1] = Bounds(Width() - h - b.X, b.Y, h, Height() - 2 * b.Y);
    } else if (v > 0) {
        bands[0] = Bounds(b.X, b.Y, Width() - 2 * b.X, v);
        bands[1] = Bounds(b.X, Height() - v - b.Y, Width() - 2 * b.X, v);
    } else {
        return;
    }
    HDC dc = GetWindowDC(Handle());
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    for (const RECT& r : bands)
        FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(Handle(), dc);
}

TGPBitmapPtr TDiagramPanel::RenderPage(bool ItemsOnly, int Width, int Height) {
    if (Width <= 0 || Height <= 0 || FPageWidth <= 0 || FPageHeight <= 0) return nullptr;
    TGPBitmapPtr bmp(NewGpImage(Width, Height, PixelFormat32bppARGB));
    GpGraphics* g = nullptr;
    if (!bmp || GdipGetImageGraphicsContext(bmp.get(), &g) != Ok) return nullptr;
    double s = std::min(double(Width) / FPageWidth, double(Height) / FPageHeight) / FScale;
    TRect page = PageRect();
    GdipScaleWorldTransform(g, float(s), float(s), MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, float(page.Left), float(page.Top), MatrixOrderPrepend);
    bool saved = FExportItemsOnly;
    FExportItemsOnly = ItemsOnly;
    PaintTo(g, false);
    FExportItemsOnly = saved;
    GdipDeleteGraphics(g);
    return bmp;
}

std::vector<uint8_t> TDiagramPanel::RenderPageToStream(bool ItemsOnly, int Width, int Height) {
    TGPBitmapPtr bmp = RenderPage(ItemsOnly, Width, Height);
    return EncodePng(bmp.get());
}

} // namespace dvd
