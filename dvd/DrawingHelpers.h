#pragma once
// Small drawing helpers shared by the diagram and menu units.
#include <cstdint>
#include <string>

#include "gdiplus/GdiPlus.h"
#include "rtl/MathUtils.h"
#include "vcl/Graphics.h"

namespace dvd {

// Halves to even, as the framework rounds.
inline int RoundI(double V) {
    return static_cast<int>(Round(V));
}

// A framework colour as opaque ARGB.
inline ARGB OpaqueArgb(TColor C) {
    COLORREF rgb = ColorToRGB(C);
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Font styles as the imaging interface numbers them: 1 bold, 2 italic, 4 underline, 8 strikeout.
inline int GdipFontStyle(const TFontStyles& S) {
    return (S.Contains(fsBold) ? 1 : 0) | (S.Contains(fsItalic) ? 2 : 0) | (S.Contains(fsUnderline) ? 4 : 0) |
           (S.Contains(fsStrikeOut) ? 8 : 0);
}

} // namespace dvd
