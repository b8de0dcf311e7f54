#include "shell/Drives.h"

#include <blkid/blkid.h>
#include <libudev.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "shell/ShellRoots.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsRemoteFs(const std::string& type) {
    static const char* const Remote[] = {"nfs",        "nfs4", "cifs", "smb3",      "smbfs",
                                         "fuse.sshfs", "afs",  "ceph", "glusterfs", "9p"};
    return std::find_if(std::begin(Remote), std::end(Remote), [&](const char* t) { return type == t; }) !=
           std::end(Remote);
}

bool IsMemoryFs(const std::string& type) {
    return type == "tmpfs" || type == "ramfs";
}

bool IsDiscFs(const std::string& type) {
    return type == "iso9660" || type == "udf";
}

std::string ReadFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// The kernel's name of a device: "/dev/sdb1" -> "sdb1", through links such as /dev/cdrom.
std::string KernelName(const std::string& device) {
    std::error_code ec;
    fs::path p = fs::canonical(device, ec);
    return (ec ? fs::path(device) : p).filename().string();
}

bool IsUserFileSystem(const TMountEntry& m) {
    if (m.Point == "/") return true;
    if (m.Root != "/") return false; // a bind mount of a sub-folder shows the same drive again
    if (IsRemoteFs(m.FsType)) return true;
    return StartsWith(m.Source, "/dev/") && m.FsType != "squashfs";
}

TDriveType TypeOfMount(const TMountEntry& m) {
    if (IsRemoteFs(m.FsType)) return TDriveType::Remote;
    if (IsMemoryFs(m.FsType)) return TDriveType::RamDisk;
    if (IsDiscFs(m.FsType)) return TDriveType::Optical;
    if (!StartsWith(m.Source, "/dev/")) return m.Point == "/" ? TDriveType::Fixed : TDriveType::Unknown;
    std::string disk = BlockDiskOf(m.Source);
    if (disk.empty()) return TDriveType::Fixed;
    if (IsOpticalBlockDevice(disk)) return TDriveType::Optical;
    if (ReadFirstLine(fs::path(GetShellRoots().SysBlock) / disk / "removable") == "1")
        return TDriveType::Removable;
    return TDriveType::Fixed;
}

// udev writes unsafe characters of a label as "\xHH".
std::string DecodeLabel(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The label udev's database keeps for the device; empty when udev has no record of it.
std::string UdevLabel(const std::string& name) {
    std::unique_ptr<udev, decltype(&udev_unref)> u(udev_new(), &udev_unref);
    if (!u) return {};
    std::unique_ptr<udev_device, decltype(&udev_device_unref)> d(
        udev_device_new_from_subsystem_sysname(u.get(), "block", name.c_str()), &udev_device_unref);
    if (!d) return {};
    if (const char* enc = udev_device_get_property_value(d.get(), "ID_FS_LABEL_ENC"); enc && *enc)
        return DecodeLabel(enc);
    const char* plain = udev_device_get_property_value(d.get(), "ID_FS_LABEL");
    return plain ? plain : "";
}

// The label in the file system's own header, where this user may read the device.
std::string ProbedLabel(const std::string& device) {
    std::unique_ptr<std::remove_pointer_t<blkid_probe>, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(device.c_str()), &blkid_free_probe);
    if (!probe) return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
    const char* label = nullptr;
    if (blkid_do_safeprobe(probe.get()) != 0 ||
        blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) != 0 || !label)
        return {};
    return label;
}

std::string LabelOfDevice(const std::string& device) {
    std::string name = KernelName(device);
    std::error_code ec;
    for (fs::directory_iterator it(GetShellRoots().DiskByLabel, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code lec;
        fs::path target = fs::read_symlink(it->path(), lec);
        if (lec) continue;
        if (target.filename().string() == name) return DecodeLabel(it->path().filename().string());
    }
    // Without udev's links (no udev daemon, as in a container) the label is asked of udev's
    // database, then read from the device. Tests that give tables of their own ask neither.
    if (GetShellRoots().DiskByLabel != TShellRoots{}.DiskByLabel || name.empty()) return {};
    if (std::string label = UdevLabel(name); !label.empty()) return label;
    return ProbedLabel("/dev/" + name);
}

const TMountEntry* MountAt(const std::vector<TMountEntry>& mounts, const std::string& point) {
    const TMountEntry* found = nullptr;
    for (const TMountEntry& m : mounts)
        if (m.Point == point) found = &m; // the last one mounted there is the one seen
    return found;
}

bool IsOpticalDevicePath(const std::string& path) {
    return StartsWith(path, "/dev/") && IsOpticalBlockDevice(BlockDiskOf(path));
}

} // namespace

