#pragma once
// A headless window layer, the player library from the program folder with a clock the test
// moves by hand, a host window, and pumping with a bounded real wait.
#include "common/MediaFixtures.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaTables.h"
#include "rtl/DynLibs.h"
#include "tests/common/EventWait.h"
#include "win/WinSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace playertest {

inline std::atomic<double>& ManualNow() {
    static std::atomic<double> now{100.0};
    return now;
}
// The thread the test runs on (set up first by the fixture), and how often any other thread (the
// player's) has read the clock.
inline std::thread::id& TestThread() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
inline std::atomic<long>& PlayerClockReads() {
    static std::atomic<long> reads{0};
    return reads;
}
inline double ManualClock(void*) {
    if (std::this_thread::get_id() != TestThread()) ++PlayerClockReads();
    return ManualNow().load();
}

// Messages the host window's own procedure saw.
struct THostLog {
    std::vector<std::pair<UINT, WPARAM>> Messages;
    bool ProcWasRestoredAtNcDestroy = false;
    static THostLog*& Current() {
        static THostLog* l = nullptr;
        return l;
    }
};

inline LRESULT HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (THostLog* l = THostLog::Current()) {
        l->Messages.push_back({msg, wp});
        if (msg == WM_NCDESTROY)
            l->ProcWasRestoredAtNcDestroy =
                GetWindowLongPtr(w, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&HostProc);
    }
    return DefWindowProc(w, msg, wp, lp);
}

// Takes every waiting message and dispatches it.
inline void PumpAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Pumps until the condition holds (false when the bound passes).
inline bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
    for (;;) {
        PumpAll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestThread() = std::this_thread::get_id();
        ASSERT_EQ(WinStartup(TWinBackendKind::Headless), TWinBackendKind::Headless);
        engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
        engine::LoadPlayer(engine::PlayerTable);
        engine::LoadDataProcess();
        auto setClock = reinterpret_cast<void (*)(double (*)(void*), void*)>(
            GetProcAddress(engine::PlayerTable.Handle.load(), "VPSetClockSource"));
        ASSERT_TRUE(setClock);
        setClock(&ManualClock, nullptr);
        THostLog::Current() = &Log;
        WNDCLASS wc;
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = "PlayerTestHost";
        RegisterClass(&wc);
        Host = CreateWindowEx(0, "PlayerTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_TRUE(Host);
    }
    void TearDown() override {
        THostLog::Current() = nullptr;
        WinShutdown();
        engine::SetMediaLibraryFolder("");
    }

    // Moves the clock by seconds in small steps, letting the player catch up at each.
    // With a player that plays, each step waits until the player's thread has read the new time
    // twice: its loop has then posted what fell due, however long the machine kept it waiting
    // (a thread that sees the clock jump rightly posts one position for the jump).
    static void Advance(double seconds, double step = 0.02, engine::TMediaPlayer* Playing = nullptr) {
        for (double done = 0; done < seconds - 1e-9; done += step) {
            const long seen = PlayerClockReads();
            ManualNow() = ManualNow() + step;
            for (int i = 0; i < 3; ++i) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 3, QS_ALLINPUT);
                PumpAll();
            }
            if (Playing && Playing->State() == engine::psPlaying)
                PumpUntil([&] { return PlayerClockReads() >= seen + 2 || Playing->State() != engine::psPlaying; });
        }
        PumpAll();
    }

    uint32_t ViewPixel(engine::TMediaPlayer& p, uint32_t view, int x, int y) {
        TWinPaintTarget t;
        if (!GetWindowPaintTarget(p.GetPlayerHwnd(view), TWinArea::Client, t)) return 0;
        return t.Surface->Pixel(t.Origin.X + x, t.Origin.Y + y);
    }

    // Mean of red, green and blue over the view.
    double ViewMean(engine::TMediaPlayer& p, uint32_t view) {
        TWinPaintTarget t;
        RECT rc{};
        HWND w = p.GetPlayerHwnd(view);
        if (!GetWindowPaintTarget(w, TWinArea::Client, t)) return -1;
        GetClientRect(w, &rc);
        double sum = 0;
        for (int y = 0; y < rc.Bottom; ++y)
            for (int x = 0; x < rc.Right; ++x) {
                uint32_t px = t.Surface->Pixel(t.Origin.X + x, t.Origin.Y + y);
                sum += ((px >> 16) & 255) + ((px >> 8) & 255) + (px & 255);
            }
        return sum / (3.0 * rc.Right * rc.Bottom);
    }

    THostLog Log;
    HWND Host = nullptr;
};

// A 4-second clip (320x240 test pattern at 25 frames a second, with a tone) made once.
inline std::string FourSecondClip() {
    return media::test::GeneratedFile(
        "player-4s.mp4",
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=4", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

} // namespace playertest
