#pragma once
// Seeded random input for the real program, as a user's hands give it: keys (arrows, Home, End,
// PageUp and PageDown, Tab, Space, Return, Esc, digits and letters, Alt+F4 where a window
// manager closes with it) and clicks, double clicks, right clicks and drags at random points of
// the program's windows, through xdotool. Each step is written down, so that a failure shows the
// input that led to it; the same seed gives the same choices.
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/ToolRun.h"
#include "tests/common/WindowWatch.h"

namespace e2e {

// splitmix64: the same numbers on every library, so a seed replays anywhere.
class TSeededRandom {
public:
    explicit TSeededRandom(uint64_t Seed) : FState(Seed) {}
    uint64_t Next() {
        uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int N) { return N <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(N)); }
    double Unit() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }

private:
    uint64_t FState;
};

class TRandomInput {
public:
    TRandomInput(TWindowWatch& Watch, uint64_t Seed, bool UnderManager)
        : FWatch(Watch), FRandom(Seed), FUnderManager(UnderManager) {}

    // One step of input on the windows of the process; false when the tool could not run.
    bool Step(pid_t Pid) {
        const int pick = FRandom.Below(1000);
        if (pick < 620) return Key();
        return Pointer(Pid, pick);
    }
    // The user's pace between steps, in milliseconds.
    int PauseMs() { return 50 + FRandom.Below(200); }
    const std::vector<std::string>& Steps() const { return FSteps; }
    // The steps as lines to print, numbered.
    std::string Written() const {
        std::string out;
        for (size_t i = 0; i < FSteps.size(); ++i)
            out += "  " + std::to_string(i + 1) + ". " + FSteps[i] + "\n";
        return out;
    }
    void Note(const std::string& What) { FSteps.push_back("(" + What + ")"); }

private:
    bool Key() {
        static const char* const kMoves[] = {"Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next"};
        const int pick = FRandom.Below(620);
        std::string key;
        if (pick < 300) {
            key = kMoves[FRandom.Below(8)];
        } else if (pick < 380) {
            key = FRandom.Below(5) == 0 ? "shift+Tab" : "Tab";
        } else if (pick < 460) {
            key = "space";
        } else if (pick < 510) {
            key = "Return";
        } else if (pick < 530) {
            key = "Escape";
        } else if (pick < 538 && FUnderManager) {
            key = "alt+F4";
        } else {
            const int c = FRandom.Below(36);
            key = c < 10 ? std::string(1, static_cast<char>('0' + c))
                         : std::string(1, static_cast<char>('a' + c - 10));
        }
        // Keys go where the keyboard is, as the user's do.
        FSteps.push_back("key " + key);
        return RunTool({"xdotool", "key", key});
    }

    bool Pointer(pid_t Pid, int Pick) {
        const auto windows = FWatch.WindowsOf(Pid);
        if (windows.empty()) {
            FSteps.push_back("(no window of the program on screen)");
            return true;
        }
        // Mostly the window on top, where the user looks; now and then one below it.
        const auto& w = FRandom.Below(10) < 7
                            ? windows.back()
                            : windows[static_cast<size_t>(FRandom.Below(static_cast<int>(windows.size())))];
        auto point = [&](int& X, int& Y) {
            X = w.X + static_cast<int>(FRandom.Unit() * w.Width);
            Y = w.Y + static_cast<int>(FRandom.Unit() * w.Height);
            X = std::clamp(X, 0, 1279);
            Y = std::clamp(Y, 0, 1023);
        };
        int x = 0, y = 0;
        point(x, y);
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        const std::string where = " at " + at + " (\"" + w.Name + "\")";
        if (!RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)})) return false;
        // Only on the program's own windows: a click beside them (a hole in a shaped window,
        // a window that went meanwhile) would reach the desktop.
        if (!FWatch.PointerOver(Pid)) {
            FSteps.push_back("(pointer moved" + where + ", not over the program: no click)");
            return true;
        }
        if (Pick < 860) {
            FSteps.push_back("click" + where);
            return RunTool({"xdotool", "click", "1"});
        }
        if (Pick < 920) {
            FSteps.push_back("double click" + where);
            return RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"});
        }
        if (Pick < 940) {
            FSteps.push_back("right click" + where);
            return RunTool({"xdotool", "click", "3"});
        }
        int x2 = 0, y2 = 0;
        point(x2, y2);
        FSteps.push_back("drag" + where + " to " + std::to_string(x2) + " " + std::to_string(y2));
        const int mx = (x + x2) / 2, my = (y + y2) / 2;
        return RunTool({"xdotool", "mousedown", "1", "mousemove", std::to_string(mx), std::to_string(my),
                        "mousemove", std::to_string(x2), std::to_string(y2), "mouseup", "1"});
    }

    TWindowWatch& FWatch;
    TSeededRandom FRandom;
    bool FUnderManager;
    std::vector<std::string> FSteps;
};

} // namespace e2e
