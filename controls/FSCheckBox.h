#pragma once
// A check box drawn from the skin item "CheckBox": part 0 is the ticked box, part 1 the empty
// one, each with normal, hot, down and disabled looks. It sizes itself to its box and caption
// and toggles on click, Space and its accelerator.
#include <memory>
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/CustomControl.h"

class TSkinItem;
class TSkinItemState;
class TSkinFadeAnimator;

class TFSCheckBox : public TCustomControl {
    VC_CLASS(TFSCheckBox, TCustomControl)
public:
    static constexpr const char* DefaultSkinItem = "CheckBox";

    explicit TFSCheckBox(TComponent* AOwner);
    ~TFSCheckBox() override;

    TSkinName SkinName() const { return MakeSkinName(FItemName, FPartId); }
    void SetSkinName(const TSkinName& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    void SetAutoSize(bool Value) override;
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // taRightJustify: the caption right of the box; taLeftJustify: the box at the right edge.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    TSkinItem* SkinItem() const { return FItem; }
    TSkinItemState* BoxState() const;
    TSize BoxSize() const;
    bool Pressed() const { return FPressed; }

    void Click() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return FItemName != DefaultSkinItem; }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;

private:
    void ResolveSkin();
    void AdjustBounds();
    void SetPressed(bool Value);
    UINT TextFlags();
    void DrawCaption(TCanvas* Canvas, TRect& R, UINT Flags);
    void Changed();

    TSkinItem* FItem = nullptr; // the engine's
    int FPartId = 0;
    std::string FItemName = DefaultSkinItem;
    bool FPressed = false;
    bool FChecked = false;
    bool FShadow = false;
    bool FTransparent = false;
    TTextLayout FLayout = tlCenter;
    int FSpacing = 4;
    TAlignment FAlignment = taRightJustify;
    bool FWordWrap = false;
    bool FFocusHidden = false;
    bool FMouseOver = false;
    std::unique_ptr<TControlSkinFrameAnimator> FFrameAnimator;
    std::unique_ptr<TSkinFadeAnimator> FFadeAnimator;
};
