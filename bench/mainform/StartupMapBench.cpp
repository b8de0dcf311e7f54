// Start-up to the main window on the screen, beside the time a bare X window takes to show:
// the built program is started from a program folder of its own (the build's libraries and data
// linked in, a home of its own) and timed from the start of its process to the map of its main
// window; a bare window is this program started with --bare, which opens the display, maps one
// window and waits. Both are seen the same way, as a map under the root window. Needs DISPLAY
// (scripts/xvfb.sh); no window manager.
//   bench_startup_map [--rounds N]   (5 by default; sides alternate)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr const char* MainTitle = "Video Converter";
constexpr const char* BareTitle = "Bare Window";

int RunBare() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 960, 600, 0, 0, 0);
    XStoreName(d, w, BareTitle);
    XMapWindow(d, w);
    XFlush(d);
    pause();
    return 0;
}

std::string NameOf(Display* D, Window W) {
    char* name = nullptr;
    std::string s;
    if (XFetchName(D, W, &name) && name) s = name;
    if (name) XFree(name);
    return s;
}

// Why a start gave no window: the program ended first, the wait ran out, or no display.
std::string GFailure;

std::string HowEnded(int Wait) {
    if (WIFEXITED(Wait)) return "the process exited with " + std::to_string(WEXITSTATUS(Wait));
    if (WIFSIGNALED(Wait)) return "the process was ended by signal " + std::to_string(WTERMSIG(Wait));
    return "the process ended";
}

// Starts the command and waits for a top-level window of that title to map; seconds, or -1 (and
// GFailure says why). A process that ends before its window maps is reaped here: Pid is -1 then.
double TimeToMap(const std::vector<std::string>& Argv, const std::vector<std::string>& Env, const char* Title,
                 pid_t& Pid) {
    GFailure.clear();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        GFailure = "the display could not be opened";
        return -1;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    const auto t0 = TClock::now();
    Pid = fork();
    if (Pid == 0) {
        std::vector<char*> a, e;
        for (const auto& s : Argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const auto& s : Env)
            e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    double seconds = -1;
    const auto until = t0 + std::chrono::seconds(60);
    while (seconds < 0 && TClock::now() < until) {
        if (!XPending(d)) {
            int status = 0;
            if (Pid > 0 && waitpid(Pid, &status, WNOHANG) == Pid) {
                GFailure = HowEnded(status) + " before its window mapped";
                Pid = -1;
                break;
            }
            usleep(1000);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        Window w = 0;
        if (e.type == MapNotify && e.xmap.event == root) {
            w = e.xmap.window;
            XSelectInput(d, w, PropertyChangeMask); // a name set after the map
        } else if (e.type == PropertyNotify && e.xproperty.atom == XA_WM_NAME) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, e.xproperty.window, &a) && a.map_state == IsViewable)
                w = e.xproperty.window;
        }
        if (w && NameOf(d, w) == Title) seconds = std::chrono::duration<double>(TClock::now() - t0).count();
    }
    if (seconds < 0 && GFailure.empty()) GFailure = "no window titled \"" + std::string(Title) + "\" mapped in 60 s";
    XCloseDisplay(d);
    return seconds;
}

// Asks the process to end and waits for it; one that has not ended in 60 s is killed, and said so
// (its next start then follows a process that did not end cleanly).
void Stop(pid_t Pid, const char* What) {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    for (int i = 0; i < 1200; ++i) {
        if (waitpid(Pid, nullptr, WNOHANG) == Pid) return;
        usleep(50000);
    }
    std::fprintf(stderr, "%s did not end within 60 s of SIGTERM: killed\n", What);
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
}

// A program folder of its own: the program, its shipped configuration; the rest linked in.
struct TProgramFolder {
    fs::path Dir = fs::temp_directory_path() / ("vc-startup-bench-" + std::to_string(::getpid()));
    std::vector<std::string> Env;
    TProgramFolder() {
        const fs::path bin = VC_PROGRAM_DIR;
        fs::create_directories(Dir / "program");
        fs::create_directories(Dir / "home");
        for (const auto& e : fs::directory_iterator(bin)) {
            const std::string n = e.path().filename().string();
            if (n == "videoconverter.ini" || n == "Log" || n == "videoconverter") continue;
            fs::create_symlink(fs::canonical(e.path()), Dir / "program" / n);
        }
        fs::copy_file(bin / "videoconverter", Dir / "program/videoconverter");
        fs::copy_file(bin / "videoconverter.ini", Dir / "program/videoconverter.ini");
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0) Env.push_back(v);
        }
        const std::string home = (Dir / "home").string();
        Env.insert(Env.end(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                               "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + home});
    }
    ~TProgramFolder() {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    std::string Program() const { return (Dir / "program/videoconverter").string(); }
    // The end of the program's newest log, to show beside a failed start.
    void PrintLogTail() const {
        std::error_code ec;
        fs::path newest;
        fs::file_time_type newestTime{};
        for (const auto& e : fs::recursive_directory_iterator(Dir / "program/Log", ec)) {
            const auto t = e.last_write_time(ec);
            if (!ec && e.is_regular_file(ec) && (newest.empty() || t > newestTime)) {
                newest = e.path();
                newestTime = t;
            }
        }
        if (newest.empty()) return;
        std::ifstream in(newest);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        std::fprintf(stderr, "the end of %s:\n", newest.filename().string().c_str());
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", lines[i].c_str());
    }
};

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) return RunBare();
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run under scripts/xvfb.sh\n");
        return 2;
    }
    int rounds = 5;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    const std::string Self(self, static_cast<size_t>(n));
    TProgramFolder folder;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);

    std::vector<double> program, bare;
    for (int r = 0; r < rounds; ++r) {
        pid_t pid = -1;
        const double p = TimeToMap({folder.Program()}, folder.Env, MainTitle, pid);
        const std::string programFailure = GFailure;
        Stop(pid, "the program");
        const double b = TimeToMap({Self, "--bare"}, env, BareTitle, pid);
        const std::string bareFailure = GFailure;
        Stop(pid, "the bare window");
        if (p < 0 || b < 0) {
            std::fprintf(stderr, "round %d: a window did not map (program %.3f, bare %.3f)\n", r + 1, p, b);
            if (p < 0) std::fprintf(stderr, "program: %s\n", programFailure.c_str());
            if (b < 0) std::fprintf(stderr, "bare window: %s\n", bareFailure.c_str());
            if (p < 0) folder.PrintLogTail();
            return 1;
        }
        program.push_back(p);
        bare.push_back(b);
        std::printf("round %d: main window %.3f s, bare window %.3f s\n", r + 1, p, b);
    }
    const double pm = Median(program), bm = Median(bare);
    std::printf("median: main window mapped %.3f s after start, a bare X window %.3f s; the program's own "
                "share %.3f s (goal: main window within 0.300 s warm)\n",
                pm, bm, pm - bm);
    return 0;
}
