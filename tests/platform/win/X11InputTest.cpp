// The real display's input settings: the double-click time and distance come from the desktop's
// XSETTINGS manager (played here by the test), and two real presses within them make a double
// click. Skipped without DISPLAY (scripts/xvfb.sh starts a private server).
#include "WinTestUtil.h" // before Xlib, whose macros (None, Bool) clash with gtest

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

namespace {

bool PumpUntil(const std::function<bool()>& done, int limitMs = kEventWaitSeconds * 1000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    return true;
}

// An XSETTINGS block (least significant byte first) of integer settings.
std::vector<unsigned char> SettingsBlock(const std::vector<std::pair<std::string, int>>& Ints) {
    std::vector<unsigned char> b;
    auto card32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    b = {0, 0, 0, 0};
    card32(1); // serial
    card32(static_cast<uint32_t>(Ints.size() + 1));
    // A string setting first, which the reader must step over.
    const std::string theme = "Net/ThemeName", value = "Plain";
    b.insert(b.end(), {1, 0, static_cast<unsigned char>(theme.size()), 0});
    b.insert(b.end(), theme.begin(), theme.end());
    b.resize((b.size() + 3) & ~size_t(3));
    card32(0);
    card32(static_cast<uint32_t>(value.size()));
    b.insert(b.end(), value.begin(), value.end());
    b.resize((b.size() + 3) & ~size_t(3));
    for (const auto& [name, v] : Ints) {
        b.insert(b.end(), {0, 0, static_cast<unsigned char>(name.size()), 0});
        b.insert(b.end(), name.begin(), name.end());
        b.resize((b.size() + 3) & ~size_t(3));
        card32(0);
        card32(static_cast<uint32_t>(v));
    }
    return b;
}

class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no DISPLAY";
        for (int i = 0; i < 40 && !(Manager = XOpenDisplay(nullptr)); ++i)
            poll(nullptr, 0, 25);
        ASSERT_TRUE(Manager);
        ASSERT_EQ(WinStartup(TWinBackendKind::X11), TWinBackendKind::X11);
        TRecorder::Current() = &Rec;
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecorderProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "X11InputRecorder";
        RegisterClass(&wc);
    }
    void TearDown() override {
        if (TRecorder::Current()) WinShutdown();
        TRecorder::Current() = nullptr;
        if (Manager) XCloseDisplay(Manager);
    }
    // The test becomes the desktop's settings manager with these settings.
    void DesktopSettings(const std::vector<std::pair<std::string, int>>& Ints) {
        const Window w = XCreateSimpleWindow(Manager, DefaultRootWindow(Manager), -10, -10, 1, 1, 0, 0, 0);
        const Atom settings = XInternAtom(Manager, "_XSETTINGS_SETTINGS", False);
        const std::vector<unsigned char> block = SettingsBlock(Ints);
        XChangeProperty(Manager, w, settings, settings, 8, PropModeReplace, block.data(),
                        static_cast<int>(block.size()));
        XSetSelectionOwner(Manager, XInternAtom(Manager, "_XSETTINGS_S0", False), w, CurrentTime);
        XSync(Manager, False);
    }
    // Two real presses of the left button Delay ms apart on a fresh window; whether the second
    // came as a double click. A busy machine may send them further apart than asked: the server's
    // times of the two presses tell, and the pair is sent again until they lie within Within ms.
    bool SecondPressIsDouble(int Delay, DWORD Within = ~DWORD{0}) {
        bool dbl = false;
        for (int attempt = 0; attempt < 10; ++attempt) {
            Rec.Log.clear();
            std::vector<DWORD> presses;
            Rec.Hook = [&](HWND, UINT Msg, WPARAM, LPARAM, LRESULT&) {
                if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) presses.push_back(GetMessageTime());
                return false;
            };
            HWND w = CreateWindowEx(0, "X11InputRecorder", "input", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150,
                                    nullptr, nullptr, nullptr, nullptr);
            PumpUntil([&] { return Rec.Count(w, WM_PAINT) > 0; });
            RunTool({"xdotool", "mousemove", "150", "150", "click", "--repeat", "2", "--delay",
                     std::to_string(Delay), "1"});
            PumpUntil([&] { return Rec.Count(w, WM_LBUTTONUP) == 2; });
            dbl = Rec.Count(w, WM_LBUTTONDBLCLK) == 1;
            DestroyWindow(w);
            Rec.Hook = nullptr;
            if (presses.size() == 2 && presses[1] - presses[0] <= Within) break;
        }
        return dbl;
    }
    Display* Manager = nullptr;
    TRecorder Rec;
};

} // namespace

