#pragma once
#include "vcl/GraphicsObjects.h"

class TGraphic;

// A canvas draws through a device context with its font, pen and brush selected.
class TCanvas : public TPersistent {
    VC_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    // The context with the canvas's font, pen and brush selected.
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
    void SelectState(HDC dc);
    HDC FHandle = nullptr;

private:
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
    int FLockCount = 0;
};

// The canvas draws on a borrowed DC for one Paint, even when Paint raises.
class TCanvasOnDC {
public:
    TCanvasOnDC(TCanvas& Canvas, HDC DC) : FCanvas(Canvas) {
        FCanvas.Lock();
        FCanvas.SetHandle(DC);
    }
    ~TCanvasOnDC() {
        FCanvas.SetHandle(nullptr);
        FCanvas.Unlock();
    }
    TCanvasOnDC(const TCanvasOnDC&) = delete;
    TCanvasOnDC& operator=(const TCanvasOnDC&) = delete;

private:
    TCanvas& FCanvas;
};
