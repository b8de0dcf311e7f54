#include "shell/SystemControl.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sstream>

#include "shell/ShellRoots.h"

extern char** environ;

namespace shell {

namespace {

bool Exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

class TSystemControl : public ISystemControl {
public:
    bool TerminateProcess(pid_t Pid) override {
        if (Pid <= 1 || Pid == ::getpid()) return false;
        return ::kill(Pid, SIGKILL) == 0;
    }

    // Through the login manager when systemd runs; its "interactive" flag off, so no one is
    // asked and open sessions do not hold it up.
    bool PowerOff() override {
        if (!Exists("/run/systemd/system")) return false;
        if (RunProgram({"busctl", "call", "org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager", "PowerOff", "b", "false"}) == 0)
            return true;
        return RunProgram({"systemctl", "poweroff", "--no-wall"}) == 0;
    }
};

TSystemControl SystemOwn;
std::atomic<ISystemControl*> Current{nullptr};

// The whole of a small file, "" when it cannot be read. A process that ends while its /proc
// files are read makes the read fail (ESRCH): that is its entry gone, never an exception.
std::string ReadText(const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return text;
}

// The real user id from the "Uid:" line of the status file; -1 when it cannot be read.
long RealUid(const std::filesystem::path& dir) {
    std::istringstream in(ReadText(dir / "status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Uid:", 0) == 0) {
            try {
                return std::stol(line.substr(4));
            } catch (...) {
                return -1;
            }
        }
    return -1;
}

} // namespace

ISystemControl& SystemControl() {
    ISystemControl* c = Current.load();
    return c ? *c : SystemOwn;
}

void SetSystemControl(ISystemControl* Control) {
    Current.store(Control);
}

std::vector<TProcessInfo> ListUserProcesses() {
    std::vector<TProcessInfo> list;
    const long uid = static_cast<long>(::getuid());
    const pid_t self = ::getpid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(GetShellRoots().Proc, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == self || RealUid(it->path()) != uid) continue;
        TProcessInfo p;
        p.Pid = pid;
        std::error_code lec;
        std::filesystem::path exe = std::filesystem::read_symlink(it->path() / "exe", lec);
        if (!lec) {
            p.Exe = exe.string();
            // A replaced executable reads as "path (deleted)".
            const std::string deleted = " (deleted)";
            if (p.Exe.size() > deleted.size() &&
                p.Exe.compare(p.Exe.size() - deleted.size(), deleted.size(), deleted) == 0)
                p.Exe.resize(p.Exe.size() - deleted.size());
        } else {
            std::string cmd = ReadText(it->path() / "cmdline");
            p.Exe = cmd.substr(0, cmd.find('\0'));
        }
        p.Name = ReadText(it->path() / "comm");
        while (!p.Name.empty() && p.Name.back() == '\n')
            p.Name.pop_back();
        list.push_back(std::move(p));
    }
    return list;
}

int RunProgram(const std::vector<std::string>& Argv) {
    if (Argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : Argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace shell
