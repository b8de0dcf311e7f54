#include "controls/FSImage.h"

#include <cmath>

#include "rtl/MathUtils.h"
#include "skin/CommonFuncs.h"
#include "vcl/Forms.h"
#include "vcl/Graphic.h"
#include "vcl/Icon.h"

namespace {
HCURSOR GHandUp = nullptr, GHandDown = nullptr;
} // namespace

void InitImageCursors() {
    if (!GHandUp) GHandUp = LoadCursor(nullptr, "ImageHandleUp");
    if (!GHandDown) GHandDown = LoadCursor(nullptr, "ImageHandleDown");
}

void DoneImageCursors() {
    for (HCURSOR* h : {&GHandUp, &GHandDown}) {
        if (*h) DestroyCursor(*h);
        *h = nullptr;
    }
}

HCURSOR ImageHandCursor(TImageHand Hand) {
    return Hand == TImageHand::Closed ? GHandDown : GHandUp;
}

VC_PUBLISH(TFSImage) {
    P.Prop("Picture", &TFSImage::Picture, &TFSImage::SetPicture);
    P.Prop("Center", &TFSImage::Center, &TFSImage::SetCenter).Default(0);
    P.Prop("Stretch", &TFSImage::Stretch, &TFSImage::SetStretch).Default(0);
    P.Prop("Proportional", &TFSImage::Proportional, &TFSImage::SetProportional).Default(0);
    P.Prop("Transparent", &TFSImage::Transparent, &TFSImage::SetTransparent).Default(0);
    P.Prop("IncrementalDisplay", &TFSImage::IncrementalDisplay, &TFSImage::IncrementalDisplay).Default(0);
    P.Prop("Zoom", &TFSImage::Zoom, &TFSImage::SetZoom);
    P.Prop("Rotation", &TFSImage::Rotation, &TFSImage::SetRotation);
    P.Prop("OnScroll", &TFSImage::OnScroll, &TFSImage::OnScroll);
    P.Prop("OnZoomChange", &TFSImage::OnZoomChange, &TFSImage::OnZoomChange);
    P.Prop("OnProgress", &TFSImage::OnProgress, &TFSImage::OnProgress);
}

TFSImage::TFSImage(TComponent* AOwner) : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    ControlStyle.Include(csReplicatable);
    FPicture->OnChange = MakeEvent<&TFSImage::PictureChanged>(this);
    FPicture->OnProgress = MakeEvent<&TFSImage::Progress>(this);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 105, 105);
}

TFSImage::~TFSImage() {
    FPicture->OnChange = nullptr;
    FPicture->OnProgress = nullptr;
}

void TFSImage::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    PictureChanged(this);
}

void TFSImage::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    PictureChanged(this);
}

void TFSImage::SetProportional(bool Value) {
    if (Value == FProportional) return;
    FProportional = Value;
    PictureChanged(this);
}

void TFSImage::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    PictureChanged(this);
}

void TFSImage::UpdateZoomedSize() {
    FZoomed = TSize(static_cast<int>(Round(FPicture->Width() * FZoom / 100.0)),
                    static_cast<int>(Round(FPicture->Height() * FZoom / 100.0)));
    FMaxScroll = TPoint(std::max(0, FZoomed.cx - ClientWidth()), std::max(0, FZoomed.cy - ClientHeight()));
    FScroll = TPoint(std::clamp(FScroll.X, 0, FMaxScroll.X), std::clamp(FScroll.Y, 0, FMaxScroll.Y));
}

void TFSImage::UpdateTransform() {
    int cx = MulDiv(ClientWidth(), 1, 2), cy = MulDiv(ClientHeight(), 1, 2);
    if (FZoomed.cx > ClientWidth()) cx += FScroll.X;
    if (FZoomed.cy > ClientHeight()) cy += FScroll.Y;
    double a = FRotation * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    FTransform.eM11 = static_cast<float>(c);
    FTransform.eM12 = static_cast<float>(s);
    FTransform.eM21 = static_cast<float>(-s);
    FTransform.eM22 = static_cast<float>(c);
    FTransform.eDx = static_cast<float>(cx - cx * c + cy * s);
    FTransform.eDy = static_cast<float>(cy - cx * s - cy * c);
    FRotationCentre = TPoint(cx, cy);
}

