#include "ScreenProbe.h"

#include <X11/Xlib.h>
#include <poll.h>

#include "tests/common/ScreenRead.h"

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

namespace {

// The whole rectangle or nothing: callers index it by the size they asked for.
TRootPixels ReadWhole(void* D, int X, int Y, int W, int H) {
    TRootPixels p = ReadRoot(D, X, Y, W, H);
    if (p.Width != W || p.Height != H) p = {};
    return p;
}

} // namespace

uint32_t TScreenProbe::Pixel(int X, int Y) {
    const TRootPixels p = ReadWhole(FDisplay, X, Y, 1, 1);
    return p.Rgb.empty() ? 0 : p.Rgb[0];
}

std::string TScreenProbe::Pixels(int X, int Y, int W, int H) {
    const TRootPixels p = ReadWhole(FDisplay, X, Y, W, H);
    return std::string(reinterpret_cast<const char*>(p.Rgb.data()), p.Rgb.size() * sizeof(uint32_t));
}

bool TScreenProbe::SavePng(int X, int Y, int W, int H, const std::string& Path) {
    return ::SavePng(ReadWhole(FDisplay, X, Y, W, H), Path);
}
