#pragma once
// What the player benchmarks share: a host window class that hears the player's end message, and
// playing to that end while the messages are pumped.
#include <chrono>

#include "win/WinApi.h"

namespace playbench {

inline bool& Ended() {
    static bool ended = false;
    return ended;
}

inline LRESULT HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == 3025 && wp == 2) Ended() = true; // the player's "played to the end"
    return DefWindowProc(w, msg, wp, lp);
}

// Registers the "BenchHost" window class whose windows hear the end.
inline void RegisterHostClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = "BenchHost";
    RegisterClass(&wc);
}

// Starts playing (Play calls the player's entry point) and returns the seconds to its end.
template <class TPlay> double PlayToTheEnd(TPlay&& Play) {
    Ended() = false;
    const auto start = std::chrono::steady_clock::now();
    Play();
    while (!Ended()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace playbench
