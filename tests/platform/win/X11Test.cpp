// The real display: two top-level windows (one shaped) drawn, clicked and typed into by
// xdotool, a screenshot of both, and a file dropped by another client through XDND.
// Skipped without DISPLAY (scripts/xvfb.sh starts a private server).
#include "WinTestUtil.h" // before Xlib, whose macros (None, Bool) clash with gtest

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

#include "tests/common/EventWait.h"
#include "tests/common/ScreenRead.h"
#include "tests/common/ToolRun.h"
#include "tests/common/WindowWatch.h"

namespace {

// Pumps our loop (and an optional extra step) until the condition holds or the time (the
// event bound unless told) passes.
bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& extra = nullptr,
               int limitMs = kEventWaitSeconds * 1000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (extra) extra();
    }
    return true;
}

void FillClient(HWND w, uint32_t argb) {
    TWinPaintTarget t;
    if (!GetWindowPaintTarget(w, TWinArea::Client, t)) return;
    for (const TRect& r : t.Clip.Rects())
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                t.Surface->SetPixel(x, y, argb);
}

uint32_t RootPixel(Display* d, int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no DISPLAY";
        // A server without clients resets and refuses connections meanwhile: keep one open.
        static Display* keeper = [] {
            Display* k = nullptr;
            for (int i = 0; i < 40 && !(k = XOpenDisplay(nullptr)); ++i)
                poll(nullptr, 0, 25);
            return k;
        }();
        ASSERT_TRUE(keeper);
        ASSERT_EQ(WinStartup(TWinBackendKind::X11), TWinBackendKind::X11);
        TRecorder::Current() = &Rec;
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecorderProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "X11Recorder";
        RegisterClass(&wc);
        Rec.Hook = [this](HWND w, UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            FillClient(w, w == A ? 0xFFFF0000u : 0xFF0000FFu);
            EndPaint(w, &ps);
            ++Painted;
            return true;
        };
    }
    void TearDown() override {
        Rec.Hook = nullptr;
        if (TRecorder::Current()) WinShutdown();
        TRecorder::Current() = nullptr;
    }
    HWND Make(int x, int y) {
        return CreateWindowEx(WS_EX_ACCEPTFILES, "X11Recorder", "x11 test", WS_POPUP | WS_BORDER | WS_VISIBLE,
                              x, y, 200, 150, nullptr, nullptr, nullptr, nullptr);
    }
    const TLogEntry* Find(HWND w, UINT msg) const {
        for (const TLogEntry& e : Rec.Log)
            if (e.Wnd == w && e.Msg == msg) return &e;
        return nullptr;
    }
    TRecorder Rec;
    HWND A = nullptr, B = nullptr;
    int Painted = 0;
};

} // namespace

