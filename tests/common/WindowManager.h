#pragma once
// A window manager (Debian's openbox) on the test's display for as long as the object lives;
// Ok() is false when none is installed or another one holds the screen. Ready means it has
// announced itself on the root window. A configuration file of the test's own may replace the
// system's (bindings the test must not meet).
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

class TWindowManager {
public:
    explicit TWindowManager(const std::string& ConfigFile = "") {
        std::vector<std::string> argv = {"openbox", "--sm-disable"};
        if (!ConfigFile.empty()) argv.insert(argv.end(), {"--config-file", ConfigFile});
        FPid = SpawnTool(argv);
        if (FPid <= 0) return;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return;
            }
            if (ToolOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                std::string::npos) {
                FReady = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the announcement
        }
    }
    ~TWindowManager() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool Ok() const { return FPid > 0 && FReady; }

private:
    pid_t FPid = -1;
    bool FReady = false;
};
