#include "CairoTarget.h"

#include <algorithm>
#include <cmath>

#include "gdi/DC.h"
#include "rtl/MathUtils.h"

void MatrixMultiply(GpMatrix& m, const GpMatrix& o, GpMatrixOrder order) {
    // Prepend: o applies first, then m. Append: m first, then o.
    const GpMatrix& a = order == MatrixOrderPrepend ? o : m;
    const GpMatrix& b = order == MatrixOrderPrepend ? m : o;
    TAffine<double> r = AffineProduct(TAffine<double>{a.M11, a.M12, a.M21, a.M22, a.Dx, a.Dy},
                                      TAffine<double>{b.M11, b.M12, b.M21, b.M22, b.Dx, b.Dy});
    m = GpMatrix{r.M11, r.M12, r.M21, r.M22, r.Dx, r.Dy};
}

void WorldBox(const GpGraphics* g, double x, double y, double w, double h, double pad, double box[4]) {
    const GpMatrix& m = g->State.World;
    double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    box[0] = box[1] = 1e18;
    box[2] = box[3] = -1e18;
    for (int i = 0; i < 4; ++i) {
        double tx = xs[i] * m.M11 + ys[i] * m.M21 + m.Dx, ty = xs[i] * m.M12 + ys[i] * m.M22 + m.Dy;
        box[0] = std::min(box[0], tx), box[1] = std::min(box[1], ty);
        box[2] = std::max(box[2], tx), box[3] = std::max(box[3], ty);
    }
    double scale = std::max(std::hypot(m.M11, m.M12), std::hypot(m.M21, m.M22));
    pad = pad * scale + 2;
    box[0] -= pad, box[1] -= pad, box[2] += pad, box[3] += pad;
}

void SetColor(cairo_t* cr, ARGB c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

void SetAntialias(cairo_t* cr, const GpGraphics* g) {
    SmoothingMode s = g->State.Smoothing;
    cairo_set_antialias(cr, s == SmoothingModeAntiAlias || s == SmoothingModeHighQuality
                                ? CAIRO_ANTIALIAS_GRAY
                                : CAIRO_ANTIALIAS_NONE);
}

TCairoTarget::TCairoTarget(GpGraphics* g, double x0, double y0, double x1, double y1) : FG(g) {
    int tw, th;
    std::vector<pixman_box32_t> dcClip;
    if (g->Image) {
        if (g->Image->Frames.empty()) return;
        tw = g->Image->Width();
        th = g->Image->Height();
    } else {
        TDrawTarget t(g->DC, TTargetAccess::Read);
        if (!t.Valid()) return;
        tw = t.Width();
        th = t.Height();
        DCMap(g->DC, 0, 0, FOx, FOy);
        int n = 0;
        const pixman_box32_t* b =
            pixman_region32_rectangles(const_cast<pixman_region32_t*>(t.Clip().Get()), &n);
        dcClip.assign(b, b + n);
    }
    double bx0 = x0 + FOx, by0 = y0 + FOy, bx1 = x1 + FOx, by1 = y1 + FOy;
    if (g->State.Clip) {
        const GpRectF& c = *g->State.Clip;
        bx0 = std::max(bx0, c.X + FOx), by0 = std::max(by0, c.Y + FOy);
        bx1 = std::min(bx1, c.X + c.Width + FOx), by1 = std::min(by1, c.Y + c.Height + FOy);
    }
    FX = std::max(0, static_cast<int>(std::floor(bx0)));
    FY = std::max(0, static_cast<int>(std::floor(by0)));
    int ex = std::min(tw, static_cast<int>(std::ceil(bx1))),
        ey = std::min(th, static_cast<int>(std::ceil(by1)));
    FW = ex - FX;
    FH = ey - FY;
    if (FW <= 0 || FH <= 0) return;
    FSurface = cairo_image_surface_create(g->Image ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, FW, FH);
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
        return;
    }
    auto* data = cairo_image_surface_get_data(FSurface);
    int stride = cairo_image_surface_get_stride(FSurface);
    if (g->Image) {
        const TGpFrame& f = g->Image->Cur();
        for (int y = 0; y < FH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < FW; ++x) {
                ARGB c = f.Argb[static_cast<size_t>(FY + y) * f.W + FX + x];
                uint32_t a = c >> 24;
                row[x] = (a << 24) | ((((c >> 16) & 0xFF) * a + 127) / 255 << 16) |
                         ((((c >> 8) & 0xFF) * a + 127) / 255 << 8) | (((c & 0xFF) * a + 127) / 255);
            }
        }
    } else {
        TDrawTarget t(g->DC, TTargetAccess::Read);
        for (int y = 0; y < FH; ++y)
            std::memcpy(data + static_cast<size_t>(y) * stride, t.Row(FY + y) + FX, FW * 4);
    }
    cairo_surface_mark_dirty(FSurface);
    FCr = cairo_create(FSurface);
    if (!g->Image) {
        for (const auto& b : dcClip)
            cairo_rectangle(FCr, b.x1 - FX, b.y1 - FY, b.x2 - b.x1, b.y2 - b.y1);
        cairo_clip(FCr);
    }
    if (g->State.Clip) {
        const GpRectF& c = *g->State.Clip;
        cairo_rectangle(FCr, c.X + FOx - FX, c.Y + FOy - FY, c.Width, c.Height);
        cairo_clip(FCr);
    }
    if (g->State.Compositing == CompositingModeSourceCopy) cairo_set_operator(FCr, CAIRO_OPERATOR_SOURCE);
}

void TCairoTarget::ApplyWorld() {
    const GpMatrix& m = FG->State.World;
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.M11, m.M12, m.M21, m.M22, m.Dx, m.Dy);
    cairo_matrix_t dev;
    double shift =
        (FG->State.PixelOffset == PixelOffsetModeHalf || FG->State.PixelOffset == PixelOffsetModeHighQuality)
            ? 0
            : -0.5;
    if (FG->State.Smoothing != SmoothingModeAntiAlias && FG->State.Smoothing != SmoothingModeHighQuality)
        shift = 0;
    cairo_matrix_init_translate(&dev, FOx - FX + shift, FOy - FY + shift);
    cairo_matrix_t r;
    cairo_matrix_multiply(&r, &cm, &dev);
    cairo_set_matrix(FCr, &r);
}

TCairoTarget::~TCairoTarget() {
    if (!FSurface) return;
    if (FCr) cairo_destroy(FCr);
    cairo_surface_flush(FSurface);
    auto* data = cairo_image_surface_get_data(FSurface);
    int stride = cairo_image_surface_get_stride(FSurface);
    if (FG->Image) {
        TGpFrame& f = FG->Image->Cur();
        for (int y = 0; y < FH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < FW; ++x) {
                uint32_t p = row[x], a = p >> 24;
                ARGB c = 0;
                if (a)
                    c = (a << 24) | (std::min(255u, (((p >> 16) & 0xFF) * 255 + a / 2) / a) << 16) |
                        (std::min(255u, (((p >> 8) & 0xFF) * 255 + a / 2) / a) << 8) |
                        std::min(255u, ((p & 0xFF) * 255 + a / 2) / a);
                if (!(FG->Image->Format & PixelFormatAlpha)) c |= 0xFF000000;
                f.Argb[static_cast<size_t>(FY + y) * f.W + FX + x] = c;
            }
        }
    } else {
        TDrawTarget t(FG->DC, TTargetAccess::Write);
        for (int y = 0; y < FH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            uint32_t* dst = t.Row(FY + y) + FX;
            for (int x = 0; x < FW; ++x)
                dst[x] = (dst[x] & 0xFF000000) | (row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(FSurface);
}
