// The Xlib backend: one undecorated X window per top-level window showing its back buffer
// (MIT-SHM when the server offers it), XShape for window regions, input turned into the
// router's calls, the CLIPBOARD selection for text.
#include "win/x11/X11Backend.h"

#include "rtl/ScopeGuard.h"

#include <X11/Xcursor/Xcursor.h>

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace win::x11 {

static int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
} // a window gone meanwhile is no fault

static int SayDisplayLost(Display* dpy) {
    std::fprintf(stderr, "videoconverter: the connection to display %s was lost\n", DisplayString(dpy));
    return 0;
}

// Xlib would end the process from inside whatever call met the broken connection, and the
// clean-up would then run under windows still in use. The message loop ends instead, and the
// program closes as it does when the user quits.
static void DisplayLost(Display*, void* backend) {
    static_cast<TX11Backend*>(backend)->Lost = true;
}

bool TX11Backend::Open() {
    XInitThreads();
    Dpy = XOpenDisplay(nullptr);
    if (!Dpy) return false;
    XSetErrorHandler(IgnoreErrors);
    XSetIOErrorHandler(SayDisplayLost);
    XSetIOErrorExitHandler(Dpy, DisplayLost, this);
    Screen = DefaultScreen(Dpy);
    Root = RootWindow(Dpy, Screen);
    int major, minor;
    Bool pixmaps;
    HasShm = XShmQueryVersion(Dpy, &major, &minor, &pixmaps) && DefaultDepth(Dpy, Screen) >= 24;
    int ev, err;
    HasShape = XShapeQueryExtension(Dpy, &ev, &err);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WORKAREA",
                           "_NET_WM_NAME",
                           "_NET_WM_ICON",
                           "_NET_WM_WINDOW_OPACITY",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "UTF8_STRING",
                           "CLIPBOARD",
                           "TARGETS",
                           "VC_CLIP",
                           "XdndAware",
                           "XdndEnter",
                           "XdndPosition",
                           "XdndStatus",
                           "XdndLeave",
                           "XdndDrop",
                           "XdndFinished",
                           "XdndSelection",
                           "XdndTypeList",
                           "XdndActionCopy",
                           "text/uri-list",
                           "VC_DROP",
                           "WM_TAKE_FOCUS",
                           "_NET_ACTIVE_WINDOW",
                           "WM_STATE",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_STATE_MODAL",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_PING",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_CURRENT_DESKTOP"};
    static_assert(sizeof(TAtoms) / sizeof(Atom) == sizeof(names) / sizeof(names[0]));
    XInternAtoms(Dpy, const_cast<char**>(names), sizeof(names) / sizeof(names[0]), False,
                 reinterpret_cast<Atom*>(&A));
    Helper = XCreateSimpleWindow(Dpy, Root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(Dpy, Helper, PropertyChangeMask);
    OpenInputMethod();
    XFlush(Dpy);
    return true;
}

TX11Backend::~TX11Backend() {
    if (!Dpy) return;
    CloseInputMethod();
    for (auto& [x, n] : ByWindow) {
        FreeImage(*n);
        XDestroyWindow(Dpy, n->Win);
        delete n;
    }
    for (auto& [id, c] : FCursors)
        XFreeCursor(Dpy, c);
    for (auto& [id, c] : FImageCursors)
        if (c) XFreeCursor(Dpy, c);
    XDestroyWindow(Dpy, Helper);
    XCloseDisplay(Dpy);
}

TRect TX11Backend::ScreenRect() {
    return {0, 0, DisplayWidth(Dpy, Screen), DisplayHeight(Dpy, Screen)};
}

// The manager keeps one work area per desktop (the screen less its panels' struts); the
// current desktop's counts. Without a manager that says so, the whole screen.
TRect TX11Backend::WorkArea() {
    TRect r = ScreenRect();
    long desktop = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Dpy, Root, A.NetCurrentDesktop, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        desktop = *reinterpret_cast<const long*>(data);
    if (data) XFree(data);
    data = nullptr;
    if (desktop < 0 || desktop > 1024) desktop = 0;
    if (XGetWindowProperty(Dpy, Root, A.NetWorkArea, desktop * 4, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        const long* v = reinterpret_cast<const long*>(data);
        if (v[2] > 0 && v[3] > 0)
            r = Bounds(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                       static_cast<int>(v[3]));
    }
    if (data) XFree(data);
    return r;
}

HWND TX11Backend::HwndOf(Window x) const {
    auto it = ByWindow.find(x);
    return it == ByWindow.end() ? nullptr : it->second->Hwnd;
}

void TX11Backend::CreateNative(TWnd& w) {
    auto* n = new TNative;
    n->Hwnd = w.Handle;
    XSetWindowAttributes a{};
    a.override_redirect = IsPopupLike(w) ? True : False;
    a.background_pixmap = 0; // keep what is there until the buffer is shown
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask |
                   LeaveWindowMask | PropertyChangeMask | KeymapStateMask;
    n->Win = XCreateWindow(Dpy, Root, w.Rect.Left, w.Rect.Top, std::max(1, w.Rect.Width()),
                           std::max(1, w.Rect.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixmap | CWEventMask, &a);
    // Focus as a window manager expects: ours to take when it asks (WM_TAKE_FOCUS) or we ask.
    // A ping is answered by the message loop, so a manager can tell a window that stopped.
    Atom protocols[] = {A.WmDeleteWindow, A.WmTakeFocus, A.NetWmPing};
    XSetWMProtocols(Dpy, n->Win, protocols, 3);
    XWMHints wmh{};
    wmh.flags = InputHint;
    wmh.input = True;
    XSetWMHints(Dpy, n->Win, &wmh);
    // No decorations: the frame is ours.
    long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(Dpy, n->Win, A.MotifHints, A.MotifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    long version = 5;
    XChangeProperty(Dpy, n->Win, A.XdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    PositionHints(*n, w);
    Identify(*n);
    ByWindow[n->Win] = n;
    w.Native = n;
    MakeInputContext(*n, a.event_mask);
    TitleNative(w);
    if (w.Shape) ShapeNative(w);
}

// Only a compositing manager (the owner of the screen's "_NET_WM_CM_S<n>") blends windows.
bool TX11Backend::OpacityShown() {
    if (!CompositorSelection)
        CompositorSelection = XInternAtom(Dpy, ("_NET_WM_CM_S" + std::to_string(Screen)).c_str(), False);
    return XGetSelectionOwner(Dpy, CompositorSelection) != 0;
}

// The position is the program's choice, never the user's (USPosition would tell the window
// manager that someone asked for it); it is sent again when the window is shown, where the
// program has placed it by then.
// A window without a sizing border keeps the size the program gives it: a window manager
// must not stretch what the form lays out for one size.
void TX11Backend::PositionHints(TNative& n, const TWnd& w) {
    XSizeHints hints{};
    hints.flags = PPosition;
    hints.x = w.Rect.Left, hints.y = w.Rect.Top;
    if (!(w.Style & WS_THICKFRAME) && !w.Rect.IsEmpty()) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = w.Rect.Width();
        hints.min_height = hints.max_height = w.Rect.Height();
    }
    XSetWMNormalHints(Dpy, n.Win, &hints);
}

void TX11Backend::FreeImage(TNative& n) {
    if (!n.Image) return;
    if (n.UsesShm) {
        XShmDetach(Dpy, &n.Shm);
        XDestroyImage(n.Image);
        shmdt(n.Shm.shmaddr);
    } else {
        XDestroyImage(n.Image);
    }
    n.Image = nullptr;
}

void TX11Backend::DestroyNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n) return;
    FreeImage(*n);
    DropInputContext(*n);
    XDestroyWindow(Dpy, n->Win);
    ByWindow.erase(n->Win);
    delete n;
    w.Native = nullptr;
    XFlush(Dpy);
}

void TX11Backend::ShowNative(TWnd& w, bool visible) {
    auto* n = static_cast<TNative*>(w.Native);
    // A window without area (the application's hidden window) is never put on screen.
    visible = visible && !w.Rect.IsEmpty();
    if (!n) return;
    if (!visible && n->Iconic) {
        // A minimised window stays an icon; one hidden leaves the manager's lists too.
        if ((w.Style & WS_VISIBLE) && (w.Style & WS_MINIMIZE)) return;
        n->Iconic = false;
        n->StateAwaited = 0;
        n->StateAskedAt = NextRequest(Dpy);
        XWithdrawWindow(Dpy, n->Win, Screen);
        XFlush(Dpy);
        return;
    }
    if (n->Mapped == visible) return;
    if (visible) {
        // The kind of box is known by now; mapping an icon gives it back (ICCCM).
        PositionHints(*n, w);
        TypeHint(*n, w);
        NetStates(*n, w);
        if (n->Iconic && HasManager() && !IsPopupLike(w)) n->StateAwaited = NormalState;
        n->Iconic = false;
    }
    n->Mapped = visible;
    n->StateAskedAt = NextRequest(Dpy);
    if (visible) {
        XMapRaised(Dpy, n->Win);
        n->Place(NextRequest(Dpy), w.Rect);
        XMoveWindow(Dpy, n->Win, w.Rect.Left, w.Rect.Top);
    } else {
        XUnmapWindow(Dpy, n->Win);
    }
    XFlush(Dpy);
}

void TX11Backend::MoveNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n) return;
    if (n->Asked.Width() != w.Rect.Width() || n->Asked.Height() != w.Rect.Height()) PositionHints(*n, w);
    n->Place(NextRequest(Dpy), w.Rect);
    XMoveResizeWindow(Dpy, n->Win, w.Rect.Left, w.Rect.Top, std::max(1, w.Rect.Width()),
                      std::max(1, w.Rect.Height()));
    if (n->Mapped == w.Rect.IsEmpty()) ShowNative(w, (w.Style & WS_VISIBLE) && !(w.Style & WS_MINIMIZE));
    XFlush(Dpy);
}

