#pragma once
// A windowed radio button drawn from the skin item "RadioButton": part 0 the chosen glyph, part 1
// the empty one, each with normal, hot, down and disabled looks. Checking one unchecks the radio
// buttons of the same parent that share its GroupIndex.
#include "controls/FSCheckControl.h"

class TFSRadioButton : public TFSCheckControl {
    VC_CLASS(TFSRadioButton, TFSCheckControl)
public:
    static constexpr const char* DefaultSkinItem = "RadioButton";

    explicit TFSRadioButton(TComponent* AOwner);

    void SetSkinName(const TSkinName& Value);
    void SetChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }

    void Click() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return FItemName != DefaultSkinItem || FPartId != 0; }
    void ResolveSkin() override;
    void DrawPlainGlyph(TCanvas* Canvas, const TRect& R) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int FGroupIndex = 0;
};
