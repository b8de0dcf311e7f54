#pragma once
// Inside the layer: writing spans and pixels into a context's target with its clip, raster
// operation, brush and pen.
#include "Bitmap.h"
#include "DC.h"

// A brush handle, or a system colour index plus one passed where a brush is expected.
TGdiBrush* ResolveBrush(HBRUSH b);

enum class TUseRop { No, Yes };
enum class TLastPixel { Skip, Draw };
enum class TPolyline { Open, Closed };

class TPainter {
public:
    explicit TPainter(HDC dc);
    bool Valid() const { return FTarget.Valid(); }
    TDrawTarget& Target() { return FTarget; }
    HDC DC() const { return FDC; }
    // Clipped span [x0, x1) of row y in one colour (0x00RRGGBB), through the context's ROP2.
    void Span(int y, int x0, int x1, uint32_t pixel, TUseRop useRop = TUseRop::Yes);
    void Pixel(int x, int y, uint32_t pixel, TUseRop useRop = TUseRop::Yes) {
        Span(y, x, x + 1, pixel, useRop);
    }
    // Span filled by a brush (solid, hatched, pattern; nothing for a null brush).
    void BrushSpan(int y, int x0, int x1, HBRUSH brush, TUseRop useRop = TUseRop::Yes);
    // Calls fn(x0, x1) for the parts of [x0, x1) on row y inside the clip.
    template <typename F> void ForClipped(int y, int x0, int x1, F fn);

    // Pen drawing in target coordinates.
    bool PenIsNull() const;
    int PenWidth() const;
    void PenLine(int x0, int y0, int x1, int y1, TLastPixel lastPixel);
    void PenPolyline(const std::vector<POINT>& pts, TPolyline shape);

private:
    HDC FDC;
    TDrawTarget FTarget;
    int FRop2;
    int FBoxCount = 0;
    const pixman_box32_t* FBoxes = nullptr;
    int FDashPos = 0;
    void PenDot(int x, int y, bool on);
};

template <typename F> void TPainter::ForClipped(int y, int x0, int x1, F fn) {
    if (x1 <= x0) return;
    for (int i = 0; i < FBoxCount; ++i) {
        const auto& b = FBoxes[i];
        if (y < b.y1) break; // boxes are sorted by bands
        if (y >= b.y2) continue;
        int a = std::max(x0, b.x1), e = std::min(x1, b.x2);
        if (a < e) fn(a, e);
    }
}

uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t ApplyRop3(uint32_t index, uint32_t p, uint32_t s, uint32_t d);