void TNative::Place(unsigned long Serial, const TRect& R) {
    PlacedAt = Serial;
    if (R == Asked) return;
    Earlier[EarlierNext] = Asked;
    EarlierNext = (EarlierNext + 1) % Earlier.size();
    Asked = R;
}

bool TNative::IsStale(unsigned long Serial, const TRect& R) const {
    if (static_cast<long>(Serial - PlacedAt) < 0) return true;
    return R != Asked && std::find(Earlier.begin(), Earlier.end(), R) != Earlier.end();
}

void TX11Backend::ShapeNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n || !HasShape) return;
    // The colour key's holes cut into the window region.
    std::unique_ptr<TWinRegion> both;
    const TWinRegion* shape = w.Shape.get();
    if (w.KeyShape) {
        both = std::make_unique<TWinRegion>(*w.KeyShape);
        if (shape) both->Intersect(*shape);
        shape = both.get();
    }
    if (!shape) {
        XShapeCombineMask(Dpy, n->Win, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
        std::vector<XRectangle> rs;
        for (const TRect& r : shape->Rects())
            rs.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                          static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
        XShapeCombineRectangles(Dpy, n->Win, ShapeBounding, 0, 0, rs.data(), static_cast<int>(rs.size()),
                                ShapeSet, Unsorted);
    }
    XFlush(Dpy);
}

