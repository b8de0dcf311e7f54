#pragma once
// Decoders and encoders behind the image interface. Decoders return null on any malformed or
// truncated input; sizes are bounded so that a hostile header cannot exhaust memory.
#include <vector>

#include "Image.h"

constexpr int64_t kMaxImagePixels = int64_t(1) << 28; // per frame
constexpr int kMaxImageSide = 1 << 16;
constexpr int kMaxFrames = 4096;
inline bool SizeOk(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

GpImage* DecodePng(const uint8_t* data, size_t size);
GpImage* DecodeJpeg(const uint8_t* data, size_t size);
GpImage* DecodeGif(const uint8_t* data, size_t size);
GpImage* DecodeTiff(const uint8_t* data, size_t size);
GpImage* DecodeBmp(const uint8_t* data, size_t size);
GpImage* DecodeIco(const uint8_t* data, size_t size);
// Reads a DIB (info header onwards) as found in BMP files and icons; icons pass the doubled
// height with an AND mask below the colours.
GpImage* DecodeDib(const uint8_t* data, size_t size, size_t pixelOffset, bool iconMask);

bool EncodePng(const GpImage* img, std::vector<uint8_t>& out);
bool EncodeJpeg(const GpImage* img, int quality, std::vector<uint8_t>& out);
bool EncodeGif(const GpImage* img, std::vector<uint8_t>& out);
bool EncodeTiff(const GpImage* img, std::vector<uint8_t>& out);
bool EncodeBmp(const GpImage* img, std::vector<uint8_t>& out);
bool EncodeIco(const GpImage* img, std::vector<uint8_t>& out);
