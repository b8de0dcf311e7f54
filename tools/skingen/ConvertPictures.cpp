// The batch window's row icons, 16 x 16 line glyphs side by side: ready, four frames of the
// converting spinner, skipped, done, failed, and the DVD window's burn, image and folder stages.
#include <cairo.h>

#include <cmath>

#include "../CairoImage.h"
#include "SkinPalette.h"

namespace {
using namespace palette;

void Color(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

void Pen(cairo_t* cr, TSkinRGB c, double width = 1.5) {
    Color(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A clock face: waiting to start.
void Ready(cairo_t* cr, double x) {
    Pen(cr, TextSecondary);
    cairo_arc(cr, x + 8, 8, 5.75, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 8, 5);
    cairo_line_to(cr, x + 8, 8);
    cairo_line_to(cr, x + 10.5, 9.5);
    cairo_stroke(cr);
}

// A ring with a quarter arc in the accent, turned a quarter further each frame.
void Spinner(cairo_t* cr, double x, int frame) {
    Pen(cr, Track, 2);
    cairo_arc(cr, x + 8, 8, 5.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    Pen(cr, Accent, 2);
    double a = -M_PI / 2 + frame * M_PI / 2;
    cairo_arc(cr, x + 8, 8, 5.5, a, a + M_PI * 0.75);
    cairo_stroke(cr);
}

// A forward mark past a bar: left out.
void Skipped(cairo_t* cr, double x) {
    Pen(cr, TextDisabled);
    cairo_move_to(cr, x + 4, 4.5);
    cairo_line_to(cr, x + 9, 8);
    cairo_line_to(cr, x + 4, 11.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 12, 4.5);
    cairo_line_to(cr, x + 12, 11.5);
    cairo_stroke(cr);
}

void Badge(cairo_t* cr, double x, TSkinRGB c) {
    cairo_arc(cr, x + 8, 8, 7, 0, 2 * M_PI);
    Color(cr, c);
    cairo_fill(cr);
}

void Done(cairo_t* cr, double x) {
    Badge(cr, x, Success);
    Pen(cr, White, 1.75);
    cairo_move_to(cr, x + 4.75, 8.25);
    cairo_line_to(cr, x + 7, 10.5);
    cairo_line_to(cr, x + 11.25, 5.75);
    cairo_stroke(cr);
}

void Failed(cairo_t* cr, double x) {
    Badge(cr, x, Danger);
    Pen(cr, White, 1.75);
    cairo_move_to(cr, x + 5.5, 5.5);
    cairo_line_to(cr, x + 10.5, 10.5);
    cairo_move_to(cr, x + 10.5, 5.5);
    cairo_line_to(cr, x + 5.5, 10.5);
    cairo_stroke(cr);
}

// A disc: the burn stage.
void Disc(cairo_t* cr, double x) {
    Pen(cr, Accent);
    cairo_arc(cr, x + 8, 8, 6, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, x + 8, 8, 1.75, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// A file with a folded corner: the image stage.
void ImageFile(cairo_t* cr, double x) {
    Pen(cr, Accent);
    cairo_move_to(cr, x + 4, 2.5);
    cairo_line_to(cr, x + 9.5, 2.5);
    cairo_line_to(cr, x + 12.5, 5.5);
    cairo_line_to(cr, x + 12.5, 13.5);
    cairo_line_to(cr, x + 4, 13.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 9.5, 2.5);
    cairo_line_to(cr, x + 9.5, 5.5);
    cairo_line_to(cr, x + 12.5, 5.5);
    cairo_stroke(cr);
}

// A folder: the folder stage.
void Folder(cairo_t* cr, double x) {
    Pen(cr, Accent);
    cairo_move_to(cr, x + 2.5, 4);
    cairo_line_to(cr, x + 6.5, 4);
    cairo_line_to(cr, x + 8, 5.5);
    cairo_line_to(cr, x + 13.5, 5.5);
    cairo_line_to(cr, x + 13.5, 12.5);
    cairo_line_to(cr, x + 2.5, 12.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
}
} // namespace

void ConvertIcons(TImage& im) {
    cairo_t* cr = im.Cr;
    Ready(cr, 0);
    for (int f = 0; f < 4; ++f)
        Spinner(cr, 16.0 * (1 + f), f);
    Skipped(cr, 16 * 5);
    Done(cr, 16 * 6);
    Failed(cr, 16 * 7);
    Disc(cr, 16 * 8);
    ImageFile(cr, 16 * 9);
    Folder(cr, 16 * 10);
}
