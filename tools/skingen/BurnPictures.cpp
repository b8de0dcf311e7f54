// The file-list tool window's button glyphs (burn to DVD, copy to a device), 16 x 16 line
// glyphs in the four looks (normal, hot, down, disabled), one row each: add folder, remove,
// clear, burn, move up, move down. Its add glyph is the main window's.
#include <cmath>

#include "GlyphDrawing.h"

namespace {
using namespace glyphs;

void AddFolderGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // A folder with a plus on it.
    Pen(cr, c);
    cairo_move_to(cr, x + 1.75, y + 12.25);
    cairo_line_to(cr, x + 1.75, y + 3.25);
    cairo_line_to(cr, x + 5.75, y + 3.25);
    cairo_line_to(cr, x + 7.25, y + 4.75);
    cairo_line_to(cr, x + 14.25, y + 4.75);
    cairo_line_to(cr, x + 14.25, y + 12.25);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 8, y + 6.75);
    cairo_line_to(cr, x + 8, y + 10.75);
    cairo_move_to(cr, x + 6, y + 8.75);
    cairo_line_to(cr, x + 10, y + 8.75);
    cairo_stroke(cr);
}

void RemoveGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // The add glyph's film frame with a minus.
    Pen(cr, c);
    RoundRect(cr, x + 1.75, y + 2.75, 12.5, 10.5, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 5.5, y + 8);
    cairo_line_to(cr, x + 10.5, y + 8);
    cairo_stroke(cr);
}

void ClearGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // A waste bin.
    Pen(cr, c);
    cairo_move_to(cr, x + 2.5, y + 4.25);
    cairo_line_to(cr, x + 13.5, y + 4.25);
    cairo_move_to(cr, x + 6, y + 4.25);
    cairo_line_to(cr, x + 6.5, y + 2.25);
    cairo_line_to(cr, x + 9.5, y + 2.25);
    cairo_line_to(cr, x + 10, y + 4.25);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 4, y + 4.25);
    cairo_line_to(cr, x + 4.75, y + 13.75);
    cairo_line_to(cr, x + 11.25, y + 13.75);
    cairo_line_to(cr, x + 12, y + 4.25);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 6.75, y + 7);
    cairo_line_to(cr, x + 6.75, y + 11);
    cairo_move_to(cr, x + 9.25, y + 7);
    cairo_line_to(cr, x + 9.25, y + 11);
    cairo_stroke(cr);
}

void BurnGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // A disc.
    Pen(cr, c);
    cairo_arc(cr, x + 8, y + 8, 6.25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, x + 8, y + 8, 1.75, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void ArrowGlyph(cairo_t* cr, double x, double y, TSkinRGB c, bool Up) {
    // A shaft with its head at the top (up) or the bottom (down).
    Pen(cr, c);
    const double tip = Up ? 2.5 : 13.5, tail = Up ? 13.5 : 2.5, head = Up ? 4.5 : -4.5;
    cairo_move_to(cr, x + 8, y + tail);
    cairo_line_to(cr, x + 8, y + tip);
    cairo_move_to(cr, x + 3.5, y + tip + head);
    cairo_line_to(cr, x + 8, y + tip);
    cairo_line_to(cr, x + 12.5, y + tip + head);
    cairo_stroke(cr);
}

void UpGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    ArrowGlyph(cr, x, y, c, true);
}

void DownGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    ArrowGlyph(cr, x, y, c, false);
}

using TGlyph = void (*)(cairo_t*, double, double, TSkinRGB);
// Parts 9 to 14 of the window's skin item, in this order.
const TGlyph BurnGlyphs[] = {AddFolderGlyph, RemoveGlyph, ClearGlyph, BurnGlyph, UpGlyph, DownGlyph};
} // namespace

void BurnFormGlyphs(TImage& im) {
    for (size_t g = 0; g < std::size(BurnGlyphs); ++g)
        for (int s = 0; s < 4; ++s)
            BurnGlyphs[g](im.Cr, s * 16.0, g * 16.0, Ink[s]);
}
