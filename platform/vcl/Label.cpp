// The label.
#include "vcl/Label.h"

#include "gdi/Gdi.h"
#include "vcl/WinControl.h"

VC_DEFINE_ENUM(TEllipsisPosition, "epNone", "epPathEllipsis", "epEndEllipsis", "epWordEllipsis")

VC_PUBLISH(TCustomLabel) {
    P.Prop("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
    P.Prop("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
    P.Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(0);
    P.Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(0);
    P.Prop("EllipsisPosition", &TCustomLabel::EllipsisPosition, &TCustomLabel::SetEllipsisPosition)
        .Default(epNone);
    P.Prop("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(1);
    P.Prop("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
}
VC_PUBLISH(TLabel) {}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // A label keeps the control's click events: links and click handlers answer the mouse.
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable, csOpaque};
    FWidth = 65;
    FHeight = 17;
    SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment v) {
    FAlignment = v;
    Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) {
    FLayout = v;
    Invalidate();
}
void TCustomLabel::SetEllipsisPosition(TEllipsisPosition v) {
    FEllipsisPosition = v;
    Invalidate();
}
void TCustomLabel::SetWordWrap(bool v) {
    FWordWrap = v;
    AdjustBounds();
    Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
    FTransparent = v;
    if (v)
        ControlStyle.Exclude(csOpaque);
    else
        ControlStyle.Include(csOpaque);
    Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
    FShowAccelChar = v;
    AdjustBounds();
    Invalidate();
}
void TCustomLabel::SetFocusControl(TWinControl* v) {
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = v;
    if (v) v->FreeNotification(this);
}
void TCustomLabel::SetAutoSize(bool v) {
    TGraphicControl::SetAutoSize(v);
    AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

uint32_t TCustomLabel::TextFlags() const {
    uint32_t f = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    constexpr uint32_t ellipsis[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
    f |= ellipsis[FEllipsisPosition];
    f |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    return f;
}

// With AutoSize the label takes its text's size (wrapped labels keep their width).
void TCustomLabel::AdjustBounds() {
    if (!AutoSize() || ComponentState().Contains(csLoading)) return;
    HDC dc = GetDC(nullptr);
    HFONT font = static_cast<HFONT>(Font()->GetHandle());
    HDC mem = CreateCompatibleDC(dc);
    if (dc) ReleaseDC(nullptr, dc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, font);
    std::string text = Caption().empty() ? std::string(" ") : Caption();
    TRect r(0, 0, FWordWrap ? FWidth : 0, 0);
    DrawText(mem, text, &r, TextFlags() | DT_CALCRECT);
    SelectObject(mem, old);
    DeleteDC(mem);
    int left = FLeft;
    if (!FWordWrap && FAlignment == taRightJustify) left += FWidth - r.Right;
    if (!FWordWrap && FAlignment == taCenter) left += (FWidth - r.Right) / 2;
    SetBounds(left, FTop, r.Right, r.Bottom);
}

void TCustomLabel::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustBounds();
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(static_cast<Word>(M.WParam), Caption()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            M.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(M);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(Font());
    uint32_t flags = TextFlags();
    if (FLayout != tlTop) {
        TRect calc = r;
        DrawText(c->GetHandle(), Caption(), &calc, flags | DT_CALCRECT);
        int h = calc.Bottom - calc.Top;
        int top = FLayout == tlCenter ? (r.Bottom - h) / 2 : r.Bottom - h;
        r = TRect(r.Left, top, r.Right, top + h);
    }
    if (!Enabled()) {
        TRect shadow(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawText(c->GetHandle(), Caption(), &shadow, flags);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c->GetHandle(), Caption(), &r, flags);
}
