#include "tests/common/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

struct TXdndSource::TImpl {
    Display* Dpy = nullptr;
    Window Root = 0, Win = 0, Target = 0;
    ::Atom UriList = 0;
    std::string Data;
    ::Atom A(const char* Name) { return XInternAtom(Dpy, Name, False); }
    bool Aware(Window W) {
        ::Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool aware = XGetWindowProperty(Dpy, W, A("XdndAware"), 0, 1, False, AnyPropertyType, &type, &format,
                                        &count, &after, &data) == Success &&
                     data && count > 0;
        if (data) XFree(data);
        return aware;
    }
    void Send(const char* Type, long L1, long L2, long L3, long L4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Target;
        e.xclient.message_type = A(Type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(Win);
        e.xclient.data.l[1] = L1, e.xclient.data.l[2] = L2, e.xclient.data.l[3] = L3,
        e.xclient.data.l[4] = L4;
        XSendEvent(Dpy, Target, False, NoEventMask, &e);
        XFlush(Dpy);
    }
};

namespace {
// The program's windows come and go while the source looks at them (the splash, progress
// windows): a request on a window gone meanwhile fails, it must not end the test process,
// which is what Xlib's default handler does.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

TXdndSource::TXdndSource() : F(std::make_unique<TImpl>()) {
    F->Dpy = XOpenDisplay(nullptr);
    if (!F->Dpy) return;
    XSetErrorHandler(IgnoreErrors);
    F->Root = DefaultRootWindow(F->Dpy);
    F->Win = XCreateSimpleWindow(F->Dpy, F->Root, -10, -10, 1, 1, 0, 0, 0);
    F->UriList = F->A("text/uri-list");
}

TXdndSource::~TXdndSource() {
    if (!F->Dpy) return;
    XDestroyWindow(F->Dpy, F->Win);
    XCloseDisplay(F->Dpy);
}

bool TXdndSource::Ok() const {
    return F->Dpy != nullptr;
}

std::string TXdndSource::FileUri(const std::string& Path) {
    std::string out = "file://";
    for (unsigned char c : Path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

unsigned long TXdndSource::TargetAt(int X, int Y) {
    Window from = F->Root, child = 0;
    for (int depth = 0; depth < 16; ++depth) {
        int cx, cy;
        if (!XTranslateCoordinates(F->Dpy, F->Root, from, X, Y, &cx, &cy, &child) || !child) return 0;
        if (F->Aware(child)) return child;
        from = child;
    }
    return 0;
}

bool TXdndSource::Begin(int X, int Y, const std::vector<std::string>& Files) {
    StatusSeen = Accepted = Finished = FinishedOk = false;
    F->Target = TargetAt(X, Y);
    if (!F->Target) return false;
    F->Data.clear();
    for (const std::string& f : Files)
        F->Data += FileUri(f) + "\r\n";
    XSetSelectionOwner(F->Dpy, F->A("XdndSelection"), F->Win, CurrentTime);
    F->Send("XdndEnter", 5L << 24, static_cast<long>(F->UriList), 0, 0);
    F->Send("XdndPosition", 0, (static_cast<long>(X) << 16) | (Y & 0xFFFF), CurrentTime,
            static_cast<long>(F->A("XdndActionCopy")));
    return true;
}

void TXdndSource::Drop() {
    F->Send("XdndDrop", 0, CurrentTime, 0, 0);
}

void TXdndSource::Leave() {
    F->Send("XdndLeave", 0, 0, 0, 0);
}

void TXdndSource::Serve() {
    Display* d = F->Dpy;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == F->A("XdndStatus")) {
            StatusSeen = true;
            Accepted = e.xclient.data.l[1] & 1;
        } else if (e.type == ClientMessage && e.xclient.message_type == F->A("XdndFinished")) {
            Finished = true;
            FinishedOk = e.xclient.data.l[1] & 1;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent n{};
            n.type = SelectionNotify;
            n.requestor = r.requestor, n.selection = r.selection, n.target = r.target, n.time = r.time;
            if (r.target == F->UriList) {
                XChangeProperty(d, r.requestor, r.property, F->UriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(F->Data.data()),
                                static_cast<int>(F->Data.size()));
                n.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
            XFlush(d);
        }
    }
}

bool TXdndSource::DropFiles(int X, int Y, const std::vector<std::string>& Files, int TimeoutMs) {
    auto serveUntil = [&](const bool& Flag) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (!Flag) {
            if (std::chrono::steady_clock::now() > until) return false;
            Serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    if (!Begin(X, Y, Files)) return false;
    if (!serveUntil(StatusSeen) || !Accepted) {
        Leave();
        return false;
    }
    Drop();
    return serveUntil(Finished) && FinishedOk;
}

bool TXdndSource::FindWindow(const std::string& Name, int& X, int& Y, int& W, int& H) {
    Display* d = F->Dpy;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, F->Root, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        char* title = nullptr;
        if (XFetchName(d, children[i], &title) && title) {
            if (Name == title) {
                Window child;
                found = XTranslateCoordinates(d, children[i], F->Root, 0, 0, &X, &Y, &child);
                W = a.width, H = a.height;
            }
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}
