#pragma once
// The imaging and anti-aliased drawing interface as one include, with the exception the
// picture classes raise for a failed status.
#include "GdiPlusTypes.h"
#include "Graphics.h"
#include "Image.h"
#include "rtl/SysUtils.h"

// "Gdiplus" and the status name, for example "GdiplusFileNotFound".
const char* GdiplusStatusName(GpStatus status);

class GDIPlusException : public Exception {
public:
    explicit GDIPlusException(GpStatus status) : Exception(GdiplusStatusName(status)), Status(status) {}
    const char* ClassName() const override { return "GDIPlusException"; }
    GpStatus Status;
};

// Raises GDIPlusException unless the status is Ok.
inline void GdipCheck(GpStatus status) {
    if (status != Ok) throw GDIPlusException(status);
}

// Owning wrappers of the binding, raising GDIPlusException on a failed status.
class TGPFontFamily {
public:
    explicit TGPFontFamily(const std::string& name) {
        GdipCheck(GdipCreateFontFamilyFromName(name.c_str(), nullptr, &FFamily));
    }
    static TGPFontFamily* GenericSansSerif() {
        GpFontFamily* f = nullptr;
        GdipCheck(GdipGetGenericFontFamilySansSerif(&f));
        return new TGPFontFamily(f);
    }
    ~TGPFontFamily() { GdipDeleteFontFamily(FFamily); }
    TGPFontFamily(const TGPFontFamily&) = delete;
    TGPFontFamily& operator=(const TGPFontFamily&) = delete;
    GpFontFamily* Native() const { return FFamily; }
    std::string Name() const { return FFamily->Name; }

private:
    explicit TGPFontFamily(GpFontFamily* f) : FFamily(f) {}
    GpFontFamily* FFamily = nullptr;
};

class TGPFont {
public:
    TGPFont(const std::string& familyName, float emSize, int style, GpUnit unit) {
        TGPFontFamily family(familyName);
        GdipCheck(GdipCreateFont(family.Native(), emSize, style, unit, &FFont));
    }
    TGPFont(const TGPFontFamily* family, float emSize, int style, GpUnit unit) {
        GdipCheck(GdipCreateFont(family ? family->Native() : nullptr, emSize, style, unit, &FFont));
    }
    ~TGPFont() { GdipDeleteFont(FFont); }
    TGPFont(const TGPFont&) = delete;
    TGPFont& operator=(const TGPFont&) = delete;
    GpFont* Native() const { return FFont; }
    float Size() const { return FFont->EmSize; }
    int Style() const { return FFont->Style; }
    GpUnit Unit() const { return FFont->Unit; }
    const std::string& FamilyName() const { return FFont->Family; }

private:
    GpFont* FFont = nullptr;
};
