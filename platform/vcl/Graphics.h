#pragma once
// The framework's graphics classes, as far as pictures and canvases need them: colours, fonts,
// pens and brushes, canvases over device contexts, and pictures (bitmaps, icons and the
// registry of file formats).
#include <memory>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "rtl/Events.h"
#include "rtl/MathUtils.h"
#include "rtl/Persistent.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

VC_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
VC_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clLime = 0x00FF00,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clGray = 0x808080, clSilver = 0xC0C0C0;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE, clBtnShadow = clSystemColor | COLOR_BTNSHADOW,
                 clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT,
                 clBtnText = clSystemColor | COLOR_BTNTEXT, clWindow = clSystemColor | COLOR_WINDOW,
                 clWindowText = clSystemColor | COLOR_WINDOWTEXT,
                 clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
                 clHighlight = clSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT,
                 clGrayText = clSystemColor | COLOR_GRAYTEXT;
// A framework colour as a colour reference: system colours are looked up.
COLORREF ColorToRGB(TColor color);

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TGraphicsObject : public TPersistent {
    VC_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TFont : public TGraphicsObject {
    VC_CLASS(TFont, TGraphicsObject)
public:
    ~TFont() override;
    void Assign(TPersistent* Source) override;
    HFONT GetHandle();
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Size() const { return -MulDiv(FHeight, 72, 96); }
    void SetSize(int v) { SetHeight(-MulDiv(v, 96, 72)); }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int v);

private:
    void Reset();
    std::string FName = "Sans";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FOrientation = 0;
    HFONT FHandle = nullptr;
};

class TPen : public TGraphicsObject {
    VC_CLASS(TPen, TGraphicsObject)
public:
    ~TPen() override;
    void Assign(TPersistent* Source) override;
    HPEN GetHandle();
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);

private:
    void Reset();
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
    VC_CLASS(TBrush, TGraphicsObject)
public:
    ~TBrush() override;
    void Assign(TPersistent* Source) override;
    HBRUSH GetHandle();
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);

private:
    void Reset();
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    HBRUSH FHandle = nullptr;
};

class TGraphic;

// A canvas draws through a device context with its font, pen and brush selected.
class TCanvas : public TPersistent {
    VC_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    HDC GetHandle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TFont* Font() { return &FFont; }
    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    uint32_t CopyMode = SRCCOPY;

    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int l, int t, int r, int b);
    void Ellipse(int l, int t, int r, int b);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor c);
    TRect ClipRect();

protected:
    virtual void CreateHandle() {}
    // Selects font, pen and brush into the context before drawing.
    void RequiredState();
    void DeselectHandles();
    HDC FHandle = nullptr;

private:
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
    int FLockCount = 0;
};

// A picture of any kind.
class TGraphic : public TPersistent {
    VC_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    virtual bool Equals(TGraphic* graphic);
    virtual bool GetEmpty() = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual void SetHeight(int v) = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetSize(int w, int h) {
        SetWidth(w);
        SetHeight(h);
    }
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromClipboardFormat(uint16_t, uintptr_t, uintptr_t) {}
    virtual void SaveToClipboardFormat(uint16_t&, uintptr_t&, uintptr_t&) {}
    // The persistent form: 32-bit byte count and the saved picture.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream);
    virtual bool GetTransparent() { return FTransparent; }
    virtual void SetTransparent(bool v);
    bool Empty() { return GetEmpty(); }
    int Width() { return GetWidth(); }
    int Height() { return GetHeight(); }
    bool Modified = false;
    TNotifyEvent OnChange;

    // Draws the picture into the rectangle of the canvas (TCanvas::StretchDraw calls it).
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    virtual void Changed(TObject* sender);

protected:
    bool FTransparent = false;
};

using TGraphicCreator = TGraphic* (*)();
template <class T> TGraphic* CreateGraphicOf() {
    return new T();
}

// A reference-counted holder of a picture's data shared by copies.
class TSharedImage {
public:
    virtual ~TSharedImage() = default;
    void Reference() { ++FRefCount; }
    void Release() {
        if (--FRefCount <= 0) delete this;
    }
    int RefCount() const { return FRefCount; }

protected:
    virtual void FreeHandle() {}

private:
    int FRefCount = 0;
};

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

class TIcon : public TGraphic {
    VC_CLASS(TIcon, TGraphic)
public:
    TIcon() = default;
    ~TIcon() override;
    void Assign(TPersistent* Source) override;
    bool GetEmpty() override { return !FHandle; }
    int GetHeight() override;
    int GetWidth() override;
    void SetHeight(int) override {}
    void SetWidth(int) override {}
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    HICON Handle() const { return FHandle; }
    // Takes ownership of an icon handle.
    void SetHandle(HICON h);
    HICON ReleaseHandle();

private:
    HICON FHandle = nullptr;
};

// A picture of whichever kind was loaded, chosen by file extension.
class TPicture : public TPersistent {
    VC_CLASS(TPicture, TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;
    void Assign(TPersistent* Source) override;
    TGraphic* Graphic() const { return FGraphic; }
    void SetGraphic(TGraphic* g); // copies through Assign
    // Loads by extension through the registered classes; EInvalidGraphic "Unknown picture file
    // extension (.%s)" for an extension nobody registered.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    int Width() { return FGraphic ? FGraphic->Width() : 0; }
    int Height() { return FGraphic ? FGraphic->Height() : 0; }
    void Changed(TObject* sender);
    TNotifyEvent OnChange;

    static void RegisterFileFormat(const std::string& ext, const std::string& description,
                                   TGraphicCreator creator);
    static void UnregisterGraphicClass(TGraphicCreator creator);
    // The creator registered for an extension (without the dot), or null.
    static TGraphicCreator FileFormatFor(const std::string& ext);

private:
    void NewGraphic(TGraphic* g);
    TGraphic* FGraphic = nullptr;
};