void TX11Backend::RaiseNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n || !n->Mapped) return;
    XRaiseWindow(Dpy, n->Win);
    if (State().Active == w.Handle) {
        TakeFocus(*n, CurrentTime);
        if (!IsPopupLike(w) && !WmGivesFocus) AskActive(*n);
    }
    XFlush(Dpy);
}

// The keyboard focus to a window the server shows; one not viewable yet takes it when mapped.
void TX11Backend::TakeFocus(TNative& n, Time when) {
    XWindowAttributes wa;
    if (XGetWindowAttributes(Dpy, n.Win, &wa) && wa.map_state == IsViewable) {
        FocusSerial = NextRequest(Dpy);
        XSetInputFocus(Dpy, n.Win, RevertToParent, when);
    }
}

// A window manager keeps the focus where it decides: the request to activate goes to it too,
// stamped with the user's last input so that focus-stealing prevention lets it through.
void TX11Backend::AskActive(TNative& n) {
    AskManager(n.Win, A.NetActiveWindow, 1 /* from an application */, static_cast<long>(LastInputTime), 0, 0,
               0);
}

void TX11Backend::TitleNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n) return;
    XStoreName(Dpy, n->Win, w.Text.c_str());
    XChangeProperty(Dpy, n->Win, A.NetWmName, A.Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(w.Text.data()), static_cast<int>(w.Text.size()));
    TypeHint(*n, w);
    NetStates(*n, w);
    if ((w.ExStyle & WS_EX_LAYERED) && w.Alpha < 255) {
        unsigned long opacity = static_cast<unsigned long>(w.Alpha) * 0x01010101ul;
        XChangeProperty(Dpy, n->Win, A.NetWmWindowOpacity, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&opacity), 1);
    } else {
        XDeleteProperty(Dpy, n->Win, A.NetWmWindowOpacity);
    }
    IconHint(w);
    XFlush(Dpy);
}

