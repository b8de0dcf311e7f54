#pragma once
// A windowless progress bar drawn from one skin part: state 0 is the empty look, state 1 the
// filled look. The pattern every skinned control repeats:
//  - a published SkinName (item name and part number) with the class's item as its default;
//  - the part resolved through SkinEngine in the constructor, in Loaded, when SkinName
//    changes and on CM_SKINCHANGED (ResolveSkin), then applied to the control;
//  - Paint hands the resolved part (possibly null: the plain look) to the engine's drawing.
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/Controls.h"

class TSkinItemPart;

class TFSProgressBar : public TGraphicControl {
    VC_CLASS(TFSProgressBar, TGraphicControl)
public:
    static constexpr const char* DefaultSkinItem = "ProgressBar";

    explicit TFSProgressBar(TComponent* AOwner);

    TSkinName SkinName() const { return MakeSkinName(FSkinItem, FSkinPartId); }
    void SetSkinName(const TSkinName& Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowPercent() const { return FShowPercent; }
    void SetShowPercent(bool Value);
    TNotifyEvent OnChange;

    // The part drawn, or null for the plain look.
    TSkinItemPart* SkinPart() const { return FSkinPart; }
    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;

private:
    void ResolveSkin();
    void UpdatePixelStep();
    void Change();
    bool SkinNameStored() const;

    TSkinItemPart* FSkinPart = nullptr; // owned by the skin engine
    int FSkinPartId = 0;
    std::string FSkinItem = DefaultSkinItem;
    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    bool FTransparent = true;
    int FPixelStep = 0;
    int FLastPainted = 0;
    bool FShowPercent = false;
};