void TFSImage::RefreshCursor() {
    if (HandleAllocated()) Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), HTCLIENT);
}

void TFSImage::PictureChanged(TObject* Sender) {
    if (Sender == FPicture.get()) UpdateZoomedSize();
    if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    if (TGraphic* g = FPicture->Graphic(); g && !dynamic_cast<TIcon*>(g)) g->SetTransparent(FTransparent);
    if (PaletteChanged() && FPainting) Update();
    RefreshCursor();
    if (!FPainting) Invalidate();
}

HPALETTE TFSImage::GetPalette() {
    TGraphic* g = FPicture->Graphic();
    return g ? g->GetPalette() : nullptr;
}

bool TFSImage::PaletteChanged() {
    HPALETTE now = GetPalette();
    if (now == FPalette) return false;
    FPalette = now;
    return true;
}

void TFSImage::Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg) {
    if (IncrementalDisplay && RedrawNow) {
        if (PaletteChanged()) {
            // The form realises the new palette before the part loaded so far is shown.
            if (TCustomForm* form = GetParentForm(); form && form->HandleAllocated()) {
                if (FPainting)
                    SendMessage(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
                else
                    PostMessage(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
            }
            Update();
        } else {
            Repaint();
        }
    }
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TFSImage::SetZoom(double Z) {
    if (Z == FZoom || Z <= 0) return;
    const int cw = ClientWidth(), ch = ClientHeight();
    const int hw = MulDiv(cw, 1, 2), hh = MulDiv(ch, 1, 2);
    const TSize old = FZoomed;
    const int nw = static_cast<int>(Round(FPicture->Width() * Z / 100.0));
    const int nh = static_cast<int>(Round(FPicture->Height() * Z / 100.0));
    // The point at the view's centre stays there; an image that newly overflows starts centred.
    auto axis = [](int Scroll, int Client, int Half, int Old, int New) {
        int s = 0;
        if (Client < Old && New > Client) s = MulDiv(Scroll + Half, New, Old) - Half;
        if (Old <= Client && New > Client) s = MulDiv(New - Client, 1, 2);
        return s;
    };
    FScroll = TPoint(axis(FScroll.X, cw, hw, old.cx, nw), axis(FScroll.Y, ch, hh, old.cy, nh));
    FZoom = Z;
    UpdateZoomedSize();
    RefreshCursor();
    DoZoomChange();
    Invalidate();
}

void TFSImage::SetRotation(double Value) {
    if (Value == FRotation) return;
    if (Value < 0) Value += 360;
    if (Value == FRotation) return;
    FRotation = Value;
    UpdateTransform();
    Invalidate();
}

void TFSImage::DoScroll() {
    if (OnScroll) OnScroll(this);
}

void TFSImage::DoZoomChange() {
    if (OnZoomChange) OnZoomChange(this);
    UpdateTransform();
}

void TFSImage::Resize() {
    TCustomControl::Resize();
    UpdateZoomedSize();
    UpdateTransform();
}

void TFSImage::ScrollBy(int Dx, int Dy) {
    Dx = std::clamp(FScroll.X + Dx, 0, FMaxScroll.X) - FScroll.X;
    Dy = std::clamp(FScroll.Y + Dy, 0, FMaxScroll.Y) - FScroll.Y;
    if (Dx == 0 && Dy == 0) return;
    FScroll = TPoint(FScroll.X + Dx, FScroll.Y + Dy);
    if (HandleAllocated()) {
        bool buffered = DoubleBuffered;
        DoubleBuffered = false;
        TRect client = ClientRect();
        RECT r = client;
        ScrollWindowEx(Handle(), -Dx, -Dy, &r, &r, nullptr, nullptr, SW_INVALIDATE);
        HRGN strips = CreateRectRgn(0, 0, 0, 0);
        auto add = [&](const TRect& s) {
            if (s.IsEmpty()) return;
            HRGN piece = CreateRectRgn(s.Left, s.Top, s.Right, s.Bottom);
            CombineRgn(strips, strips, piece, RGN_OR);
            DeleteObject(piece);
        };
        add(Dx > 0 ? TRect(client.Right - Dx, 0, client.Right, client.Bottom)
                   : TRect(0, 0, -Dx, client.Bottom));
        add(Dy > 0 ? TRect(0, client.Bottom - Dy, client.Right, client.Bottom)
                   : TRect(0, 0, client.Right, -Dy));
        InvalidateRgn(Handle(), strips, FALSE);
        DeleteObject(strips);
        Update();
        DoubleBuffered = buffered;
    }
    DoScroll();
}

void TFSImage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    FDragScroll = FScroll;
    FDragMouse = TPoint(X, Y);
    FDragging = true;
    RefreshCursor();
}

void TFSImage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FDragging = false;
    RefreshCursor();
}

void TFSImage::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // Past either end the drag restarts from the bound, so moving back takes effect at once.
    auto axis = [&](int StartScroll, int StartMouse, int Mouse, int Zoomed, int Client, int Max, int Current,
                    int& NewStart, int& NewMouse) {
        if (Zoomed <= Client) return Current;
        int s = StartScroll + StartMouse - Mouse;
        if (s < 0 || s > Max) {
            s = std::clamp(s, 0, Max);
            NewStart = s;
            NewMouse = Mouse;
        }
        return s;
    };
    int sx = axis(FDragScroll.X, FDragMouse.X, X, FZoomed.cx, ClientWidth(), FMaxScroll.X, FScroll.X,
                  FDragScroll.X, FDragMouse.X);
    int sy = axis(FDragScroll.Y, FDragMouse.Y, Y, FZoomed.cy, ClientHeight(), FMaxScroll.Y, FScroll.Y,
                  FDragScroll.Y, FDragMouse.Y);
    ScrollBy(sx - FScroll.X, sy - FScroll.Y);
}