// The window's icons for the task bar: each as width, height and ARGB pixels, the big one first.
void TX11Backend::IconHint(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    auto read = WinDCHooks().IconPixels;
    std::vector<unsigned long> data; // the property's 32-bit items travel as longs
    for (HICON icon : {w.Icons[1], w.Icons[0]}) {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;
        if (!icon || !read || !read(icon, width, height, argb) || width <= 0 || height <= 0 ||
            argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            continue;
        data.push_back(static_cast<unsigned long>(width));
        data.push_back(static_cast<unsigned long>(height));
        data.insert(data.end(), argb.begin(), argb.end());
    }
    if (data.empty())
        XDeleteProperty(Dpy, n->Win, A.NetWmIcon);
    else
        XChangeProperty(Dpy, n->Win, A.NetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

bool TX11Backend::EnsureImage(TNative& n, int width, int height) {
    if (n.Image && n.Image->width == width && n.Image->height == height) return true;
    FreeImage(n);
    Visual* vis = DefaultVisual(Dpy, Screen);
    int depth = DefaultDepth(Dpy, Screen);
    if (HasShm) {
        n.Image = XShmCreateImage(Dpy, vis, depth, ZPixmap, nullptr, &n.Shm, width, height);
        if (n.Image) {
            n.Shm.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(n.Image->bytes_per_line) * height, IPC_CREAT | 0600);
            n.Shm.shmaddr = n.Image->data =
                n.Shm.shmid >= 0 ? static_cast<char*>(shmat(n.Shm.shmid, nullptr, 0)) : nullptr;
            n.Shm.readOnly = False;
            bool ok =
                n.Shm.shmaddr && n.Shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(Dpy, &n.Shm);
            if (n.Shm.shmid >= 0) shmctl(n.Shm.shmid, IPC_RMID, nullptr); // freed when both sides detach
            if (ok) {
                XSync(Dpy, False);
                n.UsesShm = true;
                return true;
            }
            XDestroyImage(n.Image);
            n.Image = nullptr;
            HasShm = false; // a remote server: plain images from now on
        }
    }
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(width) * height * 4));
    n.Image = XCreateImage(Dpy, vis, depth, ZPixmap, 0, data, width, height, 32, width * 4);
    n.UsesShm = false;
    return n.Image != nullptr;
}

