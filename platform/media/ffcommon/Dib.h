#pragma once
// A device-independent bitmap behind a registry handle: the 40-byte header followed by rows
// padded to 4 bytes, bottom-up, BGR or BGRA. The bitmap and text libraries make them; the
// processing library takes their header and bits for watermarks.
#include "media/core/BitmapInfoHeader.h"
#include "media/core/HandleRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFrame;

namespace media::ff {

using media::TBitmapInfoHeader;

class TDib : public THandleObject {
public:
    TDib() = default;
    TDib(int width, int height, int bitCount); // zero-filled
    bool Empty() const { return FHeader.biWidth <= 0 || FHeader.biHeight == 0; }
    int Width() const { return FHeader.biWidth; }
    int Height() const { return FHeader.biHeight < 0 ? -FHeader.biHeight : FHeader.biHeight; }
    int BitCount() const { return FHeader.biBitCount; }
    int Pitch() const { return ((Width() * BitCount() + 31) / 32) * 4; }
    TBitmapInfoHeader* Header() { return &FHeader; }
    uint8_t* Bits() { return FBits.empty() ? nullptr : FBits.data(); }
    size_t DataSize() const { return FBits.empty() ? 0 : static_cast<size_t>(Pitch()) * Height(); }
    // Row y counted from the top of the picture.
    uint8_t* Row(int y);
    void Assign(const TDib& other);
    // Loads a picture file through FFmpeg's image decoders (alpha kept with 32 bits).
    bool LoadFile(const std::string& fileName, int bitCount);

    // Spare bytes behind a picture handed to swscale, whose SIMD readers and writers pass a row's end.
    static constexpr size_t ScaleMargin = 64;

private:
    TBitmapInfoHeader FHeader{40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> FBits;
};

// Top-down BGRA copy of a DIB given by its header and bits (24 or 32 bits; 24 gets alpha 255).
// Empty when the header is not one of those.
std::vector<uint8_t> DibToBgra(const TBitmapInfoHeader* header, const void* bits, int& width, int& height);

} // namespace media::ff
