#pragma once
// A windowless slider over an integer range drawn from one skin item: part 0 the track, part 1
// the slider, parts 2 and 3 the cut-start and cut-end markers. Live changes during a drag fire
// OnChanging / OnCutRangeChanging; the end of a drag fires OnChange / OnCutRangeChange.
#include <string>

#include "skin/ControlSkin.h"
#include "vcl/Controls.h"

class TSkinItem;
class TSkinItemPart;
class TFSVideoTrackBar;

enum TCutPointer { cpCutStart, cpCutEnd };
enum TTickStyle { tkStandard, tkOwnerDraw };
VC_DECLARE_ENUM(TTickStyle)
using TCutChangeEvent = TEvent<void(TFSVideoTrackBar* Sender, TCutPointer CutPointer)>;
// Location is the tick's top end; a true result lets the control draw the standard line there.
using TDrawTickEvent =
    TEvent<bool(TFSVideoTrackBar* Sender, const TPoint& Location, int AMaxTickHeight, int Index)>;

class TFSVideoTrackBar : public TGraphicControl {
    VC_CLASS(TFSVideoTrackBar, TGraphicControl)
public:
    static constexpr const char* DefaultSkinItem = "VideoTrackBar";

    explicit TFSVideoTrackBar(TComponent* AOwner);

    TSkinName SkinName() const { return FSkinItemName; }
    void SetSkinName(const TSkinName& Value);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int CutStartPos() const { return FCutStartPos; }
    void SetCutStartPos(int Value);
    int CutEndPos() const { return FCutEndPos; }
    void SetCutEndPos(int Value);
    bool ShowCuts() const { return FShowCuts; }
    void SetShowCuts(bool Value) { SetFlag(FShowCuts, Value); }
    bool ShowTicks() const { return FShowTicks; }
    void SetShowTicks(bool Value) { SetFlag(FShowTicks, Value); }
    bool SlideVisible() const { return FSlideVisible; }
    void SetSlideVisible(bool Value) { SetFlag(FSlideVisible, Value); }
    bool CutRangeSlide() const { return FCutRangeSlide; }
    void SetCutRangeSlide(bool Value);
    TColor CutRangeColor() const { return FCutRangeColor; }
    void SetCutRangeColor(TColor Value);
    TColor TickColor() const { return FTickColor; }
    void SetTickColor(TColor Value);
    int TickStep() const { return FTickStep; }
    void SetTickStep(int Value);
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle Value);

    bool SliderHot() const { return FSliderHot; }
    bool SliderDown() const { return FSliderDown; }
    bool CutStartHot() const { return FCutStartHot; }
    bool CutEndHot() const { return FCutEndHot; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    TCutChangeEvent OnCutRangeChange;
    TCutChangeEvent OnCutRangeChanging;
    TNotifyEvent OnTrackButtonUp;
    TNotifyEvent OnTrackButtonDown;
    TNotifyEvent OnCutButtonDown;
    TNotifyEvent OnCutButtonUp;
    TDrawTickEvent OnDrawTick;

    TSkinItem* SkinItem() const { return FSkinItem; }
    TRect SliderRect() const { return PartRect(FSliderPart, FPosition); }
    TRect CutStartRect() const { return PartRect(FCutStartPart, FCutStartPos); }
    TRect CutEndRect() const { return PartRect(FCutEndPart, FCutEndPos); }
    // The value a mouse at X stands for, for the slider and for a marker part.
    int SliderValueAt(int X) const;
    int MarkerValueAt(const TSkinItemPart* Part, int X) const;
    void WndProc(TMessage& Message) override;
    // A Tab stop while its slider shows; when focused the arrow, page, Home and End keys move it.
    bool TakesTabFocus() const override { return FSlideVisible && Enabled(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void ResolveSkin();
    void SetFlag(bool& Field, bool Value);
    TRect PartRect(const TSkinItemPart* Part, int Value) const;
    // The range as a scale; 0 for an empty range so every value sits at the start.
    double Fraction(int Value) const;
    void PaintTrack();
    void PaintTicks();
    void PaintCuts();
    // Moves the slider for a key as a short drag does; false for a key it does not take.
    bool KeyStep(WPARAM Key);
    bool SkinNameStored() const { return FSkinItemName != DefaultSkinItem; }

    TSkinItem* FSkinItem = nullptr; // the engine's
    TSkinItemPart* FTrackPart = nullptr;
    TSkinItemPart* FSliderPart = nullptr;
    TSkinItemPart* FCutStartPart = nullptr;
    TSkinItemPart* FCutEndPart = nullptr;
    std::string FSkinItemName = DefaultSkinItem;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FCutStartPos = 0;
    int FCutEndPos = 0;
    int FSavedCutStart = 0;
    int FSavedCutEnd = 0;
    bool FShowCuts = false;
    bool FShowTicks = false;
    bool FSliderHot = false;
    bool FSliderDown = false;
    bool FCutStartDown = false;
    bool FCutEndDown = false;
    TColor FCutRangeColor = 0xFF0000;
    TColor FTickColor = clBtnShadow;
    int FTickStep = 1;
    TTickStyle FTickStyle = tkStandard;
    bool FCutStartHot = false;
    bool FCutEndHot = false;
    bool FSlideVisible = true;
    bool FCutRangeSlide = false;
};