void TX11Backend::Present(TWnd& w, const TRect& rect) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n || !n->Mapped || !w.Surface || w.Surface->Width() <= 0 || w.Surface->Height() <= 0) return;
    TSurface& s = *w.Surface;
    if (!EnsureImage(*n, s.Width(), s.Height())) return;
    TRect r = IntersectRects(rect, {0, 0, s.Width(), s.Height()});
    if (r.IsEmpty()) return;
    // 24-bit TrueColor images with 32 bits per pixel take the buffer's BGRA bytes as they are.
    for (int y = r.Top; y < r.Bottom; ++y)
        std::memcpy(n->Image->data + static_cast<size_t>(y) * n->Image->bytes_per_line + r.Left * 4,
                    s.Row(y) + r.Left, static_cast<size_t>(r.Width()) * 4);
    GC gc = DefaultGC(Dpy, Screen);
    if (n->UsesShm)
        XShmPutImage(Dpy, n->Win, gc, n->Image, r.Left, r.Top, r.Left, r.Top, r.Width(), r.Height(), False);
    else
        XPutImage(Dpy, n->Win, gc, n->Image, r.Left, r.Top, r.Left, r.Top, r.Width(), r.Height());
    XFlush(Dpy);
}

void TX11Backend::SetCursorShape(HCURSOR cursor) {
    uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
    unsigned shape;
    switch (id) {
    case IDC_IBEAM:
        shape = XC_xterm;
        break;
    case IDC_WAIT:
    case IDC_APPSTARTING:
        shape = XC_watch;
        break;
    case IDC_CROSS:
        shape = XC_crosshair;
        break;
    case IDC_UPARROW:
        shape = XC_sb_up_arrow;
        break;
    case IDC_SIZENWSE:
        shape = XC_bottom_right_corner;
        break;
    case IDC_SIZENESW:
        shape = XC_bottom_left_corner;
        break;
    case IDC_SIZEWE:
        shape = XC_sb_h_double_arrow;
        break;
    case IDC_SIZENS:
        shape = XC_sb_v_double_arrow;
        break;
    case IDC_SIZE:
    case IDC_SIZEALL:
        shape = XC_fleur;
        break;
    case IDC_NO:
        shape = XC_X_cursor;
        break;
    case IDC_HAND:
        shape = XC_hand2;
        break;
    case IDC_HELP:
        shape = XC_question_arrow;
        break;
    default:
        if (Cursor img = ImageCursor(cursor)) {
            for (auto& [x, n] : ByWindow)
                XDefineCursor(Dpy, x, img);
            XFlush(Dpy);
            return;
        }
        shape = XC_left_ptr;
        break;
    }
    Cursor& c = FCursors[shape];
    if (!c) c = XCreateFontCursor(Dpy, shape);
    for (auto& [x, n] : ByWindow)
        XDefineCursor(Dpy, x, c);
    XFlush(Dpy);
}

// A cursor made from a picture, through Xcursor; made once per handle.
Cursor TX11Backend::ImageCursor(HCURSOR cursor) {
    uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
    if (auto it = FImageCursors.find(id); it != FImageCursors.end()) return it->second;
    TWinImageCursor img;
    if (!WinImageCursor(cursor, img)) return 0;
    XcursorImage* xi = XcursorImageCreate(img.Width, img.Height);
    if (!xi) return 0;
    xi->xhot = static_cast<XcursorDim>(img.HotX);
    xi->yhot = static_cast<XcursorDim>(img.HotY);
    // Xcursor wants premultiplied ARGB.
    for (size_t i = 0; i < img.Argb.size(); ++i) {
        uint32_t p = img.Argb[i], a = p >> 24;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        xi->pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    Cursor c = XcursorImageLoadCursor(Dpy, xi);
    XcursorImageDestroy(xi);
    FImageCursors[id] = c;
    return c;
}

void TX11Backend::CursorGone(HCURSOR cursor) {
    auto it = FImageCursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == FImageCursors.end()) return;
    if (it->second) XFreeCursor(Dpy, it->second);
    FImageCursors.erase(it);
}

void TX11Backend::WarpPointer(int x, int y) {
    XWarpPointer(Dpy, 0, Root, 0, 0, 0, 0, x, y);
    XFlush(Dpy);
}

