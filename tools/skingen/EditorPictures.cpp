// The editors' player-row buttons, 28 x 28 cells in four states (normal, hot, down, disabled),
// one row each: rotate, mirror left-right, mirror upside down, clip start, clip end, play the
// clip. Below them the glyphs of the watermark's browse buttons, 14 x 14 in the same four
// states: a picture (choose a picture file) and a letter (choose the text's font).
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

void Back(cairo_t* cr, double x, double y, int state) {
    if (state != 1 && state != 2) return;
    cairo_arc(cr, x + 14, y + 14, 13, 0, 2 * M_PI);
    Color(cr, state == 1 ? CaptionHover : CaptionPressed);
    cairo_fill(cr);
}

void Arrow(cairo_t* cr, double x, double y, double dx, double dy) {
    // A small filled head at (x, y) pointing along (dx, dy).
    const double l = std::hypot(dx, dy), ux = dx / l, uy = dy / l;
    cairo_move_to(cr, x + ux * 3, y + uy * 3);
    cairo_line_to(cr, x - uy * 3 - ux * 2, y + ux * 3 - uy * 2);
    cairo_line_to(cr, x + uy * 3 - ux * 2, y - ux * 3 - uy * 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Rotate(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Pen(cr, c);
    cairo_arc(cr, cx, cy, 6, -M_PI * 0.9, M_PI * 0.6);
    cairo_stroke(cr);
    Color(cr, c);
    Arrow(cr, cx + 6 * std::cos(M_PI * 0.6), cy + 6 * std::sin(M_PI * 0.6), -1, 0.2);
}

void Mirror(cairo_t* cr, double cx, double cy, TSkinRGB c, bool Vertical) {
    Pen(cr, c);
    auto at = [&](double a, double b) {
        if (Vertical)
            cairo_line_to(cr, cx + b, cy + a);
        else
            cairo_line_to(cr, cx + a, cy + b);
    };
    cairo_new_path(cr);
    at(-2, -6), at(-7, 5), at(-2, 5);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_new_path(cr);
    at(2, -6), at(7, 5), at(2, 5);
    cairo_close_path(cr);
    Color(cr, c);
    cairo_fill(cr);
    cairo_set_dash(cr, (const double[]){1.5, 2}, 2, 0);
    Pen(cr, c, 1);
    cairo_new_path(cr);
    at(0, -8), at(0, 8);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void Bracket(cairo_t* cr, double cx, double cy, TSkinRGB c, bool End) {
    // The bracket stands at the range's end, the arrow points into the range.
    const double d = End ? -1 : 1, bx = cx - 5 * d;
    Pen(cr, c, 2);
    cairo_move_to(cr, bx + 3 * d, cy - 7);
    cairo_line_to(cr, bx, cy - 7);
    cairo_line_to(cr, bx, cy + 7);
    cairo_line_to(cr, bx + 3 * d, cy + 7);
    cairo_stroke(cr);
    Color(cr, c);
    cairo_move_to(cr, cx, cy - 4);
    cairo_line_to(cr, cx + 5 * d, cy);
    cairo_line_to(cr, cx, cy + 4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void PlayRange(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Pen(cr, c, 2);
    cairo_move_to(cr, cx - 8, cy - 6);
    cairo_line_to(cr, cx - 8, cy + 6);
    cairo_move_to(cr, cx + 8, cy - 6);
    cairo_line_to(cr, cx + 8, cy + 6);
    cairo_stroke(cr);
    Color(cr, c);
    cairo_move_to(cr, cx - 3.5, cy - 5);
    cairo_line_to(cr, cx + 4.5, cy);
    cairo_line_to(cr, cx - 3.5, cy + 5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A framed landscape: a hill and a sun.
void PictureGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Pen(cr, c, 1);
    cairo_rectangle(cr, x + 1.5, y + 2.5, 11, 9);
    cairo_stroke(cr);
    Color(cr, c);
    cairo_move_to(cr, x + 2, y + 11);
    cairo_line_to(cr, x + 6, y + 6);
    cairo_line_to(cr, x + 8.5, y + 9);
    cairo_line_to(cr, x + 10, y + 7.5);
    cairo_line_to(cr, x + 12, y + 11);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, x + 10, y + 5, 1.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

// A capital A over a line: the font of the text.
void LetterGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Pen(cr, c, 1.5);
    cairo_move_to(cr, x + 3, y + 10);
    cairo_line_to(cr, x + 7, y + 1.5);
    cairo_line_to(cr, x + 11, y + 10);
    cairo_move_to(cr, x + 4.8, y + 6.8);
    cairo_line_to(cr, x + 9.2, y + 6.8);
    cairo_stroke(cr);
    Pen(cr, c, 1);
    cairo_move_to(cr, x + 1.5, y + 12.5);
    cairo_line_to(cr, x + 12.5, y + 12.5);
    cairo_stroke(cr);
}

// A plus: a new clip.
void Plus(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Pen(cr, c, 2);
    cairo_move_to(cr, cx - 6, cy);
    cairo_line_to(cr, cx + 6, cy);
    cairo_move_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx, cy + 6);
    cairo_stroke(cr);
}

// An arrow up or down over a bar: a row moved one place.
void MoveArrow(cairo_t* cr, double cx, double cy, TSkinRGB c, bool Down) {
    const double d = Down ? 1 : -1;
    Pen(cr, c, 2);
    cairo_move_to(cr, cx, cy - 5 * d);
    cairo_line_to(cr, cx, cy + 4 * d);
    cairo_stroke(cr);
    Color(cr, c);
    cairo_move_to(cr, cx - 5, cy + 1 * d);
    cairo_line_to(cr, cx, cy + 7 * d);
    cairo_line_to(cr, cx + 5, cy + 1 * d);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A cross in a 16-pixel square: a row removed.
void Cross(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Pen(cr, c, 1.6);
    cairo_move_to(cr, cx - 4, cy - 4);
    cairo_line_to(cr, cx + 4, cy + 4);
    cairo_move_to(cr, cx + 4, cy - 4);
    cairo_line_to(cr, cx - 4, cy + 4);
    cairo_stroke(cr);
}

const TSkinRGB Ink[4] = {Text, AccentHover, AccentPressed, TextDisabled};
} // namespace

// The browse glyphs' rows in EditorButtons.png.
constexpr int BrowseGlyphTop = 168;
// The clip list's tool rows in EditorButtons.png, then its rows' remove button.
constexpr int ClipToolsTop = 196;

void EditorButtons(TImage& im) {
    cairo_t* cr = im.Cr;
    for (int row = 0; row < 6; ++row)
        for (int s = 0; s < 4; ++s) {
            const double x = s * 28.0, y = row * 28.0, cx = x + 14, cy = y + 14;
            Back(cr, x, y, s);
            switch (row) {
            case 0:
                Rotate(cr, cx, cy, Ink[s]);
                break;
            case 1:
                Mirror(cr, cx, cy, Ink[s], false);
                break;
            case 2:
                Mirror(cr, cx, cy, Ink[s], true);
                break;
            case 3:
                Bracket(cr, cx, cy, Ink[s], false);
                break;
            case 4:
                Bracket(cr, cx, cy, Ink[s], true);
                break;
            case 5:
                PlayRange(cr, cx, cy, Ink[s]);
                break;
            }
        }
    // The clip list's tools, below the browse glyphs: new clip, move up, move down.
    for (int row = 0; row < 3; ++row)
        for (int s = 0; s < 4; ++s) {
            const double x = s * 28.0, y = ClipToolsTop + row * 28.0, cx = x + 14, cy = y + 14;
            Back(cr, x, y, s);
            if (row == 0)
                Plus(cr, cx, cy, Ink[s]);
            else
                MoveArrow(cr, cx, cy, Ink[s], row == 2);
        }
    // A clip row's remove button, 16 pixels a state.
    for (int s = 0; s < 4; ++s)
        Cross(cr, s * 16.0 + 8, ClipToolsTop + 3 * 28 + 8, Ink[s]);
    for (int s = 0; s < 4; ++s) {
        PictureGlyph(cr, s * 14.0, BrowseGlyphTop, Ink[s]);
        LetterGlyph(cr, s * 14.0, BrowseGlyphTop + 14, Ink[s]);
    }
}
