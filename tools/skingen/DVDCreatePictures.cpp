// The DVD window's pictures, one strip "DVDCreate.png": the glyphs of its font and music buttons
// (16 x 16 in the four looks: font, play, stop), the frame of its step pages, the frame behind
// its menu preview, and the tabs under the preview (tabs at the bottom: the selected one marked
// at its top edge, toward its page).
#include <cmath>

#include "GlyphDrawing.h"

namespace {
using namespace glyphs;
using namespace palette;

void FontGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // A capital A.
    Pen(cr, c);
    cairo_move_to(cr, x + 3, y + 13.25);
    cairo_line_to(cr, x + 8, y + 2.5);
    cairo_line_to(cr, x + 13, y + 13.25);
    cairo_move_to(cr, x + 5.1, y + 9.25);
    cairo_line_to(cr, x + 10.9, y + 9.25);
    cairo_stroke(cr);
}

void PlayGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Color(cr, c);
    cairo_move_to(cr, x + 4.5, y + 2.5);
    cairo_line_to(cr, x + 13, y + 8);
    cairo_line_to(cr, x + 4.5, y + 13.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void StopGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Fill(cr, x + 3.5, y + 3.5, 9, 9, 1.5, c);
}

using TGlyph = void (*)(cairo_t*, double, double, TSkinRGB);
// Parts 10, 11 and 12 of the window's skin item.
const TGlyph DVDGlyphs[] = {FontGlyph, PlayGlyph, StopGlyph};
} // namespace

void DVDCreatePictures(TImage& im) {
    cairo_t* cr = im.Cr;
    for (size_t g = 0; g < std::size(DVDGlyphs); ++g)
        for (int s = 0; s < 4; ++s)
            DVDGlyphs[g](cr, s * 16.0, g * 16.0, Ink[s]);
    // The step pages' frame and the preview's frame, 16 x 16 nine-grids.
    Box(cr, 64, 0, 16, 16, 6, Panel, Border);
    Box(cr, 64, 16, 16, 16, 4, WindowBack, BorderStrong);
    // Tabs at the bottom, 16 x 28: normal, hot, selected; and their page's frame.
    Fill(cr, 0, 48, 16, 28, 0, Panel);
    Fill(cr, 16, 48, 16, 28, 0, RowHover);
    Fill(cr, 32, 48, 16, 28, 0, Panel);
    Fill(cr, 32, 48, 16, 2, 0, Accent);
    Box(cr, 48, 48, 16, 16, 0, Panel, Border);
}
