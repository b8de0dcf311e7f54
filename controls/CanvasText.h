#pragma once
// DrawText on a canvas's context with the canvas's current font, colour and brush mode: the
// canvas selects them only for its own drawing calls.
#include <string>

#include "vcl/Graphics.h"

inline int CanvasDrawText(TCanvas* Canvas, const std::string& Text, TRect& R, UINT Flags) {
    HDC dc = Canvas->GetHandle();
    SelectObject(dc, Canvas->Font()->GetHandle());
    SetTextColor(dc, ColorToRGB(Canvas->Font()->Color()));
    SetBkColor(dc, ColorToRGB(Canvas->Brush()->Color()));
    SetBkMode(dc, Canvas->Brush()->Style() == bsClear ? TRANSPARENT : OPAQUE);
    return DrawText(dc, Text, &R, Flags);
}
