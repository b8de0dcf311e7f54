// The push button.
#include "vcl/StdCtrls.h"

VC_PUBLISH(TButton) {
    P.Prop("Default", &TButton::Default, &TButton::SetDefault).Default(0);
    P.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
    P.Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csCaptureMouse, csClickEvents};
    SetTabStop(true);
    FLeft = 0;
    FTop = 0;
    FWidth = 75;
    FHeight = 25;
}

void TButton::SetDefault(bool v) {
    FDefault = v;
    TCustomForm* f = GetParentForm();
    TWinControl* focused = f ? f->ActiveControl() : nullptr;
    if (!dynamic_cast<TButton*>(focused)) FActive = v;
    Invalidate();
}

void TButton::Click() {
    if (TCustomForm* f = GetParentForm(); f && FModalResult != mrNone) f->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TButton::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CM_DIALOGKEY:
        if (((M.WParam == VK_RETURN && FActive) || (M.WParam == VK_ESCAPE && FCancel)) &&
            KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
            Click();
            M.Result = 1;
        }
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            Click();
            M.Result = 1;
        }
        return;
    case CM_FOCUSCHANGED: {
        auto* sender = reinterpret_cast<TWinControl*>(M.LParam);
        bool active = dynamic_cast<TButton*>(sender) ? sender == this : FDefault;
        if (active != FActive) {
            FActive = active;
            Invalidate();
        }
        return;
    }
    case WM_GETDLGCODE:
        M.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    case WM_KEYUP:
        if (M.WParam == VK_SPACE) {
            TCustomControl::WndProc(M);
            Click();
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::WndProc(M);
}

void TButton::Paint() {
    TRect r = ClientRect();
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    if (FActive) {
        c->Brush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    DrawEdge(c->GetHandle(), &r, ControlState.Contains(csLButtonDown) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    SetBkMode(c->GetHandle(), TRANSPARENT); // the caption never paints a box behind itself
    DrawText(c->GetHandle(), Caption(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect f(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
        DrawFocusRect(c->GetHandle(), &f);
    }
}
