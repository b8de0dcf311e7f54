#pragma once
// What every graphics class shares: colours, pixel formats, font, pen and brush styles, and
// the graphics exceptions.
#include <memory>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "rtl/Events.h"
#include "rtl/MathUtils.h"
#include "rtl/Persistent.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

VC_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
VC_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clLime = 0x00FF00,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clGray = 0x808080, clSilver = 0xC0C0C0;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE, clBtnShadow = clSystemColor | COLOR_BTNSHADOW,
                 clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT,
                 clBtnText = clSystemColor | COLOR_BTNTEXT, clWindow = clSystemColor | COLOR_WINDOW,
                 clWindowText = clSystemColor | COLOR_WINDOWTEXT,
                 clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
                 clHighlight = clSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT,
                 clGrayText = clSystemColor | COLOR_GRAYTEXT;
// A framework colour as a colour reference: system colours are looked up.
COLORREF ColorToRGB(TColor color);

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
VC_DECLARE_ENUM(TFontStyle)
using TFontStyles = TSet<TFontStyle>;
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
