#pragma once
// A windowed radio button drawn from the skin item "RadioButton": part 0 the chosen glyph, part 1
// the empty one, each with normal, hot, down and disabled looks. Checking one unchecks the radio
// buttons of the same parent that share its GroupIndex.
#include <memory>
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/CustomControl.h"

class TSkinItem;
class TSkinItemState;
class TSkinFadeAnimator;

class TFSRadioButton : public TCustomControl {
    VC_CLASS(TFSRadioButton, TCustomControl)
public:
    static constexpr const char* DefaultSkinItem = "RadioButton";

    explicit TFSRadioButton(TComponent* AOwner);
    ~TFSRadioButton() override;

    TSkinName SkinName() const { return MakeSkinName(FItemName, FPartId); }
    void SetSkinName(const TSkinName& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    void SetAutoSize(bool Value) override;
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // taRightJustify: glyph left, caption right of it; taLeftJustify: glyph at the right edge.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    TSkinItem* SkinItem() const { return FItem; }
    TSkinItemState* GlyphState() const;
    TSize GlyphSize() const;
    bool Pressed() const { return FPressed; }
    // Where the last paint put the caption (client coordinates).
    const TRect& CaptionRect() const { return FCaptionRect; }

    void Click() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return FItemName != DefaultSkinItem || FPartId != 0; }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;

private:
    void ResolveSkin();
    void AdjustBounds();
    void Changed();
    void SetPressed(bool Value);
    void DrawGlyph(TCanvas* Canvas, const TRect& R);
    void DrawCaption(TCanvas* Canvas, TRect& R, UINT Flags);
    bool HandleMessage(TMessage& M);

    bool FPressed = false;
    int FGroupIndex = 0;
    bool FChecked = false;
    bool FShadow = false;
    bool FTransparent = false;
    bool FWordWrap = false;
    TAlignment FAlignment = taRightJustify;
    TSkinItem* FItem = nullptr; // the engine's
    std::string FItemName = DefaultSkinItem;
    int FPartId = 0;
    TTextLayout FLayout = tlCenter;
    int FSpacing = 4;
    bool FFocusHidden = false;
    bool FMouseOver = false;
    TRect FCaptionRect;
    std::unique_ptr<TControlSkinFrameAnimator> FFrameAnimator;
    std::unique_ptr<TSkinFadeAnimator> FFadeAnimator;
};