TEST_F(X11Test, TwoWindowsOneShapedShowClicksKeysAndAScreenshot) {
    A = Make(100, 100);
    B = Make(400, 100);
    ASSERT_TRUE(A && B);
    TWinRegion shape(Rect(0, 0, 100, 150));
    shape.Add(Rect(100, 50, 200, 100));
    SetWindowRegion(B, &shape, TRUE);
    ASSERT_NE(WinNativeWindow(A), 0u);
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(PumpUntil(
        [&] { return RootPixel(probe, 150, 150) == 0xFF0000 && RootPixel(probe, 450, 175) == 0x0000FF; }));
    EXPECT_NE(RootPixel(probe, 550, 110), 0x0000FFu); // outside B's region
    EXPECT_EQ(RootPixel(probe, 550, 175), 0x0000FFu);
    EXPECT_EQ(RootPixel(probe, 100, 100), 0xD4D0C8u); // A's one-pixel border, drawn by the default frame

    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "160", "170", "click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return Find(A, WM_LBUTTONUP) != nullptr; }));
    const TLogEntry* down = Find(A, WM_LBUTTONDOWN);
    ASSERT_TRUE(down);
    EXPECT_EQ(GET_X_LPARAM(down->LParam), 59); // inside the border
    EXPECT_EQ(GET_Y_LPARAM(down->LParam), 69);
    EXPECT_EQ(GetActiveWindow(), A);
    ASSERT_TRUE(RunTool({"xdotool", "key", "--window", std::to_string(WinNativeWindow(A)), "a"}));
    ASSERT_TRUE(PumpUntil([&] { return Find(A, WM_CHAR) != nullptr; }));
    EXPECT_EQ(Find(A, WM_KEYDOWN)->WParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(Find(A, WM_CHAR)->WParam, static_cast<WPARAM>('a'));

    std::string shot = std::string(VC_PROGRAM_DIR) + "/../win_x11_screenshot.png";
    ASSERT_TRUE(SaveScreen(shot));
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    XCloseDisplay(probe);
}

TEST_F(X11Test, FileDroppedThroughXdndArrivesAsTheDroppedFileList) {
    A = Make(700, 400);
    ASSERT_TRUE(PumpUntil([&] { return Painted > 0; }));
    Window target = static_cast<Window>(WinNativeWindow(A));
    // The drag source: another client on its own connection.
    Display* src = XOpenDisplay(nullptr);
    ASSERT_TRUE(src);
    Window srcWin = XCreateSimpleWindow(src, DefaultRootWindow(src), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [&](const char* n) { return XInternAtom(src, n, False); };
    Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
    XSetSelectionOwner(src, selection, srcWin, CurrentTime);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(srcWin);
        e.xclient.data.l[1] = l1, e.xclient.data.l[2] = l2, e.xclient.data.l[3] = l3,
        e.xclient.data.l[4] = l4;
        XSendEvent(src, target, False, NoEventMask, &e);
        XFlush(src);
    };
    const std::string data =
        "file:///tmp/one%20two.mkv\r\nhttp://example.invalid/x\r\nfile:///tmp/three.avi\r\n";
    bool status = false, accepted = false, finished = false;
    auto serveSource = [&] {
        while (XPending(src)) {
            XEvent e;
            XNextEvent(src, &e);
            if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
                status = true;
                accepted = e.xclient.data.l[1] & 1;
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                finished = true;
            } else if (e.type == SelectionRequest) {
                XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent n{};
                n.type = SelectionNotify;
                n.requestor = r.requestor, n.selection = r.selection, n.target = r.target, n.time = r.time;
                if (r.target == uriList) {
                    XChangeProperty(src, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    static_cast<int>(data.size()));
                    n.property = r.property;
                }
                XSendEvent(src, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
                XFlush(src);
            }
        }
    };
    send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
    send("XdndPosition", 0, (750L << 16) | 450L, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
    ASSERT_TRUE(PumpUntil([&] { return status; }, serveSource));
    EXPECT_TRUE(accepted);
    send("XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return finished && Find(A, WM_DROPFILES); }, serveSource));
    HDROP drop = reinterpret_cast<HDROP>(Find(A, WM_DROPFILES)->WParam);
    ASSERT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[256];
    DragQueryFile(drop, 0, name, sizeof name);
    EXPECT_STREQ(name, "/tmp/one two.mkv");
    DragQueryFile(drop, 1, name, sizeof name);
    EXPECT_STREQ(name, "/tmp/three.avi");
    POINT p;
    DragQueryPoint(drop, &p);
    EXPECT_EQ(p, Point(49, 49));
    DragFinish(drop);
    XDestroyWindow(src, srcWin);
    XCloseDisplay(src);
}

TEST_F(X11Test, ClipboardTextGoesBothWays) {
    A = Make(700, 100);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    Window ow = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    Atom clip = XInternAtom(other, "CLIPBOARD", False), utf8 = XInternAtom(other, "UTF8_STRING", False),
         prop = XInternAtom(other, "PROBE", False);
    // Ours to the other program.
    ASSERT_TRUE(OpenClipboard(A));
    EmptyClipboard();
    const char text[] = "from us";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(h), text, sizeof text);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    XConvertSelection(other, clip, utf8, prop, ow, CurrentTime);
    XFlush(other);
    XEvent e;
    ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(other, ow, SelectionNotify, &e) == True; }));
    ASSERT_EQ(e.xselection.property, prop);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(other, ow, prop, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "from us");
    XFree(data);

    // The other program's to us: it answers on its own thread while we wait for the text.
    XSetSelectionOwner(other, clip, ow, CurrentTime);
    XSync(other, False);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop) {
            while (XPending(other)) {
                XEvent r;
                XNextEvent(other, &r);
                if (r.type != SelectionRequest) continue;
                XSelectionRequestEvent& q = r.xselectionrequest;
                XSelectionEvent n{};
                n.type = SelectionNotify;
                n.requestor = q.requestor, n.selection = q.selection, n.target = q.target, n.time = q.time;
                if (q.target == utf8) {
                    const char reply[] = "from them \xE2\x82\xAC";
                    XChangeProperty(other, q.requestor, q.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(reply), sizeof reply - 1);
                    n.property = q.property;
                }
                XSendEvent(other, q.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
                XFlush(other);
            }
            pollfd p{ConnectionNumber(other), POLLIN, 0};
            poll(&p, 1, 10);
        }
    });
    ASSERT_TRUE(OpenClipboard(A));
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    CloseClipboard();
    stop = true;
    server.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(got))), u"from them \u20AC");
    XDestroyWindow(other, ow);
    XCloseDisplay(other);
}

