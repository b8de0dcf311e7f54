#include "Graphics.h"

#include <algorithm>
#include <cmath>

#include "CairoTarget.h"
#include "gdi/Blit.h"
#include "gdi/DC.h"

// ---- Graphics objects -----------------------------------------------------------------------

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** g) {
    if (!g || !GdiIsValidDC(dc)) return InvalidParameter;
    *g = new GpGraphics;
    (*g)->DC = dc;
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** g) {
    if (!image || !g || image->Frames.empty()) return InvalidParameter;
    if (IsIndexed(image->Format)) return OutOfMemory; // no drawing on indexed images, as on the platform
    *g = new GpGraphics;
    (*g)->Image = image;
    return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* g) {
    if (!g) return InvalidParameter;
    if (g->OutDC) GdipReleaseDC(g, g->OutDC);
    delete g;
    return Ok;
}

GpStatus GdipGetDC(GpGraphics* g, HDC* dc) {
    if (!g || !dc) return InvalidParameter;
    if (g->OutDC) return ObjectBusy;
    if (g->DC) {
        *dc = g->OutDC = g->DC;
        return Ok;
    }
    // An image hands out a context on a copy of its pixels, copied back on release.
    GpImage* img = g->Image;
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = img->Width();
    bi.bmiHeader.biHeight = -img->Height();
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    g->OutBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!g->OutBitmap) return OutOfMemory;
    std::memcpy(bits, img->Cur().Argb.data(), img->Cur().Argb.size() * 4);
    g->OutDC = CreateCompatibleDC(nullptr);
    g->OutOld = SelectObject(g->OutDC, g->OutBitmap);
    *dc = g->OutDC;
    return Ok;
}

GpStatus GdipReleaseDC(GpGraphics* g, HDC dc) {
    if (!g || !dc || dc != g->OutDC) return InvalidParameter;
    if (g->Image) {
        DIBSECTION ds;
        GetObject(g->OutBitmap, sizeof ds, &ds);
        auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
        auto& argb = g->Image->Cur().Argb;
        // Pixels the context changed become opaque: its drawing writes no alpha.
        for (size_t i = 0; i < argb.size(); ++i)
            if ((bits[i] & 0xFFFFFF) != (argb[i] & 0xFFFFFF) || bits[i] >> 24 != argb[i] >> 24)
                argb[i] = (bits[i] & 0xFFFFFF) | 0xFF000000;
        SelectObject(g->OutDC, g->OutOld);
        DeleteDC(g->OutDC);
        DeleteObject(g->OutBitmap);
        g->OutBitmap = nullptr;
    }
    g->OutDC = nullptr;
    return Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* g, ARGB color) {
    if (!g) return InvalidParameter;
    TCairoTarget t(g, -1e7, -1e7, 1e7, 1e7);
    if (!t.Valid()) return Ok;
    cairo_set_operator(t.Cr(), CAIRO_OPERATOR_SOURCE);
    SetColor(t.Cr(), color);
    cairo_paint(t.Cr());
    return Ok;
}

GpStatus GdipFlush(GpGraphics* g, int) {
    return g ? Ok : InvalidParameter;
}

#define G_SET(Name, Type, Field)                                                                             \
    GpStatus Name(GpGraphics* g, Type v) {                                                                   \
        if (!g) return InvalidParameter;                                                                     \
        g->State.Field = v;                                                                                  \
        return Ok;                                                                                           \
    }
G_SET(GdipSetInterpolationMode, InterpolationMode, Interpolation)
G_SET(GdipSetSmoothingMode, SmoothingMode, Smoothing)
G_SET(GdipSetPixelOffsetMode, PixelOffsetMode, PixelOffset)
G_SET(GdipSetTextRenderingHint, TextRenderingHint, TextHint)
G_SET(GdipSetCompositingMode, CompositingMode, Compositing)
G_SET(GdipSetPageUnit, GpUnit, PageUnit)
G_SET(GdipSetPageScale, float, PageScale)
#undef G_SET