// As toolkits do for their pop-ups: the pointer is grabbed while the program holds the capture,
// the program's own windows still getting their events as usual; a press elsewhere (another
// program's window, the desktop) comes to the capture instead of going there. Any window of
// ours on the screen can hold the grab: the router reads the screen position.
void TX11Backend::CaptureNative(TWnd* top) {
    if (!top) {
        if (PointerGrabbed) XUngrabPointer(Dpy, CurrentTime);
        PointerGrabbed = false;
        XFlush(Dpy);
        return;
    }
    const unsigned mask =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    for (TWnd* w : {top, Find(State().Active)}) {
        auto* n = w ? static_cast<TNative*>(w->Native) : nullptr;
        if (!n || !n->Mapped) continue;
        if (XGrabPointer(Dpy, n->Win, True, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) ==
            GrabSuccess) {
            PointerGrabbed = true;
            return;
        }
    }
}

// The keyboard's focus is on a window of another program (not ours, nor inside one of ours).
bool TX11Backend::KeyboardElsewhere() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(Dpy, &focus, &revert);
    if (focus == 0 || focus == PointerRoot || focus == Root) return false; // nobody's
    for (Window w = focus; w && w != Root;) {
        if (ByWindow.count(w) || w == Helper) return false;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        w = parent;
    }
    return true;
}

int TX11Backend::EventFd() {
    return Lost ? -1 : ConnectionNumber(Dpy);
}

uintptr_t TX11Backend::NativeId(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    return n ? n->Win : 0;
}

// A 32-bit client message about one of our windows.
static XEvent ClientEvent(Display* dpy, Window about, Atom type, const std::array<long, 5>& data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    std::copy(data.begin(), data.end(), e.xclient.data.l);
    return e;
}

void TX11Backend::SendClient(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e = ClientEvent(Dpy, to, type, {l0, l1, l2, l3, l4});
    XSendEvent(Dpy, to, False, NoEventMask, &e);
    XFlush(Dpy);
}

