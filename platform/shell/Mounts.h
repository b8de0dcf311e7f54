#pragma once
// The kernel's mount table: what is mounted where, and the mount that holds a path.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One line of the mount table, "\ooo" escapes decoded.
struct TMountEntry {
    std::string Point;  // where it is mounted
    std::string Root;   // the folder of the file system that is mounted there ("/" unless a bind)
    std::string FsType; // "ext4", "iso9660", "nfs4", ...
    std::string Source; // "/dev/sda1", "server:/share", "tmpfs", ...
    std::string Options;
    uint32_t Major = 0, Minor = 0;
};

// Lines that do not have the table's shape are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view Text);
// The table at the current roots' MountInfo; empty when it cannot be read.
std::vector<TMountEntry> ReadMountTable();

// The entry with the longest mount point that holds the absolute path (the last one mounted
// there when several are); nullptr for a relative path or an empty table.
const TMountEntry* FindMountFor(const std::vector<TMountEntry>& Mounts, std::string_view Path);
// The mount point that holds the absolute path, from the current table; "/" when no entry
// holds it, empty for a relative or empty path.
std::string MountPointOf(std::string_view Path);

} // namespace shell