TEST_F(X11InputTest, WithoutDesktopSettingsTheToolkitsDefaultsHold) {
    EXPECT_EQ(GetDoubleClickTime(), 400u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 10);
    EXPECT_TRUE(SecondPressIsDouble(100, 400));
    EXPECT_FALSE(SecondPressIsDouble(600));
}

TEST_F(X11InputTest, TheDesktopsDoubleClickTimeAndDistanceHold) {
    DesktopSettings(
        {{"Net/CursorBlinkTime", 1200}, {"Net/DoubleClickTime", 900}, {"Net/DoubleClickDistance", 12}});
    EXPECT_EQ(GetDoubleClickTime(), 900u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 24);
    EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), 24);
    EXPECT_TRUE(SecondPressIsDouble(600, 900)) << "slower than the default, within the desktop's time";
}

// A press, moves and the release queued behind a move before the window reads any of them, as on
// a busy machine: the moves after the press reach the window after it, so a drag begun at the
// press point moves what it holds, instead of the pointer jumping to the end before the press.
TEST_F(X11InputTest, MovesQueuedBehindAPressComeAfterIt) {
    HWND w = CreateWindowEx(0, "X11InputRecorder", "input", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Rec.Count(w, WM_PAINT) > 0; }));
    Rec.Log.clear();
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "120", "120", "mousedown", "1", "mousemove", "160", "140",
                         "mousemove", "200", "160", "mouseup", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Count(w, WM_LBUTTONUP) == 1; }));
    // The pointer's messages in order, each with its client point.
    std::vector<std::string> seen;
    for (const TLogEntry& e : Rec.Log)
        if (e.Wnd == w && (e.Msg == WM_MOUSEMOVE || e.Msg == WM_LBUTTONDOWN || e.Msg == WM_LBUTTONUP)) {
            const std::string name = e.Msg == WM_MOUSEMOVE ? "move" : e.Msg == WM_LBUTTONDOWN ? "down" : "up";
            const std::string at = std::to_string(LOWORD(e.LParam)) + "," + std::to_string(HIWORD(e.LParam));
            if (seen.empty() || seen.back() != name + " " + at) seen.push_back(name + " " + at);
        }
    EXPECT_EQ(seen, (std::vector<std::string>{"move 20,20", "down 20,20", "move 100,60", "up 100,60"}));
    DestroyWindow(w);
}

namespace {

// The focus and the capture as another program on the display meets them: the test's own
// connection stands for that program, with a window of its own.
class X11KeyboardTest : public X11InputTest {
protected:
    void TearDown() override {
        if (Other) XDestroyWindow(Manager, Other);
        X11InputTest::TearDown();
    }
    // The other program's window, on the screen, hearing its keys and presses.
    void OpenOther(int X, int Y) {
        XSetWindowAttributes a{};
        a.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask;
        Other = XCreateWindow(Manager, DefaultRootWindow(Manager), X, Y, 100, 100, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWEventMask, &a);
        XMapRaised(Manager, Other);
        XEvent e;
        do
            XWindowEvent(Manager, Other, StructureNotifyMask, &e);
        while (e.type != MapNotify);
    }
    // An event of the other window's, waited for; false when none came in time.
    bool OtherGets(int Type, int LimitMs = kEventWaitSeconds * 1000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitMs);
        for (XEvent e;;) {
            if (XCheckWindowEvent(Manager, Other, KeyPressMask | KeyReleaseMask | ButtonPressMask, &e) &&
                e.type == Type)
                return true;
            if (std::chrono::steady_clock::now() > until) return false;
            PumpUntil([] { return false; }, 20); // the program goes on meanwhile
        }
    }
    Window KeyboardWindow() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(Manager, &w, &revert);
        return w;
    }
    // A window of the program, active with the keyboard on the display.
    HWND FocusedWindow(int X, int Y) {
        HWND w = CreateWindowEx(0, "X11InputRecorder", "keys", WS_POPUP | WS_VISIBLE, X, Y, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
        SetFocus(w);
        const Window x = static_cast<Window>(WinNativeWindow(w));
        EXPECT_TRUE(PumpUntil([&] { return KeyboardWindow() == x && GetFocus() == w; }));
        return w;
    }
    // The key typed next reaches w as a plain key or as a system key (Alt held).
    UINT KindOfNextKey(HWND w) {
        Rec.Log.clear();
        RunTool({"xdotool", "key", "a"});
        UINT kind = 0;
        PumpUntil([&] {
            for (const TLogEntry& e : Rec.Log)
                if (e.Wnd == w && e.WParam == 'A' && (e.Msg == WM_KEYDOWN || e.Msg == WM_SYSKEYDOWN))
                    kind = e.Msg;
            return kind != 0;
        });
        return kind;
    }
    Window Other = 0;
};

} // namespace

