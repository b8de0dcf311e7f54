#pragma once
// The single-line edit whose border, drawn in the non-client area, comes from a skin item
// (default "Edit"). It holds the whole item, not one part, because the button edit and the
// spin edit draw further parts of the same item beside the border (PaintButton).
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/Edits.h"

class TSkinItem;
class TSkinItemState;

class TFSCustomEdit : public TCustomEdit {
    VC_CLASS(TFSCustomEdit, TCustomEdit)
public:
    static constexpr const char* DefaultSkinItem = "Edit";

    explicit TFSCustomEdit(TComponent* AOwner);

    // The bare item name: a part number given in parentheses is dropped.
    TSkinName SkinName() const { return FItemName; }
    void SetSkinName(const TSkinName& Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool NumberOnly() const { return FNumberOnly; }
    void SetNumberOnly(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    TSkinItem* SkinItem() const { return FItem; }
    // The part number of the frame in the item: 2 for the "Button"/"Frame" layout, else 0.
    int FramePartId() const { return FFramePart ? 2 : 0; }
    bool FramePartLayout() const { return FFramePart; }
    TSkinItemState* FrameState() const;
    bool Pressed() const { return FPressed; }
    bool MouseOver() const { return FMouseOver; }
    // Marks the mouse as over the control (or not) and redraws the frame when that changes.
    void SetMouseInControl(bool Value);
    // The client rectangle in the window's own coordinates (inside the border).
    TRect GetClientWindowRect();
    int BorderWidth() const { return FBorderWidth; }

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    // Draws what a subclass shows beside the border, in window coordinates.
    virtual void PaintButton(TCanvas* /*Canvas*/, const TRect& /*WindowRect*/) {}
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;
    void PaintWindow(HDC DC) override;
    // A subclass's constructor names its own item.
    void SetItemName(const std::string& Name);
    bool SkinNameStoredAgainst(const char* Default) const { return FItemName != Default; }
    bool SkinNameStored() const { return SkinNameStoredAgainst(DefaultSkinItem); }
    void SetPressed(bool Value);
    void RedrawFrame(UINT Extra = 0);
    void ResolveSkin();
    // The frame and PaintButton over the whole window into Canvas.
    void DrawFrameAndButton(TCanvas* Canvas, const TRect& WindowRect);
    bool FButtonModeFlag = false; // set by the button edit's ButtonMode
    bool FMouseOver = false;

private:
    void NCPaint(HRGN Region);
    void AdjustHeightFromFont();
    LRESULT ControlColor(HDC DC);

    TSkinItem* FItem = nullptr; // the engine's
    std::string FItemName = DefaultSkinItem;
    bool FFramePart = false;
    TControlCanvas FCanvas{this};
    bool FTransparent = false;
    TAlignment FAlignment = taLeftJustify;
    bool FNumberOnly = false;
    bool FPressed = false;
    TColor FBorderColor = clWindowFrame;
    int FBorderWidth = 0;
    int FBorderHeight = 0;
};

class TFSEdit : public TFSCustomEdit {
    VC_CLASS(TFSEdit, TFSCustomEdit)
public:
    using TFSCustomEdit::TFSCustomEdit;
};
