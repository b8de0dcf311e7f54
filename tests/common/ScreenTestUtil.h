#pragma once
// Helpers of the tests on the real display: pumping the application until a condition holds,
// clicks by xdotool (screenshots into the case's shots folder come with ToolRun.h).
#include <chrono>
#include <functional>
#include <string>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"
#include "vcl/Forms.h"

// Runs the application's loop until the condition holds or the time passes.
inline bool PumpUntil(const std::function<bool()>& Done, int Seconds = kEventWaitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

// Lets the display settle: pumps for a while whatever happens.
inline void Pump(int Ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; }, Ms / 1000 + 1);
}

// The window and its children are shown and have nothing left to paint.
inline bool Painted(HWND Wnd) {
    if (!IsWindowVisible(Wnd) || GetUpdateRect(Wnd, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(Wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && !Painted(c)) return false;
    return true;
}

// xdotool at a client point of a control.
inline bool ClickAt(TControl* C, int X, int Y) {
    TPoint s = C->ClientToScreen(TPoint{X, Y});
    return RunTool({"xdotool", "mousemove", std::to_string(s.X), std::to_string(s.Y), "click", "1"});
}

// What a test does while a window's modal loop runs: the steps run from a timer inside the loop.
inline std::function<void()>& InModalSteps() {
    static std::function<void()> steps;
    return steps;
}
inline void RunInModal(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    if (auto f = std::move(InModalSteps())) f();
}
inline int ShowModalWith(TCustomForm* Form, std::function<void()> Steps) {
    InModalSteps() = std::move(Steps);
    SetTimer(nullptr, 0, 10, &RunInModal);
    return Form->ShowModal();
}
// Ends a modal loop that the synthetic input did not end, so a failure never hangs the test.
inline void EndIfStillOpen(TCustomForm* Form) {
    PumpUntil([&] { return Form->ModalResult() != mrNone; });
    if (Form->ModalResult() == mrNone) Form->SetModalResult(mrAbort);
}
