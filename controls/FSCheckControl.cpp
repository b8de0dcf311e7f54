#include "controls/FSCheckControl.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
#include "skin/SkinItem.h"

VC_PUBLISH(TFSCheckControl) {}

namespace {
// The system glyph's size when no skin item draws it.
constexpr int PlainGlyph = 13;
} // namespace

TFSCheckControl::TFSCheckControl(TComponent* AOwner, const char* DefaultItem)
    : TCustomControl(AOwner), FItemName(DefaultItem) {
    ControlStyle.Exclude(csClickEvents);
    SetTabStop(true);
    FFocusHidden = !GetKeyboardCues();
    TCustomControl::SetAutoSize(true);
}

TFSCheckControl::~TFSCheckControl() {
    FFadeAnimator.reset();
    FFrameAnimator.reset();
}

void TFSCheckControl::Changed() {
    AdjustBounds();
    Invalidate();
}

void TFSCheckControl::SetShadow(bool Value) {
    FShadow = Value;
    Invalidate();
}

void TFSCheckControl::SetTransparent(bool Value) {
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

void TFSCheckControl::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Changed();
}

void TFSCheckControl::SetAutoSize(bool Value) {
    if (Value == AutoSize()) return;
    TCustomControl::SetAutoSize(Value);
    Changed();
}

void TFSCheckControl::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Changed();
}

void TFSCheckControl::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Changed();
}

void TFSCheckControl::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Changed();
}

void TFSCheckControl::SetPressed(bool Value) {
    if (Value == FPressed) return;
    FPressed = Value;
    Invalidate();
}

TSkinItemState* TFSCheckControl::GlyphState() const {
    return FItem ? FItem->GetPartStateFor(FChecked ? 0 : 1, Enabled(), FMouseOver, FPressed) : nullptr;
}

TSize TFSCheckControl::GlyphSize() const {
    if (!FItem) return TSize(PlainGlyph, PlainGlyph);
    TSkinItemState* s = GlyphState();
    return s ? TSize(s->GetWidth(), s->GetHeight()) : TSize(0, 0);
}

void TFSCheckControl::AdjustBounds() {
    if (!AutoSize() || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
    TSize glyph = GlyphSize();
    // A memory context measures as the screen does: only the font's metrics matter.
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(Font());
    TRect r(0, 0, std::max(0, Width() - glyph.cx - FSpacing), Height());
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? UINT(DT_WORDBREAK) : 0u);
    DrawText(c.GetHandle(), Caption(), &r, flags);
    c.SetHandle(nullptr);
    DeleteDC(dc);
    int textW = r.Width() + 1, textH = r.Height() + 2;
    SetBounds(Left(), Top(), glyph.cx + FSpacing + textW, std::max(textH, static_cast<int>(glyph.cy)));
}

void TFSCheckControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    if (!ComponentState().Contains(csDesigning)) Params.WindowClassStyle &= ~CS_DBLCLKS;
}

void TFSCheckControl::CreateWnd() {
    TCustomControl::CreateWnd();
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
}

void TFSCheckControl::WndProc(TMessage& M) {
    auto inherited = [&] { TCustomControl::WndProc(M); };
    switch (M.Msg) {
    case CN_KEYDOWN:
        inherited();
        if (M.WParam == VK_SPACE) SetPressed(true);
        return;
    case CN_COMMAND:
        if (HIWORD(M.WParam) == 0) Click();
        return;
    case CM_ENABLEDCHANGED:
        inherited();
        if (!Enabled()) FPressed = false;
        Invalidate();
        return;
    case CM_TEXTCHANGED:
        inherited();
        Changed();
        return;
    case CM_FONTCHANGED:
        inherited();
        AdjustBounds();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool own = IsOwnMouseNotice(this, M);
        inherited();
        if (own) FMouseOver = M.Msg == CM_MOUSEENTER;
        if (own && Enabled()) Invalidate();
        return;
    }
    case CM_SYSCOLORCHANGE:
        inherited();
        Invalidate();
        return;
    case WM_SETFOCUS:
        inherited();
        if (Focused()) Invalidate();
        return;
    case WM_KILLFOCUS:
        inherited();
        if (!Focused()) Repaint();
        return;
    case WM_UPDATEUISTATE: {
        inherited();
        int action = LOWORD(M.WParam);
        if ((action == UIS_SET || action == UIS_CLEAR) && (HIWORD(M.WParam) & UISF_HIDEFOCUS))
            FFocusHidden = action == UIS_SET;
        if (action == UIS_SET || action == UIS_CLEAR) Invalidate();
        return;
    }
    case WM_ERASEBKGND:
        if (!FTransparent) break;
        EraseSeeThrough(this, M);
        M.Result = 1;
        return;
    case CM_SKINCHANGED:
        inherited();
        ResolveSkin();
        return;
    default:
        break;
    }
    inherited();
}

void TFSCheckControl::DrawCaption(TCanvas* C, TRect& R, UINT Flags) {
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
        // As tall as the control, whatever the caption's lines.
        DrawFocusRectOn(C, TRect(R.Left - 1, 0, R.Left + C->TextWidth(Caption()) + 1, ClientHeight()));
    }
}

void TFSCheckControl::Paint() {
    TRect client = ClientRect();
    if (!FFadeAnimator)
        FFadeAnimator = std::make_unique<TControlSkinFadeAnimator>(this, TAnimatorActive::Yes);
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
    TRect glyphR(left, top, left + glyph.cx, top + glyph.cy);
    if (FItem) {
        TSkinItemState* s = GlyphState();
        if (!FFrameAnimator)
            FFrameAnimator = std::make_unique<TControlSkinFrameAnimator>(this, TAnimatorActive::Yes);
        FFrameAnimator->SetState(s);
        FFrameAnimator->SetActive(true);
        if (s) {
            TStateDrawParams p;
            p.Frame = FFrameAnimator->Frame();
            s->Draw(c, glyphR, p);
        }
    } else {
        DrawPlainGlyph(c, glyphR);
    }

    TRect text = client;
    if (align == taRightJustify)
        text.Left = left + glyph.cx + FSpacing;
    else
        text.Right -= glyph.cx + FSpacing;
    UINT flags = DT_EXPANDTABS | (FWordWrap ? UINT(DT_WORDBREAK) : 0u);
    if (HandleAllocated() && !IsAccelVisible(Handle())) flags |= DT_HIDEPREFIX;
    TRect measured = text;
    DrawCaption(c, measured, flags | DT_CALCRECT);
    int dy = shift(measured.Bottom);
    text = TRect(text.Left, text.Top + dy, text.Right, measured.Bottom + dy);
    FCaptionRect = text;
    DrawCaption(c, text, flags);
    // Without a caption the focus goes round the box itself, so Tab never lands on nothing seen.
    if (!FFocusHidden && Focused() && Caption().empty()) {
        c->Brush()->SetColor(Color());
        DrawFocusRectOn(c, client);
    }
    FFadeAnimator->EndPaint(true);
}
