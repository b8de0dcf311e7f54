#include "controls/FSRadioButton.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TFSRadioButton) {
    using T = TFSRadioButton;
    P.Prop("SkinName", &T::SkinName, &T::SetSkinName).Stored(&T::SkinNameStored);
    P.Prop("Alignment", &T::Alignment, &T::SetAlignment).Default(taRightJustify);
    P.Prop("Checked", &T::Checked, &T::SetChecked).Default(0);
    P.Prop("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    P.Prop("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    P.Prop("Layout", &T::Layout, &T::SetLayout).Default(tlCenter);
    P.Prop("Shadow", &T::Shadow, &T::SetShadow).Default(0);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
    P.Prop("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(0);
}

namespace {
// The system glyph's size when no skin item draws it.
constexpr int PlainGlyph = 13;
} // namespace

TFSRadioButton::TFSRadioButton(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Exclude(csClickEvents);
    SetParentColor(true);
    SetParentFont(true);
    SetTabStop(true);
    FFocusHidden = !GetKeyboardCues();
    TCustomControl::SetAutoSize(true);
    SetBounds(0, 0, 121, 17);
    ResolveSkin();
}

TFSRadioButton::~TFSRadioButton() {
    FFadeAnimator.reset();
    FFrameAnimator.reset();
}

void TFSRadioButton::ResolveSkin() {
    FItem = SkinEngine ? SkinEngine->FindItem(FItemName) : nullptr;
    if (FItem)
        if (TSkinItemPart* p = FItem->GetPart(0)) p->ApplyToControl(this);
    Invalidate();
}

void TFSRadioButton::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FItemName, FPartId);
    FItem = nullptr;
    ResolveSkin();
    AdjustBounds();
    if (HandleAllocated()) Invalidate();
}

void TFSRadioButton::Loaded() {
    TCustomControl::Loaded();
    ResolveSkin();
    AdjustBounds();
}

void TFSRadioButton::Changed() {
    AdjustBounds();
    Invalidate();
}

void TFSRadioButton::SetChecked(bool Value) {
    if (Value == FChecked) return;
    SetTabStop(Value);
    FChecked = Value;
    if (Value && Parent()) {
        TWinControl* parent = Parent();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* other = dynamic_cast<TFSRadioButton*>(parent->Controls(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
        }
    }
    Invalidate();
}

void TFSRadioButton::SetShadow(bool Value) {
    FShadow = Value;
    Invalidate();
}

void TFSRadioButton::SetTransparent(bool Value) {
    FTransparent = Value;
    if (Value) {
        DoubleBuffered = true;
        ControlStyle.Include(csParentBackground);
    } else {
        ControlStyle.Exclude(csParentBackground);
    }
    Invalidate();
}

void TFSRadioButton::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Changed();
}

void TFSRadioButton::SetAutoSize(bool Value) {
    if (Value == AutoSize()) return;
    TCustomControl::SetAutoSize(Value);
    Changed();
}

void TFSRadioButton::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Changed();
}

void TFSRadioButton::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Changed();
}

void TFSRadioButton::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Changed();
}

TSkinItemState* TFSRadioButton::GlyphState() const {
    return FItem ? FItem->GetPartStateFor(FChecked ? 0 : 1, Enabled(), FMouseOver, FPressed) : nullptr;
}

TSize TFSRadioButton::GlyphSize() const {
    if (!FItem) return TSize(PlainGlyph, PlainGlyph);
    TSkinItemState* s = GlyphState();
    return s ? TSize(s->GetWidth(), s->GetHeight()) : TSize(0, 0);
}

void TFSRadioButton::AdjustBounds() {
    if (!AutoSize() || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
    TSize glyph = GlyphSize();
    // A memory context measures as the screen does: only the font's metrics matter.
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(Font());
    TRect r(0, 0, std::max(0, Width() - glyph.cx - FSpacing), Height());
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
    DrawText(c.GetHandle(), Caption(), &r, flags);
    c.SetHandle(nullptr);
    DeleteDC(dc);
    int textW = r.Width() + 1, textH = r.Height() + 2;
    SetBounds(Left(), Top(), glyph.cx + FSpacing + textW, std::max(textH, static_cast<int>(glyph.cy)));
}

void TFSRadioButton::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    if (!ComponentState().Contains(csDesigning)) Params.WindowClassStyle &= ~CS_DBLCLKS;
}

void TFSRadioButton::CreateWnd() {
    TCustomControl::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TFSRadioButton::Click() {
    SetChecked(true);
    TCustomControl::Click();
}

void TFSRadioButton::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    Invalidate();
}

// Only the left button counts; other presses do not even reach OnMouseDown.
void TFSRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft || !Enabled()) return;
    if (CanFocus()) SetFocus();
    SetPressed(true);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TFSRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || !FPressed) return;
    SetPressed(false);
    if (!FChecked) Click();
}

void TFSRadioButton::WndProc(TMessage& M) {
    if (!HandleMessage(M)) TCustomControl::WndProc(M);
}

