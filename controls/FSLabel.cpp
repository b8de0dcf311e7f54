#include "controls/FSLabel.h"

#include "controls/SkinLookup.h"
#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "vcl/Forms.h"

VC_DEFINE_ENUM(THyperLinkUnderlineType, "hlNever", "hlAlways", "hlCover")

VC_PUBLISH(TFSLabel) {
    using T = TFSLabel;
    P.Prop("HyperLink", &T::HyperLink, &T::SetHyperLink).Stored(&T::HyperLinkStored);
    P.Prop("IsHyperLink", &T::IsHyperLink, &T::SetIsHyperLink).Default(0);
    P.Prop("UnderLineType", &T::UnderLineType, &T::SetUnderLineType).Default(hlCover);
    P.Prop("ActiveFontColor", &T::ActiveFontColor, &T::SetActiveFontColor)
        .Type(ColorTypeInfo())
        .Default(0x0000CC);
    P.Prop("InactiveFontColor", &T::InactiveFontColor, &T::SetInactiveFontColor)
        .Type(ColorTypeInfo())
        .Default(0x990000);
    P.Prop("TrailLabel", &T::TrailLabel, &T::SetTrailLabel);
    P.Prop("TrailSpacing", &T::TrailSpacing, &T::SetTrailSpacing).Default(10);
    P.Prop("OnTrailLabelClick", &T::OnTrailLabelClick, &T::OnTrailLabelClick);
    P.Prop("ShowAccelChar", &T::ShowAccelChar, &T::SetShowAccelChar).Default(0);
}

namespace {
bool StartsWithNoCase(const std::string& Text, const char* Prefix) {
    size_t n = std::char_traits<char>::length(Prefix);
    return Text.size() > n && SameText(Text.substr(0, n), Prefix);
}
// Measures on a memory context: only the font's metrics matter.
template <class F> auto WithMeasuringCanvas(TFont* Font, F Fn) {
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(Font);
    auto result = Fn(c);
    c.SetHandle(nullptr);
    DeleteDC(dc);
    return result;
}
} // namespace

TFSLabel::TFSLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
    SetShowAccelChar(false);
}

void TFSLabel::SetHyperLink(const std::string& Value) {
    if (Value == FHyperLink) return;
    FHyperLink = Value;
    if (FIsHyperLink) Invalidate();
}

void TFSLabel::SetIsHyperLink(bool Value) {
    if (Value == FIsHyperLink) return;
    FIsHyperLink = Value;
    SetCursor(Value ? crHandPoint : crDefault);
    Invalidate();
}

void TFSLabel::SetUnderLineType(THyperLinkUnderlineType Value) {
    if (Value == FUnderLineType) return;
    FUnderLineType = Value;
    if (FIsHyperLink) Invalidate();
}

void TFSLabel::SetActiveFontColor(TColor Value) {
    if (Value == FActiveFontColor) return;
    FActiveFontColor = Value;
    if (FIsHyperLink && FMouseIn) Invalidate();
}

void TFSLabel::SetInactiveFontColor(TColor Value) {
    if (Value == FInactiveFontColor) return;
    FInactiveFontColor = Value;
    if (FIsHyperLink && !FMouseIn) Invalidate();
}

void TFSLabel::SetTrailLabel(const std::string& Value) {
    if (Value == FTrailLabel) return;
    FTrailLabel = Value;
    MeasureTrail();
    AdjustBounds();
    Invalidate();
}

void TFSLabel::SetTrailSpacing(int Value) {
    if (Value == FTrailSpacing) return;
    FTrailSpacing = Value;
    AdjustBounds();
    Invalidate();
}

bool TFSLabel::OpenAddress(const std::string& Address) {
    // A caption is outside text: only web and mail addresses go to the desktop's opener.
    if (!StartsWithNoCase(Address, "http://") && !StartsWithNoCase(Address, "https://") &&
        !StartsWithNoCase(Address, "mailto:"))
        return false;
    TCursor saved = Screen ? Screen->Cursor() : crDefault;
    if (Screen) Screen->SetCursor(crAppStart);
    bool ok = WideShellExecute(0, "open", Address, "", "", SW_SHOW) > 32;
    if (Screen) Screen->SetCursor(saved);
    return ok;
}

void TFSLabel::Click() {
    if (OnTrailLabelClick && FOverTrail) {
        OnTrailLabelClick(this);
        return;
    }
    TCustomLabel::Click();
    if (!FIsHyperLink || OnClick) return;
    OpenAddress(FHyperLink.empty() ? Caption() : FHyperLink);
}

