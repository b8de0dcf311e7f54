#pragma once
// A window manager (Debian's openbox) on the test's display for as long as the object lives;
// Ok() is false when none is installed or another one holds the screen. Ready means it has run
// its start-up command, which it does once it has taken in the windows already there: it
// announces itself on the root window earlier, while still starting, and a window mapped then
// could wait unseen in its queue until some later event woke it. The command's mark on the root
// window is that event. A configuration file of the test's own may replace the system's
// (bindings the test must not meet).
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/EventWait.h"
#include "tests/common/ToolRun.h"

class TWindowManager {
public:
    explicit TWindowManager(const std::string& ConfigFile = "") {
        // A mark of this start alone: a manager started before on the same display left its own.
        static int starts = 0;
        const std::string mark = std::to_string(getpid()) + "-" + std::to_string(++starts);
        std::vector<std::string> argv = {"openbox", "--sm-disable", "--startup",
                                         "xprop -root -f " + std::string(kStartedMark) + " 8s -set " +
                                             kStartedMark + " " + mark};
        if (!ConfigFile.empty()) argv.insert(argv.end(), {"--config-file", ConfigFile});
        FPid = SpawnTool(argv);
        if (FPid <= 0) return;
        Latest() = this;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return;
            }
            if (ToolOutput({"xprop", "-root", kStartedMark}).find("\"" + mark + "\"") != std::string::npos) {
                FReady = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the mark
        }
    }
    ~TWindowManager() {
        if (Latest() == this) Latest() = nullptr;
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool Ok() const { return FPid > 0 && FReady; }

    // What became of the manager, for a test whose window it never took in: how it ended, or
    // its scheduler state, whether it still announces itself, and where its main thread stands.
    std::string State() {
        if (FPid <= 0) return "openbox: " + (FEnded.empty() ? std::string("not started") : FEnded);
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FEnded = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "exited with " + std::to_string(WEXITSTATUS(status));
            FPid = -1;
            return "openbox: " + FEnded;
        }
        std::string stat, wchan;
        std::getline(std::ifstream("/proc/" + std::to_string(FPid) + "/stat"), stat);
        std::getline(std::ifstream("/proc/" + std::to_string(FPid) + "/wchan"), wchan);
        const std::string::size_type paren = stat.rfind(')');
        return "openbox " + std::to_string(FPid) + ": state " +
               (paren == std::string::npos ? stat : stat.substr(paren + 2, 1)) + ", waiting in " + wchan +
               ", announced: " + ToolOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}) +
               ", started: " + ToolOutput({"xprop", "-root", kStartedMark}) + "\n" +
               InterfaceThreadStack(FPid);
    }

    // The manager started last in this process and still running, if any.
    static TWindowManager*& Latest() {
        static TWindowManager* latest = nullptr;
        return latest;
    }

private:
    static constexpr const char* kStartedMark = "_VC_TEST_WM_STARTED";
    pid_t FPid = -1;
    bool FReady = false;
    std::string FEnded;
};

// The state of the manager started last, for a failure's message.
inline std::string WindowManagerState() {
    return TWindowManager::Latest() ? TWindowManager::Latest()->State() : "no window manager started";
}
