// Linked into every test program but the allocator's: a case that is still running after
// VC_TEST_HANG_SECONDS (600 unless set; ctest gives up at 900) has every thread's stack
// printed by gdb, so a hang that shows only on a loaded CI machine says where it stood.
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct THangReport {
    THangReport() {
        const char* env = std::getenv("VC_TEST_HANG_SECONDS");
        const long seconds = env ? std::atol(env) : 600;
        if (seconds <= 0) return;
        std::thread([seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
#ifdef PR_SET_PTRACER
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); // a debugger may attach to us
#endif
            std::fprintf(stderr, "\n*** still running after %ld s: the stacks of every thread\n", seconds);
            std::fflush(stderr);
            const std::string cmd = "gdb -p " + std::to_string(getpid()) +
                                    " -batch -nx -ex 'thread apply all bt' 1>&2 2>/dev/null </dev/null";
            if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "*** gdb could not attach\n");
        }).detach();
    }
};

const THangReport HangReport;

} // namespace
