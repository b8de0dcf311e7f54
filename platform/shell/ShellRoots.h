#pragma once
// Where the shell layer reads the system's tables. Tests point these at a tree of their own.
#include <string>

namespace shell {

struct TShellRoots {
    std::string MountInfo = "/proc/self/mountinfo";
    std::string SysBlock = "/sys/block";
    std::string DiskByLabel = "/dev/disk/by-label";
    std::string Proc = "/proc";
    // Where the desktop mounts a user's removable media: "<root>/<user>/<label>".
    std::string Media = "/media";
    std::string RunMedia = "/run/media";
};

// The roots in use; SetShellRoots replaces them, ResetShellRoots restores the system's.
TShellRoots GetShellRoots();
void SetShellRoots(const TShellRoots& Roots);
void ResetShellRoots();

} // namespace shell
