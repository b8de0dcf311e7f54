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
    f |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    return f;
}

std::string TCustomLabel::EllipsisText(TCanvas* C, const std::string& Text, const TRect& R, uint32_t& Flags) {
    if (FEllipsisPosition == epNone || AutoSize()) return Text;
    constexpr uint32_t ellipsis[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};
    Flags = (Flags & ~DT_SINGLELINE) | ellipsis[FEllipsisPosition];
    if (!FWordWrap || FEllipsisPosition == epPathEllipsis || (Flags & DT_CALCRECT)) return Text;
    // A wrapped text loses a word at a time until its lines fit the label's height.
    static const std::string dots = "...";
    const int dotsWidth = C->TextWidth(dots);
    const int lineHeight = C->TextHeight("Wg");
    std::string words = Text, text = Text;
    while (!text.empty()) {
        TRect tried = R;
        tried.Right -= dotsWidth;
        DrawText(C->GetHandle(), text, &tried, (Flags | DT_CALCRECT) & ~ellipsis[FEllipsisPosition]);
        const int height = tried.Bottom - tried.Top;
        if (height <= ClientHeight() || height <= lineHeight) break;
        // Blanks are single bytes: a cut there never splits a character.
        const size_t cut = words.find_last_of(" \t");
        if (cut == std::string::npos || cut == 0) return {};
        words.resize(cut);
        text = words + dots;
    }
    return text;
}

void TCustomLabel::DoDrawText(TCanvas* C, TRect& R, uint32_t Flags) {
    std::string text = Caption();
    if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
    text = EllipsisText(C, text, R, Flags);
    if (!Enabled()) {
        TRect shadow(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
        const TColor own = C->Font()->Color();
        C->Font()->SetColor(clBtnHighlight);
        DrawText(C->GetHandle(), text, &shadow, Flags);
        C->Font()->SetColor(clBtnShadow);
        DrawText(C->GetHandle(), text, &R, Flags);
        C->Font()->SetColor(own);
        if (Flags & DT_CALCRECT) {
            R.Right += 1;
            R.Bottom += 1;
        }
        return;
    }
    DrawText(C->GetHandle(), text, &R, Flags);
}

// With AutoSize the label takes its text's size (wrapped labels keep their width).
void TCustomLabel::AdjustBounds() {
    if (!AutoSize() || ComponentState().Contains(csLoading)) return;
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem) return;
    TCanvas c;
    c.SetHandle(mem);
    c.Font()->Assign(Font());
    TRect r(0, 0, FWordWrap ? FWidth : 0, 0);
    DoDrawText(&c, r, TextFlags() | DT_CALCRECT);
    c.SetHandle(nullptr);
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
        DoDrawText(c, calc, flags | DT_CALCRECT);
        int h = calc.Bottom - calc.Top;
        int top = FLayout == tlCenter ? (r.Bottom - h) / 2 : r.Bottom - h;
        r = TRect(r.Left, top, r.Right, top + h);
    }
    DoDrawText(c, r, flags);
}
