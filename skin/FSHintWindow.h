#pragma once
// The application's hint window: kept on the desktop, shown topmost without activation, slid or
// faded in when the system's tooltip animation is on.
#include "vcl/Forms.h"

class TFSHintWindow : public THintWindow {
    VC_CLASS(TFSHintWindow, THintWindow)
public:
    explicit TFSHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
    void ActivateHint(const TRect& Rect, const std::string& AHint) override;
    void WndProc(TMessage& M) override;
    // Besides what ends any hint, a press or release on a frame button does.
    bool IsHintMsg(const MSG& Msg) override;
    // The rectangle a hint takes on the desktop: 4 pixels taller, moved inside.
    static TRect PlaceOnDesktop(TRect Rect, const TRect& Desktop);

private:
    bool FActivating = false;
    DWORD FLastActivation = 0;
    bool FEverActivated = false;
};

// Makes TFSHintWindow the hint window class of the application and of any made later; undone by
// RemoveFSHintWindow.
void InstallFSHintWindow();
void RemoveFSHintWindow();
