#pragma once
// The skinned containers: a panel that draws state 0 of its part as its background, and a group
// box that frames its children with the part and leaves a gap for its caption. Both fall back to
// plain drawing when no part resolves and show the parent through when the part is transparent.
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/CustomControl.h"

class TSkinItemPart;

class TFSPanel : public TCustomControl {
    VC_CLASS(TFSPanel, TCustomControl)
public:
    static constexpr const char* DefaultSkinItem = "Panel";

    explicit TFSPanel(TComponent* AOwner);

    TSkinName SkinName() const { return MakeSkinName(FSkinItem, FSkinPartId); }
    void SetSkinName(const TSkinName& Value);
    // Transparent is the parent-background style of the control.
    bool Transparent() const { return ControlStyle.Contains(csParentBackground); }
    void SetTransparent(bool Value);
    TSkinItemPart* SkinPart() const { return FSkinPart; }

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;

private:
    void ResolveSkin();
    bool SkinNameStored() const { return FSkinItem != DefaultSkinItem || FSkinPartId != 0; }

    TSkinItemPart* FSkinPart = nullptr; // owned by the skin engine
    std::string FSkinItem = DefaultSkinItem;
    int FSkinPartId = 0;
};

class TFSCustomGroupBox : public TCustomControl {
    VC_CLASS(TFSCustomGroupBox, TCustomControl)
public:
    static constexpr const char* DefaultSkinItem = "GroupBox";

    explicit TFSCustomGroupBox(TComponent* AOwner);

    TSkinName SkinName() const { return MakeSkinName(FSkinItem, FSkinPartId); }
    void SetSkinName(const TSkinName& Value);
    bool Transparent() const { return ControlStyle.Contains(csParentBackground); }
    void SetTransparent(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TSkinItemPart* SkinPart() const { return FSkinPart; }

    void AdjustClientRect(TRect& Rect) override;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    bool SkinNameStored() const { return FSkinItem != DefaultSkinItem || FSkinPartId != 0; }

private:
    void ResolveSkin();
    void DrawCaption(const TRect& R);
    int TextHeightOfZero();

    TSkinItemPart* FSkinPart = nullptr; // owned by the skin engine
    std::string FSkinItem = DefaultSkinItem;
    int FSkinPartId = 0;
    bool FCtl3D = true;
    bool FMouseOver = false;
};

class TFSGroupBox : public TFSCustomGroupBox {
    VC_CLASS(TFSGroupBox, TFSCustomGroupBox)
public:
    using TFSCustomGroupBox::TFSCustomGroupBox;
};
