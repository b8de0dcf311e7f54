#pragma once
// Helpers of the tests on the real display: pumping the application until a condition holds,
// clicks by xdotool and screenshots into build/screens/.
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/common/ToolRun.h"
#include "vcl/Forms.h"

// Runs the application's loop until the condition holds or the time passes.
inline bool PumpUntil(const std::function<bool()>& Done, int Seconds = 5) {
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

// xdotool at a client point of a control.
inline bool ClickAt(TControl* C, int X, int Y) {
    TPoint s = C->ClientToScreen(TPoint{X, Y});
    return RunTool({"xdotool", "mousemove", std::to_string(s.X), std::to_string(s.Y), "click", "1"});
}

// A screenshot of the whole screen as build/screens/<Name>.
inline bool Shot(const std::string& Name) {
    std::string dir = std::string(VC_PROGRAM_DIR) + "/../screens";
    mkdir(dir.c_str(), 0755);
    std::string file = dir + "/" + Name;
    if (!RunTool({"import", "-window", "root", file})) return false;
    struct stat st {};
    return stat(file.c_str(), &st) == 0 && st.st_size > 0;
}
