#pragma once
// Drives are mount points: the file systems a user stores files on, their kind, label and
// free space, and the optical drives with or without a disc.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/Mounts.h"

namespace shell {

enum class TDriveType { Unknown, Removable, Fixed, Remote, Optical, RamDisk };

struct TDriveInfo {
    std::string Root;   // the mount point, or the device of an optical drive without a disc
    std::string Device; // "/dev/sr0" and the like; empty for remote and memory file systems
    std::string FsType;
    std::string Label;
    TDriveType Type = TDriveType::Unknown;
};

// Every mounted file system that holds user files, in the table's order: block devices,
// remote shares and "/" always; bind mounts of sub-folders, pseudo and image file systems
// are left out.
std::vector<TDriveInfo> ListDrives();
// The optical drives from the block device tree; a drive with a mounted disc has its mount
// point as root, an empty one its device.
std::vector<TDriveInfo> ListOpticalDrives();

// The kind of the drive that holds the path (a device path of an optical drive counts too).
TDriveType DriveTypeOf(const std::string& Path);
// The device of the optical drive that holds the path or is named by it; empty otherwise.
std::string OpticalDeviceOf(const std::string& Path);
// The label of the file system mounted at the root (or on that device); empty when it has none.
std::string VolumeLabelOf(const std::string& Root);

struct TDiskSpace {
    uint64_t Total = 0;
    uint64_t Free = 0;      // free blocks, reserved ones included
    uint64_t Available = 0; // free to the calling user
};
// statvfs of the path; false when the path cannot be asked (missing, vanished mount).
bool GetDiskSpace(const std::string& Path, TDiskSpace& Space);

// The whole-disk name of a block device ("sdb1" -> "sdb") in the SysBlock tree; empty when
// the device is not in it.
std::string BlockDiskOf(const std::string& Device);
// True for an optical drive in the SysBlock tree (SCSI type 5, or an "sr" device).
bool IsOpticalBlockDevice(const std::string& Disk);

} // namespace shell
