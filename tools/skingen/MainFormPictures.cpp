// The main window's pictures: tool-button faces and line glyphs, the player buttons, the start
// button, the empty-list picture, the preview's start picture and the animated banner.
#include <cairo.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../CairoImage.h"
#include "GlyphDrawing.h"
#include "MainFormPictures.h"
#include "SkinPalette.h"

namespace {
using namespace palette;
using namespace glyphs;

// Glyph colours for normal, hot, down and disabled.
const TSkinRGB (&GlyphInk)[4] = glyphs::Ink;

// ---- 16 px line glyphs, drawn at (x, y) ----

void AddGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // A film frame with a plus.
    Pen(cr, c);
    RoundRect(cr, x + 1.75, y + 2.75, 12.5, 10.5, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 8, y + 5.5);
    cairo_line_to(cr, x + 8, y + 10.5);
    cairo_move_to(cr, x + 5.5, y + 8);
    cairo_line_to(cr, x + 10.5, y + 8);
    cairo_stroke(cr);
}

void EffectGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // Three sliders.
    Pen(cr, c);
    const double rows[3] = {4, 8, 12}, knobs[3] = {10.5, 5.5, 9};
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, x + 2, y + rows[i]);
        cairo_line_to(cr, x + 14, y + rows[i]);
        cairo_stroke(cr);
        cairo_arc(cr, x + knobs[i], y + rows[i], 1.75, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void TrimGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // Scissors.
    Pen(cr, c);
    cairo_arc(cr, x + 4.5, y + 11.5, 2.25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, x + 11.5, y + 11.5, 2.25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 6.2, y + 9.8);
    cairo_line_to(cr, x + 12.5, y + 2);
    cairo_move_to(cr, x + 9.8, y + 9.8);
    cairo_line_to(cr, x + 3.5, y + 2);
    cairo_stroke(cr);
}

void ProfileGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // Two stacked pages.
    Pen(cr, c);
    RoundRect(cr, x + 4.75, y + 1.75, 9.5, 9.5, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 2, y + 5);
    cairo_line_to(cr, x + 2, y + 14);
    cairo_line_to(cr, x + 11, y + 14);
    cairo_stroke(cr);
}

void MergeGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // Two lines joining into one.
    Pen(cr, c);
    cairo_move_to(cr, x + 2, y + 3);
    cairo_curve_to(cr, x + 7, y + 3, x + 7, y + 8, x + 10, y + 8);
    cairo_move_to(cr, x + 2, y + 13);
    cairo_curve_to(cr, x + 7, y + 13, x + 7, y + 8, x + 10, y + 8);
    cairo_line_to(cr, x + 14, y + 8);
    cairo_stroke(cr);
}

void FullScreenGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    // Four corners.
    Pen(cr, c);
    const double a = 2.5, b = 13.5, l = 4;
    cairo_move_to(cr, x + a, y + a + l);
    cairo_line_to(cr, x + a, y + a);
    cairo_line_to(cr, x + a + l, y + a);
    cairo_move_to(cr, x + b - l, y + a);
    cairo_line_to(cr, x + b, y + a);
    cairo_line_to(cr, x + b, y + a + l);
    cairo_move_to(cr, x + b, y + b - l);
    cairo_line_to(cr, x + b, y + b);
    cairo_line_to(cr, x + b - l, y + b);
    cairo_move_to(cr, x + a + l, y + b);
    cairo_line_to(cr, x + a, y + b);
    cairo_line_to(cr, x + a, y + b - l);
    cairo_stroke(cr);
}

void DiscGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Pen(cr, c);
    cairo_arc(cr, x + 8, y + 8, 6.25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, x + 8, y + 8, 1.75, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void DeviceGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Pen(cr, c);
    RoundRect(cr, x + 4.25, y + 1.75, 7.5, 12.5, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 7, y + 11.5);
    cairo_line_to(cr, x + 9, y + 11.5);
    cairo_stroke(cr);
}

void ChevronGlyph(cairo_t* cr, double x, double y, TSkinRGB c) {
    Pen(cr, c);
    cairo_move_to(cr, x + 4, y + 6.5);
    cairo_line_to(cr, x + 8, y + 10);
    cairo_line_to(cr, x + 12, y + 6.5);
    cairo_stroke(cr);
}

