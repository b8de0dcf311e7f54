#pragma once
// The screen: the forms, the cursors and the display's geometry.
#include <map>

#include "vcl/Forms.h"

class TMonitor : public TObject {
public:
    int MonitorNum = 0;
    bool Primary = true;
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    int Left() const { return BoundsRect().Left; }
    int Top() const { return BoundsRect().Top; }
    int Width() const { return BoundsRect().Right - BoundsRect().Left; }
    int Height() const { return BoundsRect().Bottom - BoundsRect().Top; }
};

class TScreen : public TComponent {
    VC_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(static_cast<size_t>(Index)); }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v; }

    // Cursor slots: the system's shapes at negative numbers, the program's from 1 up.
    HCURSOR Cursors(int Index) const;
    void SetCursors(int Index, HCURSOR Handle);
    // A cursor shown everywhere while not crDefault (crHourGlass during work).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);

    int Width() const;
    int Height() const;
    TRect DesktopRect() const;
    TRect WorkAreaRect() const;
    int MonitorCount() const { return 1; }
    TMonitor* Monitors(int) { return &FMonitor; }
    TMonitor* MonitorFromPoint(const TPoint&) { return &FMonitor; }
    TMonitor* MonitorFromWindow(HWND) { return &FMonitor; }
    TFont* HintFont() { return &FHintFont; }

    TNotifyEvent OnActiveFormChange, OnActiveControlChange;

    // Internal to forms.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void SetActiveForm(TCustomForm* Form);
    void SetActiveControl(TWinControl* Control);

private:
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    int FPixelsPerInch = 96;
    mutable std::map<int, HCURSOR> FCursors;
    TCursor FCursor = crDefault;
    TMonitor FMonitor;
    TFont FHintFont;
};

extern TScreen* Screen;
