#pragma once
// Running outside tools (xdotool, import) by argument vector, never through a shell, and
// screenshots taken with them.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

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

// A screenshot of the whole screen as build/screens/<Name>.
inline bool Shot(const std::string& Name) {
    std::string dir = std::string(VC_PROGRAM_DIR) + "/../screens";
    mkdir(dir.c_str(), 0755);
    std::string file = dir + "/" + Name;
    if (!RunTool({"import", "-window", "root", file})) return false;
    struct stat st {};
    return stat(file.c_str(), &st) == 0 && st.st_size > 0;
}
