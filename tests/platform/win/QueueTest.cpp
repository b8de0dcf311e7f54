// Posting, sending, getting and peeking, timers, modal loops and handle life.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "WinTestUtil.h"
#include "rtl/Hooks.h"
#include "rtl/Threads.h"

TEST_F(WinTest, PostsFromEightThreadsArriveCompleteAndInOrderPerSender) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    constexpr int kThreads = 8, kEach = 2000;
    std::vector<int> next(kThreads, 0);
    bool inOrder = true;
    int got = 0;
    Rec.Hook = [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT&) {
        if (msg != WM_USER + 7) return false;
        if (static_cast<int>(lp) != next[wp]) inOrder = false;
        next[wp] = static_cast<int>(lp) + 1;
        ++got;
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([w, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(w, WM_USER + 7, t, i));
        });
    MSG m;
    while (got < kThreads * kEach && GetMessage(&m, nullptr, 0, 0))
        DispatchMessage(&m);
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(got, kThreads * kEach);
    for (int n : next)
        EXPECT_EQ(n, kEach);
}

TEST_F(WinTest, SendFromAnotherThreadRunsOnTheWindowThreadAndReturnsTheResult) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    DWORD ran = 0;
    Rec.Hook = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
        if (msg != WM_USER + 1) return false;
        ran = GetCurrentThreadId();
        EXPECT_TRUE(InSendMessage());
        r = static_cast<LRESULT>(wp * 2);
        return true;
    };
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread t([&] {
        result = SendMessage(w, WM_USER + 1, 21, 0);
        done = true;
        PostMessage(w, WM_NULL, 0, 0);
    });
    MSG m;
    while (!done && GetMessage(&m, nullptr, 0, 0))
        DispatchMessage(&m);
    t.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ran, GetCurrentThreadId());
}

TEST_F(WinTest, WindowTimerAndTimerProcFireWhenTheClockPasses) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SetTimer(w, 11, 100, nullptr), 11u);
    static int procCalls = 0;
    procCalls = 0;
    SetTimer(w, 12, 250, [](HWND, UINT, UINT_PTR id, DWORD) { procCalls += id == 12; });
    Pump();
    EXPECT_EQ(Rec.Count(w, WM_TIMER), 0u);
    Clock.Advance(100);
    Pump();
    EXPECT_EQ(Rec.Count(w, WM_TIMER), 1u);
    Clock.Advance(150);
    Pump();
    EXPECT_EQ(Rec.Count(w, WM_TIMER), 2u);
    EXPECT_EQ(procCalls, 1);
    KillTimer(w, 11);
    Clock.Advance(1000);
    Pump();
    EXPECT_EQ(Rec.Count(w, WM_TIMER), 2u);
    EXPECT_EQ(procCalls, 2);
}

TEST_F(WinTest, WindowlessTimerFiresOnTheArmingThread) {
    struct TShared {
        std::atomic<DWORD> Armed{0}, Fired{0};
        std::atomic<bool> Stop{false};
    } shared;
    std::thread worker([&] {
        uint32_t id = RtlHooks().SetTimer(
            500, [](void* d, uint32_t) { static_cast<TShared*>(d)->Fired = GetCurrentThreadId(); }, &shared);
        ASSERT_NE(id, 0u);
        shared.Armed = GetCurrentThreadId();
        MSG m;
        while (!shared.Stop && GetMessage(&m, nullptr, 0, 0))
            DispatchMessage(&m);
        RtlHooks().KillTimer(id);
    });
    while (!shared.Armed)
        std::this_thread::yield();
    Clock.Advance(500);
    while (!shared.Fired) {
        PostThreadMessage(shared.Armed, WM_NULL, 0, 0);
        std::this_thread::yield();
    }
    shared.Stop = true;
    PostThreadMessage(shared.Armed, WM_NULL, 0, 0);
    worker.join();
    EXPECT_EQ(shared.Fired.load(), shared.Armed.load());
    EXPECT_NE(shared.Fired.load(), GetCurrentThreadId());
}

TEST_F(WinTest, NestedModalLoopsEndInsideOut) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    bool endOuter = false, endInner = false;
    std::vector<std::string> trail;
    auto loop = [&](bool& flag, const char* name) {
        MSG m;
        while (!flag && GetMessage(&m, nullptr, 0, 0))
            DispatchMessage(&m);
        trail.push_back(std::string("end ") + name);
    };
    Rec.Hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
        switch (msg) {
        case WM_USER + 1:
            PostMessage(h, WM_USER + 2, 0, 0);
            loop(endOuter, "outer");
            return true;
        case WM_USER + 2:
            PostMessage(h, WM_USER + 3, 0, 0);
            loop(endInner, "inner");
            return true;
        case WM_USER + 3: // the outer loop is told to end while the inner one still runs
            endOuter = true;
            PostMessage(h, WM_USER + 4, 0, 0);
            return true;
        case WM_USER + 4:
            endInner = true;
            return true;
        default:
            return false;
        }
    };
    PostMessage(w, WM_USER + 1, 0, 0);
    Pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"end inner", "end outer"}));
}

