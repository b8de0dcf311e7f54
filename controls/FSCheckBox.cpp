#include "controls/FSCheckBox.h"

#include "controls/SkinLookup.h"
#include "skin/CommonFuncs.h"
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

TFSCheckBox::TFSCheckBox(TComponent* AOwner) : TFSCheckControl(AOwner, DefaultSkinItem) {
    FWidth = 121;
    FHeight = 17;
    ResolveSkin();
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

void TFSCheckBox::SetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    Invalidate();
}

void TFSCheckBox::Loaded() {
    TFSCheckControl::Loaded();
    ResolveSkin();
}

void TFSCheckBox::Click() {
    FChecked = !FChecked;
    Invalidate();
    TFSCheckControl::Click();
}

void TFSCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSCheckControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    if (CanFocus()) SetFocus();
    SetPressed(true);
}

void TFSCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFSCheckControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || !FPressed) return;
    SetPressed(false);
    // A release away from the control takes the press back.
    if (ClientRect().Contains(TPoint(X, Y))) Click();
}

void TFSCheckBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_KEYUP:
        TCustomControl::WndProc(M);
        if (M.WParam == VK_SPACE && FPressed) {
            SetPressed(false);
            Click();
        }
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(M.WParam), Caption()) && CanFocus()) {
            SetFocus();
            SetChecked(!FChecked);
            M.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TFSCheckControl::WndProc(M);
}

void TFSCheckBox::DrawPlainGlyph(TCanvas* C, const TRect& R) {
    DrawCheckFrame(this, C->GetHandle(), R, Enabled(), FMouseOver, FPressed, FChecked, FTransparent);
}
