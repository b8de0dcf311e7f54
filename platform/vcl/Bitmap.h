#pragma once
#include "vcl/Canvas.h"
#include "vcl/Graphic.h"

class TBitmap;
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
    ~TBitmapCanvas() override;
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TBitmap* FOwner;
    HGDIOBJ FOldBitmap = nullptr;
};

// A device-independent bitmap of 1 to 32 bits per pixel (top-down rows).
class TBitmap : public TGraphic {
    VC_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() override { return !FHandle; }
    int GetHeight() override { return FHeight; }
    int GetWidth() override { return FWidth; }
    void SetHeight(int v) override { SetSize(FWidth, v); }
    void SetWidth(int v) override { SetSize(v, FHeight); }
    void SetSize(int w, int h) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat f);
    HBITMAP Handle() const { return FHandle; }
    // Takes ownership of a bitmap handle (a DIB section or a compatible bitmap).
    void SetHandle(HBITMAP h);
    HBITMAP ReleaseHandle();
    TCanvas* Canvas();
    // Address of row y (0 = top); raises EInvalidGraphicOperation outside the bitmap.
    uint8_t* ScanLine(int y);
    TColor TransparentColor();
    void SetTransparentColor(TColor c);
    TTransparentMode TransparentMode = tmAuto;
    // A monochrome mask: 1 where the pixel has the transparent colour. Owned by the bitmap.
    HBITMAP MaskHandle();
    HPALETTE Palette() const { return nullptr; }
    HPALETTE GetPalette() override { return Palette(); }

private:
    void Rebuild(int w, int h, TPixelFormat f, bool keep);
    void FreeMask();
    HBITMAP FHandle = nullptr;
    HBITMAP FMask = nullptr;
    int FWidth = 0, FHeight = 0;
    TPixelFormat FPixelFormat = pf32bit;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<TBitmapCanvas> FCanvas;
    friend class TBitmapCanvas;
};

int PixelFormatBits(TPixelFormat f);
TPixelFormat PixelFormatFromBits(int bpp);
