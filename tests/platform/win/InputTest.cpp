// Mouse, keyboard, capture, focus, activation, leave tracking and dropped files.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "WinTestUtil.h"
#include "tests/common/EventWait.h"

class InputTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        Top = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
        A = MakeChild(Top, 0, 0, 100, 100);
        B = MakeChild(Top, 100, 0, 100, 100);
        Pump();
        Rec.Log.clear();
    }
    const TLogEntry* Last(HWND w, UINT msg) const {
        for (auto it = Rec.Log.rbegin(); it != Rec.Log.rend(); ++it)
            if (it->Wnd == w && it->Msg == msg) return &*it;
        return nullptr;
    }
    HWND Top = nullptr, A = nullptr, B = nullptr;
};

TEST_F(InputTest, MouseGoesToTheWindowUnderItInClientCoordinates) {
    WinInjectMouseMove(130, 140);
    Pump();
    const TLogEntry* e = Last(A, WM_MOUSEMOVE);
    ASSERT_TRUE(e);
    EXPECT_EQ(GET_X_LPARAM(e->LParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(e->LParam), 40);
    const TLogEntry* sc = Last(A, WM_SETCURSOR);
    ASSERT_TRUE(sc);
    EXPECT_EQ(LOWORD(sc->LParam), HTCLIENT);
    EXPECT_EQ(HIWORD(sc->LParam), WM_MOUSEMOVE);
    WinInjectMouseButton(TWinMouseButton::Left, true, 250, 150);
    Pump();
    e = Last(B, WM_LBUTTONDOWN);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->WParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    WinInjectMouseButton(TWinMouseButton::Left, false, 250, 150);
    Pump();
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputTest, CaptureTakesTheMouseAndReportsItsLoss) {
    SetCapture(A);
    WinInjectMouseMove(260, 120);
    Pump();
    const TLogEntry* e = Last(A, WM_MOUSEMOVE);
    ASSERT_TRUE(e);
    EXPECT_EQ(GET_X_LPARAM(e->LParam), 160);
    EXPECT_EQ(Rec.Count(B, WM_MOUSEMOVE), 0u);
    EXPECT_EQ(SetCapture(B), A);
    e = Last(A, WM_CAPTURECHANGED);
    ASSERT_TRUE(e);
    EXPECT_EQ(reinterpret_cast<HWND>(e->LParam), B);
    ReleaseCapture();
    e = Last(B, WM_CAPTURECHANGED);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->LParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, MouseLeaveIsPostedOnceWhenTheCursorLeaves) {
    WinInjectMouseMove(120, 120);
    Pump();
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = A;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    WinInjectMouseMove(130, 120);
    Pump();
    EXPECT_EQ(Rec.Count(A, WM_MOUSELEAVE), 0u);
    WinInjectMouseMove(230, 120);
    WinInjectMouseMove(240, 120);
    Pump();
    EXPECT_EQ(Rec.Count(A, WM_MOUSELEAVE), 1u);
    // Asking while outside answers at once.
    TrackMouseEvent(&tme);
    Pump();
    EXPECT_EQ(Rec.Count(A, WM_MOUSELEAVE), 2u);
}

TEST_F(InputTest, NonClientLeaveComesWhenTheCursorEntersTheClientArea) {
    HWND f = MakeTop(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 400, 400, 200, 150);
    Pump();
    WinInjectMouseMove(450, 410); // caption
    Pump();
    const TLogEntry* e = Last(f, WM_NCMOUSEMOVE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->WParam, static_cast<WPARAM>(HTCAPTION));
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
    tme.hwndTrack = f;
    TrackMouseEvent(&tme);
    WinInjectMouseMove(450, 480);
    Pump();
    EXPECT_EQ(Rec.Count(f, WM_NCMOUSELEAVE), 1u);
    EXPECT_EQ(Rec.Count(f, WM_MOUSELEAVE), 0u);
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyleTimeAndDistance) {
    struct TCase {
        int DelayMs, Dx;
        bool Double;
    };
    for (TCase c : {TCase{100, 0, true}, TCase{100, 2, true}, TCase{600, 0, false}, TCase{100, 10, false}}) {
        Clock.Advance(5000);
        Rec.Log.clear();
        WinInjectMouseButton(TWinMouseButton::Left, true, 120, 120);
        WinInjectMouseButton(TWinMouseButton::Left, false, 120, 120);
        Clock.Advance(c.DelayMs);
        WinInjectMouseButton(TWinMouseButton::Left, true, 120 + c.Dx, 120);
        WinInjectMouseButton(TWinMouseButton::Left, false, 120 + c.Dx, 120);
        Pump();
        EXPECT_EQ(Rec.Count(A, WM_LBUTTONDBLCLK), c.Double ? 1u : 0u) << c.DelayMs << " " << c.Dx;
        EXPECT_EQ(Rec.Count(A, WM_LBUTTONDOWN), c.Double ? 1u : 2u);
    }
}

// Presses the display stamped count by their stamps: a loop busy for longer than the
// double-click time between them still sees a double click, and quick routing of presses
// stamped far apart does not make one.
TEST_F(InputTest, StampedPressesCountByTheirStamps) {
    struct TCase {
        uint32_t GapMs;
        int BusyMs;
        bool Double;
    };
    uint32_t stamp = 0xFFFFFF00u; // the display's clock wraps
    for (TCase c : {TCase{60, 900, true}, TCase{700, 0, false}, TCase{30, 0, true}}) {
        Clock.Advance(5000);
        stamp += 5000;
        Rec.Log.clear();
        WinInjectMouseButtonAt(TWinMouseButton::Left, true, 120, 120, stamp);
        WinInjectMouseButtonAt(TWinMouseButton::Left, false, 120, 120, stamp + 10);
        Clock.Advance(c.BusyMs);
        stamp += c.GapMs;
        WinInjectMouseButtonAt(TWinMouseButton::Left, true, 120, 120, stamp);
        WinInjectMouseButtonAt(TWinMouseButton::Left, false, 120, 120, stamp + 10);
        Pump();
        EXPECT_EQ(Rec.Count(A, WM_LBUTTONDBLCLK), c.Double ? 1u : 0u) << c.GapMs;
    }
}

// The owner of a modal window takes no input: presses and keys meant for it or its children
// reach none of them and bring the enabled window it owns forward.
TEST_F(InputTest, ADisabledOwnerTakesNoInputAndBringsItsPopupForward) {
    HWND box = CreateWindowEx(0, "Recorder", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 500, 500, 100, 80,
                              Top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(box);
    SetActiveWindow(Top);
    SetFocus(B);
    EnableWindow(Top, FALSE);
    Rec.Log.clear();
    WinInjectMouseButton(TWinMouseButton::Left, true, 120, 120);
    WinInjectMouseButton(TWinMouseButton::Left, false, 120, 120);
    WinInjectKey('A', true, U'a');
    WinInjectKey('A', false);
    Pump();
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE, WM_KEYDOWN, WM_CHAR})
        for (HWND w : {Top, A, B})
            EXPECT_EQ(Rec.Count(w, m), 0u) << m;
    EXPECT_EQ(GetActiveWindow(), box);
    EXPECT_EQ(GetWindow(Top, GW_HWNDPREV), box) << "the box is above its owner";
    SetWindowPos(Top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(Top, GW_HWNDPREV), box) << "and stays there when the owner is raised";
    EnableWindow(Top, TRUE);
    DestroyWindow(box);
}