GpStatus GdipGetInterpolationMode(GpGraphics* g, InterpolationMode* m) {
    if (!g || !m) return InvalidParameter;
    *m = g->State.Interpolation;
    return Ok;
}
GpStatus GdipGetSmoothingMode(GpGraphics* g, SmoothingMode* m) {
    if (!g || !m) return InvalidParameter;
    *m = g->State.Smoothing;
    return Ok;
}
GpStatus GdipSetCompositingQuality(GpGraphics* g, int) {
    return g ? Ok : InvalidParameter;
}

// ---- Transforms -----------------------------------------------------------------------------

GpStatus GdipSetWorldTransform(GpGraphics* g, const GpMatrix* m) {
    if (!g || !m) return InvalidParameter;
    g->State.World = *m;
    return Ok;
}
GpStatus GdipGetWorldTransform(GpGraphics* g, GpMatrix* m) {
    if (!g || !m) return InvalidParameter;
    *m = g->State.World;
    return Ok;
}
GpStatus GdipResetWorldTransform(GpGraphics* g) {
    if (!g) return InvalidParameter;
    g->State.World = GpMatrix{};
    return Ok;
}
GpStatus GdipMultiplyWorldTransform(GpGraphics* g, const GpMatrix* m, GpMatrixOrder order) {
    if (!g || !m) return InvalidParameter;
    MatrixMultiply(g->State.World, *m, order);
    return Ok;
}
GpStatus GdipTranslateWorldTransform(GpGraphics* g, float dx, float dy, GpMatrixOrder order) {
    GpMatrix t;
    t.Dx = dx;
    t.Dy = dy;
    return GdipMultiplyWorldTransform(g, &t, order);
}
GpStatus GdipScaleWorldTransform(GpGraphics* g, float sx, float sy, GpMatrixOrder order) {
    GpMatrix t;
    t.M11 = sx;
    t.M22 = sy;
    return GdipMultiplyWorldTransform(g, &t, order);
}
GpStatus GdipRotateWorldTransform(GpGraphics* g, float angle, GpMatrixOrder order) {
    double a = angle * M_PI / 180.0;
    GpMatrix t;
    t.M11 = std::cos(a);
    t.M12 = std::sin(a);
    t.M21 = -std::sin(a);
    t.M22 = std::cos(a);
    return GdipMultiplyWorldTransform(g, &t, order);
}
GpStatus GdipCreateMatrix2(float m11, float m12, float m21, float m22, float dx, float dy, GpMatrix** m) {
    if (!m) return InvalidParameter;
    *m = new GpMatrix{m11, m12, m21, m22, dx, dy};
    return Ok;
}
GpStatus GdipDeleteMatrix(GpMatrix* m) {
    if (!m) return InvalidParameter;
    delete m;
    return Ok;
}
GpStatus GdipTransformPoints(GpGraphics* g, int destSpace, int srcSpace, GpPointF* pts, int count) {
    if (!g || !pts || count < 0) return InvalidParameter;
    const GpMatrix& m = g->State.World;
    for (int i = 0; i < count; ++i) {
        double x = pts[i].X, y = pts[i].Y;
        if (srcSpace == 0 && destSpace != 0) { // world to device
            pts[i] = {static_cast<float>(x * m.M11 + y * m.M21 + m.Dx),
                      static_cast<float>(x * m.M12 + y * m.M22 + m.Dy)};
        } else if (srcSpace != 0 && destSpace == 0) {
            double det = m.M11 * m.M22 - m.M12 * m.M21;
            if (det == 0) return InvalidParameter;
            double ux = x - m.Dx, uy = y - m.Dy;
            pts[i] = {static_cast<float>((ux * m.M22 - uy * m.M21) / det),
                      static_cast<float>((uy * m.M11 - ux * m.M12) / det)};
        }
    }
    return Ok;
}

// ---- States and containers ------------------------------------------------------------------

GpStatus GdipSaveGraphics(GpGraphics* g, GraphicsState* state) {
    if (!g || !state) return InvalidParameter;
    *state = g->NextId++;
    g->Saved.push_back({*state, g->State});
    return Ok;
}

GpStatus GdipRestoreGraphics(GpGraphics* g, GraphicsState state) {
    if (!g) return InvalidParameter;
    for (size_t i = g->Saved.size(); i-- > 0;)
        if (g->Saved[i].first == state) {
            g->State = g->Saved[i].second;
            g->Saved.resize(i);
            return Ok;
        }
    return Ok; // an unknown state changes nothing
}

