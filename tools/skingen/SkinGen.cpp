// Draws the Default skin's pictures: every control look as a strip of states, the window frame
// and its caption buttons, scroll-bar parts and the message icons. Deterministic: the same
// source gives the same files. Usage: skingen <output folder>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "../CairoImage.h"
#include "MainFormPictures.h"
#include "ProfilePictures.h"
#include "SkinPalette.h"
#include "SplashPicture.h"

void AboutBanner(TImage& im);       // AboutPictures.cpp
void ConvertIcons(TImage& im);      // ConvertPictures.cpp
void TaskIcons(TImage& im);         // TaskIcons.cpp
void EditorButtons(TImage& im);     // EditorPictures.cpp
void BurnFormGlyphs(TImage& im);    // BurnPictures.cpp
void DVDCreatePictures(TImage& im); // DVDCreatePictures.cpp

namespace {
using namespace palette;

void SetColor(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

// A filled rounded box with a 1-pixel border inside the cell (crisp: the stroke sits on pixel centres).
void Box(cairo_t* cr, double x, double y, double w, double h, double r, TSkinRGB fill, TSkinRGB border,
         double alpha = 1.0) {
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    SetColor(cr, fill, alpha);
    cairo_fill_preserve(cr);
    SetColor(cr, border, alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Fill(cairo_t* cr, double x, double y, double w, double h, double r, TSkinRGB c, double alpha = 1.0) {
    RoundRect(cr, x, y, w, h, r);
    SetColor(cr, c, alpha);
    cairo_fill(cr);
}

enum TDir { Down, Up, Left, Right };
// A line chevron centred in a cell of size s.
void Chevron(cairo_t* cr, double cx, double cy, double s, TDir d, TSkinRGB c, double width = 1.5) {
    double h = s / 2, q = s / 4;
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (d) {
    case Down:
        cairo_move_to(cr, cx - h, cy - q);
        cairo_line_to(cr, cx, cy + q);
        cairo_line_to(cr, cx + h, cy - q);
        break;
    case Up:
        cairo_move_to(cr, cx - h, cy + q);
        cairo_line_to(cr, cx, cy - q);
        cairo_line_to(cr, cx + h, cy + q);
        break;
    case Left:
        cairo_move_to(cr, cx + q, cy - h);
        cairo_line_to(cr, cx - q, cy);
        cairo_line_to(cr, cx + q, cy + h);
        break;
    case Right:
        cairo_move_to(cr, cx - q, cy - h);
        cairo_line_to(cr, cx + q, cy);
        cairo_line_to(cr, cx - q, cy + h);
        break;
    }
    SetColor(cr, c);
    cairo_stroke(cr);
}

const TSkinRGB GlyphColors[4] = {TextSecondary, Text, Text, TextDisabled};

// Push button: normal, hot, down, disabled, focused or default (filled with the accent).
void Button(TImage& im) {
    cairo_t* cr = im.Cr;
    Box(cr, 0, 0, 16, 28, 4, Panel, Border);
    Box(cr, 16, 0, 16, 28, 4, RowHover, BorderStrong);
    Box(cr, 32, 0, 16, 28, 4, Pressed, BorderStrong);
    Box(cr, 48, 0, 16, 28, 4, WindowBack, BorderDisabled);
    Box(cr, 64, 0, 16, 28, 4, Accent, AccentPressed);
}

// Edit frames: normal, hot, down, disabled, focused (accent border).
void Edit(TImage& im) {
    cairo_t* cr = im.Cr;
    Box(cr, 0, 0, 12, 26, 3, Panel, Border);
    Box(cr, 12, 0, 12, 26, 3, Panel, BorderStrong);
    Box(cr, 24, 0, 12, 26, 3, Panel, Accent);
    Box(cr, 36, 0, 12, 26, 3, WindowBack, BorderDisabled);
    Box(cr, 48, 0, 12, 26, 3, Panel, Accent);
}

// Group box frame: a rounded 1-pixel border around an empty middle (stretched as a nine-grid).
void GroupBox(TImage& im) {
    cairo_t* cr = im.Cr;
    RoundRect(cr, 0.5, 0.5, 15, 15, 4);
    SetColor(cr, Border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Buttons inside edits (20 x 24, and 20 x 12 halves for spin arrows) and their glyphs (10 x 10:
// drop-down, up, more, browse).
void EditButtons(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB backs[4] = {Panel, RowHover, Pressed, Panel};
    const double alphas[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        if (alphas[i] > 0) Fill(cr, i * 20 + 1, 1, 18, 22, 2, backs[i]);
        if (alphas[i] > 0) Fill(cr, i * 20 + 1, 24 + 1, 18, 10, 2, backs[i]);
    }
    for (int i = 0; i < 4; ++i) {
        double x = i * 10 + 5;
        Chevron(cr, x, 36 + 5, 8, Down, GlyphColors[i]);
        Chevron(cr, x, 46 + 5, 8, Up, GlyphColors[i]);
        SetColor(cr, GlyphColors[i]);
        for (int d = 0; d < 3; ++d) {
            cairo_arc(cr, i * 10 + 2 + d * 3, 56 + 5, 1, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // A folder, for the fields that browse for a file or a folder.
        const double fx = i * 10, fy = 66;
        cairo_move_to(cr, fx + 1, fy + 8.5);
        cairo_line_to(cr, fx + 1, fy + 1.5);
        cairo_line_to(cr, fx + 4, fy + 1.5);
        cairo_line_to(cr, fx + 5, fy + 2.75);
        cairo_line_to(cr, fx + 9, fy + 2.75);
        cairo_line_to(cr, fx + 9, fy + 8.5);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 1.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// Check boxes (rows 0 and 1: ticked and not) and radio buttons (rows 2 and 3), 14 x 14.
void Checks(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB ticked[4] = {Accent, AccentHover, AccentPressed, TextDisabled};
    const TSkinRGB empty[4] = {BorderStrong, ThumbHover, ThumbPressed, BorderDisabled};
    const TSkinRGB emptyFill[4] = {Panel, RowHover, Pressed, WindowBack};
    for (int i = 0; i < 4; ++i) {
        double x = i * 14;
        Box(cr, x, 0, 14, 14, 3, ticked[i], ticked[i]);
        cairo_set_line_width(cr, 1.75);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, x + 3.5, 7.2);
        cairo_line_to(cr, x + 6, 9.8);
        cairo_line_to(cr, x + 10.5, 4.5);
        SetColor(cr, White);
        cairo_stroke(cr);
        Box(cr, x, 14, 14, 14, 3, emptyFill[i], empty[i]);
        cairo_arc(cr, x + 7, 28 + 7, 6.5, 0, 2 * M_PI);
        SetColor(cr, ticked[i]);
        cairo_fill(cr);
        cairo_arc(cr, x + 7, 28 + 7, 2.5, 0, 2 * M_PI);
        SetColor(cr, White);
        cairo_fill(cr);
        cairo_arc(cr, x + 7, 42 + 7, 6.5, 0, 2 * M_PI);
        SetColor(cr, emptyFill[i]);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColor(cr, empty[i]);
        cairo_stroke(cr);
    }
}

// Progress: the empty track and the accent fill, 8 px high in a 16 px cell.
void Progress(TImage& im) {
    Fill(im.Cr, 0, 4, 16, 8, 4, Track);
    Fill(im.Cr, 16, 4, 16, 8, 4, Accent);
}

// Video track bar: track (empty, filled) 16 x 12, slider 14 x 14 (four looks), cut marks 8 x 14.
void TrackBar(TImage& im) {
    cairo_t* cr = im.Cr;
    Fill(cr, 0, 4, 16, 4, 2, Track);
    Fill(cr, 16, 4, 16, 4, 2, Accent);
    const TSkinRGB rims[4] = {Accent, AccentHover, AccentPressed, BorderStrong};
    for (int i = 0; i < 4; ++i) {
        cairo_arc(cr, i * 14 + 7, 12 + 7, 5.75, 0, 2 * M_PI); // the rim stays inside the 14 px cell
        SetColor(cr, White);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, rims[i]);
        cairo_stroke(cr);
    }
    Fill(cr, 0, 26, 3, 14, 1, Accent);
    Fill(cr, 8 + 5, 26, 3, 14, 1, Accent);
    for (int m = 0; m < 2; ++m) {
        double x = m ? 8 + 5 : 0;
        cairo_move_to(cr, x + (m ? 3 : 0), 26);
        cairo_line_to(cr, m ? x - 4 : x + 7, 26);
        cairo_line_to(cr, x + (m ? 3 : 0), 31);
        cairo_close_path(cr);
        SetColor(cr, Accent);
        cairo_fill(cr);
    }
}

// Disc gauge: used, (unused), over the capacity, background; 16 x 16.
void Gauge(TImage& im) {
    Fill(im.Cr, 0, 0, 16, 16, 3, Accent);
    Fill(im.Cr, 32, 0, 16, 16, 3, Amber);
    Fill(im.Cr, 48, 0, 16, 16, 3, Track);
}

// Tabs (normal, hot, selected with its underline), 16 x 28, and the page frame 16 x 16.
void Tabs(TImage& im) {
    cairo_t* cr = im.Cr;
    Fill(cr, 16, 0, 16, 28, 0, RowHover);
    Fill(cr, 32, 0, 16, 28, 0, Panel);
    Fill(cr, 32, 26, 16, 2, 0, Accent);
    Box(cr, 48, 0, 16, 16, 0, Panel, Border);
}

// Column header: normal, hot, down, 8 x 28, with a bottom border and a separator on the right.
void Header(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB backs[3] = {Panel, RowHover, Pressed};
    for (int i = 0; i < 3; ++i) {
        Fill(cr, i * 8, 0, 8, 28, 0, backs[i]);
        Fill(cr, i * 8, 27, 8, 1, 0, Border);
        Fill(cr, i * 8 + 7, 6, 1, 16, 0, Border);
    }
}

// The window frame, inactive and active, 24 x 48: a 1 px border around the window's colour.
void Frame(TImage& im) {
    cairo_t* cr = im.Cr;
    Box(cr, 0, 0, 24, 48, 0, WindowBack, BorderStrong);
    Box(cr, 24, 0, 24, 48, 0, WindowBack, ThumbPressed);
}

// Caption buttons 46 x 32 (close, maximise, restore, minimise; four looks each), 10 px glyphs.
void Caption(TImage& im) {
    cairo_t* cr = im.Cr;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4; ++i) {
            double x = i * 46, y = row * 32;
            bool close = row == 0;
            if (i == 1) Fill(cr, x, y, 46, 32, 0, close ? Danger : CaptionHover);
            if (i == 2) Fill(cr, x, y, 46, 32, 0, close ? DangerPressed : CaptionPressed);
            TSkinRGB g = i == 3 ? TextDisabled : (close && (i == 1 || i == 2)) ? White : Text;
            SetColor(cr, g);
            cairo_set_line_width(cr, 1);
            double cx = x + 18, cy = y + 11;
            switch (row) {
            case 0:
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx + 10, cy + 10);
                cairo_move_to(cr, cx + 10, cy);
                cairo_line_to(cr, cx, cy + 10);
                break;
            case 1:
                cairo_rectangle(cr, cx + 0.5, cy + 0.5, 9, 9);
                break;
            case 2:
                cairo_rectangle(cr, cx + 0.5, cy + 2.5, 7, 7);
                cairo_move_to(cr, cx + 2.5, cy + 2.5);
                cairo_line_to(cr, cx + 2.5, cy + 0.5);
                cairo_line_to(cr, cx + 9.5, cy + 0.5);
                cairo_line_to(cr, cx + 9.5, cy + 7.5);
                cairo_line_to(cr, cx + 7.5, cy + 7.5);
                break;
            case 3:
                cairo_move_to(cr, cx, cy + 5.5);
                cairo_line_to(cr, cx + 10, cy + 5.5);
                break;
            }
            cairo_stroke(cr);
        }
}

// Scroll bars (12 px): arrow buttons, thumbs, tracks and arrow glyphs; the size grip.
void ScrollBar(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB thumbs[4] = {Thumb, ThumbHover, ThumbPressed, Track};
    for (int i = 0; i < 4; ++i) {
        if (i == 1) Fill(cr, i * 12, 0, 12, 12, 2, CaptionHover);
        if (i == 2) Fill(cr, i * 12, 0, 12, 12, 2, CaptionPressed);
        Fill(cr, i * 16 + 1, 12 + 2, 14, 8, 4, thumbs[i]); // horizontal thumb 16 x 12
        Fill(cr, i * 12 + 2, 24 + 1, 8, 14, 4, thumbs[i]); // vertical thumb 12 x 16
        for (int d = 0; d < 4; ++d)
            Chevron(cr, i * 8 + 4, 40 + d * 8 + 4, 5, static_cast<TDir>(d), GlyphColors[i], 1.25);
    }
    Fill(cr, 0, 72, 8, 12, 0, WindowBack);   // horizontal track
    Fill(cr, 8, 72, 12, 8, 0, WindowBack);   // vertical track
    Fill(cr, 20, 72, 12, 12, 0, WindowBack); // size grip corner
    for (int i = 0; i < 2; ++i)
        for (int d = 0; d < 3; ++d)
            for (int e = 0; e <= d; ++e) {
                cairo_arc(cr, 32 + i * 12 + 10 - (d - e) * 3.5, 72 + 10 - e * 3.5, 1, 0, 2 * M_PI);
                SetColor(cr, i ? TextSecondary : ThumbPressed);
                cairo_fill(cr);
            }
}

// Message icons, 32 x 32: information, question, error, warning.
void Icons(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB backs[4] = {Accent, Accent, Danger, Amber};
    for (int i = 0; i < 4; ++i) {
        double cx = i * 32 + 16, cy = 16;
        if (i == 3) {
            cairo_move_to(cr, cx, 2);
            cairo_line_to(cr, cx + 15, 29);
            cairo_line_to(cr, cx - 15, 29);
            cairo_close_path(cr);
        } else {
            cairo_arc(cr, cx, cy, 14.5, 0, 2 * M_PI);
        }
        SetColor(cr, backs[i]);
        cairo_fill(cr);
        SetColor(cr, White);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        switch (i) {
        case 0:
            cairo_move_to(cr, cx, 14);
            cairo_line_to(cr, cx, 23);
            cairo_stroke(cr);
            cairo_arc(cr, cx, 9, 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 1:
            cairo_arc(cr, cx, 12, 4.5, M_PI, 2.3 * M_PI);
            cairo_line_to(cr, cx, 18.5);
            cairo_stroke(cr);
            cairo_arc(cr, cx, 23.5, 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 2:
            cairo_move_to(cr, cx - 5.5, 10.5);
            cairo_line_to(cr, cx + 5.5, 21.5);
            cairo_move_to(cr, cx + 5.5, 10.5);
            cairo_line_to(cr, cx - 5.5, 21.5);
            cairo_stroke(cr);
            break;
        case 3:
            cairo_move_to(cr, cx, 11);
            cairo_line_to(cr, cx, 19);
            cairo_stroke(cr);
            cairo_arc(cr, cx, 24, 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
    }
}

struct TPicture {
    const char* Name;
    int Width, Height;
    void (*Draw)(TImage&);
};
const TPicture Pictures[] = {
    {"Button.png", 80, 28, Button},
    {"Edit.png", 60, 26, Edit},
    {"EditButtons.png", 80, 76, EditButtons},
    {"GroupBox.png", 16, 16, GroupBox},
    {"Checks.png", 56, 56, Checks},
    {"Progress.png", 32, 16, Progress},
    {"TrackBar.png", 56, 40, TrackBar},
    {"Gauge.png", 64, 16, Gauge},
    {"Tabs.png", 64, 28, Tabs},
    {"Header.png", 24, 28, Header},
    {"Frame.png", 48, 48, Frame},
    {"Caption.png", 184, 128, Caption},
    {"ScrollBar.png", 64, 84, ScrollBar},
    {"Icons.png", 128, 32, Icons},
    {"Splash.png", SplashWidth, SplashHeight, SplashPicture},
    {"AboutBanner.png", 420, 96, AboutBanner},
    {"MainTool.png", 80, 64, MainToolFaces},
    {"MainGlyphs.png", 64, 144, MainGlyphs},
    {"MainPlayer.png", 176, 224, MainPlayerButtons},
    {"StartButton.png", 80, 48, StartButtonFaces},
    {"GettingStart.png", GettingStartWidth, GettingStartHeight, GettingStartPicture},
    {"PlayStartView.png", 120, 90, PlayStartPicture},
    {"ProfilePictures.png", 384, 112, ProfilePictures},
    {"ProfileButtons.png", 80, 80, ProfileButtons},
    {"TaskIcons.png", 160, 16, TaskIcons},
    {"ConvertIcons.png", 176, 16, ConvertIcons},
    {"EditorButtons.png", 112, 296, EditorButtons},
    {"BurnGlyphs.png", 64, 96, BurnFormGlyphs},
    {"DVDCreate.png", 80, 76, DVDCreatePictures},
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    for (const TPicture& p : Pictures) {
        TImage im(p.Width, p.Height);
        cairo_set_antialias(im.Cr, CAIRO_ANTIALIAS_GRAY);
        p.Draw(im);
        if (!im.Save(dir + "/" + p.Name)) {
            std::fprintf(stderr, "skingen: cannot write %s/%s\n", dir.c_str(), p.Name);
            return 1;
        }
    }
    if (!WriteBannerGif(dir + "/GIF.gif")) {
        std::fprintf(stderr, "skingen: cannot write %s/GIF.gif\n", dir.c_str());
        return 1;
    }
    return 0;
}
