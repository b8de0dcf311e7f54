#include "controls/FSButtonEdit.h"

#include <algorithm>

#include "skin/CommonFuncs.h"
#include "skin/SkinItem.h"
#include "vcl/Themes.h"

VC_PUBLISH(TFSCustomButtonEdit) {}

VC_PUBLISH(TFSButtonEdit) {
    P.Prop("BorderColor", &TFSButtonEdit::BorderColor, &TFSButtonEdit::SetBorderColor).Default(clWindowFrame);
    P.Prop("SkinName", &TFSButtonEdit::SkinName, &TFSButtonEdit::SetSkinName)
        .Stored(&TFSButtonEdit::SkinNameStored);
    P.Prop("Alignment", &TFSButtonEdit::Alignment, &TFSButtonEdit::SetAlignment).Default(taLeftJustify);
    P.Prop("Transparent", &TFSButtonEdit::Transparent, &TFSButtonEdit::SetTransparent).Default(0);
    P.Prop("ButtonMode", &TFSButtonEdit::ButtonMode, &TFSButtonEdit::SetButtonMode).Default(0);
    P.Prop("ButtonCaption", &TFSButtonEdit::ButtonCaption, &TFSButtonEdit::SetButtonCaption).NoDefault();
    P.Prop("ButtonWidth", &TFSButtonEdit::ButtonWidth, &TFSButtonEdit::SetButtonWidth).Default(20);
    P.Prop("OnButtonClick", &TFSButtonEdit::OnButtonClick, &TFSButtonEdit::OnButtonClick);
    P.Prop("OnButtonMouseDown", &TFSButtonEdit::OnButtonMouseDown, &TFSButtonEdit::OnButtonMouseDown);
    P.Prop("OnButtonMouseUp", &TFSButtonEdit::OnButtonMouseUp, &TFSButtonEdit::OnButtonMouseUp);
}

TFSCustomButtonEdit::TFSCustomButtonEdit(TComponent* AOwner) : TFSCustomEdit(AOwner) {
    ControlStyle.Include(csCaptureMouse);
    SetItemName(DefaultSkinItem);
}

void TFSCustomButtonEdit::SetButtonWidth(int Value) {
    if (Value == FButtonWidth) return;
    FButtonWidth = Value;
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TFSCustomButtonEdit::SetButtonCaption(const std::string& Value) {
    if (Value == FButtonCaption) return;
    FButtonCaption = Value;
    RedrawFrame();
}

void TFSCustomButtonEdit::SetButtonMode(bool Value) {
    if (Value == FButtonMode) return;
    FButtonMode = Value;
    if (Value) {
        FButtonModeFlag = true;
        SetAutoSelect(false);
    }
}

void TFSCustomButtonEdit::SetButtonHot(bool Value) {
    if (Value == FButtonHot) return;
    FButtonHot = Value;
    if (!HandleAllocated()) return;
    if (FButtonMode)
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    else
        RedrawFrame();
}

void TFSCustomButtonEdit::SetButtonPressed(bool Value) {
    if (Value == FButtonPressed) return;
    FButtonPressed = Value;
    RedrawFrame(FButtonMode ? RDW_ERASE : 0);
}

TRect TFSCustomButtonEdit::ButtonRect(TCoords Coords) {
    TRect r(0, 0, Width(), Height());
    if (Coords == TCoords::Screen && HandleAllocated()) {
        RECT wr;
        GetWindowRect(Handle(), &wr);
        r = TRect(wr.Left, wr.Top, wr.Right, wr.Bottom);
    }
    bool single = BorderStyle() == bsSingle;
    if (single) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    r.Left = r.Right - FButtonWidth;
    if (single) r.Left += 1 - BorderWidth();
    return r;
}

bool TFSCustomButtonEdit::OnButton(const TPoint& P) {
    return FButtonMode || ButtonRect(TCoords::Screen).Contains(P);
}

void TFSCustomButtonEdit::ButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
}

void TFSCustomButtonEdit::ButtonMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnButtonMouseDown) OnButtonMouseDown(this, Button, Shift, X, Y);
}

void TFSCustomButtonEdit::ButtonMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnButtonMouseUp) OnButtonMouseUp(this, Button, Shift, X, Y);
}

void TFSCustomButtonEdit::KeyDown(Word& Key, TShiftState Shift) {
    TFSCustomEdit::KeyDown(Key, Shift);
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) ButtonClick();
}

void TFSCustomButtonEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSCustomEdit::MouseUp(Button, Shift, X, Y);
    if (FButtonHot) ButtonClick();
    SetButtonPressed(false);
}

void TFSCustomButtonEdit::PaintButton(TCanvas* Canvas, const TRect&) {
    TRect r = ButtonRect(TCoords::Control);
    if (r.Width() <= 0) return;
    HDC dc = Canvas->GetHandle();
    int saved = SaveDC(dc);
    int glyphLeft = r.Right - FButtonWidth;
    bool down = FButtonHot && FButtonPressed;
    TSkinItem* item = SkinItem();
    TSkinItemState* s = item ? item->GetPartStateFor(ButtonPartId(), Enabled(), FButtonHot, down) : nullptr;
    if (s) {
        if (!Transparent() && s->FPart->IsTransparent()) {
            Canvas->Brush()->SetColor(Color());
            Canvas->FillRect(r);
        }
        s->Draw(Canvas, r);
        if (TSkinItemState* g = item->GetPartStateForEx(GlyphPartId(), Enabled(), FButtonHot, down, false)) {
            int x = glyphLeft + std::max(0, (FButtonWidth - g->GetWidth()) / 2);
            int y = r.Top + (r.Height() - g->GetHeight()) / 2;
            g->DrawAt(Canvas, x, y);
        }
    } else {
        TRect f(glyphLeft + 1, r.Top + 1, r.Right, r.Bottom - 1);
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(f);
        if (!ThemeServices()->ThemesEnabled()) f = TRect(f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1);
        DrawButtonFrame(this, dc, f, Enabled(), FButtonHot, down, false, false, false);
    }
    if (!FButtonCaption.empty()) {
        Canvas->Brush()->SetStyle(bsClear);
        SetBkMode(dc, TRANSPARENT);
        TRect t = r;
        DrawText(dc, FButtonCaption, &t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    RestoreDC(dc, saved);
}

void TFSCustomButtonEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_NCCALCSIZE:
        TFSCustomEdit::WndProc(M);
        if (auto* p = reinterpret_cast<RECT*>(M.LParam)) p->Right -= FButtonWidth;
        return;
    case WM_NCHITTEST: {
        TFSCustomEdit::WndProc(M);
        TPoint pt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        if (!ComponentState().Contains(csDesigning) && OnButton(pt)) M.Result = HTOBJECT;
        return;
    }
    case WM_NCMOUSEMOVE: {
        TFSCustomEdit::WndProc(M);
        bool was = FButtonHot;
        SetButtonHot(OnButton(TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam))));
        if (FButtonHot && !was) {
            // Back over the button with the mouse button up: the old press is over.
            if (FButtonPressed && GetKeyState(VK_LBUTTON) >= 0) SetButtonPressed(false);
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, Handle(), 0};
            TrackMouseEvent(&t);
        }
        return;
    }
    case WM_NCMOUSELEAVE:
        TFSCustomEdit::WndProc(M);
        SetButtonHot(false);
        return;
    case WM_MOUSELEAVE: {
        TFSCustomEdit::WndProc(M);
        TPoint p;
        GetCursorPos(&p);
        SetButtonHot(OnButton(p));
        return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        TFSCustomEdit::WndProc(M);
        if (FButtonMode) SetPressed(true);
        if (FButtonHot || FButtonMode) {
            SetButtonPressed(true);
            ButtonMouseDown(mbLeft, {}, GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
            if (CanFocus()) SetFocus();
        }
        return;
    case WM_NCLBUTTONUP: {
        TFSCustomEdit::WndProc(M);
        bool was = FButtonPressed;
        if (was) {
            SetButtonPressed(false);
            if (FButtonMode) SetPressed(false);
        }
        if (was && (FButtonHot || FButtonMode)) {
            ButtonClick();
            ButtonMouseUp(mbLeft, {}, GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
        }
        return;
    }
    case WM_CAPTURECHANGED:
        TFSCustomEdit::WndProc(M);
        SetButtonPressed(false);
        return;
    case WM_KILLFOCUS:
        TFSCustomEdit::WndProc(M);
        if (!ComponentState().Contains(csDestroying)) RedrawFrame(RDW_UPDATENOW);
        return;
    default:
        break;
    }
    TFSCustomEdit::WndProc(M);
}