// A request about one of our windows, to whichever manager listens on the root window.
void TX11Backend::AskManager(Window about, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e = ClientEvent(Dpy, about, type, {l0, l1, l2, l3, l4});
    XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void TX11Backend::AnswerSelection(const XSelectionRequestEvent& r) {
    XSelectionEvent n{};
    n.type = SelectionNotify;
    n.display = Dpy;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = 0;
    Atom prop = r.property ? r.property : r.target;
    if (r.selection == A.Clipboard && OwnsClipboard) {
        if (r.target == A.Targets) {
            Atom t[] = {A.Targets, A.Utf8String, XA_STRING};
            XChangeProperty(Dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(t), 3);
            n.property = prop;
        } else if (r.target == A.Utf8String || r.target == XA_STRING) {
            XChangeProperty(Dpy, r.requestor, prop, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(ClipText.data()),
                            static_cast<int>(ClipText.size()));
            n.property = prop;
        }
    }
    XSendEvent(Dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
    XFlush(Dpy);
}

void TX11Backend::Handle(XEvent& e) {
    switch (e.type) {
    case Expose: {
        HWND h = HwndOf(e.xexpose.window);
        if (TWnd* w = Find(h))
            Present(*w, Bounds(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
        break;
    }
    case ConfigureNotify: {
        // A window manager that placed or moved a window tells its root position with a
        // synthetic event; our own requests echo as real ones and change nothing here. A report
        // older than our last request (a maximise right after a resize) would undo that request.
        HWND h = HwndOf(e.xconfigure.window);
        TWnd* w = Find(h);
        if (!w || !e.xconfigure.send_event) break;
        TRect r = Bounds(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
        if (auto* n = static_cast<TNative*>(w->Native); n && n->IsStale(e.xconfigure.serial, r)) break;
        if (r != w->Rect)
            SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case MotionNotify: {
        // Only the moves right behind this one give way to the last of them: a press or release
        // queued between keeps the moves after it after it, as on a busy machine's quick drag.
        for (XEvent next; XEventsQueued(Dpy, QueuedAfterReading) > 0;) {
            XPeekEvent(Dpy, &next);
            if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
            XNextEvent(Dpy, &e);
        }
        WinInjectMouseMove(e.xmotion.x_root, e.xmotion.y_root);
        break;
    }
    case LeaveNotify:
        // The pointer went from the window straight to the desktop or another window, with no
        // move over this one on the way: what tracks the pointer hears that it left. Going into
        // a native child of the window is not leaving.
        if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior)
            WinInjectPointerLeft(e.xcrossing.x_root, e.xcrossing.y_root);
        break;
    case ButtonPress:
    case ButtonRelease: {
        LastInputTime = e.xbutton.time;
        bool down = e.type == ButtonPress;
        int x = e.xbutton.x_root, y = e.xbutton.y_root;
        const auto stamp = static_cast<uint32_t>(e.xbutton.time);
        switch (e.xbutton.button) {
        case Button1:
            WinInjectMouseButtonAt(TWinMouseButton::Left, down, x, y, stamp);
            break;
        case Button2:
            WinInjectMouseButtonAt(TWinMouseButton::Middle, down, x, y, stamp);
            break;
        case Button3:
            WinInjectMouseButtonAt(TWinMouseButton::Right, down, x, y, stamp);
            break;
        case Button4:
            if (down) WinInjectMouseWheel(WHEEL_DELTA, x, y);
            break;
        case Button5:
            if (down) WinInjectMouseWheel(-WHEEL_DELTA, x, y);
            break;
        default:
            break;
        }
        break;
    }
    case KeyPress:
    case KeyRelease:
        Key(e.xkey);
        break;
    case MappingNotify:
        // Another layout, or a key given a new symbol (as typing tools do for characters the
        // layout lacks): what the keys type is read again.
        if (e.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&e.xmapping);
        break;
    case FocusOut:
        if (e.xfocus.detail != NotifyPointer) ImFocus(e.xfocus.window, false);
        // Another program took the keyboard: what holds the mouse lets it go, as when another
        // application comes to the front. A grab (a window manager's key) takes nothing away.
        if ((e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) &&
            e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior && State().Capture &&
            KeyboardElsewhere())
            WinInjectKeyboardGone();
        break;
    case KeymapNotify:
        // Follows each focus in (and each entry of the pointer): the keys as the server holds
        // them, those let go while another window had the keyboard included.
        KeysHeld(e.xkeymap.key_vector);
        break;
    case FocusIn: {
        if (e.xfocus.detail != NotifyPointer) ImFocus(e.xfocus.window, true);
        HWND h = HwndOf(e.xfocus.window);
        // Focus given by others (the window manager) activates; echoes of our own requests, and
        // events older than our last request, do not.
        if (h && State().Active != h && e.xfocus.mode == NotifyNormal && e.xfocus.serial >= FocusSerial &&
            e.xfocus.detail != NotifyPointer) {
            // The owner of a modal box hands the focus on to the box.
            HWND to = IsWindowEnabled(h) ? h : EnabledPopupOf(h);
            TWnd* tw = Find(to);
            TemporaryChange given(WmGivesFocus, true);
            if (to && to == State().Active && tw)
                RaiseNative(*tw);
            else if (to)
                ActivateWindow(to, WA_ACTIVE);
        }
        break;
    }
    case MapNotify: {
        // Put back on screen by another's hand while the program has it minimised.
        if (TNative* n = NativeOf(e.xmap.window);
            n && !n->Mapped && static_cast<long>(e.xmap.serial - n->StateAskedAt) >= 0)
            if (TWnd* w = Find(n->Hwnd); w && (w->Style & WS_MINIMIZE)) Restored(*n);
        // Activated before the window manager put it on screen: the focus follows now.
        HWND h = HwndOf(e.xmap.window);
        TWnd* w = h && h == State().Active ? Find(h) : nullptr;
        if (!w) break;
        TakeFocus(*static_cast<TNative*>(w->Native), CurrentTime);
        if (!IsPopupLike(*w)) AskActive(*static_cast<TNative*>(w->Native));
        XFlush(Dpy);
        break;
    }
    case ClientMessage:
        if (e.xclient.message_type == A.WmProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == A.WmDeleteWindow) {
            if (HWND h = HwndOf(e.xclient.window)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (e.xclient.message_type == A.WmProtocols &&
                   static_cast<Atom>(e.xclient.data.l[0]) == A.WmTakeFocus) {
            // The window manager offers the focus; the owner of a modal box passes it on.
            HWND h = HwndOf(e.xclient.window);
            HWND to = h && !IsWindowEnabled(h) ? EnabledPopupOf(h) : h;
            TWnd* tw = Find(to);
            if (!tw || !tw->Native) break;
            TemporaryChange given(WmGivesFocus, true);
            if (State().Active != to) ActivateWindow(to, WA_ACTIVE);
            if ((tw = Find(to)) && tw->Native)
                TakeFocus(*static_cast<TNative*>(tw->Native), static_cast<Time>(e.xclient.data.l[1]));
        } else if (e.xclient.message_type == A.WmProtocols &&
                   static_cast<Atom>(e.xclient.data.l[0]) == A.NetWmPing) {
            // Still answering: the message goes back to the root window as it came.
            if (e.xclient.window == Root) break;
            XEvent pong = e;
            pong.xclient.window = Root;
            XSendEvent(Dpy, Root, False, SubstructureNotifyMask | SubstructureRedirectMask, &pong);
            XFlush(Dpy);
        } else {
            DndClientMessage(*this, e.xclient);
        }
        break;
    case PropertyNotify:
        if (e.xproperty.atom == A.WmState || e.xproperty.atom == A.NetWmState)
            if (TNative* n = NativeOf(e.xproperty.window)) FollowManager(*n, e.xproperty.serial);
        break;
    case SelectionRequest:
        AnswerSelection(e.xselectionrequest);
        break;
    case SelectionClear:
        if (e.xselectionclear.selection == A.Clipboard) OwnsClipboard = false;
        break;
    case SelectionNotify:
        if (e.xselection.selection == A.XdndSelection) DndSelectionNotify(*this, e.xselection);
        break;
    default:
        break;
    }
}

static bool IsInputEvent(const XEvent& e) {
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        return true;
    default:
        return false;
    }
}

void TX11Backend::PumpEvents(bool HoldInput) {
    while (!Lost && XPending(Dpy)) {
        XEvent e;
        XPeekEvent(Dpy, &e);
        // A busy program meets input in the order it came, each against the windows the input
        // before it left: a click right after a tab's goes to the new page.
        if (HoldInput && IsInputEvent(e) && InputMessagesWaiting()) break;
        XNextEvent(Dpy, &e);
        // The input method takes what it composes from (and its own messages).
        if (XFilterEvent(&e, 0)) continue;
        Handle(e);
    }
    if (Lost && !QuitPosted) {
        QuitPosted = true;
        PostQuitMessage(1);
    }
}

void TX11Backend::ClipboardOwned(const std::string& text) {
    ClipText = text;
    XSetSelectionOwner(Dpy, A.Clipboard, Helper, CurrentTime);
    OwnsClipboard = XGetSelectionOwner(Dpy, A.Clipboard) == Helper;
    XFlush(Dpy);
}

bool TX11Backend::ClipboardText(std::string& text) {
    Window owner = XGetSelectionOwner(Dpy, A.Clipboard);
    OwnsClipboard = owner == Helper;
    if (owner == 0 || OwnsClipboard) return false; // none, or ours and already in the process
    XConvertSelection(Dpy, A.Clipboard, A.Utf8String, A.VcClip, Helper, CurrentTime);
    XFlush(Dpy);
    // Another program answers; give it a bounded time.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    XEvent e;
    while (!XCheckTypedWindowEvent(Dpy, Helper, SelectionNotify, &e)) {
        if (Lost || std::chrono::steady_clock::now() > until) return false;
        pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
        poll(&p, 1, 20);
    }
    if (e.xselection.property == 0) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(Dpy, Helper, A.VcClip, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                 &count, &after, &data) == Success &&
              data && format == 8;
    if (ok) text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return ok;
}

} // namespace win::x11

std::unique_ptr<win::IWinBackend> win::MakeX11Backend() {
    auto b = std::make_unique<x11::TX11Backend>();
    if (!b->Open()) return nullptr;
    return b;
}
