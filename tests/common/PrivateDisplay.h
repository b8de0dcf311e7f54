#pragma once
// A display of the test's own: a private Xvfb whose number goes into DISPLAY for as long as
// the object lives. Tests that read the screen back use it, so that no window of a test running
// beside them can cover what they look at. The server ends with the test process even when
// that dies early, and with it any program left on it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/EventWait.h"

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
            const pid_t parent = getpid();
            pid_t pid = fork();
            if (pid < 0) return;
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != parent) _exit(126);
                close_range(3, ~0U, 0);
                execvp(argv[0], const_cast<char* const*>(argv.data()));
                _exit(127);
            }
            for (int i = 0; i < kEventWaitSeconds * 20; ++i) { // 50 ms each
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return; // no Xvfb on this machine
                    break;                                                        // the number was taken
                }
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
