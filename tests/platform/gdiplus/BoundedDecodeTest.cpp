// Headers that promise far more pixels than their file holds are refused before any pixel
// buffer exists: the largest single allocation of the decode is watched.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <new>
#include <string>
#include <vector>

#include "gdiplus/GdiPlus.h"

#if defined(__SANITIZE_ADDRESS__)
#define VC_WATCH_ALLOCATIONS 0 // the sanitizer owns operator new
#else
#define VC_WATCH_ALLOCATIONS 1
#endif

namespace {
std::atomic<size_t> gLargest{0};
}

#if VC_WATCH_ALLOCATIONS
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (n > seen && !gLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#endif

namespace {

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = x & 0xFF;
    v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// A GIF with a 16 x 16 screen and one frame of W x H whose data is a few codes.
std::vector<uint8_t> GifWithFrame(int ScreenW, int ScreenH, int W, int H) {
    std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    Put16(v, 6, ScreenW);
    Put16(v, 8, ScreenH);
    std::vector<uint8_t> desc = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(desc, 5, W);
    Put16(desc, 7, H);
    v.insert(v.end(), desc.begin(), desc.end());
    v.insert(v.end(), {2, 4, 0x84, 0x8F, 0xA9, 0xCB, 0}); // code size, one sub-block, end
    v.resize(70, 0);
    v.push_back(0x3B);
    return v;
}

// A baseline 8-bit grey TIFF of W x H, one strip; Held bytes of pixel data follow, the strip's
// byte count claims Claimed.
std::vector<uint8_t> GreyTiff(uint32_t W, uint32_t H, uint32_t Claimed, uint32_t Held) {
    struct TEntry {
        uint16_t Tag, Type;
        uint32_t Value;
    };
    const uint32_t entries = 9, dataAt = 8 + 2 + entries * 12 + 4;
    const TEntry e[entries] = {{256, 4, W},      {257, 4, H}, {258, 3, 8}, {259, 3, 1},      {262, 3, 1},
                               {273, 4, dataAt}, {277, 3, 1}, {278, 4, H}, {279, 4, Claimed}};
    std::vector<uint8_t> v(dataAt + Held, 0x80);
    v[0] = 'I', v[1] = 'I';
    Put16(v, 2, 42);
    Put32(v, 4, 8);
    Put16(v, 8, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        size_t at = 10 + i * 12;
        Put16(v, at, e[i].Tag);
        Put16(v, at + 2, e[i].Type);
        Put32(v, at + 4, 1);
        if (e[i].Type == 3)
            Put32(v, at + 8, e[i].Value & 0xFFFF);
        else
            Put32(v, at + 8, e[i].Value);
    }
    Put32(v, 10 + entries * 12, 0);
    return v;
}

std::vector<uint8_t> Encoded(int W, int H, const CLSID& Encoder) {
    GpBitmap* b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(W, H, 0, PixelFormat24bppRGB, nullptr, &b), Ok);
    std::vector<uint8_t> out;
    EXPECT_EQ(GdipSaveImageToStream(b, &out, &Encoder, nullptr), Ok);
    GdipDisposeImage(b);
    return out;
}

// A PNG whose header claims W x H; the data is that of a 1 x 1 picture.
std::vector<uint8_t> PngClaiming(uint32_t W, uint32_t H) {
    std::vector<uint8_t> v = Encoded(1, 1, EncoderClsidPNG);
    auto be32 = [&](size_t at, uint32_t x) {
        v[at] = x >> 24, v[at + 1] = (x >> 16) & 0xFF, v[at + 2] = (x >> 8) & 0xFF, v[at + 3] = x & 0xFF;
    };
    be32(16, W);
    be32(20, H);
    be32(29, static_cast<uint32_t>(crc32(0, v.data() + 12, 17))); // IHDR's type and fields
    return v;
}

// A JPEG whose frame header claims W x H; the scan is that of an 8 x 8 picture.
std::vector<uint8_t> JpegClaiming(uint16_t W, uint16_t H) {
    std::vector<uint8_t> v = Encoded(8, 8, EncoderClsidJPEG);
    for (size_t i = 2; i + 9 < v.size(); ++i)
        if (v[i] == 0xFF && v[i + 1] == 0xC0) {
            v[i + 5] = H >> 8, v[i + 6] = H & 0xFF, v[i + 7] = W >> 8, v[i + 8] = W & 0xFF;
            break;
        }
    return v;
}

// A 24-bit BMP whose header claims W x H and that holds no pixels.
std::vector<uint8_t> BmpClaiming(int32_t W, int32_t H) {
    std::vector<uint8_t> v(54, 0);
    v[0] = 'B', v[1] = 'M';
    Put32(v, 2, 54);
    Put32(v, 10, 54);
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<uint32_t>(W));
    Put32(v, 22, static_cast<uint32_t>(H));
    Put16(v, 26, 1);
    Put16(v, 28, 24);
    return v;
}

