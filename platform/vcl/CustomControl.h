#pragma once
// A windowed control with a canvas for its own painting.
#include "vcl/WinControl.h"

class TCustomControl : public TWinControl {
    VC_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    TCanvas* Canvas() { return &FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;

private:
    TControlCanvas FCanvas{this};
};
