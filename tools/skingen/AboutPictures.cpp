// The about box's banner: the program's name beside a play mark on a calm accent gradient.
#include <cairo.h>

#include <cmath>

#include "../CairoImage.h"
#include "SkinPalette.h"

namespace {
void Rgb(cairo_pattern_t* p, double at, TSkinRGB c) {
    cairo_pattern_add_color_stop_rgb(p, at, c.R / 255.0, c.G / 255.0, c.B / 255.0);
}
void Color(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}
} // namespace

void AboutBanner(TImage& im) {
    using namespace palette;
    cairo_t* cr = im.Cr;
    const double w = cairo_image_surface_get_width(im.Surface),
                 h = cairo_image_surface_get_height(im.Surface);
    cairo_pattern_t* back = cairo_pattern_create_linear(0, 0, w, h);
    Rgb(back, 0, Accent);
    Rgb(back, 1, AccentPressed);
    cairo_set_source(cr, back);
    cairo_paint(cr);
    cairo_pattern_destroy(back);

    // A film frame with a play mark, line drawn as the skin's glyphs.
    const double x = 24, y = 20, s = 56;
    Color(cr, White, 0.18);
    RoundRect(cr, x, y, s, s, 12);
    cairo_fill(cr);
    Color(cr, White);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + 22, y + 16);
    cairo_line_to(cr, x + 42, y + 28);
    cairo_line_to(cr, x + 22, y + 40);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 24);
    cairo_move_to(cr, x + s + 18, y + 30);
    cairo_show_text(cr, "Video Converter");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    Color(cr, White, 0.85);
    cairo_move_to(cr, x + s + 19, y + 50);
    cairo_show_text(cr, "Convert your videos for every screen");
}
