#pragma once
// Windowless image buttons whose face comes from a skin part. TFSSkinButton is a speed button:
// glyph and caption, a down state, and radio-like groups by GroupIndex. TAssociateSkinButton is
// the small button other controls carry inside them: caption only, an optional caption-button
// glyph without a skin, and click auto-repeat while held.
#include <memory>
#include <string>

#include "controls/FSButton.h"
#include "foundation/FSClasses.h"
#include "vcl/Controls.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TFSSkinButton : public TGraphicControl {
    VC_CLASS(TFSSkinButton, TGraphicControl)
public:
    explicit TFSSkinButton(TComponent* AOwner);
    ~TFSSkinButton() override;

    TSkinName SkinName() const { return FSkin.GetSkinName(); }
    void SetSkinName(const TSkinName& Value);
    TSkinName GlyphSkinName() const { return FGlyphSkin.GetSkinName(); }
    void SetGlyphSkinName(const TSkinName& Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    TFSButtonLayout Layout() const { return FLayout; }
    void SetLayout(TFSButtonLayout Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // Values below -1 are refused.
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    int DownOffset() const { return FDownOffset; }
    void SetDownOffset(int Value) { FDownOffset = Value; }
    bool ThemedFrame() const { return FThemedFrame; }
    void SetThemedFrame(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TPicture* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TPicture* Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // A click hands this to the parent form, which then leaves its modal loop.
    TModalResult ModalResult = mrNone;
    void Click() override;

    TButtonState State() const { return FState; }
    bool Hot() const { return FHot; }
    TSkinItemPart* SkinPart() const { return FSkin.Part; }
    TSkinItemState* FaceState() const;

    void Loaded() override;
    void WndProc(TMessage& Message) override;
    // A button that does something is reached by Tab, as a desktop's buttons are.
    bool TakesTabFocus() const override { return static_cast<bool>(OnClick); }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;

private:
    void ResolveSkin();
    void ResolveGlyphSkin();
    void AnnounceToGroup();
    void SetState(TButtonState Value);
    void SetHot(bool Value);
    bool StateChangeShows() const;
    bool Inside(int X, int Y) const { return X >= 0 && X < Width() && Y >= 0 && Y <= Height(); }
    bool DrawnDown() const { return FDown || FState == bsDown; }
    void GlyphChanged(TObject*) { Invalidate(); }

    int FGroupIndex = 0;
    bool FDown = false;
    bool FDragging = false;
    bool FAllowAllUp = false;
    TFSButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    bool FTransparent = true;
    int FMargin = 4;
    bool FHot = false;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    bool FExclusive = false;
    int FDownOffset = 1;
    TAlignment FAlignment = taCenter;
    bool FWordWrap = false;
    std::unique_ptr<TPicture> FGlyph;
    bool FFaceStretched = false;
    bool FStretch = true;
    bool FThemedFrame = false;
    TButtonState FState = bsUp;
    TControlSkinPart FSkin;
    TControlSkinPart FGlyphSkin;
    std::unique_ptr<TSkinFadeAnimator> FAnimator;
};

class TAssociateSkinButton : public TGraphicControl {
    VC_CLASS(TAssociateSkinButton, TGraphicControl)
public:
    enum TCaptionKind { ckNone, ckClose, ckHelp, ckMaximize, ckMinimize, ckRestore };

    explicit TAssociateSkinButton(TComponent* AOwner);
    ~TAssociateSkinButton() override;

    TSkinName SkinName() const { return FSkin.GetSkinName(); }
    void SetSkinName(const TSkinName& Value);
    bool SkinResolved() const { return FSkin.IsResolved(); }
    bool HasSkin() const { return SkinResolved(); }
    TCaptionKind CaptionKind() const { return FCaptionKind; }
    void SetCaptionKind(TCaptionKind Value);
    // The caption-button glyph drawn when no skin part is found.
    void SetFrameButton(TCaptionKind Value) { SetCaptionKind(Value); }
    bool ThemedFrame() const { return FThemedFrame; }
    void SetThemedFrame(bool Value);
    bool RepeatClk = false;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int DownOffset() const { return FDownOffset; }
    void SetDownOffset(int Value) { FDownOffset = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Hot() const { return FHot; }
    bool Pressed() const { return FPressed; }
    void MoveBy(int DX, int DY);
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnPaint;

    void WndProc(TMessage& Message) override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;

private:
    void SetHot(bool Value);
    void SetPressed(bool Value);
    void RepeatTick(TObject*);
    void StopRepeat();

    TControlSkinPart FSkin;
    std::unique_ptr<TSkinFadeAnimator> FAnimator;
    TCaptionKind FCaptionKind = ckNone;
    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    int FMargin = 4;
    int FDownOffset = 1;
    bool FHot = false;
    bool FPressed = false;
    bool FDefaultLook = false;
    bool FThemedFrame = false;
    bool FWordWrap = false;
    std::unique_ptr<TFSTimer> FRepeatTimer;
};
