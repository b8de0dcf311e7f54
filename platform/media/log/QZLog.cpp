#include "QZLog.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex Lock;
int LogFd = -1;
std::string FolderOverride;

std::string ProgramFolder() {
    if (!FolderOverride.empty()) return FolderOverride;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

// Only a bare name: the log never lands outside its folder.
bool BareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void CloseLog() {
    if (LogFd >= 0) ::close(LogFd);
    LogFd = -1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t QZLogInit(const char* fileName, int32_t, int32_t,
                                                                    int32_t) {
    std::lock_guard<std::mutex> guard(Lock);
    CloseLog();
    std::string name = fileName ? fileName : "";
    if (!BareName(name)) return 0;
    std::string folder = ProgramFolder() + "Log";
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return 0;
    int fd =
        ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return 0;
    // The whole file, for as long as it is open: others see it in use and pick another name.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return 0;
    }
    LogFd = fd;
    return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t QZLog(const char* line) {
    std::lock_guard<std::mutex> guard(Lock);
    if (LogFd < 0) return 0;
    std::string text = line ? line : "";
    text += '\n';
    // The whole line in one appending write: lines never mix with those of other writers.
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(LogFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 1;
}

extern "C" __attribute__((visibility("default"))) void QZLogSetProgramFolder(const char* folder) {
    std::lock_guard<std::mutex> guard(Lock);
    FolderOverride = folder ? folder : "";
    if (!FolderOverride.empty() && FolderOverride.back() != '/') FolderOverride += '/';
}
