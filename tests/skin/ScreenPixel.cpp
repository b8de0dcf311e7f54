// Xlib kept out of the test units: its macros clash with GoogleTest's names.
#include <X11/Xatom.h>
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

// Sets a CARDINAL list on the root window, as a window manager does for _NET_WORKAREA.
bool SetRootCardinals(const char* Name, const long* Values, int Count) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, Name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Values), Count);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}
