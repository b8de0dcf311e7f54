#pragma once
// A 32-bit BGRA pixel surface, top-down, rows of Stride bytes. Pixels are not premultiplied:
// blits keep the alpha byte as it is. Windows keep one of these as their back buffer and
// device contexts draw into it.
#include <cstdint>
#include <memory>
#include <vector>

class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height) { Resize(width, height); }

    void Resize(int width, int height) {
        FWidth = width > 0 ? width : 0;
        FHeight = height > 0 ? height : 0;
        FStride = FWidth * 4;
        FPixels.assign(static_cast<size_t>(FStride) * FHeight, 0);
    }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    uint8_t* Bits() { return FPixels.data(); }
    const uint8_t* Bits() const { return FPixels.data(); }
    uint32_t* Row(int y) {
        return reinterpret_cast<uint32_t*>(FPixels.data() + static_cast<size_t>(y) * FStride);
    }
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(FPixels.data() + static_cast<size_t>(y) * FStride);
    }
    // Pixel as 0xAARRGGBB (blue, green, red, alpha in memory on little-endian machines).
    uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, uint32_t argb) { Row(y)[x] = argb; }

private:
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    std::vector<uint8_t> FPixels;
};

using TSurfacePtr = std::shared_ptr<TSurface>;
