#pragma once
// Blending of 32-bit ARGB pixels (not premultiplied) and rows, in two bit-exact variants chosen
// once at start: the portable set and the packed-lane set. Every call goes through one table.
#include <cstdint>

#include "gdi/Gdi.h"

class TBitmap;

using TColor32 = uint32_t;

struct TBlendFunctions {
    TColor32 (*MixPixels)(TColor32 X, TColor32 Y, int W);
    void (*MixPixelInto)(TColor32 X, TColor32& Y, int W);
    TColor32 (*BlendPixel)(TColor32 F, TColor32 B);
    void (*BlendPixelInto)(TColor32 F, TColor32& B);
    TColor32 (*BlendPixelMaster)(TColor32 F, TColor32 B, int M);
    void (*BlendPixelMasterInto)(TColor32 F, TColor32& B, int M);
    void (*BlendRow)(const TColor32* Src, TColor32* Dst, int Count);
    void (*BlendRowMaster)(const TColor32* Src, TColor32* Dst, int Count, int M);
};

const TBlendFunctions& PortableBlendFunctions();
const TBlendFunctions& PackedBlendFunctions();

// Chooses the set for the process (the packed set where the processor has the packed
// instructions). Called once by the start-up sequence; later calls change nothing.
void InitBlendFunctions();
// True when the packed set is in use.
bool UsesPackedBlend();

TColor32 MixPixels(TColor32 X, TColor32 Y, int W);
void MixPixelInto(TColor32 X, TColor32& Y, int W);
TColor32 BlendPixel(TColor32 F, TColor32 B);
void BlendPixelInto(TColor32 F, TColor32& B);
TColor32 BlendPixelMaster(TColor32 F, TColor32 B, int M);
void BlendPixelMasterInto(TColor32 F, TColor32& B, int M);
void BlendRow(const TColor32* Src, TColor32* Dst, int Count);
void BlendRowMaster(const TColor32* Src, TColor32* Dst, int Count, int M);
// Ends a run of packed operations; nothing to clear in this build, kept for the call sites.
void EndBlend();

// The platform's AlphaBlend arguments; the blend function as one 32-bit value (byte 2 the
// constant alpha, byte 3 the alpha format). Writes straight into the destination's DIB section.
bool AlphaBlendDC(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth,
                  int SrcHeight, uint32_t BlendFunction);
bool BlendBitmap32(TBitmap* Dest, TBitmap* Src, int DestX, int DestY, int SrcX, int SrcY, int Width,
                   int Height, int MasterAlpha);

inline uint32_t BlendFunctionValue(uint8_t op, uint8_t flags, uint8_t constantAlpha, uint8_t format) {
    return op | (uint32_t(flags) << 8) | (uint32_t(constantAlpha) << 16) | (uint32_t(format) << 24);
}
