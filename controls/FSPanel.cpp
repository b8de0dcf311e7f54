#include "controls/FSPanel.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TFSPanel) {
    P.Prop("SkinName", &TFSPanel::SkinName, &TFSPanel::SetSkinName).Stored(&TFSPanel::SkinNameStored);
    P.Prop("Transparent", &TFSPanel::Transparent, &TFSPanel::SetTransparent).Default(0);
}

VC_PUBLISH(TFSCustomGroupBox) {}

VC_PUBLISH(TFSGroupBox) {
    using T = TFSGroupBox;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
    P.Prop("Ctl3D", &T::Ctl3D, &T::SetCtl3D).Default(1);
}

namespace {
// Puts a DC's clipping region back however the drawing in between ends.
class TClipKeeper {
public:
    explicit TClipKeeper(HDC DC) : FDC(DC), FRegion(CreateRectRgn(0, 0, 0, 0)) {
        FHad = GetClipRgn(DC, FRegion) == 1;
    }
    ~TClipKeeper() {
        Restore();
        DeleteObject(FRegion);
    }
    void Restore() { SelectClipRgn(FDC, FHad ? FRegion : nullptr); }

private:
    HDC FDC;
    HRGN FRegion;
    bool FHad = false;
};

void EraseTransparent(TWinControl* Control, TMessage& M) {
    EraseSeeThrough(Control, M);
    M.Result = 1;
}
} // namespace

// ---- panel

TFSPanel::TFSPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                    csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(Left(), Top(), 185, 41);
    ResolveSkin();
}

void TFSPanel::ResolveSkin() {
    FSkinPart = SkinEngine ? SkinEngine->FindPart(FSkinItem, FSkinPartId) : nullptr;
    if (FSkinPart) {
        FSkinPart->ApplyToControl(this);
        SetTransparent(FSkinPart->IsTransparent());
    }
    if (Transparent()) DoubleBuffered = true;
    Invalidate();
}

void TFSPanel::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FSkinItem, FSkinPartId);
    FSkinPart = nullptr;
    ResolveSkin();
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                         SWP_DEFERERASE | SWP_ASYNCWINDOWPOS);
}

void TFSPanel::SetTransparent(bool Value) {
    if (Value == Transparent()) return;
    SetSeeThroughStyle(this, Value);
    Invalidate();
}

void TFSPanel::Loaded() {
    TCustomControl::Loaded();
    ResolveSkin();
}

void TFSPanel::WndProc(TMessage& M) {
    if (M.Msg == WM_ERASEBKGND) {
        // An opaque panel fills itself while painting.
        if (Transparent())
            EraseTransparent(this, M);
        else
            M.Result = 1;
        return;
    }
    TCustomControl::WndProc(M);
    if (M.Msg == CM_SKINCHANGED) ResolveSkin();
}

void TFSPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!Transparent()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    if (ComponentState().Contains(csDesigning)) DrawDesignFrame(this, c);
    if (TSkinItemState* s = FSkinPart ? FSkinPart->GetState(0) : nullptr) s->Draw(c, r);
}

// ---- group box

TFSCustomGroupBox::TFSCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                    csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(Left(), Top(), 185, 105);
    ResolveSkin();
}

void TFSCustomGroupBox::ResolveSkin() {
    FSkinPart = SkinEngine ? SkinEngine->FindPart(FSkinItem, FSkinPartId) : nullptr;
    if (FSkinPart) {
        FSkinPart->ApplyToControl(this);
        SetTransparent(FSkinPart->IsTransparent());
    }
    Invalidate();
}

void TFSCustomGroupBox::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FSkinItem, FSkinPartId);
    FSkinPart = nullptr;
    ResolveSkin();
}

void TFSCustomGroupBox::SetTransparent(bool Value) {
    if (Value == Transparent()) return;
    SetSeeThroughStyle(this, Value);
    Invalidate();
}

void TFSCustomGroupBox::SetCtl3D(bool Value) {
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

int TFSCustomGroupBox::TextHeightOfZero() {
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(Font());
    int h = c.TextHeight("0");
    c.SetHandle(nullptr);
    DeleteDC(dc);
    return h;
}

void TFSCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    Rect.Top += TextHeightOfZero();
    int inset = FCtl3D ? 2 : 1;
    Rect = TRect(Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset);
}

void TFSCustomGroupBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_PARENTDC;
}

void TFSCustomGroupBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            SelectNext(this, sdForward, true);
            M.Result = 1;
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (Transparent()) {
            EraseTransparent(this, M);
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(M);
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_CTL3DCHANGED:
        // The client area depends on both.
        Invalidate();
        Realign();
        break;
    case WM_SIZE:
        Invalidate();
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FMouseOver = M.Msg == CM_MOUSEENTER;
        break;
    case CM_SKINCHANGED:
        ResolveSkin();
        break;
    default:
        break;
    }
}

void TFSCustomGroupBox::DrawCaption(const TRect& R) {
    TCanvas* c = Canvas();
    TRect r = R;
    if (Transparent()) {
        c->Brush()->SetStyle(bsClear);
    } else {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
    }
    UINT flags = DT_SINGLELINE | (BiDiMode != bdLeftToRight ? DT_RTLREADING : 0);
    DrawText(c->GetHandle(), Caption(), &r, flags);
}

void TFSCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    HDC dc = c->GetHandle();
    TSkinItemState* state = FSkinPart ? FSkinPart->GetStateFor(Enabled(), FMouseOver, false) : nullptr;
    const bool rtl = BiDiMode != bdLeftToRight;
    TRect caption;
    if (!Caption().empty()) {
        TSize ext = c->TextExtent(Caption());
        int left = rtl ? Width() - 8 - ext.cx : 8;
        caption = TRect(left, 0, left + ext.cx, ext.cy);
    }
    TRect frame = ClientRect();
    frame.Top = caption.Height() / 2;
    TClipKeeper clip(dc);
    if (!caption.IsEmpty())
        ExcludeClipRect(dc, caption.Left - 2, caption.Top, caption.Right + 2, caption.Bottom);
    if (state) {
        state->Draw(c, frame);
        clip.Restore();
        if (!caption.IsEmpty()) DrawCaption(caption);
        return;
    }
    int h = c->TextHeight("0");
    if (FCtl3D) {
        frame.Left += 1;
        frame.Top += 1;
        c->Brush()->SetColor(clBtnHighlight);
        c->FrameRect(frame);
        frame = TRect(frame.Left - 1, frame.Top - 1, frame.Right - 1, frame.Bottom - 1);
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(frame);
    } else {
        c->Brush()->SetColor(clWindowFrame);
        c->FrameRect(frame);
    }
    clip.Restore();
    if (Caption().empty()) return;
    TRect r(8, 0, 0, h);
    if (rtl) r.Left = frame.Right - c->TextWidth(Caption()) - 8;
    DrawText(c->GetHandle(), Caption(), &r, DT_SINGLELINE | DT_CALCRECT);
    DrawCaption(r);
}
