#include "foundation/ProgramPath.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex OverrideLock;
std::string Override;

std::string ExecutableFileName() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
} // namespace

std::string ProgramFileName() {
    {
        std::lock_guard<std::mutex> guard(OverrideLock);
        if (!Override.empty()) return Override;
    }
    return ExecutableFileName();
}

std::string ProgramFolder() {
    std::string name = ProgramFileName();
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string("./") : name.substr(0, slash + 1);
}

void SetProgramFileNameOverride(const std::string& name) {
    std::lock_guard<std::mutex> guard(OverrideLock);
    Override = name;
}