// Keys read ahead of their handling: each key sees the modifiers as they were when it was pressed.
TEST_F(InputTest, KeyStateIsAsOfTheKeyBeingHandled) {
    SetFocus(B);
    std::vector<bool> shiftAtKey;
    Rec.Hook = [&](HWND w, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (w == B && msg == WM_KEYDOWN) shiftAtKey.push_back(GetKeyState(VK_SHIFT) < 0);
        return false;
    };
    WinInjectKey(VK_DOWN, true);
    WinInjectKey(VK_DOWN, false);
    WinInjectKey(VK_SHIFT, true);
    WinInjectKey(VK_END, true);
    WinInjectKey(VK_END, false);
    Pump();
    EXPECT_EQ(shiftAtKey, (std::vector<bool>{false, true, true})); // Down, Shift, End
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    WinInjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// Keys typed ahead while another thread posts to the window, each key moving the focus (so the
// keys after it follow the focus): neither thread waits on the other for good (taking a key
// looked windows up under its queue's lock while a poster held the windows' lock waiting for the
// queue's). A lock-up ends the program with its name instead of leaving the run to time out.
TEST_F(InputTest, KeysTypedAheadWhileAnotherThreadPostsNeverLockUp) {
    SetFocus(A);
    constexpr int Keys = 3000;
    int downs = 0, ups = 0;
    std::atomic<int> posted{0};
    Rec.Hook = [&](HWND w, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER + 3) {
            --posted;
            return true;
        }
        if (msg == WM_KEYDOWN) ++downs, SetFocus(w == A ? B : A);
        if (msg == WM_KEYUP) ++ups;
        return false;
    };
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
            if (posted < 64)
                ++posted, PostMessage(Top, WM_USER + 3, 0, 0);
            else
                std::this_thread::yield();
    });
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        if (!changed.wait_for(held, std::chrono::seconds(kEventWaitSeconds), [&] { return done; })) {
            std::fprintf(stderr, "keys and posts locked each other up after %d keys\n", ups);
            std::abort();
        }
    });
    for (int i = 1; i <= Keys; ++i) {
        WinInjectKey('A', true, U'a');
        WinInjectKey('A', false);
        MSG m;
        while (ups < i)
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    }
    stop = true;
    poster.join();
    {
        std::lock_guard held(lock);
        done = true;
    }
    changed.notify_all();
    watchdog.join();
    EXPECT_EQ(downs, Keys);
    EXPECT_EQ(Rec.Count(A, WM_KEYDOWN), static_cast<size_t>(Keys / 2)) << "every other key on each";
}

