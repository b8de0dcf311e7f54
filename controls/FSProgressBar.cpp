#include "controls/FSProgressBar.h"

#include <cstdlib>

#include "controls/SkinLookup.h"
#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"

VC_PUBLISH(TFSProgressBar) {
    P.Prop("SkinName", &TFSProgressBar::SkinName, &TFSProgressBar::SetSkinName)
        .Stored(&TFSProgressBar::SkinNameStored);
    P.Prop("Max", &TFSProgressBar::Max, &TFSProgressBar::SetMax).Default(100);
    P.Prop("Min", &TFSProgressBar::Min, &TFSProgressBar::SetMin).Default(0);
    P.Prop("Position", &TFSProgressBar::Position, &TFSProgressBar::SetPosition).NoDefault();
    P.Prop("Transparent", &TFSProgressBar::Transparent, &TFSProgressBar::SetTransparent).Default(1);
    P.Prop("ShowPercent", &TFSProgressBar::ShowPercent, &TFSProgressBar::SetShowPercent).Default(0);
    P.Prop("OnChange", &TFSProgressBar::OnChange, &TFSProgressBar::OnChange);
}

TFSProgressBar::TFSProgressBar(TComponent* AOwner) : TGraphicControl(AOwner) {
    ControlStyle.Exclude(csOpaque);
    ResolveSkin();
    SetBounds(0, 0, 200, 16);
}

bool TFSProgressBar::SkinNameStored() const {
    return FSkinItem != DefaultSkinItem || FSkinPartId != 0;
}

void TFSProgressBar::ResolveSkin() {
    FSkinPart = SkinEngine ? SkinEngine->FindPart(FSkinItem, FSkinPartId) : nullptr;
    if (FSkinPart) {
        FSkinPart->ApplyToControl(this);
        SetTransparent(FSkinPart->IsTransparent());
    }
    Invalidate();
}

void TFSProgressBar::SetSkinName(const TSkinName& Value) {
    if (Value == SkinName()) return;
    ParseSkinName(Value, FSkinItem, FSkinPartId);
    FSkinPart = nullptr;
    ResolveSkin();
}

void TFSProgressBar::Loaded() {
    TGraphicControl::Loaded();
    ResolveSkin();
}

void TFSProgressBar::Change() {
    if (OnChange) OnChange(this);
}

void TFSProgressBar::SetMax(int Value) {
    if (Value <= FMin) Value = FMin + 1;
    if (Value == FMax) return;
    FMax = Value;
    if (FPosition > FMax) FPosition = FMax;
    Invalidate();
    Change();
}

void TFSProgressBar::SetMin(int Value) {
    if (Value == FMin) return;
    FMin = Value;
    if (FPosition < FMin) FPosition = FMin;
    Invalidate();
    Change();
}

void TFSProgressBar::SetPosition(int Value) {
    if (Value < FMin) Value = FMin;
    if (Value > FMax) Value = FMax;
    if (Value == FPosition) return;
    FPosition = Value;
    // Changes smaller than one pixel of the bar are not worth a repaint; empty (Min, or 0) and
    // full always are.
    bool edge = Value == FMin || Value == 0 || Value == FMax;
    bool small = !edge && std::llabs(static_cast<long long>(Value) - FLastPainted) < FPixelStep;
    if (!small) {
        FLastPainted = Value;
        Invalidate();
    }
    Change();
}

void TFSProgressBar::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    SetOpaqueStyle(this, !Value);
    Invalidate();
}

void TFSProgressBar::SetShowPercent(bool Value) {
    if (Value == FShowPercent) return;
    FShowPercent = Value;
    Invalidate();
}

void TFSProgressBar::UpdatePixelStep() {
    // A bar without width repaints on every change.
    int width = ClientWidth();
    long long range = std::llabs(static_cast<long long>(FMax) - FMin);
    FPixelStep = width > 0 ? static_cast<int>(std::max(1LL, range / width)) : 0;
    Invalidate();
}

void TFSProgressBar::Resize() {
    TGraphicControl::Resize();
    UpdatePixelStep();
}

void TFSProgressBar::WndProc(TMessage& Message) {
    TGraphicControl::WndProc(Message);
    if (Message.Msg == WM_SIZE)
        UpdatePixelStep();
    else if (Message.Msg == CM_SKINCHANGED)
        ResolveSkin();
}

void TFSProgressBar::Paint() {
    DrawSkinProgress(Canvas(), ClientRect(), FSkinPart, FPosition, FMin, FMax, FShowPercent);
}
