#include "ScreenProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <poll.h>

TScreenProbe::~TScreenProbe() {
    if (FDisplay) XCloseDisplay(static_cast<Display*>(FDisplay));
}

bool TScreenProbe::Open() {
    // A server without clients resets and refuses connections meanwhile: try for a second.
    for (int i = 0; i < 40 && !FDisplay; ++i) {
        FDisplay = XOpenDisplay(nullptr);
        if (!FDisplay) poll(nullptr, 0, 25);
    }
    return FDisplay != nullptr;
}

uint32_t TScreenProbe::Pixel(int X, int Y) {
    auto* D = static_cast<Display*>(FDisplay);
    XImage* img = XGetImage(D, DefaultRootWindow(D), X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

std::string TScreenProbe::Pixels(int X, int Y, int W, int H) {
    auto* D = static_cast<Display*>(FDisplay);
    XImage* img = XGetImage(D, DefaultRootWindow(D), X, Y, W, H, AllPlanes, ZPixmap);
    if (!img) return {};
    std::string out;
    out.reserve(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
            out.append(reinterpret_cast<const char*>(&p), 4);
        }
    XDestroyImage(img);
    return out;
}

bool TScreenProbe::SavePng(int X, int Y, int W, int H, const std::string& Path) {
    auto* D = static_cast<Display*>(FDisplay);
    XImage* img = XGetImage(D, DefaultRootWindow(D), X, Y, W, H, AllPlanes, ZPixmap);
    if (!img) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, Path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
