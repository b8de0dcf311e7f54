// Draws the DVD menu pictures beside the template files: backgrounds for 4:3 and 16:9, thumbnail
// frames with a transparent window, navigation and menu buttons, template previews, and the
// diagram's "Rotate" and "Rotating" cursors as cursor files to embed, with the program's icon and
// the thumbnail view's error picture.
// Deterministic: the same source gives the same files.
// Usage: menugen --pictures <MenuRes folder> | --cursors <folder>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../CairoImage.h"
#include "DragCursors.h"
#include "HandCursors.h"
#include "PhotoError.h"

namespace {
namespace fs = std::filesystem;

struct TRGB {
    double R, G, B;
};
TRGB Hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
void Source(cairo_t* cr, TRGB c, double a = 1) {
    cairo_set_source_rgba(cr, c.R, c.G, c.B, a);
}

// A theme: the colours one template is drawn in.
struct TTheme {
    const char* Name;
    TRGB Top, Bottom, Accent, Light;
    int Pattern; // 0 soft arcs, 1 diagonal bands, 2 sun and hills
    TRGB Face;   // buttons: dark enough for white captions and marks
};

void Background(const TTheme& t, int W, int H, const fs::path& Path) {
    TImage img(W, H);
    cairo_t* cr = img.Cr;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, t.Top.R, t.Top.G, t.Top.B);
    cairo_pattern_add_color_stop_rgb(g, 1, t.Bottom.R, t.Bottom.G, t.Bottom.B);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    double s = H / 568.0;
    if (t.Pattern == 0) {
        for (int i = 0; i < 5; ++i) {
            cairo_arc(cr, W * 0.85, H * 1.1, (180 + i * 90) * s, 0, 2 * M_PI);
            Source(cr, t.Light, 0.05 + 0.01 * i);
            cairo_set_line_width(cr, 26 * s);
            cairo_stroke(cr);
        }
    } else if (t.Pattern == 1) {
        for (int i = -4; i < 12; ++i) {
            double x = i * 110 * s;
            cairo_move_to(cr, x, H);
            cairo_line_to(cr, x + 60 * s, H);
            cairo_line_to(cr, x + 60 * s + H * 0.6, 0);
            cairo_line_to(cr, x + H * 0.6, 0);
            cairo_close_path(cr);
            Source(cr, t.Light, i % 2 ? 0.04 : 0.07);
            cairo_fill(cr);
        }
    } else {
        cairo_arc(cr, W * 0.87, H * 0.38, 60 * s, 0, 2 * M_PI);
        Source(cr, t.Light, 0.55);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 0, H);
            double y = H * (0.72 + 0.08 * i);
            cairo_curve_to(cr, W * 0.3, y - 60 * s, W * 0.6, y + 40 * s, W, y - 20 * s);
            cairo_line_to(cr, W, H);
            cairo_close_path(cr);
            Source(cr, t.Bottom, 0.35 + 0.2 * i);
            cairo_fill(cr);
        }
    }
    // A quiet band behind the title keeps it legible on any pattern.
    cairo_rectangle(cr, 0, 40 * s, W, 86 * s);
    Source(cr, Hex(0x000000), 0.18);
    cairo_fill(cr);
    img.Save(Path);
}

