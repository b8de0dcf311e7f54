#pragma once
// CopyImage: a copy of a bitmap, icon or cursor, scaled to a new size when one is given.
#include "Bitmap.h"

enum : uint32_t { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum : uint32_t {
    LR_DEFAULTCOLOR = 0x0,
    LR_MONOCHROME = 0x1,
    LR_COLOR = 0x2,
    LR_COPYRETURNORG = 0x4,
    LR_COPYDELETEORG = 0x8,
    LR_CREATEDIBSECTION = 0x2000,
    LR_COPYFROMRESOURCE = 0x4000 // accepted; a copy is always made from the image at hand
};

// cx or cy 0 keeps that side. LR_COPYDELETEORG frees the original once copied; LR_COPYRETURNORG
// answers the original itself when no scaling is needed. nullptr for an unknown handle.
void* CopyImage(void* image, uint32_t type, int cx, int cy, uint32_t flags);
