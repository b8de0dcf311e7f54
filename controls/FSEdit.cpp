#include "controls/FSEdit.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/Themes.h"

VC_PUBLISH(TFSCustomEdit) {}

VC_PUBLISH(TFSEdit) {
    P.Prop("BorderColor", &TFSEdit::BorderColor, &TFSEdit::SetBorderColor).Default(clWindowFrame);
    P.Prop("SkinName", &TFSEdit::SkinName, &TFSEdit::SetSkinName).Stored(&TFSEdit::SkinNameStored);
    P.Prop("Alignment", &TFSEdit::Alignment, &TFSEdit::SetAlignment).Default(taLeftJustify);
    P.Prop("NumberOnly", &TFSEdit::NumberOnly, &TFSEdit::SetNumberOnly).Default(0);
    P.Prop("Transparent", &TFSEdit::Transparent, &TFSEdit::SetTransparent).Default(0);
}

TFSCustomEdit::TFSCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    ResolveSkin();
}

void TFSCustomEdit::SetItemName(const std::string& Name) {
    FItemName = Name;
    FItem = nullptr;
    ResolveSkin();
}

void TFSCustomEdit::SetSkinName(const TSkinName& Value) {
    if (Value == FItemName) return;
    std::string name;
    int part = 0;
    ParseSkinName(Value, name, part);
    SetItemName(name);
    Invalidate();
}

void TFSCustomEdit::ResolveSkin() {
    TSkinItem* old = FItem;
    FItem = FindControlSkinItem(this, FItemName);
    TSkinItemPart* part = FItem ? FItem->FindPartById(0) : nullptr;
    FFramePart = false;
    if (part && FItem->GetPartCount() >= 3 && part->GetStateCount() > 2 && SameText(part->FName, "Button")) {
        part = FItem->FindPartById(2);
        FFramePart = part && (part->GetStateCount() < 3 || SameText(part->FName, "Frame"));
    }
    if (part) {
        part->ApplyToControl(this);
        SetTransparent(part->IsTransparent());
    }
    if (!HandleAllocated()) return;
    if ((FItem != nullptr) != (old != nullptr))
        RecreateWnd();
    else
        RedrawFrame();
}

TSkinItemState* TFSCustomEdit::FrameState() const {
    if (!FItem) return nullptr;
    return FItem->GetPartStateFor(FramePartId(), Enabled(), FMouseOver, FPressed);
}

void TFSCustomEdit::RedrawFrame(UINT Extra) {
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | Extra);
}

void TFSCustomEdit::SetBorderColor(TColor Value) {
    if (Value == FBorderColor) return;
    FBorderColor = Value;
    RedrawFrame();
}

void TFSCustomEdit::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomEdit::SetNumberOnly(bool Value) {
    if (Value == FNumberOnly) return;
    FNumberOnly = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TFSCustomEdit::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetSeeThroughStyle(this, Value);
    if (Value) DoubleBuffered = true;
    Invalidate();
}

void TFSCustomEdit::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    if (FItem) RedrawFrame(RDW_ERASE);
}

void TFSCustomEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= FAlignment == taRightJustify ? ES_RIGHT : FAlignment == taCenter ? ES_CENTER : ES_LEFT;
    if (FNumberOnly) Params.Style |= ES_NUMBER;
    Params.WindowClassStyle |= CS_PARENTDC;
}

void TFSCustomEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TFSCustomEdit::Loaded() {
    TCustomEdit::Loaded();
    if (!ComponentState().Contains(csDesigning) && AutoSize()) AdjustHeightFromFont();
}

void TFSCustomEdit::AdjustHeightFromFont() {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    SetHeight(tm.tmHeight + 8);
}

void TFSCustomEdit::Resize() {
    TCustomEdit::Resize();
    RedrawFrame();
}

void TFSCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    SetPressed(true);
    if (CanFocus() && !Focused()) SetFocus();
}