// A thumbnail frame: an opaque rounded ring with a transparent window; the window takes the
// title's picture.
void Frame(TRGB ring, TRGB inner, const fs::path& Path) {
    const int W = 200, H = 150;
    TImage img(W, H);
    cairo_t* cr = img.Cr;
    RoundRect(cr, 0, 0, W, H, 12);
    Source(cr, ring);
    cairo_fill(cr);
    RoundRect(cr, 2, 2, W - 4, H - 4, 10);
    Source(cr, inner, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    RoundRect(cr, 9, 9, W - 18, H - 18, 6);
    cairo_fill(cr);
    img.Save(Path);
}

enum TGlyph { Play, Next, Prev, Return };

void GlyphPath(cairo_t* cr, TGlyph g, double cx, double cy, double r) {
    switch (g) {
    case Play:
        cairo_move_to(cr, cx - r * 0.35, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 0.5, cy);
        cairo_line_to(cr, cx - r * 0.35, cy + r * 0.5);
        cairo_close_path(cr);
        break;
    case Next:
    case Prev: {
        double d = g == Next ? 1 : -1;
        cairo_move_to(cr, cx - d * r * 0.25, cy - r * 0.45);
        cairo_line_to(cr, cx + d * r * 0.3, cy);
        cairo_line_to(cr, cx - d * r * 0.25, cy + r * 0.45);
        break;
    }
    case Return:
        cairo_move_to(cr, cx + r * 0.4, cy + r * 0.35);
        cairo_line_to(cr, cx + r * 0.4, cy - r * 0.05);
        cairo_curve_to(cr, cx + r * 0.4, cy - r * 0.3, cx + r * 0.2, cy - r * 0.3, cx, cy - r * 0.3);
        cairo_line_to(cr, cx - r * 0.35, cy - r * 0.3);
        cairo_move_to(cr, cx - r * 0.15, cy - r * 0.55);
        cairo_line_to(cr, cx - r * 0.42, cy - r * 0.3);
        cairo_line_to(cr, cx - r * 0.15, cy - r * 0.05);
        break;
    }
}

// A round button with a glyph, on a transparent background.
void RoundButton(TGlyph g, TRGB face, TRGB mark, int Size, const fs::path& Path) {
    TImage img(Size, Size);
    cairo_t* cr = img.Cr;
    double c = Size / 2.0, r = Size / 2.0 - 2;
    cairo_arc(cr, c, c + 1.5, r, 0, 2 * M_PI);
    Source(cr, Hex(0x000000), 0.25);
    cairo_fill(cr);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    Source(cr, face);
    cairo_fill_preserve(cr);
    Source(cr, Hex(0xFFFFFF), 0.85);
    cairo_set_line_width(cr, std::max(1.5, Size / 24.0));
    cairo_stroke(cr);
    GlyphPath(cr, g, c, c, r);
    Source(cr, mark);
    if (g == Play) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, Size / 9.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    img.Save(Path);
}

// A wide menu button the program writes its caption on, right-aligned: a tag rounded at the
// left with a play mark in its circle, square at the right with a bright edge.
void MenuButton(TRGB face, TRGB light, const fs::path& Path) {
    const int W = 220, H = 52;
    const double r = (H - 4) / 2.0;
    TImage img(W, H);
    cairo_t* cr = img.Cr;
    auto tag = [&](double dy) {
        cairo_new_path(cr);
        cairo_arc(cr, 1 + r, 1 + dy + r, r, M_PI / 2, 3 * M_PI / 2);
        cairo_line_to(cr, W - 1, 1 + dy);
        cairo_line_to(cr, W - 1, 1 + dy + 2 * r);
        cairo_close_path(cr);
    };
    tag(2);
    Source(cr, Hex(0x000000), 0.25);
    cairo_fill(cr);
    tag(0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgba(g, 0, face.R, face.G, face.B, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, face.R * 0.7, face.G * 0.7, face.B * 0.7, 0.95);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Hex(0xFFFFFF), 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, W - 4, 1, 4, 2 * r);
    Source(cr, light);
    cairo_fill(cr);
    cairo_arc(cr, 1 + r, 1 + r, r - 7, 0, 2 * M_PI);
    Source(cr, Hex(0xFFFFFF), 0.9);
    cairo_fill(cr);
    GlyphPath(cr, Play, 1 + r + 1, 1 + r, r - 9);
    Source(cr, face);
    cairo_fill(cr);
    img.Save(Path);
}

// The template's preview: the background in small with the title bar, frames and buttons.
void Preview(const TTheme& t, const fs::path& Path) {
    const int W = 160, H = 120;
    TImage img(W, H);
    cairo_t* cr = img.Cr;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, t.Top.R, t.Top.G, t.Top.B);
    cairo_pattern_add_color_stop_rgb(g, 1, t.Bottom.R, t.Bottom.G, t.Bottom.B);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    RoundRect(cr, 30, 12, 100, 10, 3);
    Source(cr, Hex(0xFFFFFF), 0.9);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            RoundRect(cr, 18 + i * 44, 34 + j * 36, 36, 27, 3);
            Source(cr, t.Light);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 56 + i * 24, 108, 6, 0, 2 * M_PI);
        Source(cr, t.Accent);
        cairo_fill(cr);
    }
    img.Save(Path);
}

