#include "SplashPicture.h"

#include <cmath>

#include "SkinPalette.h"

namespace {
using namespace palette;

void Source(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

// The mark: a rounded film frame with a play triangle, in line strokes.
void Mark(cairo_t* cr, double x, double y, double s) {
    Source(cr, White);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    RoundRect(cr, x + 1.5, y + 1.5, s - 3, s - 3, s / 5);
    cairo_stroke(cr);
    double cx = x + s / 2 + s / 20, cy = y + s / 2, h = s / 4;
    cairo_move_to(cr, cx - h * 0.8, cy - h);
    cairo_line_to(cr, cx + h, cy);
    cairo_line_to(cr, cx - h * 0.8, cy + h);
    cairo_close_path(cr);
    cairo_fill(cr);
}
} // namespace

void SplashPicture(TImage& Im) {
    cairo_t* cr = Im.Cr;
    const double w = SplashWidth, h = SplashHeight, banner = 128;
    Source(cr, WindowBack);
    cairo_paint(cr);
    // The banner: the accent, darkening slightly to the right, with two faint arcs for depth.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, banner);
    cairo_pattern_add_color_stop_rgb(g, 0, Accent.R / 255.0, Accent.G / 255.0, Accent.B / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, AccentHover.R / 255.0, AccentHover.G / 255.0,
                                     AccentHover.B / 255.0);
    cairo_rectangle(cr, 0, 0, w, banner);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, banner);
    cairo_clip(cr);
    Source(cr, White, 0.07);
    cairo_arc(cr, w - 40, banner + 30, 150, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, w - 10, banner + 60, 110, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    // Mark and name, left in the banner.
    Mark(cr, 28, 40, 48);
    Source(cr, White);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 24);
    cairo_move_to(cr, 92, 73);
    cairo_show_text(cr, "Video Converter");
    // The window's 1 px border.
    Source(cr, BorderStrong);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}
