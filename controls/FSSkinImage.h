#pragma once
// A windowless control that paints one skin part by its skin name: banners, icons, pictures.
#include <memory>
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/Controls.h"

class TSkinItemPart;

class TFSSkinImage : public TGraphicControl {
    VC_CLASS(TFSSkinImage, TGraphicControl)
public:
    explicit TFSSkinImage(TComponent* AOwner);
    ~TFSSkinImage() override;

    // Always "Item(n)".
    TSkinName SkinName() const;
    void SetSkinName(const TSkinName& Value);
    void SetSkin(const std::string& ItemName, int PartId);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { SetFlag(FCenter, Value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { SetFlag(FStretch, Value); }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value) { SetFlag(FProportional, Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TSkinItemPart* SkinPart() const { return FSkinPart; }
    bool SelfFilling() const { return FSelfFilling; }
    // Where the part's normal state is drawn in the client area.
    TRect DrawRect() const;

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;

private:
    void ResolveSkin();
    void SetFlag(bool& Field, bool Value);

    TSkinItemPart* FSkinPart = nullptr; // owned by the skin engine
    std::string FItemName;
    int FPartId = 0;
    bool FCenter = true;
    bool FStretch = false;
    bool FProportional = false;
    bool FTransparent = true;
    bool FSelfFilling = false;
    std::unique_ptr<TControlSkinFrameAnimator> FAnimator;
};
