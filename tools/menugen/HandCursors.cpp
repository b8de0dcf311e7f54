// The picture view's hands, 32 x 32 with the hot spot in the palm: white fingers and palm inside
// one dark outline (every piece is stroked wide in ink first, then filled white, so the pieces
// merge into one shape and the gaps between fingers stay as thin lines).
#include "HandCursors.h"

#include <vector>

#include "../CairoImage.h"
#include "DragCursors.h"

namespace {

void Rgb(cairo_t* cr, unsigned v) {
    cairo_set_source_rgb(cr, ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0);
}

constexpr unsigned Ink = 0x1F2328, White = 0xFFFFFF;
constexpr double Outline = 3;

// A finger: a round-capped stroke from (X1, Y1) to (X2, Y2), Width wide.
struct TFinger {
    double X1, Y1, X2, Y2, Width;
};

struct THand {
    double PalmX, PalmY, PalmW, PalmH, PalmR;
    std::vector<TFinger> Fingers;
};

std::vector<unsigned char> Draw(const THand& H) {
    TImage img(32, 32);
    cairo_t* cr = img.Cr;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        Rgb(cr, pass == 0 ? Ink : White);
        for (const TFinger& f : H.Fingers) {
            cairo_move_to(cr, f.X1, f.Y1);
            cairo_line_to(cr, f.X2, f.Y2);
            cairo_set_line_width(cr, f.Width + (pass == 0 ? Outline : 0));
            cairo_stroke(cr);
        }
        RoundRect(cr, H.PalmX, H.PalmY, H.PalmW, H.PalmH, H.PalmR);
        if (pass == 0) {
            cairo_set_line_width(cr, Outline);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    return img.Png();
}

// Four fingers spread upwards and the thumb out to the left.
std::vector<unsigned char> OpenHand() {
    return Draw({10,
                 14,
                 15,
                 14,
                 5,
                 {{12, 17, 12, 7, 3.4},
                  {16.2, 17, 16.2, 5, 3.4},
                  {20.4, 17, 20.4, 7, 3.4},
                  {24.2, 18, 24.2, 11, 3},
                  {11, 23, 5.5, 16, 3.4}}});
}

// The same hand gripping: the fingers curled down to a row of knuckles, the thumb tucked in.
std::vector<unsigned char> ClosedHand() {
    return Draw({9,
                 13,
                 16,
                 14,
                 5,
                 {{11.5, 15, 11.5, 12, 3.4},
                  {15.7, 15, 15.7, 11, 3.4},
                  {19.9, 15, 19.9, 11, 3.4},
                  {23.7, 15, 23.7, 12.5, 3},
                  {10, 21, 8, 17.5, 3.4}}});
}

} // namespace

bool WriteImageCursors(const std::filesystem::path& Folder) {
    return WriteCursorFile(Folder / "ImageHandleUp.cur", OpenHand(), 17, 18) &&
           WriteCursorFile(Folder / "ImageHandleDown.cur", ClosedHand(), 17, 18);
}
