// The format picker's pictures: category glyphs (16 px line icons, and 32 px for the format
// icon item), format badges (32 px: a page in the family's colour with the format's name or a
// device glyph) and the picker's small buttons. The slice lists of ProfileIcons.xml and
// ProfileMenuIcons.xml follow the orders below.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../CairoImage.h"
#include "ProfilePictures.h"
#include "SkinPalette.h"

namespace {
using namespace palette;

void Color(cairo_t* cr, TSkinRGB c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, a);
}

// A line glyph on a 16-unit grid, drawn at (x, y) scaled to s pixels.
void Glyph(cairo_t* cr, const std::string& name, double x, double y, double s, TSkinRGB c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s / 16.0, s / 16.0);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Color(cr, c);
    if (name == "Recent") {
        cairo_arc(cr, 8, 8, 6.25, 0, 2 * M_PI);
        cairo_move_to(cr, 8, 4.5);
        cairo_line_to(cr, 8, 8);
        cairo_line_to(cr, 10.5, 9.5);
        cairo_stroke(cr);
    } else if (name == "GeneralVideo" || name == "MenuCommonVideo") {
        RoundRect(cr, 1.75, 3.25, 12.5, 9.5, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 6.5, 5.75);
        cairo_line_to(cr, 10.25, 8);
        cairo_line_to(cr, 6.5, 10.25);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "HDVideo") {
        RoundRect(cr, 1.25, 2.25, 13.5, 9, 1.5);
        cairo_move_to(cr, 5.5, 14);
        cairo_line_to(cr, 10.5, 14);
        cairo_move_to(cr, 8, 11.5);
        cairo_line_to(cr, 8, 14);
        cairo_stroke(cr);
        cairo_move_to(cr, 6.75, 4.75);
        cairo_line_to(cr, 9.75, 6.75);
        cairo_line_to(cr, 6.75, 8.75);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "Devices" || name == "Phone") {
        RoundRect(cr, 4.25, 1.25, 7.5, 13.5, 1.75);
        cairo_stroke(cr);
        cairo_arc(cr, 8, 12, 0.9, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "Tablet") {
        RoundRect(cr, 2.25, 1.25, 11.5, 13.5, 1.75);
        cairo_stroke(cr);
        cairo_arc(cr, 8, 12.25, 0.9, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "Player") {
        RoundRect(cr, 3.75, 1.25, 8.5, 13.5, 1.75);
        cairo_stroke(cr);
        cairo_arc(cr, 8, 10.25, 2.25, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 6, 4);
        cairo_line_to(cr, 10, 4);
        cairo_stroke(cr);
    } else if (name == "WebVideo") {
        cairo_arc(cr, 8, 8, 6.25, 0, 2 * M_PI);
        cairo_move_to(cr, 1.75, 8);
        cairo_line_to(cr, 14.25, 8);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 8, 8);
        cairo_scale(cr, 2.75 / 6.25, 1);
        cairo_arc(cr, 0, 0, 6.25, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
    } else if (name == "DVD") {
        cairo_arc(cr, 8, 8, 6.25, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 8, 8, 1.75, 0, 2 * M_PI);
        cairo_stroke(cr);
    } else if (name == "Audio" || name == "MenuCommonAudio") {
        cairo_move_to(cr, 6, 11.5);
        cairo_line_to(cr, 6, 3);
        cairo_line_to(cr, 13, 1.75);
        cairo_line_to(cr, 13, 10.25);
        cairo_stroke(cr);
        cairo_arc(cr, 4.25, 11.75, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, 11.25, 10.5, 2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "Custom") {
        for (int i = 0; i < 3; ++i) {
            double yy = 3.5 + i * 4.5, knob = i == 1 ? 10.5 : 5.5;
            cairo_move_to(cr, 2, yy);
            cairo_line_to(cr, 14, yy);
            cairo_stroke(cr);
            cairo_arc(cr, knob, yy, 1.75, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    } else if (name == "All") {
        for (int i = 0; i < 4; ++i) {
            RoundRect(cr, 2 + (i % 2) * 6.5, 2 + (i / 2) * 6.5, 5.25, 5.25, 1.25);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

struct TBadge {
    const char* Id;
    TSkinRGB Back;
    const char* Glyph; // a device glyph instead of the name
};
constexpr TSkinRGB Video = Accent;
constexpr TSkinRGB HD{0x6E, 0x40, 0xC9};
constexpr TSkinRGB Web{0x0E, 0x7C, 0x86};
constexpr TSkinRGB Disc{0xB5, 0x47, 0x08};
constexpr TSkinRGB Sound = Success;
constexpr TSkinRGB Device{0x3D, 0x4B, 0x5C};
const TBadge Badges[] = {
    {"MP4", Video, nullptr},      {"MKV", Video, nullptr},      {"AVI", Video, nullptr},
    {"MOV", Video, nullptr},      {"WMV", Video, nullptr},      {"MPEG", Disc, nullptr},
    {"TS", Video, nullptr},       {"HD", HD, nullptr},          {"FLV", Web, nullptr},
    {"WebM", Web, nullptr},       {"3GP", Device, nullptr},     {"Phone", Device, "Phone"},
    {"Tablet", Device, "Tablet"}, {"Player", Device, "Player"}, {"VCD", Disc, nullptr},
    {"MP3", Sound, nullptr},      {"AAC", Sound, nullptr},      {"AC3", Sound, nullptr},
    {"FLAC", Sound, nullptr},     {"M4A", Sound, nullptr},      {"MP2", Sound, nullptr},
    {"OGG", Sound, nullptr},      {"WAV", Sound, nullptr},      {"WMA", Sound, nullptr},
};

// A page with a folded corner in the family's colour, the name in white across it.
void Badge(cairo_t* cr, const TBadge& b, double x, double y) {
    const double l = x + 4, t = y + 1, w = 24, h = 30, fold = 7;
    cairo_new_path(cr);
    cairo_move_to(cr, l + 2, t);
    cairo_line_to(cr, l + w - fold, t);
    cairo_line_to(cr, l + w, t + fold);
    cairo_line_to(cr, l + w, t + h - 2);
    cairo_arc(cr, l + w - 2, t + h - 2, 2, 0, M_PI / 2);
    cairo_line_to(cr, l + 2, t + h);
    cairo_arc(cr, l + 2, t + h - 2, 2, M_PI / 2, M_PI);
    cairo_line_to(cr, l, t + 2);
    cairo_arc(cr, l + 2, t + 2, 2, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    Color(cr, b.Back);
    cairo_fill(cr);
    cairo_move_to(cr, l + w - fold, t);
    cairo_line_to(cr, l + w - fold, t + fold);
    cairo_line_to(cr, l + w, t + fold);
    cairo_close_path(cr);
    Color(cr, White, 0.45);
    cairo_fill(cr);
    if (b.Glyph) {
        Glyph(cr, b.Glyph, l + 4, t + 9, 16, White);
        return;
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const size_t n = std::strlen(b.Id);
    cairo_set_font_size(cr, n >= 4 ? 7 : 8.5);
    cairo_text_extents_t e;
    cairo_text_extents(cr, b.Id, &e);
    Color(cr, White);
    cairo_move_to(cr, l + (w - e.width) / 2 - e.x_bearing, t + 22);
    cairo_show_text(cr, b.Id);
}

// Small buttons of 4 looks (normal, hot, down, disabled): part 0 a face with a caption,
// part 1 a down chevron, part 2 an up chevron (part 3: DeleteLooks).
void ButtonLooks(cairo_t* cr) {
    const TSkinRGB fills[4] = {Panel, RowHover, Pressed, WindowBack};
    const TSkinRGB borders[4] = {Border, BorderStrong, BorderStrong, BorderDisabled};
    const TSkinRGB glyphs[4] = {TextSecondary, Text, Text, TextDisabled};
    for (int i = 0; i < 4; ++i) {
        for (int row = 0; row < 3; ++row) {
            double x = i * 20, y = row * 20;
            RoundRect(cr, x + 0.5, y + 0.5, 19, 19, 3);
            Color(cr, fills[i]);
            cairo_fill_preserve(cr);
            Color(cr, borders[i]);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (row == 0) continue;
            const double cx = x + 10, cy = y + 10, up = row == 2 ? -1 : 1;
            cairo_set_line_width(cr, 1.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, cx - 4, cy - 2 * up);
            cairo_line_to(cr, cx, cy + 2 * up);
            cairo_line_to(cr, cx + 4, cy - 2 * up);
            Color(cr, glyphs[i]);
            cairo_stroke(cr);
        }
    }
}
} // namespace

const char* const ProfileCategoryIcons[] = {
    "Recent", "GeneralVideo", "HDVideo", "Devices",         "WebVideo",       "DVD",
    "Audio",  "Custom",       "All",     "MenuCommonVideo", "MenuCommonAudio"};
const int ProfileCategoryIconCount = sizeof(ProfileCategoryIcons) / sizeof(ProfileCategoryIcons[0]);

// Row 0: the category glyphs at 16 px; row 1 (y 16): at 32 px; rows 2 and 3 (y 48, 80): the
// format badges, 12 a row.
void ProfilePictures(TImage& im) {
    cairo_t* cr = im.Cr;
    for (int i = 0; i < ProfileCategoryIconCount; ++i) {
        const std::string id = ProfileCategoryIcons[i];
        const bool common = id.rfind("MenuCommon", 0) == 0;
        Glyph(cr, id, i * 16, 0, 16, common ? Accent : TextSecondary);
        if (id == "DVD") {
            Badge(cr, {"DVD", Disc, "DVD"}, i * 32, 16);
        } else {
            Glyph(cr, id, i * 32 + 4, 16 + 4, 24, TextSecondary);
        }
    }
    int n = 0;
    for (const TBadge& b : Badges) {
        Badge(cr, b, (n % 12) * 32, 48 + (n / 12) * 32);
        ++n;
    }
}

// Part 3: the delete button of a recent or custom row, a cross that turns into a red disc.
void DeleteLooks(cairo_t* cr) {
    const double alphas[4] = {0, 1, 1, 0};
    const TSkinRGB discs[4] = {Panel, Danger, DangerPressed, Panel};
    const TSkinRGB glyphs[4] = {TextSecondary, White, White, TextDisabled};
    for (int i = 0; i < 4; ++i) {
        const double cx = i * 20 + 10, cy = 60 + 10;
        if (alphas[i] > 0) {
            cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
            Color(cr, discs[i]);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx - 3.5, cy - 3.5);
        cairo_line_to(cr, cx + 3.5, cy + 3.5);
        cairo_move_to(cr, cx + 3.5, cy - 3.5);
        cairo_line_to(cr, cx - 3.5, cy + 3.5);
        Color(cr, glyphs[i]);
        cairo_stroke(cr);
    }
}

void ProfileButtons(TImage& im) {
    ButtonLooks(im.Cr);
    DeleteLooks(im.Cr);
}