TEST_F(WinTest, QuitEndsGetMessageAfterPostedMessages) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WinTest, PeekFiltersByWindowAndRangeAndCanLeaveMessages) {
    HWND a = MakeTop(WS_POPUP, 0, 0, 10, 10), b = MakeTop(WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, 3025, 1, 0);
    PostMessage(a, 3025, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, a, 3025, 3025, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    while (PeekMessage(&m, a, 3025, 3025, PM_REMOVE)) {
    }
    ASSERT_TRUE(PeekMessage(&m, nullptr, 3025, 3025, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
}

TEST_F(WinTest, DestroyDropsQueuedMessagesAndTheHandleNeverComesBack) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    HWND other = MakeTop(WS_POPUP, 0, 0, 10, 10);
    for (int i = 0; i < 3; ++i)
        PostMessage(w, WM_USER, i, 0);
    PostMessage(other, WM_USER, 9, 0);
    SetTimer(w, 1, 10, nullptr);
    DestroyWindow(w);
    Clock.Advance(100);
    MSG m;
    int seen = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_NE(m.hwnd, w);
        seen += m.hwnd == other;
    }
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 0);
    std::set<HWND> made;
    for (int i = 0; i < 200; ++i) {
        HWND n = MakeTop(WS_POPUP, 0, 0, 1, 1);
        EXPECT_NE(n, w);
        made.insert(n);
        DestroyWindow(n);
    }
    EXPECT_EQ(made.size(), 200u);
}

TEST_F(WinTest, DispatchGoesThroughTheReplaceableFunctionAndIsExported) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    static int through = 0;
    through = 0;
    TDispatchProc old = SetDispatchProc(nullptr);
    SetDispatchProc([](const MSG* m) -> LRESULT {
        through++;
        return DefWindowProc(m->hwnd, m->message, m->wParam, m->lParam);
    });
    PostMessage(w, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(through, 1);
    EXPECT_EQ(Rec.Count(w, WM_USER), 0u);
    SetDispatchProc(old);
    for (const char* name :
         {"DispatchMessage", "SetScrollInfo", "GetScrollInfo", "SetScrollPos", "SetScrollRange"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

namespace {
struct THidden {
    std::vector<UINT> Got;
    void WndProc(TMessage& m) {
        Got.push_back(m.Msg);
        m.Result = m.Msg == WM_USER + 5 ? 77 : DefWindowProc(Handle, m.Msg, m.WParam, m.LParam);
    }
    HWND Handle = nullptr;
};
} // namespace

TEST_F(WinTest, HiddenMessageWindowsCallTheirMethod) {
    THidden obj;
    obj.Handle = AllocateHWnd(MakeEvent<&THidden::WndProc>(&obj));
    ASSERT_TRUE(obj.Handle);
    EXPECT_FALSE(IsWindowVisible(obj.Handle));
    EXPECT_EQ(SendMessage(obj.Handle, WM_USER + 5, 0, 0), 77);
    PostMessage(obj.Handle, WM_USER + 6, 0, 0);
    Pump();
    EXPECT_NE(std::find(obj.Got.begin(), obj.Got.end(), WM_USER + 6), obj.Got.end());
    EXPECT_EQ(WindowFromPoint({0, 0}), nullptr);
    DeallocateHWnd(obj.Handle);
    EXPECT_FALSE(IsWindow(obj.Handle));
}

TEST_F(WinTest, SynchronizedCallsRunInTheMessageLoop) {
    DWORD ranOn = 0;
    std::thread t([&] { TThread::Synchronize(nullptr, [&] { ranOn = GetCurrentThreadId(); }); });
    MSG m;
    while (!ranOn) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    t.join();
    EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST_F(WinTest, WindowsOfAThreadDieWithIt) {
    HWND made = nullptr;
    std::thread t([&] {
        made = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    });
    t.join();
    ASSERT_TRUE(made);
    EXPECT_FALSE(IsWindow(made));
    EXPECT_FALSE(PostMessage(made, WM_USER, 0, 0));
}

TEST_F(WinTest, ASenderIsAnsweredWhenTheProcedureRaises) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    Rec.Hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) -> bool {
        if (msg == WM_USER + 9) throw std::runtime_error("from the procedure");
        return false;
    };
    std::atomic<bool> answered{false};
    std::thread t([&] {
        EXPECT_EQ(SendMessage(w, WM_USER + 9, 0, 0), 0);
        answered = true;
    });
    bool raised = false;
    MSG m;
    while (!answered) {
        try {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&m);
        } catch (const std::runtime_error&) {
            raised = true;
        }
    }
    t.join();
    EXPECT_TRUE(raised);
    EXPECT_FALSE(InSendMessage());
}

TEST_F(WinTest, ASenderWaitingOnAWindowDestroyedMeanwhileGetsZeroAndLeavesNothingQueued) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    LRESULT result = -1;
    std::thread t([&] { result = SendMessage(w, WM_USER + 3, 0, 0); });
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE))
        std::this_thread::yield();
    // Not served here: the sender has to notice the window is gone by itself.
    DestroyWindow(w);
    t.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE);
    EXPECT_EQ(Rec.Count(w, WM_USER + 3), 0u);
}

// A window that destroys itself as it handles a message another thread sent: the sender gets
// the procedure's answer, not a zero of its own while the procedure still runs (the answer was
// then written into a sender that had gone on).
TEST_F(WinTest, ASenderToAWindowThatDestroysItselfHandlingItGetsItsAnswer) {
    HWND w = MakeTop(WS_POPUP, 0, 0, 10, 10);
    std::atomic<bool> returned{false};
    bool returnedBeforeTheAnswer = false;
    Rec.Hook = [&](HWND self, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER + 4) return false;
        DestroyWindow(self);
        // Long enough for the sender to look for the window again (it does every 100 ms).
        for (int i = 0; i < 50 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        returnedBeforeTheAnswer = returned;
        r = 7;
        return true;
    };
    LRESULT result = -1;
    std::atomic<bool> mayEnd{false};
    std::thread t([&] {
        result = SendMessage(w, WM_USER + 4, 0, 0);
        returned = true;
        while (!mayEnd) // its queue stays for an answer that comes late
            std::this_thread::yield();
    });
    MSG m;
    while (!returned || PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    }
    mayEnd = true;
    t.join();
    EXPECT_FALSE(returnedBeforeTheAnswer);
    EXPECT_EQ(result, 7);
}