// Alt pressed in the program and let go while another program had the keyboard (a window
// manager's Alt+F4 ends so): when the keyboard comes back, Alt is up and keys type again.
TEST_F(X11KeyboardTest, AKeyLetGoElsewhereIsUpWhenTheKeyboardComesBack) {
    HWND w = FocusedWindow(100, 100);
    ASSERT_EQ(KindOfNextKey(w), static_cast<UINT>(WM_KEYDOWN));
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "alt"}));
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_MENU) < 0; })) << "Alt reaches the program";
    OpenOther(400, 100);
    XSetInputFocus(Manager, Other, RevertToParent, CurrentTime);
    XSync(Manager, False);
    ASSERT_TRUE(RunTool({"xdotool", "keyup", "alt"}));
    ASSERT_TRUE(OtherGets(KeyRelease)) << "Alt is let go in the other program";
    XSetInputFocus(Manager, static_cast<Window>(WinNativeWindow(w)), RevertToParent, CurrentTime);
    XSync(Manager, False);
    EXPECT_EQ(KindOfNextKey(w), static_cast<UINT>(WM_KEYDOWN)) << "a plain key, not one with Alt";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState(VK_LMENU), 0);
    // And a key held down while the keyboard comes back is down.
    XSetInputFocus(Manager, Other, RevertToParent, CurrentTime);
    XSync(Manager, False);
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "shift"}));
    ASSERT_TRUE(OtherGets(KeyPress));
    XSetInputFocus(Manager, static_cast<Window>(WinNativeWindow(w)), RevertToParent, CurrentTime);
    XSync(Manager, False);
    EXPECT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) < 0; }));
    RunTool({"xdotool", "keyup", "shift"});
    EXPECT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) >= 0; }));
    DestroyWindow(w);
}

// The capture holds the pointer as the system's does: a press on another program's window
// comes to the window holding it, not to that window; once it is let go, presses go there again.
TEST_F(X11KeyboardTest, ThePressesOutsideComeToTheCaptureWhileItIsHeld) {
    HWND w = FocusedWindow(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return Rec.Count(w, WM_PAINT) > 0; }));
    OpenOther(400, 100);
    SetCapture(w);
    Rec.Log.clear();
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "450", "150", "click", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return Rec.Count(w, WM_LBUTTONUP) == 1; })) << "the press outside comes here";
    EXPECT_EQ(Rec.Count(w, WM_LBUTTONDOWN), 1u);
    EXPECT_FALSE(OtherGets(ButtonPress, 300)) << "and not to the other program";
    ReleaseCapture();
    Rec.Log.clear();
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "460", "160", "click", "1"}));
    EXPECT_TRUE(OtherGets(ButtonPress)) << "without the capture the other program has its press";
    EXPECT_EQ(Rec.Count(w, WM_LBUTTONDOWN), 0u);
    DestroyWindow(w);
}

// Another program taking the keyboard ends the capture (the picker and the menus close on it);
// the keyboard going from one window of the program to another does not.
TEST_F(X11KeyboardTest, AnotherProgramTakingTheKeyboardEndsTheCapture) {
    HWND w = FocusedWindow(100, 100);
    HWND second = FocusedWindow(100, 300);
    SetActiveWindow(w);
    ASSERT_TRUE(PumpUntil([&] { return KeyboardWindow() == static_cast<Window>(WinNativeWindow(w)); }));
    SetFocus(w);
    SetCapture(w);
    SetActiveWindow(second);
    SetFocus(second);
    ASSERT_TRUE(PumpUntil([&] { return KeyboardWindow() == static_cast<Window>(WinNativeWindow(second)); }));
    ASSERT_EQ(KindOfNextKey(second), static_cast<UINT>(WM_KEYDOWN)); // the focus change is read by now
    EXPECT_EQ(GetCapture(), w) << "a window of the program took the keyboard";
    OpenOther(400, 100);
    Rec.Log.clear();
    XSetInputFocus(Manager, Other, RevertToParent, CurrentTime);
    XSync(Manager, False);
    EXPECT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; })) << "another program took the keyboard";
    EXPECT_EQ(Rec.Count(w, WM_CAPTURECHANGED), 1u);
    DestroyWindow(second);
    DestroyWindow(w);
}