GpStatus GdipBeginContainer2(GpGraphics* g, GraphicsContainer* state) {
    GpStatus s = GdipSaveGraphics(g, state);
    if (s != Ok) return s;
    // Inside a container the transform starts from identity relative to the outside one;
    // keeping the outer world transform gives the same composition.
    return Ok;
}

GpStatus GdipEndContainer(GpGraphics* g, GraphicsContainer state) {
    return GdipRestoreGraphics(g, state);
}

// ---- Clipping -------------------------------------------------------------------------------

GpStatus GdipSetClipRect(GpGraphics* g, float x, float y, float w, float h, CombineMode mode) {
    if (!g) return InvalidParameter;
    double b[4];
    WorldBox(g, x, y, w, h, 0, b);
    GpRectF r{static_cast<float>(b[0] + 2), static_cast<float>(b[1] + 2), static_cast<float>(b[2] - b[0] - 4),
              static_cast<float>(b[3] - b[1] - 4)};
    auto& clip = g->State.Clip;
    switch (mode) {
    case CombineModeReplace:
        clip = r;
        break;
    case CombineModeIntersect:
        if (!clip) {
            clip = r;
        } else {
            float x0 = std::max(clip->X, r.X), y0 = std::max(clip->Y, r.Y);
            float x1 = std::min(clip->X + clip->Width, r.X + r.Width),
                  y1 = std::min(clip->Y + clip->Height, r.Y + r.Height);
            clip = GpRectF{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        }
        break;
    case CombineModeUnion:
        if (clip) {
            float x0 = std::min(clip->X, r.X), y0 = std::min(clip->Y, r.Y);
            float x1 = std::max(clip->X + clip->Width, r.X + r.Width),
                  y1 = std::max(clip->Y + clip->Height, r.Y + r.Height);
            clip = GpRectF{x0, y0, x1 - x0, y1 - y0};
        }
        break;
    default:
        return NotImplemented;
    }
    return Ok;
}

GpStatus GdipSetClipRectI(GpGraphics* g, int x, int y, int w, int h, CombineMode mode) {
    return GdipSetClipRect(g, float(x), float(y), float(w), float(h), mode);
}

GpStatus GdipResetClip(GpGraphics* g) {
    if (!g) return InvalidParameter;
    g->State.Clip.reset();
    return Ok;
}

GpStatus GdipGetClipBounds(GpGraphics* g, GpRectF* rect) {
    if (!g || !rect) return InvalidParameter;
    *rect = g->State.Clip ? *g->State.Clip : GpRectF{-4194304.f, -4194304.f, 8388608.f, 8388608.f};
    return Ok;
}

GpStatus GdipIsVisiblePoint(GpGraphics* g, float x, float y, BOOL* result) {
    if (!g || !result) return InvalidParameter;
    const GpMatrix& m = g->State.World;
    double tx = x * m.M11 + y * m.M21 + m.Dx, ty = x * m.M12 + y * m.M22 + m.Dy;
    const auto& c = g->State.Clip;
    *result = !c || (tx >= c->X && tx < c->X + c->Width && ty >= c->Y && ty < c->Y + c->Height);
    return Ok;
}

GpStatus GdipIsVisibleRect(GpGraphics* g, float x, float y, float w, float h, BOOL* result) {
    if (!g || !result) return InvalidParameter;
    double b[4];
    WorldBox(g, x, y, w, h, 0, b);
    const auto& c = g->State.Clip;
    *result = !c || (b[2] - 2 > c->X && b[0] + 2 < c->X + c->Width && b[3] - 2 > c->Y &&
                     b[1] + 2 < c->Y + c->Height);
    return Ok;
}

GpStatus GdipIsClipEmpty(GpGraphics* g, BOOL* result) {
    if (!g || !result) return InvalidParameter;
    *result = g->State.Clip && (g->State.Clip->Width <= 0 || g->State.Clip->Height <= 0);
    return Ok;
}

// ---- Pens and brushes -----------------------------------------------------------------------

GpStatus GdipCreatePen1(ARGB color, float width, GpUnit, GpPen** pen) {
    if (!pen) return InvalidParameter;
    *pen = new GpPen{color, width, DashStyleSolid};
    return Ok;
}
GpStatus GdipDeletePen(GpPen* pen) {
    if (!pen) return InvalidParameter;
    delete pen;
    return Ok;
}
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle s) {
    if (!pen) return InvalidParameter;
    pen->Dash = s;
    return Ok;
}
GpStatus GdipSetPenColor(GpPen* pen, ARGB c) {
    if (!pen) return InvalidParameter;
    pen->Color = c;
    return Ok;
}
GpStatus GdipSetPenWidth(GpPen* pen, float w) {
    if (!pen) return InvalidParameter;
    pen->Width = w;
    return Ok;
}
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) return InvalidParameter;
    *brush = new GpBrush{color};
    return Ok;
}
GpStatus GdipSetSolidFillColor(GpSolidFill* b, ARGB c) {
    if (!b) return InvalidParameter;
    b->Color = c;
    return Ok;
}
GpStatus GdipGetSolidFillColor(GpSolidFill* b, ARGB* c) {
    if (!b || !c) return InvalidParameter;
    *c = b->Color;
    return Ok;
}
GpStatus GdipDeleteBrush(GpBrush* b) {
    if (!b) return InvalidParameter;
    delete b;
    return Ok;
}

