// The panel, the group box and the scroll box.
#include "vcl/Panels.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "vcl/ComCtlImpl.h"

VC_DEFINE_ENUM(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")

// ---- Panel --------------------------------------------------------------------------------------

VC_PUBLISH(TCustomPanel) {
    P.Prop("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
    P.Prop("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
    P.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    P.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
    P.Prop("VerticalAlignment", &TCustomPanel::VerticalAlignment, &TCustomPanel::SetVerticalAlignment)
        .Default(taVerticalCenter);
    P.Prop("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption).Default(1);
    P.Prop("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
}
VC_PUBLISH(TPanel) {}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
    FWidth = 185;
    FHeight = 41;
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
    FBevelInner = v;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut v) {
    FBevelOuter = v;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int v) {
    FBevelWidth = std::max(1, v);
    Realign();
    Invalidate();
}
void TCustomPanel::SetAlignment(TAlignment v) {
    FAlignment = v;
    Invalidate();
}
void TCustomPanel::SetVerticalAlignment(TVerticalAlignment v) {
    FVerticalAlignment = v;
    Invalidate();
}
void TCustomPanel::SetShowCaption(bool v) {
    FShowCaption = v;
    Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle v) {
    if (FBorderStyle == v) return;
    FBorderStyle = v;
    RecreateWnd();
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TCustomPanel::BevelSize() const {
    return (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
}

void TCustomPanel::AdjustClientRect(TRect& R) {
    TCustomControl::AdjustClientRect(R);
    int b = BevelSize();
    R = TRect(R.Left + b, R.Top + b, R.Right - b, R.Bottom - b);
}

void TCustomPanel::WndProc(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED || M.Msg == CM_COLORCHANGED) Invalidate();
    TCustomControl::WndProc(M);
}

void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        for (int k = 0; k < FBevelWidth; ++k) {
            if (cut != bvSpace)
                DrawEdge(c->GetHandle(), &r, cut == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
    };
    bevel(FBevelOuter);
    r = TRect(r.Left + BorderWidth(), r.Top + BorderWidth(), r.Right - BorderWidth(),
              r.Bottom - BorderWidth());
    bevel(FBevelInner);
    if (!FShowCaption || Caption().empty()) return;
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    uint32_t flags = DT_SINGLELINE | DT_END_ELLIPSIS |
                     (FAlignment == taCenter         ? DT_CENTER
                      : FAlignment == taRightJustify ? DT_RIGHT
                                                     : DT_LEFT) |
                     (FVerticalAlignment == taVerticalCenter ? DT_VCENTER
                      : FVerticalAlignment == taAlignBottom  ? DT_BOTTOM
                                                             : DT_TOP);
    DrawText(c->GetHandle(), Caption(), &r, flags);
}

// ---- Group box ------------------------------------------------------------------------------------

VC_PUBLISH(TCustomGroupBox) {}
VC_PUBLISH(TGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 185;
    FHeight = 105;
}

int TCustomGroupBox::CaptionHeight() {
    TEXTMETRIC tm;
    if (!GetFontMetrics(static_cast<HFONT>(Font()->GetHandle()), &tm) || tm.tmHeight <= 0) return 13;
    return tm.tmHeight;
}

void TCustomGroupBox::AdjustClientRect(TRect& R) {
    TCustomControl::AdjustClientRect(R);
    int h = CaptionHeight();
    R = TRect(R.Left + 2, R.Top + h + 2, R.Right - 2, R.Bottom - 2);
}

void TCustomGroupBox::WndProc(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED) {
        Realign();
        Invalidate();
    }
    if (M.Msg == CM_DIALOGCHAR && IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
        SelectNext(this, sdForward, true);
        M.Result = 1;
        return;
    }
    TCustomControl::WndProc(M);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    int h = CaptionHeight();
    TRect frame(r.Left, r.Top + h / 2, r.Right, r.Bottom);
    DrawEdge(c->GetHandle(), &frame, EDGE_ETCHED, BF_RECT);
    if (Caption().empty()) return;
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    int w = c->TextWidth(Caption());
    TRect t(r.Left + 8, r.Top, r.Left + 8 + w + 4, r.Top + h);
    c->Brush()->SetColor(Color());
    c->FillRect(t);
    c->Brush()->SetStyle(bsClear);
    t.Left += 2;
    DrawText(c->GetHandle(), Caption(), &t, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

// ---- Scroll box -----------------------------------------------------------------------------------

VC_PUBLISH(TControlScrollBar) {
    P.Prop("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
    P.Prop("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
    P.Prop("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
    P.Prop("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(1);
}

void TControlScrollBar::SetRange(int v) {
    FRange = std::max(0, v);
    if (FOwner) FOwner->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int v) {
    if (!FOwner) {
        FPosition = std::max(0, v);
        return;
    }
    TRect c = FOwner->ClientRect();
    int page = FBar == SB_HORZ ? c.Right : c.Bottom;
    v = std::clamp(v, 0, std::max(0, FRange - page));
    if (v == FPosition) return;
    int delta = FPosition - v;
    FPosition = v;
    if (FBar == SB_HORZ)
        FOwner->ScrollBy(delta, 0);
    else
        FOwner->ScrollBy(0, delta);
    FOwner->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v) {
    FVisible = v;
    if (FOwner) FOwner->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const {
    if (!FOwner || !FVisible || !FOwner->HandleAllocated()) return false;
    DWORD style = static_cast<DWORD>(GetWindowLong(FOwner->Handle(), GWL_STYLE));
    return (style & (FBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

VC_PUBLISH(TScrollBox) {
    P.Prop("HorzScrollBar", &TScrollBox::GetHorzScrollBar);
    P.Prop("VertScrollBar", &TScrollBox::GetVertScrollBar);
    P.Prop("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(1);
    P.Prop("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
}

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 185;
    FHeight = 41;
}

void TScrollBox::SetAutoScroll(bool v) {
    FAutoScroll = v;
    if (v) CalcAutoRange();
}

void TScrollBox::SetBorderStyle(TBorderStyle v) {
    if (FBorderStyle == v) return;
    FBorderStyle = v;
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollBars();
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
    TWinControl::AlignControls(AControl, Rect);
    if (FAutoScroll) CalcAutoRange();
}

void TScrollBox::CalcAutoRange() {
    if (!FAutoScroll || FUpdating) return;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || c->Align() == alClient) continue;
        right = std::max(right, c->Left() + c->Width() + FHorz.FPosition);
        bottom = std::max(bottom, c->Top() + c->Height() + FVert.FPosition);
    }
    FHorz.FRange = right;
    FVert.FRange = bottom;
    UpdateScrollBars();
}

void TScrollBox::UpdateScrollBars() {
    if (!HandleAllocated() || FUpdating) return;
    FUpdating = true;
    for (TControlScrollBar* b : {&FHorz, &FVert}) {
        RECT c;
        GetClientRect(Handle(), &c);
        int page = b->FBar == SB_HORZ ? c.Right : c.Bottom;
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = b->FVisible ? b->FRange - 1 : 0;
        si.nPage = static_cast<UINT>(std::max(0, page));
        int pos = std::clamp(b->FPosition, 0, std::max(0, b->FRange - page));
        if (pos != b->FPosition) {
            int delta = b->FPosition - pos;
            b->FPosition = pos;
            if (b->FBar == SB_HORZ)
                ScrollBy(delta, 0);
            else
                ScrollBy(0, delta);
        }
        si.nPos = b->FPosition;
        SetScrollInfo(Handle(), b->FBar, &si, TRUE);
    }
    FUpdating = false;
}

void TScrollBox::ScrollBy(int DeltaX, int DeltaY) {
    if (DeltaX == 0 && DeltaY == 0) return;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    }
    EnableAlign();
    if (HandleAllocated())
        ScrollWindowEx(Handle(), DeltaX, DeltaY, nullptr, nullptr, nullptr, nullptr,
                       SW_INVALIDATE | SW_ERASE);
}

void TScrollBox::ScrollInView(TControl* AControl) {
    if (!AControl || !ContainsControl(AControl)) return;
    TRect c = ClientRect();
    int x = FHorz.FPosition, y = FVert.FPosition;
    if (AControl->Left() < 0)
        x += AControl->Left();
    else if (AControl->Left() + AControl->Width() > c.Right)
        x += AControl->Left() + AControl->Width() - c.Right;
    if (AControl->Top() < 0)
        y += AControl->Top();
    else if (AControl->Top() + AControl->Height() > c.Bottom)
        y += AControl->Top() + AControl->Height() - c.Bottom;
    FHorz.SetPosition(x);
    FVert.SetPosition(y);
}

void TScrollBox::Scroll(TControlScrollBar& Bar, int Code) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), Bar.FBar, &si);
    si.nMax = Bar.FRange;
    std::optional<int> pos =
        comctl::ScrolledPosition(Code, Bar.FPosition, Bar.FIncrement, static_cast<int>(si.nPage), si);
    if (pos) Bar.SetPosition(*pos);
}

void TScrollBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_HSCROLL:
        Scroll(FHorz, LOWORD(M.WParam));
        return;
    case WM_VSCROLL:
        Scroll(FVert, LOWORD(M.WParam));
        return;
    case WM_MOUSEWHEEL:
        FVert.SetPosition(FVert.FPosition -
                          GET_WHEEL_DELTA_WPARAM(M.WParam) / WHEEL_DELTA * FVert.FIncrement * 3);
        M.Result = 1;
        return;
    case WM_SIZE:
        TWinControl::WndProc(M);
        UpdateScrollBars();
        return;
    default:
        break;
    }
    TWinControl::WndProc(M);
}
