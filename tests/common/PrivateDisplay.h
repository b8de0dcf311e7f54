#pragma once
// A display of the test's own: a private Xvfb whose number goes into DISPLAY for as long as
// the object lives. Tests that read the screen back use it, so that no window of a test running
// beside them can cover what they look at.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;


class TPrivateDisplay {
public:
    TPrivateDisplay() {
        if (const char* d = std::getenv("DISPLAY")) FOld = d, FHadOld = true;
        // Another test may take the same number at the same time: its server then ends and
        // the next number is tried.
        for (int n = 150 + static_cast<int>(getpid() % 50); n < 300 && !Ok(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st {};
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
            std::string number = ":" + std::to_string(n);
            std::vector<const char*> argv = {"Xvfb", number.c_str(), "-screen", "0", "1280x1024x24",
                                             "-nolisten", "tcp", "-noreset", nullptr};
            pid_t pid = -1;
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
                return; // no Xvfb on this machine
            for (int i = 0; i < 100; ++i) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) break; // the number was taken
                if (stat(socket.c_str(), &st) == 0) {
                    FPid = pid;
                    FName = ":" + std::to_string(n);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (FPid <= 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (Ok()) setenv("DISPLAY", FName.c_str(), 1);
    }
    ~TPrivateDisplay() {
        if (!Ok()) return;
        if (FHadOld)
            setenv("DISPLAY", FOld.c_str(), 1);
        else
            unsetenv("DISPLAY");
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    TPrivateDisplay(const TPrivateDisplay&) = delete;
    TPrivateDisplay& operator=(const TPrivateDisplay&) = delete;

    bool Ok() const { return FPid > 0; }
    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName, FOld;
    bool FHadOld = false;
};
