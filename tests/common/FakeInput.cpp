#include "tests/common/FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool DoubleClickAt(int X, int Y, int GapMs) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    bool ok = XTestQueryExtension(d, &event, &error, &major, &minor);
    if (ok) {
        // The delays are the server's: each event waits that long after the one before it.
        const unsigned long gap = GapMs > 0 ? static_cast<unsigned long>(GapMs) : 0;
        XTestFakeMotionEvent(d, -1, X, Y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 10);
        XTestFakeButtonEvent(d, 1, True, gap);
        XTestFakeButtonEvent(d, 1, False, 10);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return ok;
}
