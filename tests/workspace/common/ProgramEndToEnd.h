#pragma once
// Drives the real program on a private Xvfb as a user does: a program folder of its own (the
// build's program and libraries linked, the rest copied), a home of its own, synthetic clicks and
// keys through xdotool, screenshots into the case's own folder. Tests derive their fixture from
// ProgramEndToEnd.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/MediaFixtures.h"
#include "tests/common/EventWait.h"
#include "tests/common/FakeInput.h"
#include "tests/common/PickerClicks.h"
#include "tests/common/PrivateDisplay.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/ToolRun.h"
#include "tests/common/WindowManager.h"
#include "tests/common/XdndSource.h"
#include "tests/platform/rtl/TestFiles.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using media::test::CutShort;
using media::test::HeldClip;

// Waits for a condition, looking every 100 ms; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& Done, int Seconds = kEventWaitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// A screen rectangle's pixels (8-bit RGB) once they hold still: two looks 100 ms apart agree (a
// picture shown and kept, a window drawn); what they are when the time runs out.
inline std::string SteadyPixels(int X, int Y, int Width, int Height, int Seconds = 30) {
    std::string last, now;
    WaitFor(
        [&] {
            now = ScreenPixels(X, Y, Width, Height, TSampleDepth::Eight);
            const bool same = !now.empty() && now == last;
            last = now;
            return same;
        },
        Seconds);
    return now;
}

// The first window a search of xdotool's finds; 0 for none. xdotool gives a search up when a
// window goes while it looks ("X Error ... BadWindow"): such a search is made again.
inline unsigned long SearchWindow(const std::vector<std::string>& Args) {
    for (int tries = 0;; ++tries) {
        std::vector<std::string> argv = {"xdotool", "search"};
        argv.insert(argv.end(), Args.begin(), Args.end());
        const std::string out = ToolOutput(argv, TToolStreams::OutputAndErrorsWhatever);
        if (out.find("X Error") != std::string::npos && tries < 20) continue;
        std::istringstream s(out);
        for (std::string line; std::getline(s, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                return std::stoul(line);
        return 0;
    }
}

// The first visible top-level window of that exact name; 0 for none.
inline unsigned long FindWindow(const std::string& Name) {
    return SearchWindow({"--onlyvisible", "--name", "^" + Name + "$"});
}

// The same, of one process only (its windows carry its process id): two programs run side by side.
inline unsigned long FindWindowOf(pid_t Pid, const std::string& Name) {
    return SearchWindow({"--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name", "^" + Name + "$"});
}

// The window that has the keyboard, as the server knows it.
inline unsigned long FocusWindow() {
    return std::strtoul(ToolOutput({"xdotool", "getwindowfocus"}).c_str(), nullptr, 10);
}

struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TGeometry&) const = default;
};
inline TGeometry Geometry(unsigned long Window) {
    std::map<std::string, int> v;
    std::istringstream s(ToolOutput({"xdotool", "getwindowgeometry", "--shell", std::to_string(Window)}));
    std::string line;
    while (std::getline(s, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}
// A window's place once it holds still: a window manager frames a new window and may move it
// after it shows. False when it is still moving when the time runs out.
inline bool SteadyGeometry(unsigned long Window, TGeometry& Out) {
    TGeometry last;
    return WaitFor([&] {
        Out = Geometry(Window);
        const bool same = Out.Width > 0 && Out == last;
        last = Out;
        return same;
    });
}

// A window of that name once it has the keyboard and is drawn (its pixels hold still): a message
// box about to take Return; 0 when it does not come in time.
inline unsigned long KeyboardWindow(const std::string& Name, int Seconds) {
    unsigned long w = 0;
    if (!WaitFor([&] { return (w = FindWindow(Name)) != 0 && FocusWindow() == w; }, Seconds)) return 0;
    TGeometry g;
    SteadyGeometry(w, g);
    SteadyPixels(g.X, g.Y, g.Width, g.Height);
    return w;
}

// A colour on the screen or in a frame, 8 bits a sample; -1 for none read.
struct TRgb {
    int R = -1, G = -1, B = -1;
};
inline bool NearColour(const TRgb& A, const TRgb& B, int Tolerance = 24) {
    return A.R >= 0 && B.R >= 0 &&
           std::abs(A.R - B.R) + std::abs(A.G - B.G) + std::abs(A.B - B.B) <= Tolerance;
}
// The colours of a rectangle of the screen, row by row.
inline std::vector<TRgb> ScreenColours(int X, int Y, int Width, int Height) {
    const std::string p = ScreenPixels(X, Y, Width, Height, TSampleDepth::Eight);
    std::vector<TRgb> out;
    for (size_t i = 0; i + 2 < p.size(); i += 3)
        out.push_back({static_cast<unsigned char>(p[i]), static_cast<unsigned char>(p[i + 1]),
                       static_cast<unsigned char>(p[i + 2])});
    return out;
}
inline TRgb ScreenColour(int X, int Y) {
    const auto p = ScreenColours(X, Y, 1, 1);
    return p.empty() ? TRgb{} : p.front();
}
// Nothing drawn in a rectangle of the screen: it is of one colour.
inline bool ScreenBlank(int X, int Y, int Width, int Height) {
    const auto p = ScreenColours(X, Y, Width, Height);
    return !p.empty() && std::all_of(p.begin(), p.end(), [&](const TRgb& c) {
        return c.R == p[0].R && c.G == p[0].G && c.B == p[0].B;
    });
}
// How many pixels of a rectangle of the screen are of a kind.
inline int ScreenCount(int X, int Y, int Width, int Height, const std::function<bool(const TRgb&)>& Kind) {
    const auto p = ScreenColours(X, Y, Width, Height);
    return static_cast<int>(std::count_if(p.begin(), p.end(), Kind));
}

inline bool Click(int X, int Y) {
    return RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y), "click", "1"});
}

