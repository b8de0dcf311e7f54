// Xlib kept out of the test units: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

uint32_t ScreenPixel(int X, int Y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0xFFFFFFFF;
    XImage* img = XGetImage(d, DefaultRootWindow(d), X, Y, 1, 1, AllPlanes, ZPixmap);
    uint32_t p = img ? static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF : 0xFFFFFFFF;
    if (img) XDestroyImage(img);
    XCloseDisplay(d);
    return p;
}
