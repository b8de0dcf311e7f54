#pragma once
// Decoders and encoders behind the image interface. Decoders return null on any malformed or
// truncated input; sizes are bounded so that a hostile header cannot exhaust memory.
#include <vector>

#include "Image.h"

// One limit for every decoder and for new bitmaps, checked before any pixel buffer exists:
// a frame holds at most kMaxImagePixels, and all frames of one picture together at most
// kMaxImageBytes.
constexpr int64_t kMaxImagePixels = int64_t(1) << 26; // 8192 x 8192
constexpr int64_t kMaxImageBytes = int64_t(1) << 29;
constexpr int kMaxImageSide = 1 << 16;
constexpr int kMaxFrames = 4096;
inline bool SizeOk(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}
// Whether FileBytes of input can hold RawBytes of pixel data when the format's best case packs
// Ratio raw bytes into one file byte: a header may not promise more than its file carries.
inline bool FileCanHold(size_t FileBytes, int64_t RawBytes, int64_t Ratio) {
    return RawBytes >= 0 && RawBytes / Ratio <= static_cast<int64_t>(FileBytes);
}

// The bytes one decode may still allocate for frames.
class TDecodeBudget {
public:
    // False (and nothing taken) when Bytes would pass the limit.
    bool Take(int64_t Bytes) {
        if (Bytes < 0 || Bytes > FLeft) return false;
        FLeft -= Bytes;
        return true;
    }

private:
    int64_t FLeft = kMaxImageBytes;
};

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