void TFSCustomEdit::DrawFrameAndButton(TCanvas* Canvas, const TRect& R) {
    if (BorderStyle() == bsSingle) {
        if (Ctl3D()) {
            if (TSkinItemState* s = FrameState()) {
                s->Draw(Canvas, R);
            } else {
                Canvas->Brush()->SetColor(Color());
                Canvas->FillRect(R);
                TRect e = R;
                DrawEdge(Canvas->GetHandle(), &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            }
        } else {
            bool inner = Color() != clNone && Color() != clWindowFrame;
            DrawBorder(Canvas->GetHandle(), R, Color(), inner ? TInnerLine::Yes : TInnerLine::No,
                       FBorderColor);
        }
    }
    PaintButton(Canvas, R);
}

void TFSCustomEdit::PaintWindow(HDC DC) {
    TCustomEdit::PaintWindow(DC);
    // In button mode the edit shows a focus rectangle instead of a caret.
    if (FButtonModeFlag && BorderStyle() == bsSingle && Focused() && IsFocusVisible(Handle()))
        DrawFocusRectDC(DC, ClientRect());
}

namespace {
// The client rectangle in window coordinates.
TRect ClientInWindow(HWND Wnd) {
    RECT cr;
    GetClientRect(Wnd, &cr);
    TRect r(cr);
    GetClientRectInWindow(Wnd, r);
    return r;
}
} // namespace

TRect TFSCustomEdit::GetClientWindowRect() {
    return HandleAllocated() ? ClientInWindow(Handle()) : TRect(0, 0, Width(), Height());
}

void TFSCustomEdit::SetMouseInControl(bool Value) {
    if (Value == FMouseOver) return;
    FMouseOver = Value;
    RedrawFrame();
}

void TFSCustomEdit::NCPaint(HRGN Region) {
    RECT wr;
    GetWindowRect(Handle(), &wr);
    TRect r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
    HDC dc = GetNCDC(Handle(), Region);
    if (!dc) return;
    TRect client = ClientInWindow(Handle());
    // Drawn off screen, then copied around the client area in one blit.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, r.Width(), r.Height());
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    FCanvas.SetHandle(mem);
    if (FTransparent) PaintParentBackground(this, mem);
    DrawFrameAndButton(&FCanvas, r);
    FCanvas.SetHandle(nullptr);
    if (BorderStyle() == bsSingle) ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    BitBlt(dc, 0, 0, r.Width(), r.Height(), mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(Handle(), dc);
}

LRESULT TFSCustomEdit::ControlColor(HDC DC) {
    if (FItem && BorderStyle() == bsSingle && Ctl3D()) {
        // The inside of the frame image shows behind the text: the frame is drawn in window
        // coordinates, clipped to the client area.
        int saved = SaveDC(DC);
        POINT old;
        SetViewportOrgEx(DC, -FBorderWidth, -FBorderHeight, &old);
        PaintParentBackground(this, DC);
        TRect client = ClientInWindow(Handle());
        IntersectClipRect(DC, client.Left, client.Top, client.Right, client.Bottom);
        RECT wr;
        GetWindowRect(Handle(), &wr);
        TCanvas canvas;
        canvas.SetHandle(DC);
        DrawFrameAndButton(&canvas, TRect(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top));
        canvas.SetHandle(nullptr);
        SetViewportOrgEx(DC, old.X, old.Y, nullptr);
        RestoreDC(DC, saved);
    } else if (FTransparent && BorderStyle() != bsSingle) {
        PaintParentBackground(this, DC);
    }
    // A disabled edit writes grey, as its disabled frame and the labels beside it are drawn.
    SetTextColor(DC, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    SetBkMode(DC, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void TFSCustomEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_NCCALCSIZE:
        TCustomEdit::WndProc(M);
        FBorderWidth = FBorderHeight = BorderStyle() == bsSingle ? (Ctl3D() ? 2 : 1) : 0;
        return;
    case WM_NCPAINT:
        if (FItem && BorderStyle() == bsSingle && Ctl3D()) {
            NCPaint(reinterpret_cast<HRGN>(M.WParam));
            M.Result = 0;
            return;
        }
        TCustomEdit::WndProc(M);
        NCPaint(reinterpret_cast<HRGN>(M.WParam));
        return;
    case WM_PAINT: {
        // The window paints through PaintWindow, so that the focus cue can follow.
        bool custom = ControlState.Contains(csCustomPaint);
        ControlState.Include(csCustomPaint);
        TCustomEdit::WndProc(M);
        if (!custom) ControlState.Exclude(csCustomPaint);
        return;
    }
    case WM_ERASEBKGND:
        if (FItem) {
            M.Result = 1;
            return;
        }
        break;
    case WM_LBUTTONUP:
        TCustomEdit::WndProc(M);
        SetPressed(false);
        return;
    case WM_SETFOCUS:
        TCustomEdit::WndProc(M);
        if (FButtonModeFlag) DestroyCaret();
        RedrawFrame(RDW_ERASE);
        return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        if (FItem && (FButtonModeFlag || !Focused() || FTransparent)) {
            M.Result = ControlColor(reinterpret_cast<HDC>(M.WParam));
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        TCustomEdit::WndProc(M);
        RedrawFrame();
        return;
    case CM_FONTCHANGED:
        TCustomEdit::WndProc(M);
        if (AutoSize() && !(ComponentState().Contains(csDesigning) && ComponentState().Contains(csLoading)))
            AdjustHeightFromFont();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool own = IsOwnMouseNotice(this, M);
        TCustomEdit::WndProc(M);
        if (own && FMouseOver != (M.Msg == CM_MOUSEENTER)) {
            FMouseOver = M.Msg == CM_MOUSEENTER;
            if (FItem) RedrawFrame();
        }
        return;
    }
    case CM_SYSCOLORCHANGE:
    case CM_PARENTCOLORCHANGED:
        TCustomEdit::WndProc(M);
        Invalidate();
        return;
    case CM_SKINCHANGED:
        TCustomEdit::WndProc(M);
        ResolveSkin();
        return;
    default:
        break;
    }
    TCustomEdit::WndProc(M);
}
