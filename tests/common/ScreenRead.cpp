// Screen reads for the tests, through a connection of the test's own: starting a screenshot
// program for each sample cost a quarter of a second of processor time, and a screen test takes
// hundreds of samples.
#include "tests/common/ToolRun.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The image of a root-window rectangle, cut to the screen; a connection per read, since a test
// may move to a display of its own (or end one) between reads.
struct TRootImage {
    Display* D = nullptr;
    XImage* Image = nullptr;
    TRootImage(int X, int Y, int W, int H) {
        D = XOpenDisplay(nullptr);
        if (!D) return;
        const int sw = DisplayWidth(D, DefaultScreen(D)), sh = DisplayHeight(D, DefaultScreen(D));
        const int x0 = std::max(X, 0), y0 = std::max(Y, 0);
        const int x1 = std::min(X + W, sw), y1 = std::min(Y + H, sh);
        if (x1 <= x0 || y1 <= y0) return;
        auto old = XSetErrorHandler(IgnoreError);
        Image = XGetImage(D, DefaultRootWindow(D), x0, y0, static_cast<unsigned>(x1 - x0),
                          static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
        XSync(D, False);
        XSetErrorHandler(old);
    }
    ~TRootImage() {
        if (Image) XDestroyImage(Image);
        if (D) XCloseDisplay(D);
    }
    // One mask's sample scaled to 8 bits.
    static uint8_t Sample(unsigned long Pixel, unsigned long Mask) {
        if (!Mask) return 0;
        int shift = 0;
        while (!((Mask >> shift) & 1))
            ++shift;
        const unsigned long top = Mask >> shift;
        return static_cast<uint8_t>(((Pixel & Mask) >> shift) * 255 / top);
    }
};

} // namespace

std::string ScreenPixels(int X, int Y, int Width, int Height, TSampleDepth) {
    // Every display of the tests keeps 8 bits a sample, so both depths read alike.
    TRootImage root(X, Y, Width, Height);
    if (!root.Image) return {};
    XImage* img = root.Image;
    std::string out;
    out.reserve(static_cast<size_t>(img->width) * img->height * 3);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            out.push_back(static_cast<char>(TRootImage::Sample(p, img->red_mask)));
            out.push_back(static_cast<char>(TRootImage::Sample(p, img->green_mask)));
            out.push_back(static_cast<char>(TRootImage::Sample(p, img->blue_mask)));
        }
    return out;
}

bool Shot(const std::string& Name) {
    std::string dir = std::string(VC_PROGRAM_DIR) + "/../screens";
    mkdir(dir.c_str(), 0755);
    const std::string file = dir + "/" + Name;
    TRootImage root(0, 0, 1 << 15, 1 << 15);
    if (!root.Image) return false;
    XImage* img = root.Image;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img->width, img->height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                uint32_t(TRootImage::Sample(p, img->red_mask)) << 16 |
                uint32_t(TRootImage::Sample(p, img->green_mask)) << 8 | TRootImage::Sample(p, img->blue_mask);
        }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
