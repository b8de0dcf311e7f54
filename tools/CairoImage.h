#pragma once
// The picture generators' drawing basics: an ARGB image with its context, saved as PNG, and
// rounded rectangles.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

struct TImage {
    cairo_surface_t* Surface;
    cairo_t* Cr;
    TImage(int W, int H)
        : Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H)), Cr(cairo_create(Surface)) {}
    ~TImage() {
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    // The PNG file's bytes.
    std::vector<unsigned char> Png() {
        std::vector<unsigned char> png;
        cairo_surface_flush(Surface);
        cairo_surface_write_to_png_stream(
            Surface,
            [](void* closure, const unsigned char* data, unsigned int n) {
                auto* v = static_cast<std::vector<unsigned char>*>(closure);
                v->insert(v->end(), data, data + n);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        return png;
    }
    // Writes the PNG, making its folder first.
    bool Save(const std::filesystem::path& Path) {
        if (Path.has_parent_path()) std::filesystem::create_directories(Path.parent_path());
        cairo_surface_flush(Surface);
        return cairo_surface_write_to_png(Surface, Path.c_str()) == CAIRO_STATUS_SUCCESS;
    }
};

// A closed rounded-rectangle path; the radius is capped at half the shorter side.
inline void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}
