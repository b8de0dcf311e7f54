#include "ImageMaker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace media::burner {

void TJobSink::Progress(int64_t total, int64_t done) {
    if (!FCallback) return;
    if (done > total) done = total;
    FCallback(qmProgress, FUser, &total, &done);
}

bool TJobSink::Cancelled() {
    if (FCancelled || !FCallback) return FCancelled;
    int32_t flag = 0;
    FCallback(qmPoll, FUser, &flag, nullptr);
    if (flag == -1) FCancelled = true;
    return FCancelled;
}

std::string IsoVolumeLabel(const std::string& label) {
    std::string r;
    for (unsigned char c : label) {
        if (r.size() == 32) break;
        if (std::isalnum(c) && c < 0x80)
            r += static_cast<char>(std::toupper(c));
        else if (c == ' ' || c == '_' || c == '-' || c == '.')
            r += '_';
        // other bytes (and the rest of a multi-byte character) are dropped
    }
    return r.empty() ? "DVD" : r;
}

std::string UdfVolumeLabel(const std::string& label) {
    size_t n = std::min<size_t>(label.size(), 32);
    // Back up to the start of a UTF-8 character when the cut falls inside one.
    if (n < label.size())
        while (n > 0 && (static_cast<unsigned char>(label[n]) & 0xC0) == 0x80)
            --n;
    std::string r = label.substr(0, n);
    return r.empty() ? "DVD" : r;
}

void PatchIsoVolumeId(uint8_t* bytes, int64_t offset, size_t size, const std::string& isoLabel) {
    char field[32];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, isoLabel.data(), std::min<size_t>(isoLabel.size(), sizeof field));
    int64_t from = std::max<int64_t>(offset, IsoVolumeIdOffset);
    int64_t to = std::min<int64_t>(offset + static_cast<int64_t>(size), IsoVolumeIdOffset + 32);
    for (int64_t at = from; at < to; ++at)
        bytes[at - offset] = static_cast<uint8_t>(field[at - IsoVolumeIdOffset]);
}

bool PatchIsoVolumeIdInFile(const std::string& image, const std::string& isoLabel) {
    int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t pvd[2048];
    bool ok = pread(fd, pvd, sizeof pvd, 16 * 2048) == static_cast<ssize_t>(sizeof pvd) && pvd[0] == 1 &&
              std::memcmp(pvd + 1, "CD001", 5) == 0;
    if (ok) {
        PatchIsoVolumeId(pvd, 16 * 2048, sizeof pvd, isoLabel);
        ok = pwrite(fd, pvd, sizeof pvd, 16 * 2048) == static_cast<ssize_t>(sizeof pvd);
    }
    close(fd);
    return ok;
}

std::string FolderPath(const std::string& folder) {
    char buf[PATH_MAX];
    if (folder.empty() || !realpath(folder.c_str(), buf)) return {};
    struct stat st;
    if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return buf;
}

namespace {

bool HasVideoTs(const std::string& folder) {
    struct stat st;
    return stat((folder + "/VIDEO_TS").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ImageArgs(const std::string& folder, const std::string& label) {
    std::vector<std::string> a{"genisoimage", "-input-charset", "utf-8", "-V", UdfVolumeLabel(label)};
    if (HasVideoTs(folder))
        a.push_back("-dvd-video");
    else
        a.insert(a.end(), {"-J", "-R"});
    a.push_back("-udf");
    return a;
}

// Starts args with stdout and stderr to the given descriptors (-1: /dev/null). The child is
// killed when the thread that started it ends, so a killed program leaves no image tool writing on.
pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd, const std::vector<int>& closeFds) {
    std::vector<char*> argv;
    for (const auto& s : args)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only calls that are safe after fork in a threaded process, until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (int fd : closeFds)
        close(fd);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(errFd >= 0 ? errFd : null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool WaitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int64_t ImageSize(const std::string& folder, const std::string& label) {
    auto args = ImageArgs(folder, label);
    args.insert(args.end(), {"-print-size", "-quiet", folder});
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return -1;
    pid_t pid = Spawn(args, p[1], -1, {p[0]});
    close(p[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && out.size() < 4096) out.append(buf, static_cast<size_t>(n));
    close(p[0]);
    if (pid < 0 || !WaitChild(pid)) return -1;
    char* end = nullptr;
    long long sectors = std::strtoll(out.c_str(), &end, 10);
    return end != out.c_str() && sectors > 0 ? sectors * 2048 : -1;
}

TImageProcess::~TImageProcess() {
    Kill();
    if (FErr >= 0) close(FErr);
    if (FOut >= 0) close(FOut);
}

bool TImageProcess::Start(const std::string& folder, const std::string& label, const std::string& output) {
    auto args = ImageArgs(folder, label);
    if (!output.empty()) args.insert(args.end(), {"-o", output});
    args.push_back(folder);
    int e[2], o[2] = {-1, -1};
    if (pipe2(e, O_CLOEXEC) != 0) return false;
    if (output.empty() && pipe2(o, O_CLOEXEC) != 0) {
        close(e[0]);
        close(e[1]);
        return false;
    }
    std::vector<int> closeFds{e[0]};
    if (o[0] >= 0) closeFds.push_back(o[0]);
    FPid = Spawn(args, o[1], e[1], closeFds);
    close(e[1]);
    if (o[1] >= 0) close(o[1]);
    FErr = e[0];
    FOut = o[0];
    fcntl(FErr, F_SETFL, fcntl(FErr, F_GETFL) | O_NONBLOCK);
    return FPid > 0;
}

double TImageProcess::ReadProgress(int timeoutMs) {
    double last = -1;
    if (FErr < 0) {
        poll(nullptr, 0, timeoutMs);
        return last;
    }
    pollfd pf{FErr, POLLIN, 0};
    if (poll(&pf, 1, timeoutMs) <= 0) return last;
    char buf[1024];
    ssize_t n;
    while ((n = read(FErr, buf, sizeof buf)) > 0) {
        FPending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = FPending.find('\n')) != std::string::npos) {
            std::string line = FPending.substr(0, nl);
            FPending.erase(0, nl + 1);
            // " 30.32% done, estimate finish ..."
            size_t pct = line.find("% done");
            if (pct != std::string::npos) {
                double v = std::strtod(line.c_str(), nullptr);
                if (v >= 0 && v <= 100) last = v;
            }
        }
        if (FPending.size() > 4096) FPending.clear();
    }
    if (n == 0) {
        close(FErr);
        FErr = -1;
    }
    return last;
}

bool TImageProcess::Wait() {
    if (FPid <= 0) return false;
    bool ok = WaitChild(FPid);
    FPid = -1;
    return ok;
}

bool TImageProcess::WaitFor(int ms) {
    if (FPid <= 0) return false;
    for (int waited = 0;; waited += 50) {
        int status = 0;
        pid_t r = waitpid(FPid, &status, WNOHANG);
        if (r == FPid) {
            FPid = -1;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (r < 0 && errno != EINTR) {
            FPid = -1;
            return false;
        }
        if (waited >= ms) {
            Kill();
            return false;
        }
        poll(nullptr, 0, 50);
    }
}

void TImageProcess::Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    WaitChild(FPid);
    FPid = -1;
}

} // namespace media::burner
