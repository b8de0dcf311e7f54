#pragma once
// A windowless bar showing a size in megabytes against the capacity of a single-layer (4483 MB)
// or dual-layer (8152 MB) disc, on a scale that reaches at least 10 % beyond the larger of the
// two: the used bar up to the capacity mark, the over bar beyond it, labelled ticks along the top.
#include <memory>
#include <string>
#include <vector>

#include "skin/ControlSkin.h"
#include "vcl/Controls.h"

class TSkinItemPart;
class THintWindow;

enum TGaugeMode { GMD5, GMD9 };
VC_DECLARE_ENUM(TGaugeMode)

class TFSGaugeBar : public TGraphicControl {
    VC_CLASS(TFSGaugeBar, TGraphicControl)
public:
    static constexpr const char* DefaultSkinItem = "GaugeBar";
    static constexpr int SingleLayerMB = 4483;
    static constexpr int DualLayerMB = 8152;

    explicit TFSGaugeBar(TComponent* AOwner);
    ~TFSGaugeBar() override;

    TSkinName SkinName() const { return MakeSkinName(FSkinItem, FSkinPartId); }
    void SetSkinName(const TSkinName& Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    TGaugeMode GaugeMode() const { return FGaugeMode; }
    void SetGaugeMode(TGaugeMode Value);
    TColor D5LineColor() const { return FD5LineColor; }
    void SetD5LineColor(TColor Value) { FD5LineColor = Value; }
    TColor D9LineColor() const { return FD9LineColor; }
    void SetD9LineColor(TColor Value) { FD9LineColor = Value; }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Value) { FBarColor = Value; }
    const std::string& D5Hint() const { return FD5Hint; }
    void SetD5Hint(const std::string& Value) { FD5Hint = Value; }
    const std::string& D9Hint() const { return FD9Hint; }
    void SetD9Hint(const std::string& Value) { FD9Hint = Value; }
    const std::string& OutHint() const { return FOutHint; }
    void SetOutHint(const std::string& Value) { FOutHint = Value; }
    const std::string& BarHint() const { return FBarHint; }
    void SetBarHint(const std::string& Value) { FBarHint = Value; }

    struct TTick {
        int X;  // pixel column
        int MB; // megabytes at that column
    };
    // The scale as the last resize or change left it, and the layout of the last paint.
    int Scale() const { return FScale; }
    int TickStep() const { return FTickStep; }
    int TickSpacing() const { return FTickSpacing; }
    int MBPerPixel() const { return FMBPerPixel; }
    int D5MarkX() const { return FD5MarkX; }
    int D9MarkX() const { return FD9MarkX; }
    const TRect& UsedRect() const { return FUsedRect; }
    const TRect& OverRect() const { return FOverRect; }
    const std::vector<TTick>& Ticks() const { return FTicks; }
    TSkinItemPart* SkinPart() const { return FSkinPart; }
    // Runs the layout of a paint without drawing.
    void Layout();

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;

private:
    void ResolveSkin();
    void UpdateScale();
    void PaintBar();
    void PaintTicks();
    void UpdateHint(int X, int Y);
    bool SkinNameStored() const { return FSkinItem != DefaultSkinItem || FSkinPartId != 0; }

    TSkinItemPart* FSkinPart = nullptr; // owned by the skin engine
    int FSkinPartId = 0;
    std::string FSkinItem = DefaultSkinItem;
    TGaugeMode FGaugeMode = GMD5;
    int FPosition = 0;
    int FScale = 0;
    int FTickStep = 0;
    int FTickSpacing = 0;
    int FMBPerPixel = 0;
    TColor FD5LineColor = 0;
    TColor FD9LineColor = 0;
    TColor FBarColor = 0;
    int FD5MarkX = 0;
    int FD9MarkX = 0;
    TRect FUsedRect;
    TRect FOverRect;
    TRect FWholeRect;
    std::unique_ptr<THintWindow> FHintWindow;
    std::vector<TTick> FTicks;
    std::string FD5Hint, FD9Hint, FOutHint, FBarHint;
};
