// The real program's windows on a desktop, driven with real X input: minimised and given back
// by a window manager or without one, named for task bars, stacked with their boxes above them,
// and the keyboard where the user left it after a box.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/PrivateDisplay.h"
#include "tests/common/ProgramFolder.h"
#include "tests/common/ToolRun.h"
#include "tests/common/WindowManager.h"
#include "tests/common/WindowWatch.h"

namespace fs = std::filesystem;

namespace {

// Polls a condition the program or the window manager brings about; the bound is only a net
// against a hang.
bool WaitUntil(const std::function<bool()>& Done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
    while (std::chrono::steady_clock::now() < until) {
        if (Done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Done();
}

std::string FirstLine(const std::string& Text) {
    return Text.substr(0, Text.find('\n'));
}

std::string WindowNamed(const std::string& Title) {
    return FirstLine(ToolOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + Title + "$"}));
}

std::string WaitForWindow(const std::string& Title) {
    std::string id;
    WaitUntil([&] { return !(id = WindowNamed(Title)).empty(); });
    return id;
}

std::string Prop(const std::string& Id, const std::string& Name) {
    return ToolOutput({"xprop", "-id", Id, Name});
}

// The window ids of a root property holding a list of windows, in its order, as decimals.
std::vector<unsigned long> RootWindows(const std::string& Name) {
    std::string text = ToolOutput({"xprop", "-root", Name});
    std::vector<unsigned long> ids;
    for (size_t p = text.find("0x"); p != std::string::npos; p = text.find("0x", p + 2))
        ids.push_back(std::stoul(text.substr(p), nullptr, 16));
    return ids;
}

bool Contains(const std::vector<unsigned long>& Ids, const std::string& Id) {
    return std::find(Ids.begin(), Ids.end(), std::stoul(Id)) != Ids.end();
}

struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

TGeometry GeometryOf(const std::string& Id) {
    TGeometry g;
    std::istringstream in(ToolOutput({"xdotool", "getwindowgeometry", "--shell", Id}));
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.X = v;
        if (key == "Y") g.Y = v;
        if (key == "WIDTH") g.Width = v;
        if (key == "HEIGHT") g.Height = v;
    }
    return g;
}

// The main window's pixels without its banner beside the menu (window x 560, y 36, 160 x 24),
// which plays its frames all the time: two reads agree once the rest of the window is the same.
std::string PixelsOf(const TGeometry& G) {
    std::string pixels = ScreenPixels(G.X, G.Y, G.Width, G.Height, TSampleDepth::Eight);
    if (pixels.size() != static_cast<size_t>(G.Width) * G.Height * 3) return pixels;
    for (int y = 30; y < std::min(G.Height, 66); ++y)
        for (int x = 554; x < std::min(G.Width, 726); ++x)
            pixels.replace((static_cast<size_t>(y) * G.Width + x) * 3, 3, 3, '\0');
    return pixels;
}

// The window's pixels once its painting has settled: unchanged for half a second (a read takes
// a millisecond, so two looks in a row would agree between a window's paints).
std::string SettledPixels(const TGeometry& G) {
    std::string last = PixelsOf(G), now;
    auto since = std::chrono::steady_clock::now();
    WaitUntil([&] {
        now = PixelsOf(G);
        if (now != last || now.empty()) since = std::chrono::steady_clock::now();
        last = now;
        return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(500);
    });
    return now;
}

// The window as the program draws it once everything the display told it so far is handled (its
// loop answered a ping sent after them, so a late focus or crossing is in) and its paint settled.
std::string QuietPixels(const std::string& Id, const TGeometry& G) {
    TWindowWatch watch;
    EXPECT_TRUE(watch.Ok() && watch.Answered(std::stoul(Id), kEventWaitSeconds))
        << "the program does not answer";
    return SettledPixels(G);
}