namespace {
std::string TextProperty(Display* d, Window w, const char* name, const char* type) {
    Atom prop = XInternAtom(d, name, False), want = XInternAtom(d, type, False), got = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, prop, 0, 1024, False, want, &got, &format, &count, &after, &data) != Success)
        return "<none>";
    std::string r = data && got == want ? std::string(reinterpret_cast<char*>(data), count) : "<none>";
    if (data) XFree(data);
    return r;
}
} // namespace

// Window managers and desktop tools read the name from both properties; the position is the
// program's, not one the user asked for.
TEST_F(X11Test, TitleReachesTheDisplayAtCreationAndAfterAChange) {
    A = CreateWindowEx(0, "X11Recorder", "Converter \xC3\xA9", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90, 300,
                       200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(A);
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    Window x = static_cast<Window>(WinNativeWindow(A));
    ASSERT_TRUE(PumpUntil([&] { return TextProperty(probe, x, "_NET_WM_NAME", "UTF8_STRING") != "<none>"; }));
    EXPECT_EQ(TextProperty(probe, x, "_NET_WM_NAME", "UTF8_STRING"), "Converter \xC3\xA9");
    EXPECT_EQ(TextProperty(probe, x, "WM_NAME", "STRING").substr(0, 10), "Converter ");

    SetWindowText(A, "Renamed");
    ASSERT_TRUE(PumpUntil([&] { return TextProperty(probe, x, "WM_NAME", "STRING") == "Renamed"; }));
    EXPECT_EQ(TextProperty(probe, x, "_NET_WM_NAME", "UTF8_STRING"), "Renamed");

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe, x, &hints, &supplied));
    EXPECT_FALSE(hints.flags & USPosition);
    EXPECT_FALSE(hints.flags & PMaxSize) << "a sizing border: any size";
    XCloseDisplay(probe);
}