// ---- Shapes ---------------------------------------------------------------------------------

namespace {
void StrokeWith(cairo_t* cr, const GpPen* pen) {
    double w = pen->Width <= 0 ? 1 : pen->Width;
    cairo_set_line_width(cr, w);
    static const double kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1},
                        kDashDotDot[] = {3, 1, 1, 1, 1, 1};
    const double* d = nullptr;
    int n = 0;
    switch (pen->Dash) {
    case DashStyleDash:
        d = kDash, n = 2;
        break;
    case DashStyleDot:
        d = kDot, n = 2;
        break;
    case DashStyleDashDot:
        d = kDashDot, n = 4;
        break;
    case DashStyleDashDotDot:
        d = kDashDotDot, n = 6;
        break;
    default:
        break;
    }
    if (d) {
        double scaled[6];
        for (int i = 0; i < n; ++i)
            scaled[i] = d[i] * w;
        cairo_set_dash(cr, scaled, n, 0);
    }
    SetColor(cr, pen->Color);
    cairo_stroke(cr);
}

void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void PathOps(cairo_t* cr, const GpPath* p) {
    for (const auto& op : p->Ops)
        switch (op.Op) {
        case TPathOp::Move:
            cairo_move_to(cr, op.P[0], op.P[1]);
            break;
        case TPathOp::Line:
            cairo_line_to(cr, op.P[0], op.P[1]);
            break;
        case TPathOp::Curve:
            cairo_curve_to(cr, op.P[0], op.P[1], op.P[2], op.P[3], op.P[4], op.P[5]);
            break;
        case TPathOp::Close:
            cairo_close_path(cr);
            break;
        }
    cairo_set_fill_rule(cr, p->Fill == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

template <typename F>
GpStatus Shape(GpGraphics* g, double x, double y, double w, double h, double pad, F draw) {
    if (!g) return InvalidParameter;
    double b[4];
    WorldBox(g, std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h), pad, b);
    TCairoTarget t(g, b[0], b[1], b[2], b[3]);
    if (!t.Valid()) return Ok;
    t.ApplyWorld();
    SetAntialias(t.Cr(), g);
    draw(t.Cr());
    return Ok;
}

bool PathBounds(const GpPath* p, double& x0, double& y0, double& x1, double& y1) {
    x0 = y0 = 1e18;
    x1 = y1 = -1e18;
    for (const auto& op : p->Ops) {
        int n = op.Op == TPathOp::Curve ? 3 : op.Op == TPathOp::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, op.P[2 * i]), x1 = std::max(x1, op.P[2 * i]);
            y0 = std::min(y0, op.P[2 * i + 1]), y1 = std::max(y1, op.P[2 * i + 1]);
        }
    }
    return x1 >= x0;
}
} // namespace

