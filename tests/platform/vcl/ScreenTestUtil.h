#pragma once
// Helpers of the tests on the real display: running tools (xdotool, import) by argument vector,
// pumping the application until a condition holds, and screenshots into build/screens/.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Forms.h"

extern char** environ;

// Starts a tool without waiting; its process id, or -1.
inline pid_t SpawnTool(std::vector<std::string> Args) {
    std::vector<char*> argv;
    for (std::string& a : Args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Runs a tool to its end; true when it exits with 0.
inline bool RunTool(std::vector<std::string> Args) {
    pid_t pid = SpawnTool(std::move(Args));
    if (pid <= 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the application's loop until the condition holds or five seconds pass.
inline bool PumpUntil(const std::function<bool()>& Done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

inline void Pump(int Ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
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