// A window without a sizing border tells the window manager its one size, again when the
// program changes it.
TEST_F(X11Test, AFixedSizeWindowAsksForItsOneSize) {
    A = CreateWindowEx(0, "X11Recorder", "fixed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 120, 90,
                       300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(A);
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    Window x = static_cast<Window>(WinNativeWindow(A));
    auto sizes = [&] {
        XSizeHints h{};
        long supplied = 0;
        XGetWMNormalHints(probe, x, &h, &supplied);
        return (h.flags & PMinSize) && (h.flags & PMaxSize)
                   ? std::tuple{h.min_width, h.min_height, h.max_width, h.max_height}
                   : std::tuple{0, 0, 0, 0};
    };
    ASSERT_TRUE(PumpUntil([&] { return sizes() == std::tuple{300, 200, 300, 200}; }));
    SetWindowPos(A, nullptr, 0, 0, 360, 240, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(PumpUntil([&] { return sizes() == std::tuple{360, 240, 360, 240}; }));
    XCloseDisplay(probe);
}

// A window manager's ping comes back to the root window once the message loop turns: a loop
// that does not turn leaves it unanswered, so a window that stopped can be told.
TEST_F(X11Test, APingIsAnsweredThroughTheMessageLoop) {
    A = Make(100, 100);
    ASSERT_TRUE(A);
    ASSERT_TRUE(PumpUntil([&] { return Painted > 0; }));
    const Window x = static_cast<Window>(WinNativeWindow(A));
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(probe, x, &protocols, &count));
    const Atom ping = XInternAtom(probe, "_NET_WM_PING", False);
    EXPECT_TRUE(std::find(protocols, protocols + count, ping) != protocols + count);
    XFree(protocols);
    XCloseDisplay(probe);

    TWindowWatch watch;
    ASSERT_TRUE(watch.Ok());
    EXPECT_FALSE(watch.Answered(x, 1)) << "no loop turned, yet an answer came";
    auto answer = std::async(std::launch::async, [&] { return watch.Answered(x, kEventWaitSeconds); });
    ASSERT_TRUE(
        PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(answer.get());
}

// A drag done in one quick motion by another client: the whole drag is waiting before the
// loop starts.
TEST_F(X11Test, QuickCaptionAndCornerDragsMoveAndSize) {
    A = CreateWindowEx(0, "X11Recorder", "drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(A);
    ASSERT_TRUE(PumpUntil([&] { return Painted > 0; }));
    auto drag = [](int x, int y, int x2, int y2) {
        return RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1",
                        "mousemove", std::to_string(x2), std::to_string(y2), "mouseup", "1"});
    };
    auto rect = [&] {
        RECT r;
        GetWindowRect(A, &r);
        return r;
    };
    const int cy = 100 + 4 + GetSystemMetrics(SM_CYCAPTION) / 2;
    ASSERT_TRUE(drag(150, cy, 350, cy + 150));
    EXPECT_TRUE(PumpUntil([&] { return rect() == Rect(300, 250, 600, 450); }))
        << rect().Left << "," << rect().Top;

    ASSERT_TRUE(drag(598, 448, 700, 520)); // bottom-right corner
    EXPECT_TRUE(PumpUntil([&] { return rect() == Rect(300, 250, 702, 522); }))
        << rect().Right << "," << rect().Bottom;
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "760", "580"}));
    PumpUntil([] { return false; }, nullptr, 300);
    EXPECT_EQ(rect(), Rect(300, 250, 702, 522));
}

namespace {
// Our windows in the server's stacking order, lowest first.
std::vector<Window> Stacking(Display* d) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> r;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) r.assign(kids, kids + n);
    if (kids) XFree(kids);
    return r;
}
bool StackedAbove(Display* d, HWND upper, HWND lower) {
    std::vector<Window> s = Stacking(d);
    auto u = std::find(s.begin(), s.end(), static_cast<Window>(WinNativeWindow(upper)));
    auto l = std::find(s.begin(), s.end(), static_cast<Window>(WinNativeWindow(lower)));
    return u != s.end() && l != s.end() && u > l;
}
} // namespace

