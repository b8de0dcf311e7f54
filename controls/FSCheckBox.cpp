#include "controls/FSCheckBox.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TFSCheckBox) {
    P.Prop("SkinName", &TFSCheckBox::SkinName, &TFSCheckBox::SetSkinName)
        .Stored(&TFSCheckBox::SkinNameStored);
    P.Prop("Alignment", &TFSCheckBox::Alignment, &TFSCheckBox::SetAlignment).Default(taRightJustify);
    P.Prop("Spacing", &TFSCheckBox::Spacing, &TFSCheckBox::SetSpacing).Default(4);
    P.Prop("Layout", &TFSCheckBox::Layout, &TFSCheckBox::SetLayout).Default(tlCenter);
    P.Prop("Checked", &TFSCheckBox::Checked, &TFSCheckBox::SetChecked).Default(0);
    P.Prop("Shadow", &TFSCheckBox::Shadow, &TFSCheckBox::SetShadow).Default(0);
    P.Prop("Transparent", &TFSCheckBox::Transparent, &TFSCheckBox::SetTransparent).Default(0);
    P.Prop("WordWrap", &TFSCheckBox::WordWrap, &TFSCheckBox::SetWordWrap).Default(0);
}

TFSCheckBox::TFSCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Exclude(csClickEvents);
    SetTabStop(true);
    FFocusHidden = !GetKeyboardCues();
    TCustomControl::SetAutoSize(true);
    FWidth = 121;
    FHeight = 17;
    ResolveSkin();
}

TFSCheckBox::~TFSCheckBox() {
    FFadeAnimator.reset();
    FFrameAnimator.reset();
}

void TFSCheckBox::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FItemName, FPartId);
    FItem = nullptr;
    ResolveSkin();
}

void TFSCheckBox::ResolveSkin() {
    FItem = FindControlSkinItem(this, FItemName);
    if (FItem)
        if (TSkinItemPart* p = FItem->FindPartById(0)) p->ApplyToControl(this);
    AdjustBounds();
    Invalidate();
}

void TFSCheckBox::Changed() {
    AdjustBounds();
    Invalidate();
}

void TFSCheckBox::SetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    Invalidate();
}

void TFSCheckBox::SetShadow(bool Value) {
    FShadow = Value;
    Invalidate();
}

void TFSCheckBox::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (Value) {
        DoubleBuffered = true;
        ControlStyle.Include(csParentBackground);
    } else {
        ControlStyle.Exclude(csParentBackground);
    }
    Invalidate();
}

void TFSCheckBox::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Changed();
}
void TFSCheckBox::SetAutoSize(bool Value) {
    if (Value == AutoSize()) return;
    TCustomControl::SetAutoSize(Value);
    Changed();
}
void TFSCheckBox::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Changed();
}
void TFSCheckBox::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Changed();
}
void TFSCheckBox::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Changed();
}

TSkinItemState* TFSCheckBox::BoxState() const {
    if (!FItem) return nullptr;
    return FItem->GetPartStateFor(FChecked ? 0 : 1, Enabled(), FMouseOver, FPressed);
}

TSize TFSCheckBox::BoxSize() const {
    if (!FItem) return TSize(13, 13);
    TSkinItemState* s = BoxState();
    return s ? TSize(s->GetWidth(), s->GetHeight()) : TSize(0, 0);
}

UINT TFSCheckBox::TextFlags() {
    UINT f = DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    if (HandleAllocated() && !IsAccelVisible(Handle())) f |= DT_HIDEPREFIX;
    return f;
}

void TFSCheckBox::AdjustBounds() {
    if (!AutoSize() || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
    TSize box = BoxSize();
    // A memory context stands for the screen's: only the font's metrics matter.
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(Font());
    TRect r(0, 0, std::max(0, Width() - box.cx - FSpacing), 0);
    UINT flags = DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0);
    if (!Caption().empty())
        DrawText(c.GetHandle(), Caption(), &r, flags);
    else
        r = TRect(0, 0, 0, 0);
    c.SetHandle(nullptr);
    DeleteDC(dc);
    int textW = r.Width() + 1, textH = r.Height() + 2;
    SetBounds(Left(), Top(), box.cx + FSpacing + textW, std::max(textH, static_cast<int>(box.cy)));
}

void TFSCheckBox::Loaded() {
    TCustomControl::Loaded();
    ResolveSkin();
}

void TFSCheckBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    if (!ComponentState().Contains(csDesigning)) Params.WindowClassStyle &= ~CS_DBLCLKS;
}

void TFSCheckBox::CreateWnd() {
    TCustomControl::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TFSCheckBox::Click() {
    FChecked = !FChecked;
    Invalidate();
    TCustomControl::Click();
}

void TFSCheckBox::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    Invalidate();
}

void TFSCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    if (CanFocus()) SetFocus();
    SetPressed(true);
}

void TFSCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || !FPressed) return;
    SetPressed(false);
    // A release away from the control takes the press back.
    if (ClientRect().Contains(TPoint(X, Y))) Click();
}

void TFSCheckBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_KEYDOWN:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE) SetPressed(true);
        return;
    case CN_KEYUP:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE && FPressed) {
            SetPressed(false);
            Click();
        }
        return;
    case CN_COMMAND:
        if (HIWORD(M.WParam) == 0) Click();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            SetFocus();
            SetChecked(!FChecked);
            M.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        TCustomControl::WndProc(M);
        if (!Enabled()) FPressed = false;
        Invalidate();
        return;
    case CM_TEXTCHANGED:
        TCustomControl::WndProc(M);
        Changed();
        return;
    case CM_FONTCHANGED:
        TCustomControl::WndProc(M);
        AdjustBounds();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool own = IsOwnMouseNotice(this, M);
        TCustomControl::WndProc(M);
        if (own) FMouseOver = M.Msg == CM_MOUSEENTER;
        if (own && Enabled()) Invalidate();
        return;
    }
    case CM_SYSCOLORCHANGE:
        TCustomControl::WndProc(M);
        Invalidate();
        return;
    case WM_SETFOCUS:
        TCustomControl::WndProc(M);
        if (Focused()) Invalidate();
        return;
    case WM_KILLFOCUS:
        TCustomControl::WndProc(M);
        if (!Focused()) Repaint();
        return;
    case WM_UPDATEUISTATE:
        TCustomControl::WndProc(M);
        if ((LOWORD(M.WParam) == UIS_SET || LOWORD(M.WParam) == UIS_CLEAR) &&
            (HIWORD(M.WParam) & UISF_HIDEFOCUS))
            FFocusHidden = LOWORD(M.WParam) == UIS_SET;
        if (LOWORD(M.WParam) == UIS_SET || LOWORD(M.WParam) == UIS_CLEAR) Invalidate();
        return;
    case WM_ERASEBKGND:
        if (FTransparent) {
            EraseSeeThrough(this, M);
            M.Result = 1;
            return;
        }
        break;
    case CM_SKINCHANGED:
        TCustomControl::WndProc(M);
        ResolveSkin();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(M);
}

void TFSCheckBox::DrawCaption(TCanvas* C, TRect& R, UINT Flags) {
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    if (Flags & DT_CALCRECT) {
        DrawText(C->GetHandle(), Caption(), &R, Flags);
        return;
    }
    auto drawAt = [&](int Dx, TColor Color) {
        TRect r(R.Left + Dx, R.Top + Dx, R.Right + Dx, R.Bottom + Dx);
        C->Font()->SetColor(Color);
        DrawText(C->GetHandle(), Caption(), &r, Flags);
    };
    if (!Enabled()) {
        drawAt(1, clBtnHighlight);
        drawAt(0, clBtnShadow);
    } else if (FShadow) {
        drawAt(1, clBlack);
        drawAt(0, clWhite);
    } else {
        DrawText(C->GetHandle(), Caption(), &R, Flags);
    }
    if (!FFocusHidden && Focused() && !Caption().empty()) {
        C->Brush()->SetColor(Color());
        TRect f(R.Left - 1, 0, R.Left + C->TextWidth(Caption()) + 1, ClientHeight());
        DrawFocusRectOn(C, f);
    }
}

void TFSCheckBox::Paint() {
    TRect client = ClientRect();
    if (!FFadeAnimator) FFadeAnimator = std::make_unique<TSkinFadeAnimator>(this, TAnimatorActive::Yes);
    FFadeAnimator->UpdateState(Enabled(), FMouseOver, FPressed, Focused());
    TCanvas* c = Canvas();
    if (!FFadeAnimator->BeginPaint(c, client)) return;
    TSize box = BoxSize();
    TAlignment align = BiDiMode != bdLeftToRight ? taLeftJustify : FAlignment;
    auto layoutTop = [&](int H) {
        return FLayout == tlTop ? 0 : FLayout == tlBottom ? Height() - H : (Height() - H) / 2;
    };
    int boxLeft = align == taRightJustify ? 0 : client.Right - box.cx;
    TRect boxR(boxLeft, layoutTop(box.cy), boxLeft + box.cx, layoutTop(box.cy) + box.cy);
    if (FItem) {
        TSkinItemState* s = BoxState();
        if (!FFrameAnimator)
            FFrameAnimator = std::make_unique<TControlSkinFrameAnimator>(this, TAnimatorActive::Yes);
        FFrameAnimator->SetState(s);
        FFrameAnimator->SetActive(true);
        if (s) {
            TStateDrawParams p;
            p.Frame = FFrameAnimator->Frame();
            s->Draw(c, boxR, p);
        }
    } else {
        DrawCheckFrame(this, c->GetHandle(), boxR, Enabled(), FMouseOver, FPressed, FChecked, FTransparent);
    }
    TRect text = align == taRightJustify ? TRect(box.cx + FSpacing, 0, client.Right, client.Bottom)
                                         : TRect(0, 0, client.Right - box.cx - FSpacing, client.Bottom);
    UINT flags = TextFlags();
    TRect measured = text;
    DrawCaption(c, measured, flags | DT_CALCRECT);
    int top = layoutTop(measured.Height());
    text = TRect(text.Left, top, text.Right, top + measured.Height());
    DrawCaption(c, text, flags);
    FFadeAnimator->EndPaint(true);
}
