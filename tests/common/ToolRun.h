#pragma once
// Running outside tools (xdotool, import, ffprobe) by argument vector, never through a shell,
// reading what they print, and screenshots taken with them.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// xdotool reads the text it types in the locale's encoding, and a machine whose environment names
// no locale runs it in C, where it refuses any letter beyond ASCII: there it gets the C library's
// UTF-8 locale, which every machine has. The program under test keeps the environment as it is.
inline std::vector<std::string> ToolArguments(std::vector<std::string> Args) {
    if (Args.empty() || Args[0] != "xdotool") return Args;
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    if (locale && (strcasestr(locale, "utf-8") || strcasestr(locale, "utf8"))) return Args;
    Args.insert(Args.begin(), {"env", "LC_ALL=C.UTF-8"});
    return Args;
}

// Last action for any child a test starts: it keeps no descriptor of the test runner beyond the
// standard three, so a child left behind never holds the runner's output pipe open.
inline void CloseInheritedFiles(posix_spawn_file_actions_t* Actions) {
    posix_spawn_file_actions_addclosefrom_np(Actions, 3);
}

// Starts a tool without waiting; its process id, or -1.
inline pid_t SpawnTool(std::vector<std::string> Args) {
    Args = ToolArguments(std::move(Args));
    std::vector<char*> argv;
    for (std::string& a : Args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    CloseInheritedFiles(&actions);
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// Runs a tool to its end; true when it exits with 0.
inline bool RunTool(std::vector<std::string> Args) {
    pid_t pid = SpawnTool(std::move(Args));
    if (pid <= 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// OutputAndErrorsWhatever: both, also when the tool fails (to tell why it did).
enum class TToolStreams { Output, OutputAndErrors, OutputAndErrorsWhatever };

// A tool's standard output, with its error output when asked (empty when it fails).
inline std::string ToolOutput(std::vector<std::string> Args, TToolStreams Streams = TToolStreams::Output) {
    Args = ToolArguments(std::move(Args));
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (Streams != TToolStreams::Output) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    CloseInheritedFiles(&actions);
    std::vector<char*> argv;
    for (std::string& a : Args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; started && (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (started) waitpid(pid, &status, 0);
    if (Streams == TToolStreams::OutputAndErrorsWhatever) return out;
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// A program's first (interface) thread as gdb prints it: where a program that stopped answering
// stands.
inline std::string InterfaceThreadStack(pid_t Pid) {
    return ToolOutput({"gdb", "-p", std::to_string(Pid), "-batch", "-nx", "-ex", "thread apply 1 bt 40"});
}

// Every thread of a program as gdb prints it: work that never ends shows where it stands.
inline std::string AllThreadStacks(pid_t Pid) {
    return ToolOutput({"gdb", "-p", std::to_string(Pid), "-batch", "-nx", "-ex", "thread apply all bt 30"});
}

// The loudest level of a stretch of a file's sound in dB, as the ffmpeg program's volume
// detection reports it (-91 or less for digital silence, -200 for none at all); 0 when it
// reports nothing.
inline double MaxVolume(const std::string& File, double From, double Length) {
    const std::string said =
        ToolOutput({"ffmpeg", "-nostdin", "-hide_banner", "-ss", std::to_string(From), "-t",
                    std::to_string(Length), "-i", File, "-vn", "-af", "volumedetect", "-f", "null", "-"},
                   TToolStreams::OutputAndErrors);
    const size_t at = said.find("max_volume: ");
    if (at == std::string::npos) return 0;
    if (said.compare(at + 12, 4, "-inf") == 0) return -200;
    return std::atof(said.c_str() + at + 12);
}

// The pixels of a screen rectangle as the display holds them now (RGB, 3 bytes a pixel), read
// in the test's own process (tests/common/ScreenRead.cpp, linked into every test program).
// Depth: the server's own sample size, or 8 bits a sample whatever the server keeps.
enum class TSampleDepth { Server, Eight };
std::string ScreenPixels(int X, int Y, int Width, int Height, TSampleDepth Depth = TSampleDepth::Server);

// A screenshot of the whole screen as build/shots/<suite>.<case>/<Name>, the running case's own.
bool Shot(const std::string& Name);
