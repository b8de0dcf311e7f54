#pragma once
// Edges, focus rectangles and the classic frame controls, in the system colours.
#include "DC.h"

BOOL DrawEdge(HDC dc, RECT* rect, uint32_t edge, uint32_t flags);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL DrawFrameControl(HDC dc, RECT* rect, uint32_t type, uint32_t state);
