#pragma once
// Block transfers with ternary raster operations, stretching, masks, the platform's alpha blend
// (premultiplied source) and gradients. Colour to monochrome: the source context's background
// colour becomes 1 (white), anything else 0. Monochrome to colour: 0 takes the destination's
// text colour, 1 its background colour.
#include "Bitmap.h"
#include "DC.h"

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop);
BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             uint32_t rop4);
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION bf);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    uint32_t key);
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, uint32_t nv, const void* mesh, uint32_t nm,
                  uint32_t mode);
int SetDIBitsToDevice(HDC dc, int x, int y, uint32_t w, uint32_t h, int sx, int sy, uint32_t startScan,
                      uint32_t lines, const void* bits, const BITMAPINFO* info, uint32_t usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, uint32_t usage, uint32_t rop);
