#pragma once
// A button of a self-drawn form's caption (system-menu icon, minimise, maximise, restore, close,
// one free button): bounds in window coordinates, a skin part, hot and pressed states.
#include <memory>
#include <string>

#include "rtl/Persistent.h"
#include "skin/ControlSkin.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/WinApi.h"

class TBaseForm;
class TSkinItem;
class TSkinItemPart;
class TSkinItemState;

class TCaptionButton : public TPersistent {
    VC_CLASS(TCaptionButton, TPersistent)
public:
    explicit TCaptionButton(TBaseForm* Form);
    ~TCaptionButton() override;

    bool Contains(TPoint WindowPoint) const;
    // The hit code for a screen point inside the button; false when outside.
    bool HitTest(TMessage& M);
    bool MouseDown(TMessage& M);
    bool MouseUp(TMessage& M);
    bool MouseMove(TMessage& M);
    void MouseLeave() { SetHot(false); }
    void Click();

    // The default part from the form's skin item; used unless the button names its own part.
    void SetDefaultPart(TSkinItem* Item, int Id);
    void ApplyDefaultPart();
    // The button's own skin part, resolved before the default one.
    TSkinName SkinName() const { return FSkin.GetSkinName(); }
    void SetSkinName(const TSkinName& Value);
    void RefreshSkin();
    void Assign(TPersistent* Source) override;
    void SetBoundsFromPart();
    // Draws the button's look, cross-faded between its normal and hot looks while a fade runs.
    void Paint(HDC DC);
    void StopFade();
    TSkinFadeAnimator* FadeAnimator() const { return FFade.get(); }
    // The hint of the button under the hint's cursor: text and cursor rectangle; false elsewhere.
    bool GetHintInfo(THintInfo& Info);

    TRect Bounds;
    UINT Command = 0;
    int HitCode = HTOBJECT;
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown, OnMouseUp;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Hot() const { return FHot; }
    bool Pressed() const { return FPressed; }
    bool IsSysMenuIcon() const { return HitCode == HTSYSMENU; }
    HICON IconCopy() const { return FIcon; }
    TSkinItemPart* Part() const { return FPart; }
    std::string Hint, DefaultHint;
    bool HintStored() const { return Hint != DefaultHint; }

private:
    TPoint ToWindow(LPARAM ScreenPoint) const;
    void SetHot(bool Value);
    void SetPressed(bool Value);
    void Changed();
    void AnimationChanged(TObject*);
    void DrawLook(HDC DC, TSkinItemState* State);

    TBaseForm* FForm;
    void ShowPart();
    TControlSkinPart FSkin;
    TSkinItemPart* FPart = nullptr;        // the part in use
    TSkinItemPart* FDefaultPart = nullptr; // from the form's item
    bool FEnabled = true, FVisible = true, FHot = false, FPressed = false;
    HICON FIcon = nullptr; // the form icon's 16 by 16 copy
    std::unique_ptr<TSkinFadeAnimator> FFade;
};