std::string BlockDiskOf(const std::string& Device) {
    if (Device.empty()) return {};
    std::string name = KernelName(Device);
    fs::path root = GetShellRoots().SysBlock;
    std::error_code ec;
    if (name.empty() || name == "." || name == "..") return {};
    if (fs::exists(root / name, ec)) return name;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code pec;
        if (fs::exists(it->path() / name, pec)) return it->path().filename().string();
    }
    return {};
}

bool IsOpticalBlockDevice(const std::string& Disk) {
    if (Disk.empty()) return false;
    if (StartsWith(Disk, "sr")) return true;
    return ReadFirstLine(fs::path(GetShellRoots().SysBlock) / Disk / "device" / "type") == "5";
}

std::vector<TDriveInfo> ListDrives() {
    std::vector<TMountEntry> mounts = ReadMountTable();
    std::vector<TDriveInfo> drives;
    for (const TMountEntry& m : mounts) {
        if (!IsUserFileSystem(m) || MountAt(mounts, m.Point) != &m) continue;
        TDriveInfo d;
        d.Root = m.Point;
        d.FsType = m.FsType;
        d.Type = TypeOfMount(m);
        if (StartsWith(m.Source, "/dev/")) {
            d.Device = m.Source;
            d.Label = LabelOfDevice(m.Source);
        }
        drives.push_back(std::move(d));
    }
    return drives;
}

std::vector<TDriveInfo> ListOpticalDrives() {
    std::vector<TMountEntry> mounts = ReadMountTable();
    std::vector<std::string> disks;
    std::error_code ec;
    for (fs::directory_iterator it(GetShellRoots().SysBlock, ec), end; !ec && it != end; it.increment(ec))
        if (IsOpticalBlockDevice(it->path().filename().string()))
            disks.push_back(it->path().filename().string());
    std::sort(disks.begin(), disks.end());
    std::vector<TDriveInfo> drives;
    for (const std::string& disk : disks) {
        TDriveInfo d;
        d.Device = "/dev/" + disk;
        d.Root = d.Device;
        d.Type = TDriveType::Optical;
        for (const TMountEntry& m : mounts)
            if (StartsWith(m.Source, "/dev/") && KernelName(m.Source) == disk) {
                d.Root = m.Point;
                d.FsType = m.FsType;
            }
        d.Label = LabelOfDevice(d.Device);
        drives.push_back(std::move(d));
    }
    return drives;
}

TDriveType DriveTypeOf(const std::string& Path) {
    if (IsOpticalDevicePath(Path)) return TDriveType::Optical;
    std::vector<TMountEntry> mounts = ReadMountTable();
    const TMountEntry* m = FindMountFor(mounts, Path);
    return m ? TypeOfMount(*m) : TDriveType::Unknown;
}

std::string OpticalDeviceOf(const std::string& Path) {
    if (IsOpticalDevicePath(Path)) return Path;
    std::vector<TMountEntry> mounts = ReadMountTable();
    const TMountEntry* m = FindMountFor(mounts, Path);
    if (!m || !StartsWith(m->Source, "/dev/")) return {};
    return TypeOfMount(*m) == TDriveType::Optical ? m->Source : std::string();
}

std::string VolumeLabelOf(const std::string& Root) {
    if (StartsWith(Root, "/dev/")) return LabelOfDevice(Root);
    std::vector<TMountEntry> mounts = ReadMountTable();
    const TMountEntry* m = MountAt(mounts, Root);
    if (!m || !StartsWith(m->Source, "/dev/")) return {};
    return LabelOfDevice(m->Source);
}

bool GetDiskSpace(const std::string& Path, TDiskSpace& Space) {
    struct statvfs st {};
    if (Path.empty() || ::statvfs(Path.c_str(), &st) != 0) return false;
    uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    Space.Total = static_cast<uint64_t>(st.f_blocks) * unit;
    Space.Free = static_cast<uint64_t>(st.f_bfree) * unit;
    Space.Available = static_cast<uint64_t>(st.f_bavail) * unit;
    return true;
}

} // namespace shell