// The owner of a modal box is disabled: a click on it reaches none of its windows, the box
// comes forward and stays above it even when the program raises the owner (no window manager
// restacks here).
TEST_F(X11Test, ADisabledOwnerTakesNoClickAndItsBoxStaysAbove) {
    A = Make(100, 100);
    ASSERT_TRUE(A);
    HWND child = CreateWindowEx(0, "X11Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, A, nullptr,
                                nullptr, nullptr);
    B = CreateWindowEx(0, "X11Recorder", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 220, 120, 200, 150, A,
                       nullptr, nullptr, nullptr);
    ASSERT_TRUE(child && B);
    EnableWindow(A, FALSE);
    SetActiveWindow(B);
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(
        PumpUntil([&] { return RootPixel(probe, 150, 240) == 0xFF0000 && StackedAbove(probe, B, A); }));
    for (auto [x, y] : {std::pair{140, 140}, std::pair{150, 230}}) { // on the child, on the owner itself
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
        ASSERT_TRUE(RunTool({"xdotool", "mousemove", "300", "200", "click", "1"})); // then on the box
        ASSERT_TRUE(PumpUntil([&] { return Find(B, WM_LBUTTONUP) != nullptr; }));
        EXPECT_EQ(Find(A, WM_LBUTTONDOWN), nullptr) << x;
        EXPECT_EQ(Find(child, WM_LBUTTONDOWN), nullptr) << x;
        EXPECT_EQ(GetActiveWindow(), B);
        Rec.Log.clear();
    }
    SetWindowPos(A, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return StackedAbove(probe, B, A); })) << "the box stays over its owner";
    EXPECT_EQ(GetWindow(A, GW_HWNDPREV), B);
    EnableWindow(A, TRUE);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "150", "230", "click", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return Find(A, WM_LBUTTONUP) != nullptr; })) << "enabled again, it answers";
    XCloseDisplay(probe);
}

// A fade is drawn only where a compositing manager blends windows (it owns the screen's
// "_NET_WM_CM_S<n>"); elsewhere the window shows at once instead of holding its program up.
TEST_F(X11Test, AFadeRunsOnlyUnderACompositingManager) {
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    const Atom cm =
        XInternAtom(probe, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(probe))).c_str(), False);
    const Atom opacity = XInternAtom(probe, "_NET_WM_WINDOW_OPACITY", False);
    auto opacitySteps = [&](bool compositor) {
        Window owner = 0;
        if (compositor) {
            owner = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner(probe, cm, owner, CurrentTime);
        }
        XSync(probe, False);
        A = CreateWindowEx(WS_EX_LAYERED, "X11Recorder", "fade", WS_POPUP, 100, 100, 120, 80, nullptr,
                           nullptr, nullptr, nullptr);
        const Window x = static_cast<Window>(WinNativeWindow(A));
        EXPECT_TRUE(PumpUntil([&] { return TextProperty(probe, x, "WM_NAME", "STRING") == "fade"; }));
        XSelectInput(probe, x, PropertyChangeMask);
        XSync(probe, False);
        EXPECT_TRUE(AnimateWindow(A, 200, AW_BLEND | AW_ACTIVATE));
        EXPECT_TRUE(IsWindowVisible(A));
        SetWindowText(A, "faded"); // comes after every step of the fade
        int steps = 0;
        bool renamed = false;
        EXPECT_TRUE(PumpUntil([&] {
            while (XPending(probe)) {
                XEvent e;
                XNextEvent(probe, &e);
                if (e.type != PropertyNotify) continue;
                steps += e.xproperty.atom == opacity && e.xproperty.state == PropertyNewValue;
                renamed = renamed || e.xproperty.atom == XA_WM_NAME;
            }
            return renamed;
        }));
        DestroyWindow(A);
        A = nullptr;
        if (owner) XDestroyWindow(probe, owner); // gives the selection up
        XSync(probe, False);
        return steps;
    };
    EXPECT_EQ(opacitySteps(false), 0) << "no compositing manager: no fade";
    EXPECT_GT(opacitySteps(true), 2) << "a compositing manager: the opacity rises in steps";
    XCloseDisplay(probe);
}
