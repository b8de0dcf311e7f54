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
    // came as a double click.
    bool SecondPressIsDouble(int Delay) {
        Rec.Log.clear();
        HWND w = CreateWindowEx(0, "X11InputRecorder", "input", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
        PumpUntil([&] { return Rec.Count(w, WM_PAINT) > 0; });
        RunTool({"xdotool", "mousemove", "150", "150", "click", "--repeat", "2", "--delay",
                 std::to_string(Delay), "1"});
        PumpUntil([&] { return Rec.Count(w, WM_LBUTTONUP) == 2; });
        const bool dbl = Rec.Count(w, WM_LBUTTONDBLCLK) == 1;
        DestroyWindow(w);
        return dbl;
    }
    Display* Manager = nullptr;
    TRecorder Rec;
};

} // namespace

TEST_F(X11InputTest, WithoutDesktopSettingsTheToolkitsDefaultsHold) {
    EXPECT_EQ(GetDoubleClickTime(), 400u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 10);
    EXPECT_TRUE(SecondPressIsDouble(100));
    EXPECT_FALSE(SecondPressIsDouble(600));
}

TEST_F(X11InputTest, TheDesktopsDoubleClickTimeAndDistanceHold) {
    DesktopSettings(
        {{"Net/CursorBlinkTime", 1200}, {"Net/DoubleClickTime", 900}, {"Net/DoubleClickDistance", 12}});
    EXPECT_EQ(GetDoubleClickTime(), 900u);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 24);
    EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), 24);
    EXPECT_TRUE(SecondPressIsDouble(600)) << "slower than the default, within the desktop's time";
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