using TGlyph = void (*)(cairo_t*, double, double, TSkinRGB);
const TGlyph Glyphs[] = {AddGlyph,        EffectGlyph, TrimGlyph,   ProfileGlyph, MergeGlyph,
                         FullScreenGlyph, DiscGlyph,   DeviceGlyph, ChevronGlyph};

// ---- Player glyphs, centred in a cell ----

void PlayMark(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Color(cr, c);
    cairo_move_to(cr, cx - 3.5, cy - 6);
    cairo_line_to(cr, cx + 6, cy);
    cairo_line_to(cr, cx - 3.5, cy + 6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void PauseMark(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Fill(cr, cx - 5, cy - 6, 3.5, 12, 1, c);
    Fill(cr, cx + 1.5, cy - 6, 3.5, 12, 1, c);
}

void StopMark(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Fill(cr, cx - 5, cy - 5, 10, 10, 2, c);
}

void SkipMark(cairo_t* cr, double cx, double cy, TSkinRGB c, bool Forward) {
    const double d = Forward ? 1 : -1;
    Color(cr, c);
    cairo_move_to(cr, cx - 4 * d, cy - 5);
    cairo_line_to(cr, cx + 3 * d, cy);
    cairo_line_to(cr, cx - 4 * d, cy + 5);
    cairo_close_path(cr);
    cairo_fill(cr);
    Fill(cr, Forward ? cx + 3.5 : cx - 5.5, cy - 5, 2, 10, 0.5, c);
}

void SnapshotMark(cairo_t* cr, double cx, double cy, TSkinRGB c) {
    Pen(cr, c);
    RoundRect(cr, cx - 7.25, cy - 4.25, 14.5, 10.5, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 3, cy - 4.25);
    cairo_line_to(cr, cx - 2, cy - 6.25);
    cairo_line_to(cr, cx + 2, cy - 6.25);
    cairo_line_to(cr, cx + 3, cy - 4.25);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy + 1, 2.5, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void SpeakerMark(cairo_t* cr, double cx, double cy, TSkinRGB c, bool Muted) {
    Color(cr, c);
    cairo_move_to(cr, cx - 7, cy - 2.5);
    cairo_line_to(cr, cx - 4, cy - 2.5);
    cairo_line_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx, cy + 6);
    cairo_line_to(cr, cx - 4, cy + 2.5);
    cairo_line_to(cr, cx - 7, cy + 2.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    Pen(cr, c);
    if (Muted) {
        cairo_move_to(cr, cx + 2.5, cy - 3);
        cairo_line_to(cr, cx + 8, cy + 3);
        cairo_move_to(cr, cx + 8, cy - 3);
        cairo_line_to(cr, cx + 2.5, cy + 3);
    } else {
        cairo_arc(cr, cx, cy, 4, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 7.5, -M_PI / 4, M_PI / 4);
    }
    cairo_stroke(cr);
}

// A round hover backdrop for the player buttons: none, hot, down, none (disabled).
void PlayerBack(cairo_t* cr, double x, double y, double s, int state) {
    if (state == 1) Fill(cr, x + 1, y + 1, s - 2, s - 2, s / 2, CaptionHover);
    if (state == 2) Fill(cr, x + 1, y + 1, s - 2, s - 2, s / 2, CaptionPressed);
}

const TSkinRGB PlayerInk[4] = {Text, AccentHover, AccentPressed, TextDisabled};

// ---- GIF writing ----

// The banner's palette: its most frequent colours (channels rounded to 6 bits), so the calm
// gradients keep their own tones instead of a dithered cube.
std::vector<GifColorType> BannerPalette(const std::vector<std::vector<uint8_t>>& Frames) {
    std::map<uint32_t, int> count;
    for (const auto& f : Frames)
        for (size_t i = 0; i + 2 < f.size(); i += 3)
            ++count[(uint32_t(f[i] & 0xFC) << 16) | (uint32_t(f[i + 1] & 0xFC) << 8) | (f[i + 2] & 0xFC)];
    std::vector<std::pair<int, uint32_t>> byUse;
    for (const auto& [c, n] : count)
        byUse.emplace_back(-n, c);
    std::sort(byUse.begin(), byUse.end());
    std::vector<GifColorType> palette;
    for (size_t i = 0; i < byUse.size() && i < 256; ++i) {
        const uint32_t c = byUse[i].second;
        palette.push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
    }
    while (palette.size() < 256)
        palette.push_back({0, 0, 0});
    return palette;
}

GifPixelType Nearest(const std::vector<GifColorType>& Palette, const uint8_t* P) {
    int best = 0, bestDistance = 1 << 30;
    for (size_t i = 0; i < Palette.size(); ++i) {
        const int dr = P[0] - Palette[i].Red, dg = P[1] - Palette[i].Green, db = P[2] - Palette[i].Blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return static_cast<GifPixelType>(best);
}

// Writes frames (RGB24 pixels of one size) as a looping GIF with one shared palette.
bool WriteGif(const std::string& Path, int W, int H, const std::vector<std::vector<uint8_t>>& Frames,
              int DelayCs) {
    int error = 0;
    // Readable by all, as the skin's other files.
    const int fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return false;
    }
    std::vector<GifColorType> colors = BannerPalette(Frames);
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = map && EGifPutScreenDesc(gif, W, H, 8, 0, map) == GIF_OK;
    EGifSetGifVersion(gif, true);
    // Loop for ever.
    const GifByteType loopApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loopData[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loopApp, loopApp) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loopData, loopData) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(W));
    for (const auto& frame : Frames) {
        if (!ok) break;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = DelayCs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, W, H, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < H; ++y) {
            for (int x = 0; x < W; ++x)
                line[static_cast<size_t>(x)] = Nearest(colors, &frame[(static_cast<size_t>(y) * W + x) * 3]);
            ok = EGifPutLine(gif, line.data(), W) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
} // namespace

// Tool faces, 16 x 32 cells: row 0 a bordered button, row 1 a flat tool button; normal, hot,
// down, disabled, focused.
void MainToolFaces(TImage& im) {
    cairo_t* cr = im.Cr;
    Box(cr, 0, 0, 16, 32, 4, Panel, Border);
    Box(cr, 16, 0, 16, 32, 4, RowHover, BorderStrong);
    Box(cr, 32, 0, 16, 32, 4, Pressed, BorderStrong);
    Box(cr, 48, 0, 16, 32, 4, WindowBack, BorderDisabled);
    Box(cr, 64, 0, 16, 32, 4, Panel, Accent);
    // Flat: nothing until the mouse comes.
    Fill(cr, 16, 32, 16, 32, 4, CaptionHover);
    Fill(cr, 32, 32, 16, 32, 4, CaptionPressed);
    Fill(cr, 64, 32, 16, 32, 4, RowHover);
}

// 16 px glyphs: one row per glyph, normal, hot, down, disabled.
void MainGlyphs(TImage& im) {
    cairo_t* cr = im.Cr;
    for (size_t g = 0; g < std::size(Glyphs); ++g)
        for (int s = 0; s < 4; ++s)
            Glyphs[g](cr, s * 16.0, g * 16.0, GlyphInk[s]);
}

// Player buttons, 28 x 28 cells: play, stop, previous, next, snapshot, pause, volume, muted;
// normal, hot, down, disabled. Then the snapshot menu's drop-down, 16 x 28.
void MainPlayerButtons(TImage& im) {
    cairo_t* cr = im.Cr;
    for (int row = 0; row < 8; ++row)
        for (int s = 0; s < 4; ++s) {
            const double x = s * 28.0, y = row * 28.0, cx = x + 14, cy = y + 14;
            PlayerBack(cr, x, y, 28, s);
            TSkinRGB ink = PlayerInk[s];
            switch (row) {
            case 0:
                PlayMark(cr, cx, cy, ink);
                break;
            case 1:
                StopMark(cr, cx, cy, ink);
                break;
            case 2:
                SkipMark(cr, cx, cy, ink, false);
                break;
            case 3:
                SkipMark(cr, cx, cy, ink, true);
                break;
            case 4:
                SnapshotMark(cr, cx, cy, ink);
                break;
            case 5:
                PauseMark(cr, cx, cy, ink);
                break;
            case 6:
                SpeakerMark(cr, cx, cy, ink, false);
                break;
            case 7:
                SpeakerMark(cr, cx, cy, ink, true);
                break;
            }
        }
    for (int s = 0; s < 4; ++s) {
        const double x = 112 + s * 16.0;
        if (s == 1) Fill(cr, x, 1, 16, 26, 4, CaptionHover);
        if (s == 2) Fill(cr, x, 1, 16, 26, 4, CaptionPressed);
        ChevronGlyph(cr, x, 6, PlayerInk[s]);
    }
}

// The start button, 16 x 48 cells stretched: the accent button in its states.
void StartButtonFaces(TImage& im) {
    cairo_t* cr = im.Cr;
    const TSkinRGB fills[5] = {Accent, AccentHover, AccentPressed, Border, Accent};
    for (int s = 0; s < 5; ++s)
        Fill(cr, s * 16.0, 0, 16, 48, 6, fills[s]);
    // Focus: a ring inside the face.
    RoundRect(cr, 64 + 2.5, 2.5, 11, 43, 4);
    Color(cr, White, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Shown in place of the empty task list: a dashed drop zone with a film mark and an arrow.
void GettingStartPicture(TImage& im) {
    cairo_t* cr = im.Cr;
    const double w = cairo_image_surface_get_width(im.Surface),
                 h = cairo_image_surface_get_height(im.Surface);
    Fill(cr, 0, 0, w, h, 8, Panel);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    RoundRect(cr, 8.5, 8.5, w - 17, h - 17, 8);
    Color(cr, BorderStrong);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    const double cx = w / 2, cy = h / 2 - 36;
    Fill(cr, cx - 40, cy - 40, 80, 80, 40, Selection);
    Pen(cr, Accent, 2.5);
    RoundRect(cr, cx - 20, cy - 14, 40, 30, 4);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx, cy + 9);
    cairo_move_to(cr, cx - 6, cy + 3);
    cairo_line_to(cr, cx, cy + 9);
    cairo_line_to(cr, cx + 6, cy + 3);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    auto centred = [&](const char* text, double y) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, y);
        cairo_show_text(cr, text);
    };
    Color(cr, Text);
    centred("Drop video files here", cy + 74);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    Color(cr, TextSecondary);
    centred("or click Add Video to choose them", cy + 98);
}

// Shown in the preview before anything plays: a faint play mark in a ring.
void PlayStartPicture(TImage& im) {
    cairo_t* cr = im.Cr;
    const double w = cairo_image_surface_get_width(im.Surface),
                 h = cairo_image_surface_get_height(im.Surface);
    const double cx = w / 2, cy = h / 2;
    cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
    Color(cr, White, 0.12);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
    Color(cr, White, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 7, cy - 11);
    cairo_line_to(cr, cx + 12, cy);
    cairo_line_to(cr, cx - 7, cy + 11);
    cairo_close_path(cr);
    Color(cr, White, 0.6);
    cairo_fill(cr);
}

// The banner: a calm accent strip whose light band drifts across, a few frames in a loop.
bool WriteBannerGif(const std::string& Path) {
    constexpr int W = BannerWidth, H = BannerHeight, Count = 8;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < Count; ++f) {
        TImage im(W, H);
        cairo_t* cr = im.Cr;
        Fill(cr, 0, 0, W, H, 0, WindowBack);
        Fill(cr, 0, 3, W, H - 6, (H - 6) / 2.0, Selection);
        const double at = (f + 0.5) / Count * (W + 80) - 40;
        cairo_pattern_t* band = cairo_pattern_create_linear(at - 40, 0, at + 40, 0);
        cairo_pattern_add_color_stop_rgba(band, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(band, 0.5, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(band, 1, 1, 1, 1, 0);
        RoundRect(cr, 0, 3, W, H - 6, (H - 6) / 2.0);
        cairo_set_source(cr, band);
        cairo_fill(cr);
        cairo_pattern_destroy(band);
        PlayMark(cr, 14, H / 2.0, Accent);
        Pen(cr, Accent, 2);
        for (int i = 0; i < 3; ++i) {
            const double x = 30 + i * 10;
            cairo_arc(cr, x, H / 2.0, 1.5 + ((f + i) % 4 == 0 ? 1 : 0), 0, 2 * M_PI);
            cairo_fill(cr);
        }
        cairo_surface_flush(im.Surface);
        const unsigned char* data = cairo_image_surface_get_data(im.Surface);
        const int stride = cairo_image_surface_get_stride(im.Surface);
        std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const unsigned char* p = data + y * stride + x * 4; // premultiplied BGRA, opaque here
                uint8_t* q = &rgb[(static_cast<size_t>(y) * W + x) * 3];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        frames.push_back(std::move(rgb));
    }
    return WriteGif(Path, W, H, frames, 15);
}
