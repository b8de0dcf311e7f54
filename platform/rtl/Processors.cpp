#include "Processors.h"

#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The quota of the control group the process runs in, in processors (0: none set). cgroup v2
// names the group in /proc/self/cgroup as "0::<path>"; v1 has a "cpu" controller line.
double CgroupCpuLimit() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (controllers.empty()) {
            std::ifstream max("/sys/fs/cgroup" + path + "/cpu.max");
            std::string quota;
            double period = 0;
            if (max >> quota >> period && quota != "max" && period > 0)
                return std::strtod(quota.c_str(), nullptr) / period;
        } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
            std::ifstream q("/sys/fs/cgroup/cpu,cpuacct" + path + "/cpu.cfs_quota_us");
            std::ifstream p("/sys/fs/cgroup/cpu,cpuacct" + path + "/cpu.cfs_period_us");
            double quota = 0, period = 0;
            if (q >> quota && p >> period && quota > 0 && period > 0) return quota / period;
        }
    }
    return 0;
}

} // namespace

int UsableProcessorCount() {
    int n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n < 1) n = static_cast<int>(std::thread::hardware_concurrency());
    double limit = CgroupCpuLimit();
    if (limit > 0 && limit < n) n = static_cast<int>(std::ceil(limit));
    return n < 1 ? 1 : n;
}
