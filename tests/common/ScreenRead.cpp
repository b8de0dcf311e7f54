// Screen reads for the tests, through a connection of the test's own: starting a screenshot
// program for each sample cost a quarter of a second of processor time, and a screen test takes
// hundreds of samples.
#include "tests/common/ToolRun.h"
#include "tests/common/ScreenRead.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// One mask's sample scaled to 8 bits.
uint32_t Sample(unsigned long Pixel, unsigned long Mask) {
    if (!Mask) return 0;
    int shift = 0;
    while (!((Mask >> shift) & 1))
        ++shift;
    const unsigned long top = Mask >> shift;
    return static_cast<uint32_t>(((Pixel & Mask) >> shift) * 255 / top);
}

} // namespace

TRootPixels ReadRoot(void* Connection, int X, int Y, int W, int H) {
    TRootPixels out;
    // A connection per read by default, since a test may move to a display of its own (or end
    // one) between reads.
    Display* d = Connection ? static_cast<Display*>(Connection) : XOpenDisplay(nullptr);
    if (!d) return out;
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    const int x0 = std::max(X, 0), y0 = std::max(Y, 0);
    const int x1 = std::min(X + W, sw), y1 = std::min(Y + H, sh);
    if (x1 > x0 && y1 > y0) {
        auto old = XSetErrorHandler(IgnoreError);
        XImage* img = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(x1 - x0),
                                static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
        XSync(d, False);
        XSetErrorHandler(old);
        if (img) {
            out.Width = img->width;
            out.Height = img->height;
            out.Rgb.reserve(static_cast<size_t>(img->width) * img->height);
            for (int y = 0; y < img->height; ++y)
                for (int x = 0; x < img->width; ++x) {
                    const unsigned long p = XGetPixel(img, x, y);
                    out.Rgb.push_back(Sample(p, img->red_mask) << 16 | Sample(p, img->green_mask) << 8 |
                                      Sample(p, img->blue_mask));
                }
            XDestroyImage(img);
        }
    }
    if (!Connection) XCloseDisplay(d);
    return out;
}

bool SavePng(const TRootPixels& Pixels, const std::string& Path) {
    if (Pixels.Rgb.empty()) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Pixels.Width, Pixels.Height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < Pixels.Height; ++y)
        std::copy_n(Pixels.Rgb.data() + static_cast<size_t>(y) * Pixels.Width, Pixels.Width,
                    reinterpret_cast<uint32_t*>(data + y * stride));
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, Path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::string ScreenPixels(int X, int Y, int Width, int Height, TSampleDepth) {
    // Every display of the tests keeps 8 bits a sample, so both depths read alike.
    const TRootPixels root = ReadRoot(nullptr, X, Y, Width, Height);
    std::string out;
    out.reserve(root.Rgb.size() * 3);
    for (uint32_t p : root.Rgb) {
        out.push_back(static_cast<char>(p >> 16));
        out.push_back(static_cast<char>(p >> 8));
        out.push_back(static_cast<char>(p));
    }
    return out;
}

bool SaveScreen(const std::string& Path) {
    return SavePng(ReadRoot(nullptr, 0, 0, 1 << 15, 1 << 15), Path);
}

// Each case's shots in a folder of its own: cases running side by side save pictures of the same
// name, and nothing a test makes goes beside the program it tests.
bool Shot(const std::string& Name) {
    std::string dir = std::string(VC_BINARY_DIR) + "/shots/";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_'); // a parameterised case's name
        dir += name;
    } else {
        dir += "outside-a-case";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return SaveScreen(dir + "/" + Name);
}
