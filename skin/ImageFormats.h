#pragma once
// Image-format codes by file extension, and fonts of the imaging interface with a safe fallback.
#include <cstdint>
#include <string>

#include "gdiplus/GdiPlus.h"

// 1 BMP, 2 JPEG (also any unlisted or empty extension), 3 GIF, 4 PNG, 5 JPEG 2000, 6 TIFF,
// 7 icon, 8 metafile, 9 enhanced metafile.
uint8_t GetImageFormatByExt(const std::string& Ext);
uint8_t GetImageFormatByFileName(const std::string& FileName);
// A font of the face with the style bits (1 bold, 2 italic, 4 underline, 8 strikeout) and a
// size in pixels (0 or not a number: 8); a face that is not installed gives the generic
// sans-serif family. The caller owns the font.
TGPFont* CreateGPFont(const std::string& FaceName, int Style, float Size);
