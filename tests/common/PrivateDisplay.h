#pragma once
// A display of the test's own: a private Xvfb whose number goes into DISPLAY for as long as
// the object lives. Tests that read the screen back use it, so that no window of a test running
// beside them can cover what they look at. The server picks a free number itself (-displayfd),
// so tests starting together never share one. The server ends with the test process even when
// that dies early, and with it any program left on it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/EventWait.h"

class TPrivateDisplay {
public:
    TPrivateDisplay() {
        if (const char* d = std::getenv("DISPLAY")) FOld = d, FHadOld = true;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        // No auto-repeat: a key's release that a busy machine sends late must not type it again.
        std::vector<const char*> argv = {"Xvfb",     "-displayfd",   "3",         "-screen",
                                         "0",        "1280x1024x24", "-nolisten", "tcp",
                                         "-noreset", "-ardelay",     "30000",     nullptr};
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(126);
            // The number's pipe is the one descriptor the server keeps, as 3.
            if (fds[1] == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(fds[1], 3) != 3) _exit(126);
            close_range(4, ~0U, 0);
            // Numbers that are taken are tried and reported on the way; only the one it gets counts.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2), dup2(null, 1);
            execvp(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number once it takes connections; end of file means it died.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, kEventWaitSeconds * 1000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') {
                FPid = pid;
                FName = ":" + number;
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (FPid <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        setenv("DISPLAY", FName.c_str(), 1);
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
