#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace dvdbuild {

namespace {

constexpr size_t TailLines = 12;

bool Reap(pid_t pid, int options, int& status) {
    for (;;) {
        pid_t r = waitpid(pid, &status, options);
        if (r == pid) return true;
        if (r == 0) return false;
        if (errno != EINTR) {
            status = -1;
            return true;
        }
    }
}

} // namespace

TChildProcess::~TChildProcess() {
    Kill();
    if (FOut >= 0) close(FOut);
}

bool TChildProcess::Start(const std::vector<std::string>& argv, const std::string& inFile,
                          const std::string& outFile, const std::string& workFolder) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        FError = std::strerror(errno);
        return false;
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, inFile.empty() ? "/dev/null" : inFile.c_str(), O_RDONLY, 0);
    if (outFile.empty())
        posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&fa, workFolder.c_str());
    // Its own process group, so a stop reaches whatever it started itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawnp(&FPid, args[0], &fa, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    if (rc != 0) {
        close(p[0]);
        FPid = -1;
        FError = argv[0] + " could not be started: " + std::strerror(rc);
        return false;
    }
    FOut = p[0];
    return true;
}

bool TChildProcess::Run(const std::function<void(const std::string&)>& onLine,
                        const std::function<bool()>& keepGoing) {
    if (FPid <= 0) return false;
    std::string pending;
    auto emit = [&](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return;
        FTail.push_back(line);
        if (FTail.size() > TailLines) FTail.pop_front();
        if (onLine) onLine(line);
    };
    while (FOut >= 0) {
        if (keepGoing && !keepGoing()) {
            Kill();
            FError = "stopped";
            return false;
        }
        pollfd pf{FOut, POLLIN, 0};
        if (poll(&pf, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = read(FOut, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(FOut);
            FOut = -1;
            break;
        }
        pending.append(buf, static_cast<size_t>(n));
        // Progress lines of these tools end in '\r' as often as in '\n'.
        size_t at;
        while ((at = pending.find_first_of("\r\n")) != std::string::npos) {
            emit(pending.substr(0, at));
            pending.erase(0, at + 1);
        }
        if (pending.size() > 65536) pending.clear();
    }
    emit(pending);
    int status = 0;
    Reap(FPid, 0, status);
    FPid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    FError = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                 : "ended with status " + std::to_string(WEXITSTATUS(status));
    return false;
}

void TChildProcess::Kill() {
    if (FPid <= 0) return;
    kill(-FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (Reap(FPid, WNOHANG, status)) {
            FPid = -1;
            return;
        }
        usleep(20000);
    }
    kill(-FPid, SIGKILL);
    Reap(FPid, 0, status);
    FPid = -1;
}

std::string TChildProcess::Tail() const {
    std::string r;
    for (const auto& l : FTail) {
        if (!r.empty()) r += '\n';
        r += l;
    }
    return r;
}

} // namespace dvdbuild
