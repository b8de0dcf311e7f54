#include "workspace/preview/MPVCropControl.h"

#include "rtl/MathUtils.h"
#include "workspace/preview/MediaPlayView.h"

#include <algorithm>

namespace workspace {

namespace {

constexpr double Epsilon = 0.000001;

// The frame's parts erase nothing (the picture shows until they paint) and cannot be closed.
bool SwallowPartMessage(TMessage& M) {
    if (M.Msg == WM_ERASEBKGND) {
        M.Result = 1;
        return true;
    }
    return M.Msg == WM_SYSCOMMAND && (M.WParam & 0xFFF0) == SC_CLOSE;
}

int RoundInt(double V) {
    return static_cast<int>(Round(V));
}

TRect Offset(TRect R, int DX, int DY) {
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

} // namespace

// ---- frame lines ------------------------------------------------------------------------------

VC_PUBLISH(TMPVFrameLine) {}

TMPVFrameLine::TMPVFrameLine(TComponent* AOwner, int32_t Kind) : TCustomControl(AOwner), FKind(Kind) {
    SetColor(clWhite);
    ControlStyle.Include(csNoStdEvents);
    ControlStyle.Exclude(csClickEvents);
    ControlStyle.Exclude(csDoubleClicks);
}

void TMPVFrameLine::WndProc(TMessage& M) {
    if (!SwallowPartMessage(M)) inherited::WndProc(M);
}

void TMPVFrameLine::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(0, 0);
    if (FKind == flLeft || FKind == flRight)
        c->LineTo(0, Height() - 1);
    else
        c->LineTo(Width(), 0);
}

// ---- handles ----------------------------------------------------------------------------------

VC_PUBLISH(TMPVResizeHandler) {}

TMPVResizeHandler::TMPVResizeHandler(TComponent* AOwner, int32_t Kind, TMPVCropControl* Crop)
    : TCustomControl(AOwner), FKind(Kind), FCropControl(Crop) {
    SetColor(clBlack);
    ControlStyle.Exclude(csDoubleClicks);
    static constexpr TCursor Cursors[8] = {crSizeNWSE, crSizeNS,   crSizeNESW, crSizeWE,
                                           crSizeWE,   crSizeNESW, crSizeNS,   crSizeNWSE};
    SetCursor(Cursors[std::clamp(Kind, 0, 7)]);
}

void TMPVResizeHandler::WndProc(TMessage& M) {
    if (!SwallowPartMessage(M)) inherited::WndProc(M);
}

void TMPVResizeHandler::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(Color());
    c->Rectangle(0, 0, Width(), Height());
}

void TMPVResizeHandler::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    inherited::MouseDown(Button, Shift, X, Y);
    if (!FCropControl) return;
    FDragging = true;
    FCropControl->BeginHandleDrag(TPoint(X + Left(), Y + Top()));
}

void TMPVResizeHandler::MouseMove(TShiftState Shift, int X, int Y) {
    inherited::MouseMove(Shift, X, Y);
    if (!FDragging || !FCropControl) return;
    TPoint p(X + Left(), Y + Top());
    FCropControl->ResizeByHandle(FKind, p.X, p.Y);
    // Past the handle's own square the drag goes on from the handle's new corner.
    if (!TRect(0, 0, 7, 7).Contains(p)) FCropControl->SetLastPoint(TPoint(Left(), Top()));
}

void TMPVResizeHandler::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    FDragging = false;
    if (FCropControl) FCropControl->EndHandleDrag();
}

// ---- crop control -----------------------------------------------------------------------------

TMPVCropControl::TMPVCropControl(TMediaPlayerView* View) : FView(View) {
    for (int k = 0; k < 4; ++k) {
        FFrameLines[k] = new TMPVFrameLine(nullptr, k);
        FFrameLines[k]->SetVisible(FVisible);
        FFrameLines[k]->SetParent(View);
    }
    for (int k = 0; k < 8; ++k) {
        FHandles[k] = new TMPVResizeHandler(nullptr, k, this);
        FHandles[k]->SetVisible(FVisible);
        FHandles[k]->SetParent(View);
    }
    LayoutParts();
}

TMPVCropControl::~TMPVCropControl() {
    for (TMPVResizeHandler* h : FHandles)
        delete h;
    for (TMPVFrameLine* l : FFrameLines)
        delete l;
}

void TMPVCropControl::SetVisible(bool Show) {
    if (Show == FVisible) return;
    FVisible = Show;
    for (TMPVFrameLine* l : FFrameLines)
        l->SetVisible(Show);
    for (TMPVResizeHandler* h : FHandles)
        h->SetVisible(Show && FHandlesEnabled);
}

