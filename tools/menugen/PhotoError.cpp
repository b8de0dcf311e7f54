#include "PhotoError.h"

#include "../CairoImage.h"

namespace {

void Rgb(cairo_t* cr, unsigned v) {
    cairo_set_source_rgb(cr, ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0);
}

} // namespace

bool WritePhotoError(const std::filesystem::path& Path) {
    TImage img(64, 64);
    cairo_t* cr = img.Cr;
    // The picture: a pale sheet with a hill and a sun, in greys.
    RoundRect(cr, 6, 10, 48, 40, 4);
    Rgb(cr, 0xF2F3F5);
    cairo_fill_preserve(cr);
    Rgb(cr, 0x8A9099);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 9, 46);
    cairo_line_to(cr, 24, 28);
    cairo_line_to(cr, 33, 38);
    cairo_line_to(cr, 40, 31);
    cairo_line_to(cr, 51, 46);
    cairo_close_path(cr);
    Rgb(cr, 0xA9AEB6);
    cairo_fill(cr);
    cairo_arc(cr, 41, 20, 4.5, 0, 2 * M_PI);
    Rgb(cr, 0xC3C7CD);
    cairo_fill(cr);
    // The badge: a red disc with a white cross, over the lower right corner.
    cairo_arc(cr, 47, 47, 12, 0, 2 * M_PI);
    Rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    cairo_arc(cr, 47, 47, 10, 0, 2 * M_PI);
    Rgb(cr, 0xD23B2F);
    cairo_fill(cr);
    Rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 42, 42);
    cairo_line_to(cr, 52, 52);
    cairo_move_to(cr, 52, 42);
    cairo_line_to(cr, 42, 52);
    cairo_stroke(cr);
    return img.Save(Path);
}