struct THostileCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
};

} // namespace

TEST(BoundedDecode, HeadersPromisingMoreThanTheFileAreRefusedBeforeAllocating) {
    const THostileCase cases[] = {
        {"gif frame of 65000 x 37000", GifWithFrame(16, 16, 65000, 37000)},
        {"gif frame of 8000 x 8000 from a few codes", GifWithFrame(16, 16, 8000, 8000)},
        {"gif screen of 65000 x 37000", GifWithFrame(65000, 37000, 1, 1)},
        {"tiff of 64064 x 4099 without data", GreyTiff(64064, 4099, 64064u * 4099u, 16)},
        {"tiff of 6000 x 6000 holding 16 bytes", GreyTiff(6000, 6000, 36000000, 16)},
        {"png claiming 8000 x 8000", PngClaiming(8000, 8000)},
        {"jpeg claiming 8000 x 8000", JpegClaiming(8000, 8000)},
        {"bmp claiming 8000 x 8000", BmpClaiming(8000, 8000)},
    };
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.Bytes.size(), 1000u);
        gLargest = 0;
        GpImage* img = nullptr;
        EXPECT_EQ(GdipLoadImageFromStream(c.Bytes.data(), c.Bytes.size(), &img), OutOfMemory);
        EXPECT_EQ(img, nullptr);
        if (VC_WATCH_ALLOCATIONS) {
            EXPECT_LT(gLargest.load(), size_t(4) << 20);
        }
    }
}

TEST(BoundedDecode, FilesHoldingTheirPixelsStillDecode) {
    GpImage* img = nullptr;
    auto tiff = GreyTiff(64, 64, 64 * 64, 64 * 64);
    ASSERT_EQ(GdipLoadImageFromStream(tiff.data(), tiff.size(), &img), Ok);
    EXPECT_EQ(img->Width(), 64);
    EXPECT_EQ(img->Cur().Argb[0], 0xFF808080u);
    GdipDisposeImage(img);
    for (const CLSID* enc : {&EncoderClsidPNG, &EncoderClsidJPEG, &EncoderClsidGIF}) {
        auto bytes = Encoded(1024, 768, *enc); // one colour: the best case of every packer
        ASSERT_EQ(GdipLoadImageFromStream(bytes.data(), bytes.size(), &img), Ok);
        EXPECT_EQ(img->Height(), 768);
        GdipDisposeImage(img);
    }
}

TEST(BoundedDecode, FilesLargerThanAnyPictureAreRefusedUnread) {
    std::string path = testing::TempDir() + "/huge-" + std::to_string(getpid()) + ".png";
    {
        std::vector<uint8_t> head = PngClaiming(8, 8);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head.data()),
                                                    static_cast<std::streamsize>(head.size()));
    }
    ASSERT_EQ(truncate(path.c_str(), (off_t(1) << 29) + 1), 0); // sparse: no disk is used
    gLargest = 0;
    GpImage* img = nullptr;
    EXPECT_EQ(GdipLoadImageFromFile(path.c_str(), &img), OutOfMemory);
    EXPECT_EQ(img, nullptr);
    if (VC_WATCH_ALLOCATIONS) {
        EXPECT_LT(gLargest.load(), size_t(4) << 20);
    }
    std::remove(path.c_str());
}