// The preview of the template without a menu: the titles' pictures one after another, played
// straight through.
void NoMenuPreview(const fs::path& Path) {
    const int W = 160, H = 120;
    TImage img(W, H);
    cairo_t* cr = img.Cr;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.22, 0.24, 0.27);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.09, 0.11);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 3; ++i) {
        RoundRect(cr, 14 + i * 46, 40, 40, 30, 3);
        Source(cr, Hex(0xD8E2EA), 0.85);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 2; ++i) { // arrows from one title to the next
        const double x = 56 + i * 46;
        cairo_move_to(cr, x - 1, 51);
        cairo_line_to(cr, x + 3, 55);
        cairo_line_to(cr, x - 1, 59);
        Source(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 34, 55, 9, 0, 2 * M_PI);
    Source(cr, Hex(0xFFFFFF), 0.9);
    cairo_fill(cr);
    GlyphPath(cr, Play, 35, 55, 9);
    Source(cr, Hex(0x2A2E35));
    cairo_fill(cr);
    img.Save(Path);
}

// A cursor: a circular arrow, open at the top (Rotate) or filled (Rotating), 32 x 32 with the
// hot spot in the middle.
std::vector<unsigned char> Cursor(bool Active) {
    TImage img(32, 32);
    cairo_t* cr = img.Cr;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_arc(cr, 16, 16, 9, -M_PI * 0.35, M_PI * 1.45);
        cairo_set_line_width(cr, pass == 0 ? 5 : 2.5);
        Source(cr, pass == 0 ? Hex(0xFFFFFF) : Hex(Active ? 0xD0202A : 0x000000));
        cairo_stroke(cr);
        double ax = 16 + 9 * std::cos(-M_PI * 0.35), ay = 16 + 9 * std::sin(-M_PI * 0.35);
        cairo_move_to(cr, ax - 5, ay - 4);
        cairo_line_to(cr, ax + 4, ay - 1);
        cairo_line_to(cr, ax - 1, ay + 7);
        cairo_close_path(cr);
        if (pass == 0) {
            cairo_set_line_width(cr, 3);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_arc(cr, 16, 16, 2, 0, 2 * M_PI);
    Source(cr, Hex(0x000000));
    cairo_fill(cr);
    return img.Png();
}

// An icon-directory file (an icon or a cursor) holding one square PNG picture. Field1 and Field2
// are the planes and bits of an icon, the hot spot of a cursor.
bool WritePngDirectory(const fs::path& Path, const std::vector<unsigned char>& Png, unsigned Type, int Side,
                       unsigned Field1, unsigned Field2) {
    auto u16 = [](std::vector<unsigned char>& o, unsigned v) {
        o.push_back(v & 0xFF);
        o.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::vector<unsigned char>& o, uint32_t v) {
        u16(o, v & 0xFFFF);
        u16(o, v >> 16);
    };
    std::vector<unsigned char> out;
    u16(out, 0);    // reserved
    u16(out, Type); // 1 an icon, 2 a cursor
    u16(out, 1);    // one picture
    out.push_back(static_cast<unsigned char>(Side));
    out.push_back(static_cast<unsigned char>(Side));
    out.push_back(0);
    out.push_back(0);
    u16(out, Field1);
    u16(out, Field2);
    u32(out, static_cast<uint32_t>(Png.size()));
    u32(out, 6 + 16);
    out.insert(out.end(), Png.begin(), Png.end());
    fs::create_directories(Path.parent_path());
    FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

// Writes a cursor file holding one 32 x 32 PNG picture with its hot spot (the middle unless told).
bool WriteCursorFile(const fs::path& Path, const std::vector<unsigned char>& Png, int HotX, int HotY) {
    return WritePngDirectory(Path, Png, 2, 32, static_cast<unsigned>(HotX), static_cast<unsigned>(HotY));
}

namespace {

// The program's icon (the caption shows it at 16 x 16): a white play mark on the accent colour.
std::vector<unsigned char> ProgramIcon() {
    TImage img(16, 16);
    cairo_t* cr = img.Cr;
    RoundRect(cr, 0, 0, 16, 16, 3.5);
    Source(cr, Hex(0x2F6FEB));
    cairo_fill(cr);
    cairo_move_to(cr, 6, 4.5);
    cairo_line_to(cr, 12, 8);
    cairo_line_to(cr, 6, 11.5);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1);
    Source(cr, Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    return img.Png();
}

// The update window's icon: a white downward arrow on the accent colour.
std::vector<unsigned char> LiveUpdateIcon() {
    TImage img(16, 16);
    cairo_t* cr = img.Cr;
    RoundRect(cr, 0, 0, 16, 16, 3.5);
    Source(cr, Hex(0x2F6FEB));
    cairo_fill(cr);
    cairo_move_to(cr, 8, 3.5);
    cairo_line_to(cr, 8, 11);
    cairo_move_to(cr, 4.5, 8);
    cairo_line_to(cr, 8, 11.5);
    cairo_line_to(cr, 11.5, 8);
    cairo_move_to(cr, 4, 13);
    cairo_line_to(cr, 12, 13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.6);
    Source(cr, Hex(0xFFFFFF));
    cairo_stroke(cr);
    return img.Png();
}

// An icon file holding one 16 x 16 PNG picture of 32 bits.
bool WriteIconFile(const fs::path& Path, const std::vector<unsigned char>& Png) {
    return WritePngDirectory(Path, Png, 1, 16, 1, 32);
}

bool WriteCursors(const fs::path& Folder) {
    return WriteCursorFile(Folder / "Rotate.cur", Cursor(false)) &&
           WriteCursorFile(Folder / "Rotating.cur", Cursor(true)) && WriteListViewCursors(Folder) &&
           WriteImageCursors(Folder) && WriteIconFile(Folder / "MAINICON.ico", ProgramIcon()) &&
           WriteIconFile(Folder / "QZLiveUpdate.ico", LiveUpdateIcon()) &&
           WritePhotoError(Folder / "PhotoError.png");
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--pictures" && mode != "--cursors") {
        std::fprintf(stderr, "usage: menugen --pictures <MenuRes folder> | --cursors <folder>\n");
        return 2;
    }
    if (mode == "--cursors") {
        if (WriteCursors(argv[2])) return 0;
        std::fprintf(stderr, "menugen: cannot write %s\n", argv[2]);
        return 1;
    }
    fs::path root = argv[2];
    const TTheme themes[] = {
        {"Blue", Hex(0x1B3A6B), Hex(0x0A1630), Hex(0x3D8BFF), Hex(0xBFD8FF), 0, Hex(0x2F6FD6)},
        {"Slate", Hex(0x3A4250), Hex(0x16191F), Hex(0x2FB38A), Hex(0xD8E2EA), 1, Hex(0x1F7A5A)},
        {"Sunset", Hex(0xF08A3C), Hex(0x5B1E45), Hex(0xFFC247), Hex(0xFFE7B0), 2, Hex(0x8E2F5E)},
    };
    const char* categories[] = {"Classic", "Classic", "Holiday"};
    for (int i = 0; i < 3; ++i) {
        const TTheme& t = themes[i];
        std::string n = t.Name;
        Background(t, 757, 568, root / "BackGround" / "Aspect43" / (n + ".png"));
        Background(t, 1010, 568, root / "BackGround" / "Aspect169" / (n + ".png"));
        Frame(t.Light, t.Accent, root / "Frames" / (n + ".png"));
        RoundButton(Play, t.Face, Hex(0xFFFFFF), 56, root / "PlayBtn" / (n + ".png"));
        RoundButton(Next, t.Face, Hex(0xFFFFFF), 56, root / "NextBtn" / (n + ".png"));
        RoundButton(Prev, t.Face, Hex(0xFFFFFF), 56, root / "PrveBtn" / (n + ".png"));
        RoundButton(Return, t.Face, Hex(0xFFFFFF), 56, root / "ReturnBtn" / (n + ".png"));
        RoundButton(Play, t.Face, Hex(0xFFFFFF), 24, root / "BtnThuml" / ("Play" + n + ".png"));
        RoundButton(Next, t.Face, Hex(0xFFFFFF), 24, root / "BtnThuml" / ("Next" + n + ".png"));
        RoundButton(Prev, t.Face, Hex(0xFFFFFF), 24, root / "BtnThuml" / ("Prev" + n + ".png"));
        MenuButton(t.Face, t.Accent, root / "MenuButtons" / (n + ".png"));
        Preview(t, root / "Template" / categories[i] / (n + ".png"));
    }
    NoMenuPreview(root / "Template" / "NoMenu" / "0.png");
    return 0;
}
