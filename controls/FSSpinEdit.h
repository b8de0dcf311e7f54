#pragma once
// The skinned edit holding an integer, with an up and a down arrow stacked in its non-client
// area at the right edge. Arrows and the Up and Down keys step the value by Increment with an
// auto-repeat timer; the value stays between MinValue and MaxValue; typing takes digits only.
#include <cstdint>

#include "controls/FSEdit.h"

enum TUDBtnType { btNext, btPrev };
VC_DECLARE_ENUM(TUDBtnType)
enum TUpDownDirection { updNone, updUp, updDown };
VC_DECLARE_ENUM(TUpDownDirection)
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx =
    TEvent<void(TObject* Sender, bool& AllowChange, int16_t NewValue, TUpDownDirection Direction)>;

enum class TSpinArrow { None, Up, Down };

class TFSCustomSpinEdit : public TFSCustomEdit {
    VC_CLASS(TFSCustomSpinEdit, TFSCustomEdit)
public:
    static constexpr const char* DefaultSkinItem = "SpinEdit";
    static constexpr UINT_PTR RepeatTimer = 1;

    explicit TFSCustomSpinEdit(TComponent* AOwner);

    int Value() const;
    void SetValue(int Value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;

    // One step of an arrow, as a press or a repeat makes it.
    void Step(TSpinArrow Arrow);
    TSpinArrow PressedArrow() const;
    TSpinArrow HotArrow() const;
    // The arrows in control coordinates (ScreenCoordinates: from the window rectangle).
    enum class TCoords { Control, Screen };
    TRect ArrowStrip(TCoords Coords);
    TRect UpArrowRect(TCoords Coords);
    TRect DownArrowRect(TCoords Coords);

    void WndProc(TMessage& Message) override;

protected:
    bool SkinNameStored() const { return SkinNameStoredAgainst(DefaultSkinItem); }
    void KeyPress(char32_t& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void PaintButton(TCanvas* Canvas, const TRect& WindowRect) override;

private:
    bool OfferChange(int NewValue, int Delta);
    int TextValue(int Fallback) const;
    void SetArrowPressed(TSpinArrow Arrow, bool Down);
    void SetHot(bool Up, bool Down);
    void RedrawArrows();

    bool FUpHot = false, FDownHot = false;
    bool FUpPressed = false, FDownPressed = false;
    int FArrowWidth = 19;
    int FMinValue = 0;
    int FIncrement = 1;
    int FMaxValue = 100;
    bool FKeyRepeat = false;
};

class TFSSpinEdit : public TFSCustomSpinEdit {
    VC_CLASS(TFSSpinEdit, TFSCustomSpinEdit)
public:
    using TFSCustomSpinEdit::TFSCustomSpinEdit;
};
