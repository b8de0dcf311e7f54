#pragma once
// Seams between the run-time library and the window core. The run-time library must not
// know windows; the window core fills these at start so that synchronized calls wake the
// interface thread's loop and windowless timers tick on the thread that armed them.
#include <atomic>
#include <cstdint>

using TTimerProc = void (*)(void* data, uint32_t timerId);

struct TRtlHooks {
    TRtlHooks() = default;
    TRtlHooks(const TRtlHooks& Other) { *this = Other; }
    TRtlHooks& operator=(const TRtlHooks& Other) {
        WakeMainThread = Other.WakeMainThread.load();
        SetTimer = Other.SetTimer;
        KillTimer = Other.KillTimer;
        return *this;
    }

    // Called from any thread after Synchronize/Queue added work for the interface thread;
    // atomic because it is set and cleared while workers may be calling it.
    std::atomic<void (*)()> WakeMainThread{nullptr};
    // Arms a timer without a window on the calling thread; 0 when no timer can be made.
    // The callback runs on the arming thread through its message loop.
    uint32_t (*SetTimer)(uint32_t intervalMs, TTimerProc proc, void* data) = nullptr;
    void (*KillTimer)(uint32_t timerId) = nullptr;
};

TRtlHooks& RtlHooks();
