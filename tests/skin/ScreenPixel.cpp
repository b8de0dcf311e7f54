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

// The window a top-level window is transient for (WM_TRANSIENT_FOR); 0 when none.
unsigned long TransientForOf(unsigned long Win) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    Window owner = 0;
    if (!XGetTransientForHint(d, Win, &owner)) owner = 0;
    XCloseDisplay(d);
    return owner;
}

// A window's place and mapping as another client sees them, from its structure events.
struct TStructureWatch {
    Display* D = nullptr;
    Window Win = 0;
    int X = 0, Y = 0;
    bool Mapped = false;
    int MappedX = 0, MappedY = 0; // where it stood when first mapped
};

void* WatchStructure(unsigned long Win) {
    auto* w = new TStructureWatch;
    w->D = XOpenDisplay(nullptr);
    w->Win = Win;
    if (!w->D) return w;
    XSelectInput(w->D, Win, StructureNotifyMask);
    Window root;
    unsigned width, height, border, depth;
    XGetGeometry(w->D, Win, &root, &w->X, &w->Y, &width, &height, &border, &depth);
    XSync(w->D, False);
    return w;
}

// Reads the events so far; true once the window was mapped, with where it stood then.
bool PlaceWhenMapped(void* Watch, int& X, int& Y) {
    auto* w = static_cast<TStructureWatch*>(Watch);
    if (!w->D) return false;
    XSync(w->D, False);
    while (XPending(w->D)) {
        XEvent e;
        XNextEvent(w->D, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == w->Win) {
            w->X = e.xconfigure.x;
            w->Y = e.xconfigure.y;
        } else if (e.type == MapNotify && e.xmap.window == w->Win && !w->Mapped) {
            w->Mapped = true;
            w->MappedX = w->X;
            w->MappedY = w->Y;
        }
    }
    X = w->MappedX;
    Y = w->MappedY;
    return w->Mapped;
}

void EndWatch(void* Watch) {
    auto* w = static_cast<TStructureWatch*>(Watch);
    if (w->D) XCloseDisplay(w->D);
    delete w;
}