TEST_F(InputTest, KeysGoToTheFocusWithStatesAndCharacters) {
    SetFocus(B);
    EXPECT_EQ(GetFocus(), B);
    EXPECT_TRUE(Last(B, WM_SETFOCUS));
    WinInjectKey('A', true, U'a');
    EXPECT_LT(GetKeyState('A'), 0);
    WinInjectKey('A', false);
    Pump();
    std::vector<UINT> keys = Rec.MessagesOf(B, {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN});
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(Last(B, WM_CHAR)->WParam, static_cast<WPARAM>('a'));
    EXPECT_GE(GetKeyState('A'), 0);
    Rec.Log.clear();
    WinInjectKey(VK_MENU, true);
    WinInjectKey('F', true, U'f');
    WinInjectKey('F', false);
    WinInjectKey(VK_MENU, false);
    Pump();
    EXPECT_EQ(Rec.MessagesOf(B, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_KEYDOWN, WM_CHAR}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}));
    SetFocus(A);
    const TLogEntry* kill = Last(B, WM_KILLFOCUS);
    ASSERT_TRUE(kill);
    EXPECT_EQ(reinterpret_cast<HWND>(kill->WParam), A);
}

// Keys typed ahead go where the keyboard is when they are handled: a key that moves the focus
// takes the keys queued behind it along.
TEST_F(InputTest, KeysTypedAheadFollowTheFocusAKeyMoved) {
    SetFocus(A);
    Rec.Hook = [&](HWND w, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (w == A && msg == WM_CHAR && wp == '/') SetFocus(B);
        return false;
    };
    for (auto [vk, ch] : {std::pair<UINT, char32_t>{VK_OEM_2, U'/'}, {'X', U'x'}, {'Y', U'y'}}) {
        WinInjectKey(vk, true, ch);
        WinInjectKey(vk, false);
    }
    Pump();
    auto chars = [&](HWND W) {
        std::u32string out;
        for (const TLogEntry& e : Rec.Log)
            if (e.Wnd == W && e.Msg == WM_CHAR) out += static_cast<char32_t>(e.WParam);
        return out;
    };
    EXPECT_EQ(chars(A), U"/");
    EXPECT_EQ(chars(B), U"xy");
    EXPECT_EQ(Rec.MessagesOf(B, {WM_SYSKEYDOWN, WM_SYSCHAR}), std::vector<UINT>{}) << "plain keys stay plain";
}

TEST_F(InputTest, ClickActivatesTheTopLevelWindowUnlessItRefuses) {
    HWND other = MakeTop(WS_POPUP | WS_VISIBLE, 500, 500, 50, 50);
    ASSERT_EQ(GetActiveWindow(), other);
    WinInjectMouseButton(TWinMouseButton::Left, true, 150, 150);
    Pump();
    EXPECT_EQ(GetActiveWindow(), Top);
    EXPECT_TRUE(Last(A, WM_MOUSEACTIVATE));
    const TLogEntry* act = Last(Top, WM_ACTIVATE);
    ASSERT_TRUE(act);
    EXPECT_EQ(LOWORD(act->WParam), WA_CLICKACTIVE);
    WinInjectMouseButton(TWinMouseButton::Left, false, 150, 150);
    Rec.Hook = [&](HWND w, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (w == other && msg == WM_MOUSEACTIVATE) return r = MA_NOACTIVATEANDEAT, true;
        return false;
    };
    WinInjectMouseButton(TWinMouseButton::Left, true, 510, 510);
    Pump();
    EXPECT_EQ(GetActiveWindow(), Top);
    EXPECT_EQ(Rec.Count(other, WM_LBUTTONDOWN), 0u);
}

TEST_F(InputTest, DisabledWindowsGetNoInputAndLoseFocus) {
    SetFocus(A);
    EnableWindow(A, FALSE);
    EXPECT_FALSE(IsWindowEnabled(A));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(Last(A, WM_ENABLE));
    WinInjectMouseButton(TWinMouseButton::Left, true, 120, 120);
    Pump();
    EXPECT_EQ(Rec.Count(A, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(SetFocus(A), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, DroppedFilesArriveAsAListWithoutLengthLimit) {
    DragAcceptFiles(B, TRUE);
    std::string longName = "/tmp/" + std::string(700, 'x') + ".mp4";
    WinInjectDrop(150, 150, {"/a/one.avi"}); // A does not accept: nothing arrives
    WinInjectDrop(260, 130, {"/a/one.avi", longName, "/b/three.mkv"});
    Pump();
    EXPECT_EQ(Rec.Count(A, WM_DROPFILES), 0u);
    const TLogEntry* e = Last(B, WM_DROPFILES);
    ASSERT_TRUE(e);
    HDROP drop = reinterpret_cast<HDROP>(e->WParam);
    ASSERT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 3u);
    UINT len = DragQueryFile(drop, 1, nullptr, 0);
    EXPECT_EQ(len, longName.size());
    std::string got(len, '\0');
    DragQueryFile(drop, 1, got.data(), len + 1);
    EXPECT_EQ(got, longName);
    POINT p;
    ASSERT_TRUE(DragQueryPoint(drop, &p));
    EXPECT_EQ(p, Point(60, 30));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}