GpStatus GdipDrawLine(GpGraphics* g, GpPen* pen, float x1, float y1, float x2, float y2) {
    if (!pen) return InvalidParameter;
    return Shape(g, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1), pen->Width,
                 [&](cairo_t* cr) {
                     cairo_move_to(cr, x1, y1);
                     cairo_line_to(cr, x2, y2);
                     StrokeWith(cr, pen);
                 });
}
GpStatus GdipDrawLineI(GpGraphics* g, GpPen* p, int x1, int y1, int x2, int y2) {
    return GdipDrawLine(g, p, float(x1), float(y1), float(x2), float(y2));
}
GpStatus GdipDrawRectangle(GpGraphics* g, GpPen* pen, float x, float y, float w, float h) {
    if (!pen) return InvalidParameter;
    return Shape(g, x, y, w, h, pen->Width, [&](cairo_t* cr) {
        cairo_rectangle(cr, x, y, w, h);
        StrokeWith(cr, pen);
    });
}
GpStatus GdipDrawRectangleI(GpGraphics* g, GpPen* p, int x, int y, int w, int h) {
    return GdipDrawRectangle(g, p, float(x), float(y), float(w), float(h));
}
GpStatus GdipFillRectangle(GpGraphics* g, GpBrush* brush, float x, float y, float w, float h) {
    if (!brush) return InvalidParameter;
    return Shape(g, x, y, w, h, 0, [&](cairo_t* cr) {
        cairo_rectangle(cr, x, y, w, h);
        SetColor(cr, brush->Color);
        cairo_fill(cr);
    });
}
GpStatus GdipFillRectangleI(GpGraphics* g, GpBrush* b, int x, int y, int w, int h) {
    return GdipFillRectangle(g, b, float(x), float(y), float(w), float(h));
}
GpStatus GdipDrawEllipse(GpGraphics* g, GpPen* pen, float x, float y, float w, float h) {
    if (!pen) return InvalidParameter;
    return Shape(g, x, y, w, h, pen->Width, [&](cairo_t* cr) {
        EllipsePath(cr, x, y, w, h);
        StrokeWith(cr, pen);
    });
}
GpStatus GdipDrawEllipseI(GpGraphics* g, GpPen* p, int x, int y, int w, int h) {
    return GdipDrawEllipse(g, p, float(x), float(y), float(w), float(h));
}
GpStatus GdipFillEllipse(GpGraphics* g, GpBrush* brush, float x, float y, float w, float h) {
    if (!brush) return InvalidParameter;
    return Shape(g, x, y, w, h, 0, [&](cairo_t* cr) {
        EllipsePath(cr, x, y, w, h);
        SetColor(cr, brush->Color);
        cairo_fill(cr);
    });
}
GpStatus GdipFillEllipseI(GpGraphics* g, GpBrush* b, int x, int y, int w, int h) {
    return GdipFillEllipse(g, b, float(x), float(y), float(w), float(h));
}
GpStatus GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path) {
    double x0, y0, x1, y1;
    if (!pen || !path) return InvalidParameter;
    if (!PathBounds(path, x0, y0, x1, y1)) return Ok;
    return Shape(g, x0, y0, x1 - x0, y1 - y0, pen->Width, [&](cairo_t* cr) {
        PathOps(cr, path);
        StrokeWith(cr, pen);
    });
}
GpStatus GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path) {
    double x0, y0, x1, y1;
    if (!brush || !path) return InvalidParameter;
    if (!PathBounds(path, x0, y0, x1, y1)) return Ok;
    return Shape(g, x0, y0, x1 - x0, y1 - y0, 0, [&](cairo_t* cr) {
        PathOps(cr, path);
        SetColor(cr, brush->Color);
        cairo_fill(cr);
    });
}

// ---- Paths ----------------------------------------------------------------------------------

