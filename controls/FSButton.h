#pragma once
// A push button whose whole face comes from a skin part (one state per look: normal, hot,
// down, disabled, focused or default), with an optional glyph from a picture or a second skin
// item, and cross-fades between looks. It is a dialog button: Enter clicks the active or the
// default button, Escape the cancel button, Space and the caption's accelerator click it, and a
// click hands ModalResult to the form.
#include <memory>
#include <string>

#include "skin/CommonFuncs.h"
#include "skin/ControlSkin.h"
#include "vcl/CustomControl.h"
#include "vcl/Forms.h"
#include "vcl/Picture.h"

VC_DECLARE_ENUM(TFSButtonLayout)

class TSkinFadeAnimator;
class TSkinItemState;

// The size of a button's glyph: the picture's (an icon's handle size), else state 0 of the glyph
// part, else nothing.
TSize ButtonGlyphSize(TPicture* Glyph, TSkinItemPart* GlyphPart);
// Draws a non-empty picture glyph, grey when disabled (icons always as they are); false when
// there is no picture to draw.
bool DrawPictureGlyph(TCanvas* Canvas, TPicture* Glyph, const TRect& Rect, bool Enabled);

// Assigns a glyph picture: a non-empty one is copied (the picture made first when missing, its
// change bound to OnChange); anything else empties the picture and, outside design time, frees it.
void AssignGlyph(std::unique_ptr<TPicture>& Glyph, TPicture* Value, TNotifyEvent OnChange, bool Designing);

class TFSCustomButton : public TCustomControl {
    VC_CLASS(TFSCustomButton, TCustomControl)
public:
    static constexpr const char* DefaultSkinItem = "Button";

    explicit TFSCustomButton(TComponent* AOwner);
    ~TFSCustomButton() override;

    TSkinName SkinName() const { return FSkin.GetSkinName(); }
    void SetSkinName(const TSkinName& Value);
    TSkinName GlyphSkinName() const { return FGlyphSkin.GetSkinName(); }
    void SetGlyphSkinName(const TSkinName& Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TFSButtonLayout Layout() const { return FLayout; }
    void SetLayout(TFSButtonLayout Value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    bool DownOffset() const { return FDownOffset; }
    void SetDownOffset(bool Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Null after a run-time assignment of an empty picture.
    TPicture* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TPicture* Value);
    bool ThemedFrame = true;

    // The parts in use (null: the plain look, or no glyph item).
    TSkinItemPart* SkinPart() const { return FSkin.Part; }
    TSkinItemPart* GlyphSkinPart() const { return FGlyphSkin.Part; }
    // The face state the current look picks (null without a part).
    TSkinItemState* CurrentState() const;
    bool Active() const { return FActive; }
    bool Pressed() const { return FPressed; }
    bool MouseOver() const { return FMouseOver; }

    void Click() override;
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;

private:
    void ResolveSkin();
    void ResolveGlyphSkin();
    void SetPressed(bool Value);
    bool StateChangeShows() const;
    bool FocusedButtonOtherThanThis() const;
    void DrawGlyph(const TRect& Rect);
    void GlyphChanged(TObject* Sender);
    void InvalidateIfShows() {
        if (StateChangeShows()) Invalidate();
    }

    TControlSkinPart FSkin;
    TControlSkinPart FGlyphSkin;
    std::unique_ptr<TSkinFadeAnimator> FAnimator;
    std::unique_ptr<TPicture> FGlyph;
    bool FActive = false;
    bool FMouseOver = false; // kept from CM_MOUSEENTER and CM_MOUSELEAVE
    bool FDownOffset = true;
    bool FPressed = false;
    TFSButtonLayout FLayout = blGlyphLeft;
    TAlignment FAlignment = taCenter;
    bool FCancel = false;
    bool FDefault = false;
    TModalResult FModalResult = mrNone;
    bool FTransparent = false;
    int FSpacing = 4;
    int FMargin = 4;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
};

class TFSButton : public TFSCustomButton {
    VC_CLASS(TFSButton, TFSCustomButton)
public:
    using TFSCustomButton::TFSCustomButton;
};
