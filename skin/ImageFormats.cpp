#include "ImageFormats.h"

#include <cmath>
#include <memory>

#include "rtl/SysUtils.h"

uint8_t GetImageFormatByExt(const std::string& Ext) {
    struct {
        const char* Ext;
        uint8_t Code;
    } static const kTable[] = {{"bmp", 1}, {"dib", 1}, {"jpg", 2},  {"jpeg", 2}, {"gif", 3}, {"png", 4},
                               {"jp2", 5}, {"tif", 6}, {"tiff", 6}, {"ico", 7},  {"wmf", 8}, {"emf", 9}};
    for (const auto& e : kTable)
        if (SameText(Ext, e.Ext)) return e.Code;
    return 2;
}

uint8_t GetImageFormatByFileName(const std::string& FileName) {
    size_t slash = FileName.find_last_of("/\\");
    size_t dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return GetImageFormatByExt("");
    return GetImageFormatByExt(FileName.substr(dot + 1));
}

TGPFont* CreateGPFont(const std::string& FaceName, int Style, float Size) {
    int style = Style & (FontStyleBold | FontStyleItalic | FontStyleUnderline | FontStyleStrikeout);
    if (Size == 0 || std::isnan(Size)) Size = 8.0f;
    try {
        return new TGPFont(FaceName, Size, style, UnitPixel);
    } catch (const GDIPlusException&) {
        std::unique_ptr<TGPFontFamily> sans(TGPFontFamily::GenericSansSerif());
        return new TGPFont(sans.get(), Size, style, UnitPixel);
    }
}
