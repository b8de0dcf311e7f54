#include "shell/ShellRoots.h"

#include <mutex>

namespace shell {

namespace {
std::mutex RootsLock;
TShellRoots& Roots() {
    static TShellRoots roots;
    return roots;
}
} // namespace

TShellRoots GetShellRoots() {
    std::lock_guard<std::mutex> g(RootsLock);
    return Roots();
}

void SetShellRoots(const TShellRoots& NewRoots) {
    std::lock_guard<std::mutex> g(RootsLock);
    Roots() = NewRoots;
}

void ResetShellRoots() {
    SetShellRoots(TShellRoots{});
}

} // namespace shell