void TMPVCropControl::SetHandlesVisible(bool Enable) {
    if (Enable == FHandlesEnabled) return;
    FHandlesEnabled = Enable;
    for (TMPVResizeHandler* h : FHandles)
        h->SetVisible(Enable && FVisible);
}

void TMPVCropControl::SetPictureRect(const TRect& Rect) {
    if (FMoving || FResizing) return;
    FPictureRect = Rect;
    PlaceFromPicture();
}

void TMPVCropControl::PlaceFromPicture() {
    ClampRect(PictureToView(FPictureRect), cfBoth);
}

void TMPVCropControl::SetViewRect(const TRect& Rect) {
    ClampRect(Rect, cfBoth);
    UpdateCropArea();
}

void TMPVCropControl::UpdateCropArea() {
    FPictureRect = ViewToPicture(FViewRect);
    FView->DoCropAreaChange();
}

bool TMPVCropControl::HitTest(int X, int Y) const {
    return FViewRect.Left <= X && X < FViewRect.Right && FViewRect.Top <= Y && Y < FViewRect.Bottom;
}

TRect TMPVCropControl::PictureToView(const TRect& R) {
    if (!FView->Player()) return R;
    TRect d = FView->GetDisplayRect();
    int w = 0, h = 0;
    FView->GetPictureSize(w, h, true);
    double sx = d.Width() / (w + Epsilon), sy = d.Height() / (h + Epsilon);
    TRect v;
    v.Left = RoundInt(R.Left * sx) + d.Left;
    v.Right = RoundInt((R.Right - R.Left) * sx) + v.Left - 1;
    v.Top = RoundInt(R.Top * sy) + d.Top;
    v.Bottom = RoundInt((R.Bottom - R.Top) * sy) + v.Top - 1;
    return v;
}

TRect TMPVCropControl::ViewToPicture(const TRect& R) {
    if (!FView->Player()) return R;
    TRect d = FView->GetDisplayRect();
    int w = 0, h = 0;
    FView->GetPictureSize(w, h, false);
    double sx = w / (d.Width() + Epsilon), sy = h / (d.Height() + Epsilon);
    return TRect(RoundInt((R.Left - d.Left) * sx), RoundInt((R.Top - d.Top) * sy),
                 RoundInt((R.Right - d.Left + 1) * sx), RoundInt((R.Bottom - d.Top + 1) * sy));
}

void TMPVCropControl::ClampRect(const TRect& Candidate, int32_t Flags) {
    TRect r = Candidate;
    if (r.Width() < FMinWidth) r.Right = r.Left + FMinWidth;
    if (r.Height() < FMinHeight) r.Bottom = r.Top + FMinHeight;
    const TRect a = FView->GetDisplayRect();
    if (Flags & cfResize) {
        r.Left = std::max(r.Left, a.Left);
        r.Top = std::max(r.Top, a.Top);
        if (r.Right + 1 > a.Right) r.Right = a.Right - 1;
        if (r.Bottom + 1 > a.Bottom) r.Bottom = a.Bottom - 1;
    }
    if (Flags & cfMove) {
        if (a.Width() < r.Width()) r.Right = r.Left + a.Width();
        if (r.Height() > a.Height()) r.Bottom = r.Top + a.Height();
        int dx = 0, dy = 0;
        if (a.Left > r.Left) dx = a.Left - r.Left;
        if (a.Top > r.Top) dy = a.Top - r.Top;
        if (r.Right + 1 > a.Right) dx = a.Right - r.Right - 1;
        if (r.Bottom + 1 > a.Bottom) dy = a.Bottom - r.Bottom - 1;
        r = Offset(r, dx, dy);
    }
    FViewRect = r;
    LayoutParts();
}

void TMPVCropControl::Normalize() {
    if (FViewRect.Left > FViewRect.Right) std::swap(FViewRect.Left, FViewRect.Right);
    if (FViewRect.Top > FViewRect.Bottom) std::swap(FViewRect.Top, FViewRect.Bottom);
}

void TMPVCropControl::MouseDown(TShiftState Shift, int X, int Y) {
    if (Shift.Contains(ssDouble)) return;
    FPressed = FVisible && HitTest(X, Y);
    if (!FPressed) return;
    FPressPoint = TPoint(X, Y);
    FPressRect = FViewRect;
}

void TMPVCropControl::MouseMove(int X, int Y) {
    if (!FPressed) return;
    FMoving = true;
    ClampRect(Offset(FPressRect, X - FPressPoint.X, Y - FPressPoint.Y), cfMove);
    UpdateCropArea();
}

void TMPVCropControl::MouseUp() {
    FPressed = false;
    if (!FMoving) return;
    FMoving = false;
    ClampRect(FViewRect, cfBoth);
    Normalize();
}

void TMPVCropControl::MoveBy(int DX, int DY, bool Allowed) {
    if (!Allowed) return;
    FMoving = true;
    SetViewRect(Offset(FViewRect, DX, DY));
    FMoving = false;
}

