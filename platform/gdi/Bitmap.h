#pragma once
// Bitmaps: device-independent sections of 1, 4, 8, 16, 24 or 32 bits per pixel (top-down or
// bottom-up) and the compatible bitmaps made for device contexts (32 bits, or 1 bit for a
// monochrome context). Drawing always works on 32-bit BGRA; other depths are converted around
// each operation.
#include <vector>

#include "GdiObjects.h"

struct TGdiBitmap : TGdiObject {
    TGdiBitmap() : TGdiObject(OBJ_BITMAP) {}
    int FWidth = 0;
    int FHeight = 0; // rows
    bool FBottomUp = false;
    int FBpp = 32;
    int FStride = 0; // bytes per row, multiple of 4
    bool FIsDib = false;
    uint32_t FCompression = BI_RGB;
    uint32_t FMasks[3] = {0, 0, 0}; // 16- and 32-bit bit fields
    std::vector<RGBQUAD> FColors;   // colour table of 1-, 4- and 8-bit bitmaps
    std::vector<uint8_t> FStorage;
    uint8_t* FBits = nullptr; // FStorage, or outside memory for temporary wrappers
    // Address of logical row y (0 = top).
    uint8_t* Row(int y) const {
        return FBits + static_cast<ptrdiff_t>(FBottomUp ? FHeight - 1 - y : y) * FStride;
    }
};

enum class TRowOrder { TopDown, BottomUp };
enum class TBitmapKind { Device, Dib };
// Creates a bitmap; null for sizes or depths that cannot be held.
TGdiBitmap* NewGdiBitmap(int width, int height, int bpp, TRowOrder rows, TBitmapKind kind);
// A new empty bitmap of the same size, depth, row order and kind.
TGdiBitmap* NewGdiBitmapLike(const TGdiBitmap& b);
// Reads a row of any depth as 0x00RRGGBB (alpha kept for 32-bit).
void BitmapReadRow(const TGdiBitmap* b, int y, uint32_t* out);
void BitmapWriteRow(TGdiBitmap* b, int y, const uint32_t* in);
uint32_t NearestColorIndex(const std::vector<RGBQUAD>& colors, uint32_t rgb);

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits, void* section,
                         uint32_t offset);
HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bpp, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
int GetDIBits(HDC dc, HBITMAP bmp, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
              uint32_t usage);
int SetDIBits(HDC dc, HBITMAP bmp, uint32_t start, uint32_t lines, const void* bits, const BITMAPINFO* info,
              uint32_t usage);
uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors);
uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors);
// Wraps outside DIB bits without copying them (for SetDIBitsToDevice and StretchDIBits).
bool WrapDIB(const BITMAPINFO* info, const void* bits, TGdiBitmap& out);

struct TGdiIcon : TGdiObject {
    TGdiIcon() : TGdiObject(OBJ_ICON) {}
    ~TGdiIcon() override;
    bool FIcon = true;
    uint32_t FHotX = 0, FHotY = 0;
    HBITMAP FColor = nullptr; // owned
    HBITMAP FMask = nullptr;  // owned
};
inline TGdiIcon* IconOf(HICON h) {
    return GdiCast<TGdiIcon>(h, OBJ_ICON);
}
HICON CreateIconIndirect(const ICONINFO* info);
BOOL GetIconInfo(HICON icon, ICONINFO* info); // the bitmaps returned belong to the caller
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, uint32_t step, HBRUSH flicker,
                uint32_t flags);
inline BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