void TFSLabel::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomLabel::MouseMove(Shift, X, Y);
    MeasureTrail();
    TRect r = ClientRect();
    bool over = !FTrailLabel.empty() && r.Contains(TPoint(X, Y)) && X >= r.Right - FTrailSize.cx;
    if (over == FOverTrail) return;
    FOverTrail = over;
    Invalidate();
}

void TFSLabel::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (IsOwnMouseNotice(this, M)) {
            FMouseIn = M.Msg == CM_MOUSEENTER;
            if (!FMouseIn) FOverTrail = false;
            if (FIsHyperLink) Invalidate();
        }
        break;
    case CM_HINTSHOW:
        // A truncated caption shows in full as the hint.
        if (Hint().empty() && M.LParam) reinterpret_cast<THintInfo*>(M.LParam)->HintStr = Caption();
        break;
    default:
        break;
    }
    if (M.Msg == CM_FONTCHANGED) MeasureTrail();
    TCustomLabel::WndProc(M);
}

void TFSLabel::MeasureTrail() {
    FTrailSize = FTrailLabel.empty()
                     ? TSize(0, 0)
                     : WithMeasuringCanvas(Font(), [&](TCanvas& C) { return C.TextExtent(FTrailLabel); });
}

void TFSLabel::StyleFont(TCanvas* C, bool Hot) {
    C->Font()->Assign(Font());
    if (!FIsHyperLink || !Enabled()) return;
    TColor color = Hot ? FActiveFontColor : FInactiveFontColor;
    if (color != clNone) C->Font()->SetColor(color);
    TFontStyles style = C->Font()->Style();
    bool underline = FUnderLineType == hlAlways || (FUnderLineType == hlCover && Hot);
    if (underline)
        style.Include(fsUnderline);
    else
        style.Exclude(fsUnderline);
    C->Font()->SetStyle(style);
}

void TFSLabel::DrawOne(TCanvas* C, const std::string& Text, TRect& R, UINT Flags) {
    if (Enabled()) {
        DrawText(C->GetHandle(), Text, &R, Flags);
        return;
    }
    TColor own = C->Font()->Color();
    TRect shadow(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C->GetHandle(), Text, &shadow, Flags);
    C->Font()->SetColor(clBtnShadow);
    DrawText(C->GetHandle(), Text, &R, Flags);
    C->Font()->SetColor(own);
    if (Flags & DT_CALCRECT) {
        R.Right += 1;
        R.Bottom += 1;
    }
}

void TFSLabel::DoDrawText(TCanvas* C, TRect& R, uint32_t Flags) {
    const bool measuring = Flags & DT_CALCRECT;
    std::string text = Caption();
    if (measuring && (text.empty() || (ShowAccelChar() && text == "&"))) text += ' ';
    if (!ShowAccelChar()) Flags |= DT_NOPREFIX;
    if (BiDiMode != bdLeftToRight) Flags |= DT_RTLREADING;
    StyleFont(C, FMouseIn && !FOverTrail);
    text = EllipsisText(C, text, R, Flags);
    if (!FTrailLabel.empty()) {
        MeasureTrail();
        if (!measuring) {
            R.Right -= FTrailSize.cx + FTrailSpacing;
            if (EllipsisPosition() == epNone && C->TextWidth(text) > R.Width()) Flags |= DT_END_ELLIPSIS;
        }
    }
    DrawOne(C, text, R, Flags);
    if (FTrailLabel.empty()) return;
    StyleFont(C, FOverTrail);
    if (!measuring) {
        TRect t(R.Right + FTrailSpacing, R.Top, R.Right + FTrailSpacing + FTrailSize.cx, R.Bottom);
        DrawOne(C, FTrailLabel, t, Flags & ~DT_END_ELLIPSIS);
    } else {
        R.Bottom = std::max(R.Bottom, R.Top + static_cast<int>(FTrailSize.cy));
    }
    R.Right += FTrailSize.cx + FTrailSpacing;
}

void TFSLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!Transparent()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    UINT flags = TextFlags();
    if (Layout() != tlTop) {
        TRect calc = r;
        DoDrawText(c, calc, flags | DT_CALCRECT);
        int h = calc.Height();
        int top = Layout() == tlCenter ? (r.Bottom - h) / 2 : r.Bottom - h;
        r = TRect(r.Left, top, r.Right, top + h);
    }
    DoDrawText(c, r, flags);
    if (KeyboardFocused()) {
        c->Brush()->SetColor(Color());
        DrawFocusRectOn(c, ClientRect());
    }
}
