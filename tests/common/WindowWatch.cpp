#include "tests/common/WindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace {

Display* Dpy(void* P) {
    return static_cast<Display*>(P);
}

// A window that went between the listing and the look is no fault of the test.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

TWindowWatch::TWindowWatch() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    FDisplay = d;
    XSetErrorHandler(IgnoreErrors);
    FProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    FPing = XInternAtom(d, "_NET_WM_PING", False);
    FPid = XInternAtom(d, "_NET_WM_PID", False);
    FNetName = XInternAtom(d, "_NET_WM_NAME", False);
    FUtf8 = XInternAtom(d, "UTF8_STRING", False);
    // The answers come to the root window, as a window manager gets them.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
}

TWindowWatch::~TWindowWatch() {
    if (FDisplay) XCloseDisplay(Dpy(FDisplay));
}

bool TWindowWatch::Answered(unsigned long W, int Seconds) {
    Display* d = Dpy(FDisplay);
    const long stamp = ++FStamp; // the time field names this ping
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = W;
    e.xclient.message_type = FProtocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(FPing);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(W);
    XSendEvent(d, W, False, NoEventMask, &e);
    XFlush(d);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    for (;;) {
        while (XPending(d)) {
            XEvent got;
            XNextEvent(d, &got);
            if (got.type == ClientMessage && got.xclient.message_type == FProtocols &&
                static_cast<unsigned long>(got.xclient.data.l[0]) == FPing && got.xclient.data.l[1] == stamp)
                return true;
        }
        if (std::chrono::steady_clock::now() > until) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
    }
}

pid_t TWindowWatch::PidOf(unsigned long W) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(Dpy(FDisplay), W, FPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
    if (data) XFree(data);
    return pid;
}

// Under a window manager the program's window sits in the manager's frame.
unsigned long TWindowWatch::ClientOf(unsigned long W, pid_t Pid) {
    if (PidOf(W) == Pid) return W;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(Dpy(FDisplay), W, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            if (PidOf(children[i]) == Pid) found = children[i];
        if (children) XFree(children);
    }
    return found;
}

std::vector<TWindowWatch::TWindow> TWindowWatch::WindowsOf(pid_t Pid) {
    Display* d = Dpy(FDisplay);
    std::vector<TWindow> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes top{};
        if (!XGetWindowAttributes(d, children[i], &top) || top.map_state != IsViewable) continue;
        const unsigned long client = ClientOf(children[i], Pid);
        XWindowAttributes a{};
        if (!client || !XGetWindowAttributes(d, client, &a) || a.map_state != IsViewable) continue;
        TWindow w;
        w.Id = client;
        Window child = 0;
        XTranslateCoordinates(d, client, root, 0, 0, &w.X, &w.Y, &child);
        w.Width = a.width;
        w.Height = a.height;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, client, FNetName, 0, 256, False, FUtf8, &type, &format, &n, &after,
                               &data) == Success &&
            data && format == 8)
            w.Name.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        out.push_back(w);
    }
    if (children) XFree(children);
    return out;
}

bool TWindowWatch::PointerOver(pid_t Pid) {
    Display* d = Dpy(FDisplay);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask) || !child)
        return false;
    return ClientOf(child, Pid) != 0;
}
