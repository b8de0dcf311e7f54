#pragma once
// Text through Pango on Cairo: each string is rendered into an 8-bit coverage mask that is
// composited with the text colour. Texts are UTF-8; lengths count bytes (-1: up to the NUL).
#include <string>

#include "DC.h"

int DrawText(HDC dc, const char* text, int len, RECT* rect, uint32_t format);
inline int DrawText(HDC dc, const std::string& text, RECT* rect, uint32_t format) {
    return DrawText(dc, text.data(), static_cast<int>(text.size()), rect, format);
}
inline int DrawTextW(HDC dc, const char* text, int len, RECT* rect, uint32_t format) {
    return DrawText(dc, text, len, rect, format);
}
inline int DrawTextA(HDC dc, const char* text, int len, RECT* rect, uint32_t format) {
    return DrawText(dc, text, len, rect, format);
}
BOOL TextOut(HDC dc, int x, int y, const char* text, int len);
BOOL ExtTextOut(HDC dc, int x, int y, uint32_t options, const RECT* rect, const char* text, int len,
                const int* dx);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int len, SIZE* size);
inline BOOL GetTextExtentPoint32W(HDC dc, const char* text, int len, SIZE* size) {
    return GetTextExtentPoint32(dc, text, len, size);
}
// Characters (bytes) that fit into maxExtent, with the extent of each prefix in dx.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int len, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
inline BOOL GetTextMetricsW(HDC dc, TEXTMETRIC* tm) {
    return GetTextMetrics(dc, tm);
}
int GetTextFace(HDC dc, int count, char* face);
// Metrics of a font without a context (em size in pixels of the font included).
BOOL GetFontMetrics(HFONT font, TEXTMETRIC* tm);
