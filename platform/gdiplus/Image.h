#pragma once
// Images: every image is a bitmap of one or more frames held as 32-bit ARGB (not premultiplied);
// indexed formats keep their index plane and palette beside it.
#include <string>
#include <vector>

#include "GdiPlusTypes.h"

struct TGpFrame {
    int W = 0, H = 0;
    std::vector<ARGB> Argb;
    std::vector<uint8_t> Index; // index plane of indexed formats, W * H
    uint32_t DelayCs = 0;       // frame delay in hundredths of a second
};

struct GpImage {
    GUID RawFormat = ImageFormatMemoryBMP;
    PixelFormat Format = PixelFormat32bppARGB;
    GUID FrameDimension = FrameDimensionPage;
    std::vector<TGpFrame> Frames;
    bool HasDelays = false;
    int Active = 0;
    double DpiX = 96, DpiY = 96;
    uint32_t Flags = ImageFlagsColorSpaceRGB;
    std::vector<ARGB> Palette;
    uint32_t PaletteFlags = 0;
    // Lock state of LockBits.
    bool Locked = false;
    GpRect LockRect;
    uint32_t LockFlags = 0;
    PixelFormat LockFormat = 0;
    std::vector<uint8_t> LockBuffer;

    TGpFrame& Cur() { return Frames[Active]; }
    const TGpFrame& Cur() const { return Frames[Active]; }
    int Width() const { return Frames.empty() ? 0 : Frames[Active].W; }
    int Height() const { return Frames.empty() ? 0 : Frames[Active].H; }
};

// A new single-frame image; null when the size cannot be held.
GpImage* NewGpImage(int w, int h, PixelFormat format);
// Refreshes the ARGB plane of an indexed frame from its indexes and palette.
void ExpandIndexed(GpImage* img, TGpFrame& f);
bool IsIndexed(PixelFormat f);

GpStatus GdipLoadImageFromFile(const char* fileName, GpImage** image);
inline GpStatus GdipLoadImageFromFileICM(const char* f, GpImage** i) {
    return GdipLoadImageFromFile(f, i);
}
// The stream is a memory buffer; the image keeps no reference to it.
GpStatus GdipLoadImageFromStream(const void* data, size_t size, GpImage** image);
inline GpStatus GdipLoadImageFromStreamICM(const void* d, size_t n, GpImage** i) {
    return GdipLoadImageFromStream(d, n, i);
}
GpStatus GdipCreateBitmapFromFile(const char* fileName, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromStream(const void* data, size_t size, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromScan0(int w, int h, int stride, PixelFormat format, uint8_t* scan0,
                                   GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE pal, GpBitmap** bitmap);
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background);
GpStatus GdipCloneImage(GpImage* image, GpImage** clone);
GpStatus GdipCloneBitmapAreaI(int x, int y, int w, int h, PixelFormat format, GpBitmap* src, GpBitmap** dst);
GpStatus GdipDisposeImage(GpImage* image);

GpStatus GdipGetImageWidth(GpImage* image, uint32_t* w);
GpStatus GdipGetImageHeight(GpImage* image, uint32_t* h);
GpStatus GdipGetImageDimension(GpImage* image, float* w, float* h);
GpStatus GdipGetImageFlags(GpImage* image, uint32_t* flags);
GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipGetImageHorizontalResolution(GpImage* image, float* dpi);
GpStatus GdipGetImageVerticalResolution(GpImage* image, float* dpi);
GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, float x, float y);
GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, uint32_t* count);
GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* list, uint32_t count);
GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimension, uint32_t* count);
GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, uint32_t index);
GpStatus GdipGetPropertyItemSize(GpImage* image, uint32_t id, uint32_t* size);
// The item and its value in one block of the size given by GdipGetPropertyItemSize.
GpStatus GdipGetPropertyItem(GpImage* image, uint32_t id, uint32_t size, PropertyItem* item);
GpStatus GdipGetImageThumbnail(GpImage* image, uint32_t w, uint32_t h, GpImage** thumb,
                               GetThumbnailImageAbort cb, void* data);
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, uint32_t flags, PixelFormat format,
                            BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color);
GpStatus GdipGetImagePaletteSize(GpImage* image, int* size);
GpStatus GdipGetImagePalette(GpImage* image, ColorPalette* palette, int size);
GpStatus GdipSetImagePalette(GpImage* image, const ColorPalette* palette);
GpStatus GdipImageRotateFlip(GpImage* image, int rotateFlipType);

GpStatus GdipGetImageEncodersSize(uint32_t* count, uint32_t* size);
GpStatus GdipGetImageEncoders(uint32_t count, uint32_t size, ImageCodecInfo* encoders);
GpStatus GdipGetImageDecodersSize(uint32_t* count, uint32_t* size);
GpStatus GdipGetImageDecoders(uint32_t count, uint32_t size, ImageCodecInfo* decoders);
// Writes the file only when encoding succeeded, through a temporary beside it.
GpStatus GdipSaveImageToFile(GpImage* image, const char* fileName, const CLSID* encoder,
                             const EncoderParameters* params);
GpStatus GdipSaveImageToStream(GpImage* image, std::vector<uint8_t>* stream, const CLSID* encoder,
                               const EncoderParameters* params);

// Start-up and shut-down of the interface; shut-down runs the registered hooks first
// (the animation thread ends there).
struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    int SuppressBackgroundThread = 0;
    int SuppressExternalCodecs = 0;
};
GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(uintptr_t token);
void GdiplusAddShutdownHook(void (*hook)());
