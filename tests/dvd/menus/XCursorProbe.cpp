// The pointer's cursor as the X server shows it (XFixes), read through a connection of its own.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>

#include "XCursorProbe.h"

bool ShownCursorAt(int X, int Y, TShownCursor& Out) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, X, Y);
    XSync(d, False);
    int event = 0, error = 0;
    XFixesCursorImage* img = XFixesQueryExtension(d, &event, &error) ? XFixesGetCursorImage(d) : nullptr;
    bool ok = img != nullptr;
    if (img) {
        Out.Width = img->width;
        Out.Height = img->height;
        Out.HotX = img->xhot;
        Out.HotY = img->yhot;
        // The pixels are unsigned longs of 32-bit ARGB each.
        Out.Centre = static_cast<uint32_t>(img->pixels[(img->height / 2) * img->width + img->width / 2]);
        XFree(img);
    }
    XCloseDisplay(d);
    return ok;
}