inline double Duration(const std::string& File) {
    std::string out =
        ToolOutput({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", File});
    return out.empty() ? 0 : std::atof(out.c_str());
}

// The file's SHA-256 as sha256sum prints it; empty when it cannot be read.
inline std::string Checksum(const std::string& File) {
    const std::string out = ToolOutput({"sha256sum", File});
    return out.size() >= 64 ? out.substr(0, 64) : std::string();
}

// A value of the main window's built-in form ("ClientWidth = 960").
inline int FormValue(const std::string& Key) {
    std::ifstream in(std::string(VC_SOURCE_DIR) + "/workspace/mainwin/forms/TMainForm.form");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("  " + Key + " = ", 0) == 0) return std::atoi(line.c_str() + Key.size() + 5);
    return 0;
}

inline std::string ReadAll(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramEndToEnd : public ::testing::Test {
protected:
    std::optional<TPrivateDisplay> Display;
    std::optional<TWindowManager> Manager;
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under scripts/xvfb.sh)";
        Display.emplace(); // clicks, drops and screenshots meet no window of another test
        ASSERT_TRUE(Display->Ok()) << "a private Xvfb could not be started";
        // VC_E2E_WINDOW_MANAGER=1 runs the same road under openbox.
        if (const char* wm = std::getenv("VC_E2E_WINDOW_MANAGER"); wm && *wm == '1') {
            Manager.emplace();
            if (!Manager->Ok()) GTEST_SKIP() << "openbox is not installed";
        }
        // A program folder of its own: what the program writes (settings, catalogues, its log)
        // stays out of the build's.
        ASSERT_NO_THROW(MakeProgramFolder(Program.Path()));
    }
    void TearDown() override {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    void Start(const std::vector<std::string>& Extra = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("TMPDIR=", 0) == 0) continue;
            env.push_back(v);
        }
        // A temporary folder of its own: the DVD windows empty their work folder there, which
        // would take the files of a program another test runs beside it.
        std::filesystem::create_directories(Home / "tmp");
        env.push_back("TMPDIR=" + Home / "tmp");
        env.push_back("HOME=" + Home.Path());
        env.push_back("XDG_CONFIG_HOME=" + Home / ".config");
        env.push_back("XDG_DATA_HOME=" + Home / ".local/share");
        env.push_back("XDG_RUNTIME_DIR=" + Home.Path());
        for (const std::string& v : Extra) {
            const std::string name = v.substr(0, v.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            env.push_back(v);
        }
        std::vector<char*> envp, argv;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exe = Program / "videoconverter";
        argv = {exe.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        CloseInheritedFiles(&actions);
        ASSERT_EQ(posix_spawn(&Pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The main window is up and the splash gone; its client origin is kept for the clicks.
    void WaitForMainWindow() {
        unsigned long main = 0;
        ASSERT_TRUE(WaitFor([&] { return (main = FindWindowOf(Pid, "Video Converter")) != 0; }, 60));
        Main = main;
        ASSERT_TRUE(WaitFor([&] { return FindWindowOf(Pid, "SplashForm") == 0; }));
        // Client points: the frame is as wide on the left, right and bottom; the caption is above.
        TGeometry g;
        ASSERT_TRUE(SteadyGeometry(main, g)) << "the main window stays in one place";
        const int border = (g.Width - FormValue("ClientWidth")) / 2;
        Left = g.X + border;
        Top = g.Y + g.Height - border - FormValue("ClientHeight");
        SteadyList(); // drawn, ready for the clicks
    }
    // The task list's pixels once they hold still (the rest of the window has a moving picture).
    std::string SteadyList() { return SteadyPixels(Left + 12, Top + 76, 580, 428); }
    // Drops the files on the task list and waits until the rows are read.
    void DropFiles(const std::vector<std::string>& Files) {
        TXdndSource drag;
        ASSERT_TRUE(drag.Ok());
        ASSERT_TRUE(drag.DropFiles(Left + 300, Top + 290, Files));
        // The rows are read on a worker while the add-progress window shows; it closes a little
        // after the last.
        WaitFor([&] { return FindWindow("Adding files") != 0; }, 5);
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Adding files") == 0; }, 60));
        SteadyList();
    }
    // The format edit opens the picker; MP4 is chosen there.
    void PickMp4() {
        ASSERT_TRUE(Click(Left + 76 + 100, Top + 520 + 13));
        pickerclicks::TPickerWindow picker;
        ASSERT_TRUE(pickerclicks::FindPicker(picker));
        SteadyPixels(picker.X, picker.Y, picker.Width, picker.Height);
        Shot("EndToEnd_picker.png");
        // "General Video" is the second category, "MP4 Video (H.264)" its first format: the
        // program takes the two clicks in turn, so the second meets the category's formats.
        ASSERT_TRUE(pickerclicks::ClickCategory(picker, 1));
        ASSERT_TRUE(pickerclicks::ClickFirstFormat(picker));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("ProfilePane") == 0; }));
        // The choice reached the window: it keeps the format as the recent one.
        EXPECT_TRUE(WaitFor([&] {
            const std::string ini = ReadAll(Program / "videoconverter.ini");
            const size_t at = ini.find("RecentFormatId=1");
            return at != std::string::npos && at + 16 < ini.size() &&
                   (ini[at + 16] == '\r' || ini[at + 16] == '\n');
        }));
        Shot("EndToEnd_tasks.png");
    }
    // Start, the batch window to its end, its closing box answered with Return.
    void RunBatchToItsEnd() {
        ASSERT_TRUE(Click(Left + 836 + 56, Top + 520 + 31)); // Start
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") != 0; })) << "the batch window opens";
        ASSERT_NE(KeyboardWindow("Information", 240), 0u) << "the run ends";
        Shot("EndToEnd_batch_end.png");
        // The message box has the focus: its OK button takes Return.
        ASSERT_TRUE(RunTool({"xdotool", "key", "Return"}));
        ASSERT_TRUE(WaitFor([&] { return FindWindow("Converter") == 0; })) << "the batch window closes";
    }
    // Starts the program and waits for its main window.
    void StartMain() {
        Start();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }
    // The names in the output folder, sorted.
    std::vector<std::string> OutputFiles() {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(Home / "Video Converter/Output"))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    bool Running() {
        int status = 0;
        return Pid > 0 && waitpid(Pid, &status, WNOHANG) == 0;
    }
    TTestFolder Program{"e2e-program"}, Home{"e2e-home"}, Sources{"e2e-sources"};
    pid_t Pid = -1;
    unsigned long Main = 0;
    int Left = 0, Top = 0; // the main window's client origin on the screen
};

// A clip of the test pattern and a tone, made once.
inline std::string PatternClip(const std::string& Name, int Seconds, const std::string& Size) {
    const std::string d = std::to_string(Seconds);
    return media::test::GeneratedFile(
        Name, {"-f", "lavfi", "-i", "testsrc=size=" + Size + ":rate=25:duration=" + d, "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

} // namespace e2e
