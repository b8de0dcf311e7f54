#pragma once
// Functions that cut, stretch and compose skin images: regions from transparent bitmaps and
// their rescaling, nine-grid drawing with three transparency methods (0 opaque, 1 key colour,
// 2 per-pixel alpha), alpha and grey functions, icons from bitmaps and the image loaders.
#include <string>

#include "gdi/Gdi.h"
#include "skin/BorderMargins.h"
#include "vcl/Graphics.h"

class TGPGraphic;

HRGN CreateRegionFromBitmap(TBitmap* Bitmap, const TRect& Rect, TColor TransparentColor);
// A region-data block from std::malloc (the caller frees it with std::free), or null.
RGNDATA* GetBitmapRegionData(TBitmap* Bitmap, const TRect& Rect, TColor TransparentColor);
uint32_t RegionDataSize(const RGNDATA* Data);
bool ScaleRegionData(RGNDATA* Data, const TRect& SrcRect, const TBorderMargins& SrcMargins,
                     const TBorderMargins& DestMargins, int DestWidth, int DestHeight);
bool DrawNineGrid(HDC Dest, const TRect& DestRect, HDC Src, const TRect& SrcRect,
                  const TBorderMargins& SrcMargins, const TBorderMargins& DestMargins,
                  uint8_t TransparentMethod, TColor TransparentColor, uint8_t Cells, const TRect* ClipRect);
bool DrawBitmapNineGrid(HDC Dest, const TRect& DestRect, HBITMAP Bitmap, const TRect& SrcRect,
                        const TBorderMargins& SrcMargins, const TBorderMargins& DestMargins,
                        uint8_t TransparentMethod, TColor TransparentColor, uint8_t Cells,
                        const TRect* ClipRect);
bool StretchBltTransparent(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY,
                           int SrcWidth, int SrcHeight, COLORREF TransparentColor);
bool AlphaBlendBitmap(HBITMAP Bitmap, HDC Dest, const TRect& DestRect, int SrcWidth, int SrcHeight);
bool StretchBitmap(HBITMAP Bitmap, HDC Dest, const TRect& DestRect, int SrcWidth, int SrcHeight);
void DrawGraphicOnDC(TGraphic* Graphic, HDC DC, const TRect& Rect);
void SetBitmapAlpha(TBitmap* Bitmap, uint8_t Alpha);
void SetBitmapAlphaRect(TBitmap* Bitmap, const TRect& Rect, uint8_t Alpha);
void CopyBitmapRect32(TBitmap* Src, TBitmap* Dest, const TRect& SrcRect, int DestX, int DestY);
void CopyBitmapPixels(TBitmap* Dest, TBitmap* Src);
bool CopyBitmapArea(TBitmap* Src, const TRect& Rect, TBitmap* Dest);
TBitmap* CreateAlphaMask(TBitmap* Bitmap);
TIcon* GraphicToIcon(TBitmap* Bitmap);
TIcon* BitmapToIcon(TBitmap* Bitmap);
void GrayscaleBitmap(TBitmap* Bitmap, TColor TransparentColor);
TBitmap* CreateGrayBitmap(TBitmap* Bitmap, const TRect& Rect, uint8_t TransparentMethod);
void DrawGrayGraphic(TCanvas* Canvas, TGraphic* Graphic, const TRect& Rect);
TGPGraphic* LoadGraphicFile(const std::string& FileName);
TGraphic* LoadImageAsBitmap(const std::string& FileName);
TBitmap* LoadBitmapFile(const std::string& FileName);