// Where two reads of one rectangle differ, for a failure's message: the box holding every
// changed pixel, from the rectangle's top-left corner.
std::string WhereDiffer(const TGeometry& G, const std::string& A, const std::string& B) {
    if (A.size() != B.size() || A.size() != static_cast<size_t>(G.Width) * G.Height * 3)
        return "sizes " + std::to_string(A.size()) + " and " + std::to_string(B.size());
    int left = G.Width, top = G.Height, right = -1, bottom = -1;
    for (int y = 0; y < G.Height; ++y)
        for (int x = 0; x < G.Width; ++x) {
            const size_t at = (static_cast<size_t>(y) * G.Width + x) * 3;
            if (A.compare(at, 3, B, at, 3) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return "no difference";
    return "differs in x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
           std::to_string(top) + ".." + std::to_string(bottom) + " of " + std::to_string(G.Width) + "x" +
           std::to_string(G.Height);
}

void Click(int X, int Y) {
    RunTool({"xdotool", "mousemove", std::to_string(X), std::to_string(Y), "click", "1"});
}

void PointerAway() {
    RunTool({"xdotool", "mousemove", "2", "2"});
}

// Every window the manager lists names this program, its process and its machine.
void ExpectNamed(pid_t Pid) {
    const auto clients = RootWindows("_NET_CLIENT_LIST");
    EXPECT_FALSE(clients.empty());
    for (unsigned long id : clients) {
        const std::string w = std::to_string(id);
        const std::string cls = Prop(w, "WM_CLASS"), pid = Prop(w, "_NET_WM_PID"),
                          machine = Prop(w, "WM_CLIENT_MACHINE");
        // A window that closed while it was asked about (the splash, half a second after the main
        // window shows) names nothing any more.
        if (cls.empty() || pid.empty() || machine.empty()) {
            const auto now = RootWindows("_NET_CLIENT_LIST");
            if (std::find(now.begin(), now.end(), id) == now.end()) continue;
        }
        EXPECT_NE(cls.find("\"videoconverter\", \"Videoconverter\""), std::string::npos) << w;
        EXPECT_NE(pid.find("= " + std::to_string(Pid)), std::string::npos) << w;
        EXPECT_NE(machine.find("\""), std::string::npos) << w;
    }
}

class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::weakly_canonical(fs::path(VC_PROGRAM_DIR) / ".." / "test-programs") /
              ("desktop-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        MakeProgramFolder(Dir);
    }
    // The program ends before its display and window manager do: a display gone under it is
    // not what these tests look at.
    void TearDown() override {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        Wm.reset();
        Display.reset();
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    void Start() {
        Pid = SpawnTool({(Dir / "videoconverter").string()});
        ASSERT_GT(Pid, 0);
    }
    // The main window once the splash over it has gone.
    std::string MainWindow() {
        const std::string main = WaitForWindow("Video Converter");
        EXPECT_TRUE(WaitUntil([] { return WindowNamed("SplashForm").empty(); })) << "the splash stays";
        return main;
    }
    // The places on the main window a user clicks, from its top-left corner.
    static TGeometry MinimizeButton(const TGeometry& G) { return {G.X + G.Width - 117, G.Y + 16, 0, 0}; }
    static TGeometry StartButton(const TGeometry& G) {
        return {G.X + G.Width - 74, G.Y + G.Height - 38, 0, 0};
    }
    void OnDisplay(bool WithManager) {
        Display.emplace();
        ASSERT_TRUE(Display->Ok()) << "a private Xvfb could not be started";
        if (!WithManager) return;
        Wm.emplace();
        ASSERT_TRUE(Wm->Ok()) << "openbox did not start";
    }
    std::optional<TPrivateDisplay> Display;
    std::optional<TWindowManager> Wm;
    fs::path Dir;
    pid_t Pid = -1;
};

} // namespace

TEST_F(DesktopWindows, TheManagerKeepsAMinimisedWindowAndGivesItBackPainted) {
    ASSERT_NO_FATAL_FAILURE(OnDisplay(true));
    Start();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    PointerAway();
    // Read as the manager gives it back: active, with the keyboard where the program put it.
    RunTool({"xdotool", "windowactivate", "--sync", main});
    const TGeometry g = GeometryOf(main);
    const std::string before = QuietPixels(main, g);
    ASSERT_FALSE(before.empty());

    // The caption's own button: the manager turns the window into an icon it still lists.
    const TGeometry min = MinimizeButton(g);
    Click(min.X, min.Y);
    EXPECT_TRUE(WaitUntil([&] { return Prop(main, "WM_STATE").find("Iconic") != std::string::npos; }))
        << Prop(main, "WM_STATE");
    EXPECT_NE(Prop(main, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"), std::string::npos);
    EXPECT_TRUE(Contains(RootWindows("_NET_CLIENT_LIST"), main)) << "a task bar can give it back";
    PointerAway();

    // A task bar asks the manager to activate it: every pixel is back, and it takes clicks.
    RunTool({"xdotool", "windowactivate", main});
    EXPECT_TRUE(WaitUntil([&] { return Prop(main, "WM_STATE").find("Normal") != std::string::npos; }));
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(g) == before; }))
        << "the restored window " << WhereDiffer(g, before, PixelsOf(g));
    Shot("desktop-restored-by-manager.png");

    // The manager's own minimise (a key, a task bar) reaches the program too: it is minimised,
    // so it comes back painted when the manager gives it back.
    RunTool({"xdotool", "windowminimize", main});
    EXPECT_TRUE(WaitUntil([&] { return Prop(main, "WM_STATE").find("Iconic") != std::string::npos; }));
    RunTool({"xdotool", "windowactivate", main});
    EXPECT_TRUE(WaitUntil([&] { return PixelsOf(g) == before; }))
        << "the restored window " << WhereDiffer(g, before, PixelsOf(g));
    EXPECT_TRUE(Contains(RootWindows("_NET_CLIENT_LIST"), main));
}