// True when the message was handled completely (the inherited handling included).
bool TFSRadioButton::HandleMessage(TMessage& M) {
    auto inherited = [&] { TCustomControl::WndProc(M); };
    switch (M.Msg) {
    case CN_KEYDOWN:
        inherited();
        if (M.WParam == VK_SPACE) SetPressed(true);
        return true;
    case CN_KEYUP:
        inherited();
        if (M.WParam == VK_SPACE) {
            SetPressed(false);
            if (!FChecked) Click();
        }
        return true;
    case CN_COMMAND:
        if (HIWORD(M.WParam) == 0) Click();
        return true;
    case CM_DIALOGCHAR:
        // The accelerator only focuses: checking waits for Space or a click.
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            SetFocus();
            M.Result = 1;
            return true;
        }
        return false;
    case CM_ENABLEDCHANGED:
        inherited();
        if (!Enabled()) FPressed = false;
        Invalidate();
        return true;
    case CM_TEXTCHANGED:
        inherited();
        Changed();
        return true;
    case CM_FONTCHANGED:
        inherited();
        AdjustBounds();
        return true;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool own = IsOwnMouseNotice(this, M);
        inherited();
        if (own) FMouseOver = M.Msg == CM_MOUSEENTER;
        if (own && Enabled()) Invalidate();
        return true;
    }
    case CM_SYSCOLORCHANGE:
        inherited();
        Invalidate();
        return true;
    case WM_SETFOCUS:
        inherited();
        if (Focused()) Invalidate();
        return true;
    case WM_KILLFOCUS:
        inherited();
        if (!Focused()) Repaint();
        return true;
    case WM_UPDATEUISTATE: {
        inherited();
        int action = LOWORD(M.WParam);
        if ((action == UIS_SET || action == UIS_CLEAR) && (HIWORD(M.WParam) & UISF_HIDEFOCUS))
            FFocusHidden = action == UIS_SET;
        if (action == UIS_SET || action == UIS_CLEAR) Invalidate();
        return true;
    }
    case WM_ERASEBKGND:
        if (!FTransparent) return false;
        EraseSeeThrough(this, M);
        M.Result = 1;
        return true;
    case CM_SKINCHANGED:
        inherited();
        ResolveSkin();
        return true;
    default:
        return false;
    }
}

void TFSRadioButton::DrawGlyph(TCanvas* C, const TRect& R) {
    if (FItem) {
        TSkinItemState* s = GlyphState();
        if (!FFrameAnimator)
            FFrameAnimator = std::make_unique<TControlSkinFrameAnimator>(this, TAnimatorActive::Yes);
        FFrameAnimator->SetState(s);
        FFrameAnimator->SetActive(true);
        if (s) {
            TStateDrawParams p;
            p.Frame = FFrameAnimator->Frame();
            s->Draw(C, R, p);
        }
        return;
    }
    UINT state = DFCS_BUTTONRADIO;
    if (!Enabled())
        state |= DFCS_INACTIVE;
    else if (FPressed || FChecked)
        state |= DFCS_CHECKED;
    RECT r = R;
    DrawFrameControl(C->GetHandle(), &r, DFC_BUTTON, state);
}

void TFSRadioButton::DrawCaption(TCanvas* C, TRect& R, UINT Flags) {
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    if (Flags & DT_CALCRECT) {
        DrawText(C->GetHandle(), Caption(), &R, Flags);
        return;
    }
    auto drawAt = [&](int D, TColor Color) {
        TRect r(R.Left + D, R.Top + D, R.Right + D, R.Bottom + D);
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
        DrawFocusRectOn(C, TRect(R.Left - 1, R.Top, R.Left + C->TextWidth(Caption()) + 1, R.Bottom));
    }
}

void TFSRadioButton::Paint() {
    TRect client = ClientRect();
    if (!FFadeAnimator) FFadeAnimator = std::make_unique<TSkinFadeAnimator>(this, TAnimatorActive::Yes);
    FFadeAnimator->UpdateState(Enabled(), FMouseOver, FPressed, Focused());
    TCanvas* c = Canvas();
    if (!FFadeAnimator->BeginPaint(c, client)) return;
    TSize glyph = GlyphSize();
    TAlignment align = BiDiMode != bdLeftToRight ? taLeftJustify : FAlignment;
    auto shift = [&](int H) {
        return FLayout == tlTop ? 0 : FLayout == tlBottom ? Height() - H : (Height() - H) / 2;
    };
    int left = align == taRightJustify ? client.Left : client.Right - glyph.cx;
    int top = client.Top + shift(glyph.cy);
    DrawGlyph(c, TRect(left, top, left + glyph.cx, top + glyph.cy));

    TRect text = client;
    if (align == taRightJustify)
        text.Left = left + glyph.cx + FSpacing;
    else
        text.Right -= glyph.cx + FSpacing;
    UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
    if (HandleAllocated() && !IsAccelVisible(Handle())) flags |= DT_HIDEPREFIX;
    TRect measured = text;
    DrawCaption(c, measured, flags | DT_CALCRECT);
    int dy = shift(measured.Bottom);
    text = TRect(text.Left, text.Top + dy, text.Right, measured.Bottom + dy);
    FCaptionRect = text;
    DrawCaption(c, text, flags);
    FFadeAnimator->EndPaint(true);
}
