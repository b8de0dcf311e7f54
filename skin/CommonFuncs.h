#pragma once
// Small functions the self-drawn forms and the skinned controls share: button and image
// layout, classic frames and borders, painting a parent behind a control, cursor slots, DPI
// scaling, byte-size texts and the optional desktop-compositor calls.
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Controls.h"

enum TFSButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TButtonLayoutResult {
    TPoint Glyph;
    TPoint Caption;
};

// Places a glyph and a caption inside a button's client area (Offset: the pressed shift).
TButtonLayoutResult CalcButtonLayout(TFSButtonLayout Layout, TAlignment HAlign, TVerticalAlignment VAlign,
                                     int ClientWidth, int ClientHeight, int GlyphWidth, int GlyphHeight,
                                     int CaptionWidth, int CaptionHeight, int Offset, int Margin,
                                     int Spacing);

enum class TImageFit { Natural, Stretch };
enum class TImageAspect { Free, Proportional };
// Where an image of that size is drawn in the rectangle, centred.
TRect CalcImageRect(const TRect& Rect, int ImageWidth, int ImageHeight, TImageFit Fit, TImageAspect Aspect);

inline int IntMin(int A, int B) {
    return A < B ? A : B;
}
inline int IntMax(int A, int B) {
    return A > B ? A : B;
}
// Whether bit 0..255 is set in a 256-bit set (32 bytes).
bool BitInSet(int Bit, const uint8_t (&Set)[32]);

// Value x DPI / 96, the DPI being the screen's (or the display's before the screen exists).
int ScaleByDPI(int Value);
void ScaleVarByDPI(int& Value);
// Forgets the cached display DPI (tests change it).
void ResetCachedDPI();

bool GetClientRectInWindow(HWND Wnd, TRect& Rect);
void ScreenToWindowPoint(HWND Wnd, TPoint& P);
void WindowToScreenPoint(HWND Wnd, TPoint& P);
TSize GetIconSize(HICON Icon);

// Classic (unthemed) push-button face; the check box takes the active skin's when it has one.
void DrawButtonFrame(TControl* Control, HDC DC, const TRect& Rect, bool Enabled, bool Hot, bool Pressed,
                     bool Focused, bool Default, bool Transparent);
void DrawCheckFrame(TControl* Control, HDC DC, const TRect& Rect, bool Enabled, bool Hot, bool Pressed,
                    bool Checked, bool Transparent);
enum class TInnerLine { No, Yes };
void DrawBorder(HDC DC, const TRect& Rect, TColor InnerColor, TInnerLine InnerLine, TColor OuterColor);
void DrawWindowBorder(HWND Wnd, HRGN UpdateRegion, TColor InnerColor, TInnerLine InnerLine,
                      TColor OuterColor);
HDC GetNCDC(HWND Wnd, HRGN Region);
void DrawFocusRectDC(HDC DC, const TRect& Rect);
void DrawFocusRectOn(TCanvas* Canvas, const TRect& Rect);
void DrawDesignFrame(TControl* Control, TCanvas* Canvas);
// Lets the parent paint itself into DC under the control (for see-through controls).
void PaintParentBackground(TControl* Control, HDC DC);
void PrintChildControls(TWinControl* Parent, HDC DC, UINT Flags);
bool CopyScreenToDC(HDC DC, const TRect& ScreenRect);
void RedrawRegionExcept(HWND Wnd, const TRect& Rect, const TRect& Excluded, UINT Flags);
// Black or white per channel: a text colour readable on that background.
TColor ContrastColor(TColor Color);
// Black or white as a whole, by the background's luminance: text on a fill the program chose
// (a selection), which per channel can come out as a pure hue.
TColor TextColorOn(TColor Background);

void EnableChildControls(TWinControl* Parent, bool Enable, const std::vector<TControl*>& Excluded);
DWORD QueryUIState(HWND Wnd);
bool IsFocusVisible(HWND Wnd);
bool IsAccelVisible(HWND Wnd);
bool GetKeyboardCues();

// The first free program cursor slot of the screen (1 when none is free).
int FindFreeCursorSlot();
int AddCursor(HCURSOR Cursor);

std::string FormatByteSize(int Decimals, uint64_t Bytes);
inline std::string FormatByteSize1(uint64_t Bytes) {
    return FormatByteSize(1, Bytes);
}

// The desktop compositor: this system has none, so both report "not implemented".
constexpr int32_t E_NOTIMPL_RESULT = static_cast<int32_t>(0x80004001);
int32_t CallDwmIsCompositionEnabled(bool& Enabled);
int32_t CallDwmSetWindowAttribute(HWND Wnd, DWORD Attribute, const void* Data, DWORD Size);
