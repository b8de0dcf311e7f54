#pragma once
// A check box drawn from the skin item "CheckBox": part 0 is the ticked box, part 1 the empty
// one, each with normal, hot, down and disabled looks. It sizes itself to its box and caption
// and toggles on click, Space and its accelerator.
#include "controls/FSCheckControl.h"

class TFSCheckBox : public TFSCheckControl {
    VC_CLASS(TFSCheckBox, TFSCheckControl)
public:
    static constexpr const char* DefaultSkinItem = "CheckBox";

    explicit TFSCheckBox(TComponent* AOwner);

    void SetSkinName(const TSkinName& Value);
    void SetChecked(bool Value);

    void Click() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return FItemName != DefaultSkinItem; }
    void ResolveSkin() override;
    void DrawPlainGlyph(TCanvas* Canvas, const TRect& R) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};
