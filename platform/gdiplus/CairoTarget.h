#pragma once
// Inside the layer: a Cairo surface over the part of a graphics object's target that one
// operation touches, written back when the operation ends.
#include <cairo.h>

#include "Graphics.h"

class TCairoTarget {
public:
    // (x0, y0, x1, y1): device-space box the operation may touch; clipped to the target.
    TCairoTarget(GpGraphics* g, double x0, double y0, double x1, double y1);
    ~TCairoTarget();
    bool Valid() const { return FCr != nullptr; }
    cairo_t* Cr() const { return FCr; }
    // Sets the Cairo matrix to device offset times world transform (and the pixel offset rule).
    void ApplyWorld();

private:
    GpGraphics* FG;
    cairo_surface_t* FSurface = nullptr;
    cairo_t* FCr = nullptr;
    int FX = 0, FY = 0, FW = 0, FH = 0;
    double FOx = 0, FOy = 0; // device (0, 0) in target coordinates
};

// Device-space bounding box of a world-space rectangle.
void WorldBox(const GpGraphics* g, double x, double y, double w, double h, double pad, double box[4]);
void MatrixMultiply(GpMatrix& m, const GpMatrix& other, GpMatrixOrder order);
void SetColor(cairo_t* cr, ARGB c);
void SetAntialias(cairo_t* cr, const GpGraphics* g);