void TMPVCropControl::ResizeBy(int DX, int DY) {
    FResizing = true;
    int w = GetWidth() + DX, h = GetHeight() + DY;
    if (FAspect > 0) {
        if (DX != 0) h = RoundInt(w / FAspect);
        if (DY != 0) w = RoundInt(h * FAspect);
    }
    SetViewRect(Bounds(GetLeft(), GetTop(), w, h));
    FResizing = false;
}

void TMPVCropControl::BeginHandleDrag(const TPoint& ViewPoint) {
    FLastPoint = ViewPoint;
    FResizing = true;
}

void TMPVCropControl::EndHandleDrag() {
    FResizing = false;
    if (FView->CanFocus()) FView->SetFocus();
}

void TMPVCropControl::ResizeByHandle(int32_t Kind, int X, int Y) {
    int l = GetLeft(), t = GetTop(), w = GetWidth(), h = GetHeight();
    const int oldL = l, oldW = w, oldRight = l + w, oldBottom = t + h;
    int dx = X - FLastPoint.X, dy = Y - FLastPoint.Y;
    const TRect d = FView->GetDisplayRect();
    const bool keep = (Kind == hkTopRight || Kind == hkBottom) ? FAspect != 0 : FAspect > 0;

    auto leftClip = [&] {
        if (l + dx < d.Left) dx = d.Left - l;
    };
    auto topClip = [&] {
        if (t + dy < d.Top) dy = d.Top - t;
    };
    auto rightClip = [&] {
        if (l + w + dx > d.Right) dx = d.Right - w - l;
    };
    auto bottomClip = [&] {
        if (t + h + dy > d.Bottom) dy = d.Bottom - h - t;
    };
    auto leftStep = [&] {
        leftClip();
        if (l + dx >= 0 && w - dx > FMinWidth) {
            l += dx;
            w -= dx;
        }
    };
    auto topStep = [&] {
        topClip();
        if (t + dy >= 0 && h - dy > FMinHeight) {
            t += dy;
            h -= dy;
        }
    };
    auto rightStep = [&] {
        rightClip();
        w += dx;
    };
    auto bottomStep = [&] {
        bottomClip();
        h += dy;
    };
    // The horizontal centre stays where it was while the height sets the width.
    auto keepCentre = [&] {
        double c = oldL + oldW / 2.0;
        w = RoundInt(h * FAspect);
        l = RoundInt(c - h * FAspect / 2);
    };

    switch (Kind) {
    case hkTopLeft:
        leftStep();
        topStep();
        if (keep) {
            h = RoundInt(w / FAspect);
            l = oldRight - w;
            t = oldBottom - h;
        }
        break;
    case hkTop:
        topStep();
        if (keep) keepCentre();
        break;
    case hkTopRight:
        topClip();
        rightStep();
        topStep();
        if (keep) w = RoundInt(h * FAspect);
        break;
    case hkLeft:
        leftStep();
        if (keep) h = RoundInt(w / FAspect);
        break;
    case hkRight:
        rightStep();
        if (keep) h = RoundInt(w / FAspect);
        break;
    case hkBottomLeft:
        leftClip();
        bottomClip();
        leftStep();
        bottomStep();
        if (keep) h = RoundInt(w / FAspect);
        break;
    case hkBottom:
        bottomStep();
        if (keep) keepCentre();
        break;
    case hkBottomRight:
        rightClip();
        bottomClip();
        rightStep();
        bottomStep();
        if (keep) h = RoundInt(w / FAspect);
        break;
    default:
        return;
    }
    FLastPoint = TPoint(X, Y);
    ClampRect(Bounds(l, t, w, h), cfResize);
    UpdateCropArea();
}

void TMPVCropControl::LayoutParts() {
    const TRect& r = FViewRect;
    FFrameLines[flLeft]->SetBoundsRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
    FFrameLines[flTop]->SetBoundsRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
    FFrameLines[flRight]->SetBoundsRect(TRect(r.Right, r.Top, r.Right + 1, r.Bottom));
    FFrameLines[flBottom]->SetBoundsRect(TRect(r.Left, r.Bottom, r.Right, r.Bottom + 1));
    const int w = r.Width(), h = r.Height();
    const TPoint at[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {0, h / 2}, {w, h / 2}, {0, h}, {w / 2, h}, {w, h}};
    for (int k = 0; k < 8; ++k)
        FHandles[k]->SetBoundsRect(Bounds(r.Left + at[k].X - 3, r.Top + at[k].Y - 3, 7, 7));
    // Drawn with the next paint: a burst of keys moves the frame many times between two.
    if (FView->HandleAllocated()) FView->Invalidate();
}

} // namespace workspace
