#pragma once
// Entry points of QZ_ImageProc.so: device-independent bitmaps behind handles (the 40-byte
// header followed by rows padded to 4 bytes, bottom-up), loaded from picture files. The entry
// points have C linkage and live in a namespace so that callers binding them by name keep
// their own names free.
#include "media/core/BitmapInfoHeader.h"

#include <cstdint>

namespace media::imageproc {
extern "C" {
uint32_t DICreate();
void DIDestroy(uint32_t h);
// 24 bits per pixel; nonzero on success. A failed load leaves the bitmap as it was.
int32_t DILoadImage(uint32_t h, const char* fileName);
// 32 bits per pixel with the picture's alpha.
int32_t DILoadImage32B(uint32_t h, const char* fileName);
int32_t DICopyImage(uint32_t target, uint32_t source);
// The header and the bits; valid while the bitmap is unchanged.
const void* DIGetBitmapInfo(uint32_t h);
const void* DIGetBits(uint32_t h);
int32_t DIGetPitch(uint32_t h);
int32_t DIGetBitCount(uint32_t h);
int32_t DIGetWidth(uint32_t h);
int32_t DIGetHeight(uint32_t h);
int32_t DIGetBitmapInfoSize(uint32_t h);
int32_t DIGetDataSize(uint32_t h);
}
} // namespace media::imageproc