// Without a window manager nothing could give a minimised window back (no icon, no task bar):
// the caption's minimise button leaves the window on the screen, as it was, and taking clicks.
TEST_F(DesktopWindows, WithoutAManagerMinimiseKeepsTheWindowOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(OnDisplay(false));
    Start();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    PointerAway();
    TWindowWatch watch;
    ASSERT_TRUE(watch.Ok() && watch.Answered(std::stoul(main), kEventWaitSeconds))
        << "the program does not answer";
    const TGeometry g = GeometryOf(main);
    const TGeometry min = MinimizeButton(g);
    Click(min.X, min.Y);
    PointerAway();
    // Handled once the program answers a ping sent after the click.
    EXPECT_TRUE(watch.Answered(std::stoul(main), kEventWaitSeconds)) << "the program does not answer";
    EXPECT_FALSE(WindowNamed("Video Converter").empty()) << "the window left the screen";
    EXPECT_NE(ToolOutput({"xwininfo", "-id", main}).find("IsViewable"), std::string::npos);
    const TGeometry now = GeometryOf(main);
    EXPECT_TRUE(now.X == g.X && now.Y == g.Y && now.Width == g.Width && now.Height == g.Height);
    // It still takes clicks: Start with nothing to convert says so in a box.
    const TGeometry start = StartButton(g);
    Click(start.X, start.Y);
    EXPECT_FALSE(WaitForWindow("Information").empty()) << "the window takes no clicks";
}

TEST_F(DesktopWindows, EveryWindowIsNamedAndTheStartBoxStaysAboveTheSplash) {
    ASSERT_NO_FATAL_FAILURE(OnDisplay(true));
    // A damaged catalogue is reported in a box while the splash is up.
    std::ifstream in(Dir / "format.dat", std::ios::binary);
    std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(Dir / "format.dat");
    std::ofstream(Dir / "format.dat", std::ios::binary) << whole.substr(0, whole.size() / 3);
    Start();
    const std::string box = WaitForWindow("Information");
    ASSERT_FALSE(box.empty()) << "no box";
    const std::string splash = WaitForWindow("SplashForm");
    ASSERT_FALSE(splash.empty());
    EXPECT_TRUE(WaitUntil([&] {
        const auto stack = RootWindows("_NET_CLIENT_LIST_STACKING");
        return !stack.empty() && stack.back() == std::stoul(box);
    })) << "the box is not the top window";
    const auto stack = RootWindows("_NET_CLIENT_LIST_STACKING");
    EXPECT_TRUE(Contains(stack, splash)) << "the splash is managed, so its box can stay above it";
    // A task bar lists the main window alone: the splash and the box have no entry of their own.
    for (const std::string& w : {splash, box})
        EXPECT_NE(Prop(w, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos)
            << w << " " << Prop(w, "_NET_WM_STATE");
    EXPECT_NE(Prop(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%lx", std::stoul(splash));
    EXPECT_NE(Prop(box, "WM_TRANSIENT_FOR").find(owner), std::string::npos) << Prop(box, "WM_TRANSIENT_FOR");
    ExpectNamed(Pid);
    Shot("desktop-start-box.png");

    // The box has the keyboard; the main window follows, and every window names its program.
    RunTool({"xdotool", "key", "Return"});
    const std::string main = WaitForWindow("Video Converter");
    ASSERT_FALSE(main.empty());
    ExpectNamed(Pid);
    EXPECT_EQ(Prop(main, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos)
        << Prop(main, "_NET_WM_STATE");
}

TEST_F(DesktopWindows, WithoutAManagerTheKeyboardReturnsToTheControlAfterABox) {
    ASSERT_NO_FATAL_FAILURE(OnDisplay(false));
    Start();
    const std::string main = WaitForWindow("Video Converter");
    ASSERT_FALSE(main.empty());
    // Start with nothing to convert says so in a box; the button keeps the focus.
    const TGeometry start = StartButton(GeometryOf(main));
    Click(start.X, start.Y);
    std::string box = WaitForWindow("Information");
    ASSERT_FALSE(box.empty()) << "no box";
    RunTool({"xdotool", "key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return WindowNamed("Information").empty(); }));
    EXPECT_TRUE(WaitUntil([&] {
        return FirstLine(ToolOutput({"xdotool", "getwindowfocus"})) == main;
    })) << "the keyboard went to "
        << ToolOutput({"xdotool", "getwindowfocus"});
    // The button has the keyboard again: Space presses it.
    RunTool({"xdotool", "key", "space"});
    box = WaitForWindow("Information");
    EXPECT_FALSE(box.empty()) << "the key reached no control";
    if (!box.empty()) RunTool({"xdotool", "key", "Return"});
}

TEST_F(DesktopWindows, TheProgramEndsCleanlyWhenItsDisplayGoes) {
    ASSERT_NO_FATAL_FAILURE(OnDisplay(false));
    Start();
    ASSERT_FALSE(MainWindow().empty());
    Display.reset();
    int status = 0;
    ASSERT_EQ(waitpid(Pid, &status, 0), Pid);
    Pid = -1;
    // A fault in the clean-up (painting into freed memory) ends it by a signal under the
    // sanitizers instead.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
