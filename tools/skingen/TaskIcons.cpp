// The task list's row icons, 16 x 16 line glyphs in one strip: DVD folder, DVD title, DVD
// chapter, video, (unused), clip, format group, other format, merge, sound.
#include <cairo.h>

#include <cmath>

#include "../CairoImage.h"
#include "SkinPalette.h"

namespace {
using namespace palette;

void Color(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

void Disc(cairo_t* cr, double x) {
    cairo_arc(cr, x + 8, 8, 6.25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, x + 8, 8, 1.75, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void Film(cairo_t* cr, double x) {
    RoundRect(cr, x + 1.75, 2.75, 12.5, 10.5, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 6.5, 5.5);
    cairo_line_to(cr, x + 10.5, 8);
    cairo_line_to(cr, x + 6.5, 10.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Cards stacked towards the bottom right, the front one last.
void Layers(cairo_t* cr, double x, int count) {
    for (int i = 0; i < count; ++i) {
        double o = i * 2.5;
        RoundRect(cr, x + 1.75 + o, 1.75 + o, 9, 7.5, 1.5);
        cairo_save(cr);
        Color(cr, White);
        cairo_fill_preserve(cr);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
}
} // namespace

void TaskIcons(TImage& im) {
    cairo_t* cr = im.Cr;
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < 10; ++i) {
        double x = i * 16;
        Color(cr, i == 8 || i == 6 || i == 7 ? Accent : TextSecondary);
        switch (i) {
        case 0: // a folder holding a disc
            cairo_move_to(cr, x + 1.75, 13.25);
            cairo_line_to(cr, x + 1.75, 3.25);
            cairo_line_to(cr, x + 6, 3.25);
            cairo_line_to(cr, x + 7.5, 5);
            cairo_line_to(cr, x + 14.25, 5);
            cairo_line_to(cr, x + 14.25, 13.25);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_arc(cr, x + 8, 9.25, 2.25, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case 1: // a whole title: a disc
            Disc(cr, x);
            break;
        case 2: // a chapter: a disc's quarter marked
            Disc(cr, x);
            cairo_move_to(cr, x + 8, 1.75);
            cairo_line_to(cr, x + 8, 6.25);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 8, 8);
            cairo_arc(cr, x + 8, 8, 6.25, -M_PI / 2, 0);
            cairo_close_path(cr);
            Color(cr, TextSecondary, 0.35);
            cairo_fill(cr);
            break;
        case 3: // video
        case 4:
            if (i == 4) Color(cr, TextSecondary, 0.5);
            Film(cr, x);
            break;
        case 5: // a clip: scissors
            cairo_arc(cr, x + 4.5, 11.5, 2.25, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, x + 11.5, 11.5, 2.25, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 6, 9.75);
            cairo_line_to(cr, x + 12.5, 2);
            cairo_move_to(cr, x + 10, 9.75);
            cairo_line_to(cr, x + 3.5, 2);
            cairo_stroke(cr);
            break;
        case 6: // a group of formats: stacked cards
            Layers(cr, x, 3);
            break;
        case 7: // another format of the same source
            Layers(cr, x, 2);
            break;
        case 8: // a merge: two lines joined into one
            cairo_move_to(cr, x + 2, 3);
            cairo_curve_to(cr, x + 7, 3, x + 7, 8, x + 10, 8);
            cairo_move_to(cr, x + 2, 13);
            cairo_curve_to(cr, x + 7, 13, x + 7, 8, x + 10, 8);
            cairo_line_to(cr, x + 14, 8);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 11.5, 5.5);
            cairo_line_to(cr, x + 14, 8);
            cairo_line_to(cr, x + 11.5, 10.5);
            cairo_stroke(cr);
            break;
        case 9: // sound: a note
            cairo_move_to(cr, x + 6.5, 12);
            cairo_line_to(cr, x + 6.5, 2.75);
            cairo_line_to(cr, x + 13, 1.75);
            cairo_line_to(cr, x + 13, 10.5);
            cairo_stroke(cr);
            cairo_arc(cr, x + 4.5, 12, 2.25, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, x + 11, 10.5, 2.25, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
    }
}
