// SIGTERM and SIGINT as a close request: the handler only writes a byte to a pipe (all a signal
// handler may safely do); a watcher thread turns it into WM_CLOSE posted to the application's
// window, so the program ends through its own stop sequence on the interface thread.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "vcl/Application.h"

namespace {
int GPipe[2] = {-1, -1};
std::thread GWatcher;
struct sigaction GOldTerm {}, GOldInt {};

constexpr char StopByte = 0, SignalByte = 1;

void OnStopSignal(int) {
    int saved = errno;
    char b = SignalByte;
    [[maybe_unused]] ssize_t n = write(GPipe[1], &b, 1);
    errno = saved;
}

void Watch(HWND Target) {
    for (;;) {
        char b;
        ssize_t n = read(GPipe[0], &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1 || b == StopByte) return;
        PostMessage(Target, WM_CLOSE, 0, 0);
    }
}
} // namespace

void AppCloseOnStopSignals() {
    if (GWatcher.joinable() || !Application) return;
    if (pipe2(GPipe, O_CLOEXEC) != 0) return;
    GWatcher = std::thread(&Watch, Application->Handle());
    struct sigaction sa {};
    sa.sa_handler = &OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // A second signal while the first close is still under way ends the program at once.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &sa, &GOldTerm);
    sigaction(SIGINT, &sa, &GOldInt);
}

void AppStopSignalsDone() {
    if (!GWatcher.joinable()) return;
    sigaction(SIGTERM, &GOldTerm, nullptr);
    sigaction(SIGINT, &GOldInt, nullptr);
    char b = StopByte;
    [[maybe_unused]] ssize_t n = write(GPipe[1], &b, 1);
    GWatcher.join();
    close(GPipe[0]);
    close(GPipe[1]);
    GPipe[0] = GPipe[1] = -1;
}