bool TFSImage::CanAutoSize(int& NewWidth, int& NewHeight) {
    int w = FPicture->Width(), h = FPicture->Height();
    if (w <= 0 || h <= 0) return false;
    if (Align() == alNone || Align() == alLeft || Align() == alRight) NewWidth = w;
    if (Align() == alNone || Align() == alTop || Align() == alBottom) NewHeight = h;
    return true;
}

void TFSImage::WndProc(TMessage& M) {
    if (M.Msg == WM_SETCURSOR && LOWORD(M.LParam) == HTCLIENT && CanScroll()) {
        // A hand shows that the picture can be dragged; closed while it is.
        HCURSOR hand = ImageHandCursor(FDragging ? TImageHand::Closed : TImageHand::Open);
        if (!hand && Screen) hand = Screen->Cursors(FDragging ? crSizeAll : crHandPoint);
        ::SetCursor(hand);
        M.Result = 1;
        return;
    }
    if (M.Msg == WM_PRINT) {
        bool buffered = DoubleBuffered;
        DoubleBuffered = false;
        TCustomControl::WndProc(M);
        DoubleBuffered = buffered;
        return;
    }
    TCustomControl::WndProc(M);
}

void TFSImage::Paint() {
    FPainting = true;
    TCanvas* c = Canvas();
    HDC dc = c->GetHandle();
    int oldMode = 0;
    XFORM oldTransform{};
    const bool rotated = FRotation != 0;
    if (rotated) {
        oldMode = SetGraphicsMode(dc, GM_ADVANCED);
        GetWorldTransform(dc, &oldTransform);
        SetWorldTransform(dc, &FTransform);
    }
    if (ComponentState().Contains(csDesigning)) DrawDesignFrame(this, c);
    POINT oldOrigin;
    SetViewportOrgEx(dc, -FScroll.X, -FScroll.Y, &oldOrigin);
    SetStretchBltMode(dc, CanScroll() ? COLORONCOLOR : HALFTONE);
    if (TGraphic* g = FPicture->Graphic()) {
        TRect r(0, 0, FZoomed.cx, FZoomed.cy);
        if (FCenter) {
            int dx = FZoomed.cx <= ClientWidth() ? (ClientWidth() - FZoomed.cx) / 2 : 0;
            int dy = FZoomed.cy <= ClientHeight() ? (ClientHeight() - FZoomed.cy) / 2 : 0;
            r = TRect(dx, dy, dx + FZoomed.cx, dy + FZoomed.cy);
        }
        c->StretchDraw(r, g);
    }
    SetViewportOrgEx(dc, oldOrigin.X, oldOrigin.Y, nullptr);
    if (rotated) {
        SetWorldTransform(dc, &oldTransform);
        SetGraphicsMode(dc, oldMode);
    }
    FPainting = false;
}