GpStatus GdipCreatePath(FillMode mode, GpPath** path) {
    if (!path) return InvalidParameter;
    *path = new GpPath;
    (*path)->Fill = mode;
    return Ok;
}
GpStatus GdipDeletePath(GpPath* p) {
    if (!p) return InvalidParameter;
    delete p;
    return Ok;
}
GpStatus GdipAddPathRectangle(GpPath* p, float x, float y, float w, float h) {
    if (!p) return InvalidParameter;
    p->Ops.push_back({TPathOp::Move, {x, y}});
    p->Ops.push_back({TPathOp::Line, {x + w, y}});
    p->Ops.push_back({TPathOp::Line, {x + w, y + h}});
    p->Ops.push_back({TPathOp::Line, {x, y + h}});
    p->Ops.push_back({TPathOp::Close, {}});
    return Ok;
}
GpStatus GdipAddPathEllipse(GpPath* p, float x, float y, float w, float h) {
    if (!p) return InvalidParameter;
    const double k = 0.5522847498;
    double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    p->Ops.push_back({TPathOp::Move, {cx + rx, cy}});
    p->Ops.push_back({TPathOp::Curve, {cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry}});
    p->Ops.push_back({TPathOp::Curve, {cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy}});
    p->Ops.push_back({TPathOp::Curve, {cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry}});
    p->Ops.push_back({TPathOp::Curve, {cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy}});
    p->Ops.push_back({TPathOp::Close, {}});
    return Ok;
}
GpStatus GdipAddPathLine(GpPath* p, float x1, float y1, float x2, float y2) {
    if (!p) return InvalidParameter;
    p->Ops.push_back(
        {p->Ops.empty() || p->Ops.back().Op == TPathOp::Close ? TPathOp::Move : TPathOp::Line, {x1, y1}});
    p->Ops.push_back({TPathOp::Line, {x2, y2}});
    return Ok;
}
GpStatus GdipClosePathFigure(GpPath* p) {
    if (!p) return InvalidParameter;
    p->Ops.push_back({TPathOp::Close, {}});
    return Ok;
}
GpStatus GdipGetPathWorldBounds(GpPath* p, GpRectF* r, const GpMatrix*, const GpPen*) {
    if (!p || !r) return InvalidParameter;
    double x0, y0, x1, y1;
    if (!PathBounds(p, x0, y0, x1, y1)) {
        *r = {};
        return Ok;
    }
    *r = {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    return Ok;
}
GpStatus GdipGetPointCount(GpPath* p, int* count) {
    if (!p || !count) return InvalidParameter;
    int n = 0;
    for (const auto& op : p->Ops)
        n += op.Op == TPathOp::Curve ? 3 : op.Op == TPathOp::Close ? 0 : 1;
    *count = n;
    return Ok;
}

// ---- Images ---------------------------------------------------------------------------------

GpStatus GdipCreateImageAttributes(GpImageAttributes** a) {
    if (!a) return InvalidParameter;
    *a = new GpImageAttributes;
    return Ok;
}
GpStatus GdipDisposeImageAttributes(GpImageAttributes* a) {
    if (!a) return InvalidParameter;
    delete a;
    return Ok;
}
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* a, ColorAdjustType, BOOL enable,
                                           const ColorMatrix* m, const ColorMatrix*, ColorMatrixFlags) {
    if (!a || (enable && !m)) return InvalidParameter;
    a->HasMatrix = enable;
    if (enable) a->Matrix = *m;
    return Ok;
}
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* a, ColorAdjustType, BOOL enable, ARGB low,
                                         ARGB high) {
    if (!a) return InvalidParameter;
    a->HasKey = enable;
    a->KeyLow = low;
    a->KeyHigh = high;
    return Ok;
}

