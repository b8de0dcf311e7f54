// The list views' drag cursors, 32 x 32: an arrow carrying a stack of rows, and round badges
// with a chevron for scrolling while a drag rests near an edge. White outlines keep them
// readable on dark and light rows alike.
#include "DragCursors.h"

#include <cmath>

#include "../CairoImage.h"

namespace {

void Rgb(cairo_t* cr, unsigned v) {
    cairo_set_source_rgb(cr, ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0);
}

constexpr unsigned Ink = 0x1F2328, Accent = 0x2F6FEB, White = 0xFFFFFF;

// The standard arrow with two row cards below and right of its tip; the hot spot is the tip.
std::vector<unsigned char> MultiDrag() {
    TImage img(32, 32);
    cairo_t* cr = img.Cr;
    for (int k = 1; k >= 0; --k) {
        RoundRect(cr, 11 + 3 * k, 15 + 3 * k, 16, 11, 2);
        Rgb(cr, White);
        cairo_fill_preserve(cr);
        Rgb(cr, k ? Ink : Accent);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, 14, 19.5);
    cairo_line_to(cr, 23, 19.5);
    cairo_move_to(cr, 14, 22.5);
    cairo_line_to(cr, 20, 22.5);
    Rgb(cr, Accent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 1, 17);
    cairo_line_to(cr, 5, 13);
    cairo_line_to(cr, 8, 19);
    cairo_line_to(cr, 10.5, 18);
    cairo_line_to(cr, 7.5, 12);
    cairo_line_to(cr, 12.5, 12);
    cairo_close_path(cr);
    Rgb(cr, Ink);
    cairo_fill_preserve(cr);
    Rgb(cr, White);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return img.Png();
}

// A round badge with a chevron pointing at Angle (0 = up, clockwise in quarter turns).
std::vector<unsigned char> ScrollArrow(int Quarter) {
    TImage img(32, 32);
    cairo_t* cr = img.Cr;
    cairo_arc(cr, 16, 16, 11, 0, 2 * M_PI);
    Rgb(cr, White);
    cairo_fill_preserve(cr);
    Rgb(cr, Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_translate(cr, 16, 16);
    cairo_rotate(cr, Quarter * M_PI / 2);
    cairo_move_to(cr, -5, 2.5);
    cairo_line_to(cr, 0, -2.5);
    cairo_line_to(cr, 5, 2.5);
    Rgb(cr, Accent);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    return img.Png();
}

} // namespace

bool WriteListViewCursors(const std::filesystem::path& Folder) {
    return WriteCursorFile(Folder / "DragMultiIcon.cur", MultiDrag(), 1, 1) &&
           WriteCursorFile(Folder / "AutoScrollUp.cur", ScrollArrow(0)) &&
           WriteCursorFile(Folder / "AutoScrollRight.cur", ScrollArrow(1)) &&
           WriteCursorFile(Folder / "AutoScrollDown.cur", ScrollArrow(2)) &&
           WriteCursorFile(Folder / "AutoScrollLeft.cur", ScrollArrow(3));
}
