#pragma once
// Choosing an output format in the open format picker of a running program with xdotool, for
// tests that drive the real window. The picker is a window of its own named "ProfilePane"; its
// client area starts 1 pixel inside. At the left, the category column: category row i (in the
// order of profile.dat: 0 "Recent", 1 "General Video", ...) spans from 4 + 26 * i down by 26
// pixels with the Default skin's 9-point font, and the column is narrower than 200 pixels with
// the shipped titles. At the right, the formats of the active category, one row each, the first
// from 4 pixels below the top ("MP4 Video (H.264)" is the first row of "General Video").
// Clicking a category shows its formats; clicking a format row chooses it and closes the picker.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

namespace pickerclicks {

inline constexpr int Border = 1;
inline constexpr int Margin = 4;
inline constexpr int CategoryPitch = 26;
inline constexpr int FormatColumnX = 260; // inside the format area of a picker 500 or more wide

struct TPickerWindow {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// The shown picker's window on the screen; false while there is none (waits up to the event bound).
inline bool FindPicker(TPickerWindow& W) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
    do {
        std::string ids = ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "^ProfilePane$"});
        std::string id = ids.substr(0, ids.find('\n'));
        if (!id.empty()) {
            std::string g = ToolOutput({"xdotool", "getwindowgeometry", "--shell", id});
            auto value = [&](const std::string& key) {
                size_t at = g.find(key + "=");
                return at == std::string::npos ? -1 : std::stoi(g.substr(at + key.size() + 1));
            };
            W = {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
            if (W.Width > 0 && W.Height > 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

inline bool ClickScreen(int X, int Y) {
    return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y), "click", "1"});
}

// Shows the category of that row in the open picker.
inline bool ClickCategory(const TPickerWindow& W, int Row) {
    return ClickScreen(W.X + Border + 40, W.Y + Border + Margin + Row * CategoryPitch + CategoryPitch / 2);
}

// Chooses the first format of the shown category.
inline bool ClickFirstFormat(const TPickerWindow& W) {
    return ClickScreen(W.X + Border + FormatColumnX, W.Y + Border + Margin + 20);
}

} // namespace pickerclicks
