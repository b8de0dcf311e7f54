#pragma once
// Drawing basics the windows' picture files share: colours of the palette, pens for line
// glyphs, filled and bordered boxes, and the glyph inks of the four looks.
#include <cairo.h>

#include "../CairoImage.h"
#include "SkinPalette.h"

namespace glyphs {

inline void Color(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

// A line pen with round ends and joins.
inline void Pen(cairo_t* cr, TSkinRGB c, double Width = 1.5) {
    Color(cr, c);
    cairo_set_line_width(cr, Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

inline void Fill(cairo_t* cr, double x, double y, double w, double h, double r, TSkinRGB c, double a = 1.0) {
    RoundRect(cr, x, y, w, h, r);
    Color(cr, c, a);
    cairo_fill(cr);
}

// A filled rounded box with a 1-pixel border inside the cell (crisp on pixel centres).
inline void Box(cairo_t* cr, double x, double y, double w, double h, double r, TSkinRGB fill,
                TSkinRGB border) {
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    Color(cr, fill);
    cairo_fill_preserve(cr);
    Color(cr, border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Glyph colours for normal, hot, down and disabled, as the main window's tool glyphs.
inline constexpr TSkinRGB Ink[4] = {palette::TextSecondary, palette::Accent, palette::AccentPressed,
                                    palette::TextDisabled};

} // namespace glyphs