GpStatus GdipDrawImageRectRect(GpGraphics* g, GpImage* image, float dx, float dy, float dw, float dh,
                               float sx, float sy, float sw, float sh, GpUnit, const GpImageAttributes* attr,
                               DrawImageAbort, void*) {
    if (!g || !image || image->Frames.empty()) return InvalidParameter;
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return Ok;
    const TGpFrame& f = image->Cur();
    // The source area as a premultiplied surface, with colour adjustments applied.
    int ix = std::max(0, static_cast<int>(std::floor(std::min(sx, sx + sw))));
    int iy = std::max(0, static_cast<int>(std::floor(std::min(sy, sy + sh))));
    int ix1 = std::min(f.W, static_cast<int>(std::ceil(std::max(sx, sx + sw))));
    int iy1 = std::min(f.H, static_cast<int>(std::ceil(std::max(sy, sy + sh))));
    if (ix1 <= ix || iy1 <= iy) return Ok;
    int w = ix1 - ix, h = iy1 - iy;
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(src);
        return OutOfMemory;
    }
    auto* data = cairo_image_surface_get_data(src);
    int stride = cairo_image_surface_get_stride(src);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            ARGB c = f.Argb[static_cast<size_t>(iy + y) * f.W + ix + x];
            double ch[4] = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                            (c >> 24) / 255.0};
            if (attr && attr->HasKey) {
                bool in = true;
                for (int s = 0; s < 32; s += 8) {
                    uint32_t v = (c >> s) & 0xFF;
                    if (s == 24) continue;
                    in &= v >= ((attr->KeyLow >> s) & 0xFF) && v <= ((attr->KeyHigh >> s) & 0xFF);
                }
                if (in) ch[3] = 0;
            }
            if (attr && attr->HasMatrix) {
                double out[4];
                for (int j = 0; j < 4; ++j) {
                    double v = attr->Matrix.m[4][j];
                    for (int i = 0; i < 4; ++i)
                        v += ch[i] * attr->Matrix.m[i][j];
                    out[j] = std::clamp(v, 0.0, 1.0);
                }
                std::copy(out, out + 4, ch);
            }
            uint32_t a = static_cast<uint32_t>(std::lround(ch[3] * 255));
            row[x] = (a << 24) | (static_cast<uint32_t>(std::lround(ch[0] * a)) << 16) |
                     (static_cast<uint32_t>(std::lround(ch[1] * a)) << 8) |
                     static_cast<uint32_t>(std::lround(ch[2] * a));
        }
    }
    cairo_surface_mark_dirty(src);
    double b[4];
    WorldBox(g, std::min(dx, dx + dw), std::min(dy, dy + dh), std::abs(dw), std::abs(dh), 0, b);
    {
        TCairoTarget t(g, b[0], b[1], b[2], b[3]);
        if (t.Valid()) {
            cairo_t* cr = t.Cr();
            t.ApplyWorld();
            cairo_rectangle(cr, dx, dy, dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dx, dy);
            cairo_scale(cr, dw / sw, dh / sh);
            cairo_translate(cr, ix - sx, iy - sy);
            cairo_set_source_surface(cr, src, 0, 0);
            cairo_pattern_t* pat = cairo_get_source(cr);
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            cairo_filter_t filter;
            switch (g->State.Interpolation) {
            case InterpolationModeNearestNeighbor:
                filter = CAIRO_FILTER_NEAREST;
                break;
            case InterpolationModeBicubic:
            case InterpolationModeHighQualityBicubic:
            case InterpolationModeHighQuality:
                filter = CAIRO_FILTER_BEST;
                break;
            case InterpolationModeLowQuality:
                filter = CAIRO_FILTER_FAST;
                break;
            default:
                filter = CAIRO_FILTER_GOOD;
                break;
            }
            cairo_pattern_set_filter(pat, filter);
            cairo_paint(cr);
        }
    }
    cairo_surface_destroy(src);
    return Ok;
}

GpStatus GdipDrawImageRectRectI(GpGraphics* g, GpImage* image, int dx, int dy, int dw, int dh, int sx, int sy,
                                int sw, int sh, GpUnit unit, const GpImageAttributes* attr, DrawImageAbort cb,
                                void* data) {
    return GdipDrawImageRectRect(g, image, float(dx), float(dy), float(dw), float(dh), float(sx), float(sy),
                                 float(sw), float(sh), unit, attr, cb, data);
}
GpStatus GdipDrawImageRect(GpGraphics* g, GpImage* image, float x, float y, float w, float h) {
    if (!image) return InvalidParameter;
    return GdipDrawImageRectRect(g, image, x, y, w, h, 0, 0, float(image->Width()), float(image->Height()),
                                 UnitPixel, nullptr, nullptr, nullptr);
}
GpStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, int x, int y, int w, int h) {
    return GdipDrawImageRect(g, image, float(x), float(y), float(w), float(h));
}
GpStatus GdipDrawImage(GpGraphics* g, GpImage* image, float x, float y) {
    if (!image) return InvalidParameter;
    return GdipDrawImageRect(g, image, x, y, float(image->Width()), float(image->Height()));
}
GpStatus GdipDrawImageI(GpGraphics* g, GpImage* image, int x, int y) {
    return GdipDrawImage(g, image, float(x), float(y));
}
