#pragma once
// What the skinned check box and radio button share: a glyph taken from part 0 (checked) or
// part 1 (not) of a skin item in its normal, hot, down and disabled looks, a caption beside it
// placed by Alignment, Layout and Spacing, the size of both when AutoSize is on, and the
// shadowed, disabled and see-through looks of the caption.
#include <memory>
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/CustomControl.h"

class TSkinItem;
class TSkinItemState;
class TSkinFadeAnimator;

class TFSCheckControl : public TCustomControl {
    VC_CLASS(TFSCheckControl, TCustomControl)
public:
    ~TFSCheckControl() override;

    TSkinName SkinName() const { return MakeSkinName(FItemName, FPartId); }
    bool Checked() const { return FChecked; }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    void SetAutoSize(bool Value) override;
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // taRightJustify: the glyph left, the caption right of it; taLeftJustify: the glyph at the
    // right edge.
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

    void WndProc(TMessage& Message) override;

protected:
    TFSCheckControl(TComponent* AOwner, const char* DefaultItem);

    virtual void ResolveSkin() = 0;
    // The glyph without a skin item: the system's own.
    virtual void DrawPlainGlyph(TCanvas* Canvas, const TRect& R) = 0;

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void AdjustBounds();
    void Changed();
    void SetPressed(bool Value);

    TSkinItem* FItem = nullptr; // the engine's
    std::string FItemName;
    int FPartId = 0;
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

private:
    void DrawCaption(TCanvas* Canvas, TRect& R, UINT Flags);

    TRect FCaptionRect;
    std::unique_ptr<TControlSkinFrameAnimator> FFrameAnimator;
    std::unique_ptr<TSkinFadeAnimator> FFadeAnimator;
};
