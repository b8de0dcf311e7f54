#include "controls/FSRadioButton.h"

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

TFSRadioButton::TFSRadioButton(TComponent* AOwner)
    : TFSCheckControl(AOwner, DefaultSkinItem) {
    SetParentColor(true);
    SetParentFont(true);
    SetBounds(0, 0, 121, 17);
    ResolveSkin();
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
    TFSCheckControl::Loaded();
    ResolveSkin();
    AdjustBounds();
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

void TFSRadioButton::Click() {
    SetChecked(true);
    TFSCheckControl::Click();
}

// Only the left button counts; other presses do not even reach OnMouseDown.
void TFSRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft || !Enabled()) return;
    if (CanFocus()) SetFocus();
    SetPressed(true);
    TFSCheckControl::MouseDown(Button, Shift, X, Y);
}

void TFSRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSCheckControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || !FPressed) return;
    SetPressed(false);
    if (!FChecked) Click();
}

void TFSRadioButton::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_KEYUP:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE) {
            SetPressed(false);
            if (!FChecked) Click();
        }
        return;
    case CM_DIALOGCHAR:
        // The accelerator only focuses: checking waits for Space or a click.
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            SetFocus();
            M.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TFSCheckControl::WndProc(M);
}

void TFSRadioButton::DrawPlainGlyph(TCanvas* C, const TRect& R) {
    UINT state = DFCS_BUTTONRADIO;
    if (!Enabled())
        state |= DFCS_INACTIVE;
    else if (FPressed || FChecked)
        state |= DFCS_CHECKED;
    RECT r = R;
    DrawFrameControl(C->GetHandle(), &r, DFC_BUTTON, state);
}
