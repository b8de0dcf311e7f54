#pragma once
// Regions: sets of pixels made of y-x banded rectangles (right and bottom exclusive), held in
// pixman regions. Region data blocks keep the 32-byte header and 16-byte rectangles.
#include <pixman.h>

#include "GdiTypes.h"

struct HRGN__ : TGdiObject {
    HRGN__();
    ~HRGN__() override;
    pixman_region32_t FRgn;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
int GetRgnBox(HRGN rgn, RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// Bytes written, or the bytes needed when data is null; 0 when the buffer is too small.
uint32_t GetRegionData(HRGN rgn, uint32_t count, RGNDATA* data);
HRGN ExtCreateRegion(const XFORM* xform, uint32_t count, const RGNDATA* data);

// Helpers for the rest of the layer.
int RegionType(const pixman_region32_t* r);
struct TSpan {
    int Y, X0, X1; // [X0, X1) on row Y
};
// Spans of an ellipse inscribed in the box (pixel centres inside), used by regions and shapes.
void EllipseSpans(int left, int top, int right, int bottom, std::vector<TSpan>& spans);
void RoundRectSpans(int left, int top, int right, int bottom, int ew, int eh, std::vector<TSpan>& spans);
// Scan conversion of a polygon by pixel centres, ALTERNATE or WINDING.
void PolygonSpans(const double* xy, int count, int fillMode, std::vector<TSpan>& spans);
void RegionFromSpans(pixman_region32_t* r, const std::vector<TSpan>& spans);
