#pragma once
// The skinned edit with a push button in its non-client area at the right edge (a browse
// button, typically). In button mode the whole control acts as the button. The item (default
// "ButtonEdit") holds the frame, the button and the button's glyph.
#include <string>

#include "controls/FSEdit.h"

class TFSCustomButtonEdit : public TFSCustomEdit {
    VC_CLASS(TFSCustomButtonEdit, TFSCustomEdit)
public:
    static constexpr const char* DefaultSkinItem = "ButtonEdit";

    explicit TFSCustomButtonEdit(TComponent* AOwner);

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    const std::string& ButtonCaption() const { return FButtonCaption; }
    void SetButtonCaption(const std::string& Value);
    bool ButtonMode() const { return FButtonMode; }
    void SetButtonMode(bool Value);
    bool ButtonHot() const { return FButtonHot; }
    bool ButtonPressed() const { return FButtonPressed; }
    int ButtonPartId() const { return FramePartLayout() ? 0 : 1; }
    int GlyphPartId() const { return FramePartLayout() ? 1 : 2; }
    enum class TCoords { Control, Screen };
    TRect ButtonRect(TCoords Coords);

    TNotifyEvent OnButtonClick;
    TMouseEvent OnButtonMouseDown;
    TMouseEvent OnButtonMouseUp;

    void WndProc(TMessage& Message) override;

protected:
    virtual void ButtonClick();
    virtual void ButtonMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void ButtonMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void SetButtonHot(bool Value);
    void SetButtonPressed(bool Value);
    void PaintButton(TCanvas* Canvas, const TRect& WindowRect) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool OnButton(const TPoint& ScreenPoint);

    bool FButtonHot = false;
    bool FButtonPressed = false;
    int FButtonWidth = 20;
    bool FButtonMode = false;
    std::string FButtonCaption;
};

class TFSButtonEdit : public TFSCustomButtonEdit {
    VC_CLASS(TFSButtonEdit, TFSCustomButtonEdit)
public:
    using TFSCustomButtonEdit::TFSCustomButtonEdit;
};
