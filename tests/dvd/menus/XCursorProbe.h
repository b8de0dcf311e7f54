#pragma once
// The cursor the X server shows with the pointer moved to a screen point (Xlib stays out of the
// framework's units).
#include <cstdint>

struct TShownCursor {
    int Width = 0, Height = 0, HotX = 0, HotY = 0;
    uint32_t Centre = 0; // ARGB of the middle pixel
};

bool ShownCursorAt(int X, int Y, TShownCursor& Out);
