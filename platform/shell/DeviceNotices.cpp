#include "shell/DeviceNotices.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "shell/Drives.h"
#include "shell/ShellRoots.h"

namespace shell {

namespace {

struct TUdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

std::string Prop(const std::map<std::string, std::string>& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

} // namespace

void MakeVolumeBroadcast(const TDeviceNotice& Notice, DEV_BROADCAST_VOLUME& Record) {
    std::memset(&Record, 0, sizeof Record);
    Record.dbcv_size = sizeof Record;
    Record.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    Record.dbcv_flags = Notice.Media ? DBTF_MEDIA : 0;
    std::strncpy(Record.dbcv_root, Notice.Root.c_str(), sizeof Record.dbcv_root - 1);
}

TMountSnapshot SnapshotDrives() {
    TMountSnapshot s;
    for (const TDriveInfo& d : ListDrives())
        s[d.Root] = d.Device;
    return s;
}

std::vector<TDeviceNotice> DiffSnapshots(const TMountSnapshot& Before, const TMountSnapshot& After) {
    std::vector<TDeviceNotice> out;
    for (const auto& [root, device] : Before)
        if (!After.count(root)) out.push_back({DBT_DEVICEREMOVECOMPLETE, root, device, false});
    for (const auto& [root, device] : After)
        if (!Before.count(root)) out.push_back({DBT_DEVICEARRIVAL, root, device, false});
    return out;
}

bool NoticeFromUdev(const std::string& Action, const std::string& DevNode,
                    const std::map<std::string, std::string>& Properties, const TMountSnapshot& Mounts,
                    TDeviceNotice& Notice) {
    if (DevNode.empty()) return false;
    if (Action == "change" && Prop(Properties, "ID_CDROM") == "1") {
        // A disc is put in or taken out; a mounted disc is reported by the mount table.
        if (Prop(Properties, "DISK_MEDIA_CHANGE") != "1" && Prop(Properties, "DISK_EJECT_REQUEST") != "1")
            return false;
        bool present =
            Prop(Properties, "ID_CDROM_MEDIA") == "1" && Prop(Properties, "DISK_EJECT_REQUEST") != "1";
        Notice = {present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, DevNode, DevNode, true};
        return true;
    }
    if (Action == "remove") {
        for (const auto& [root, device] : Mounts)
            if (device == DevNode) {
                Notice = {DBT_DEVICEREMOVECOMPLETE, root, DevNode, false};
                return true;
            }
    }
    return false;
}

TDeviceMonitor::TDeviceMonitor(TSink Sink) : FSink(std::move(Sink)) {
    if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FThread = std::thread([this] { Run(); });
}

TDeviceMonitor::~TDeviceMonitor() {
    if (FThread.joinable()) {
        char c = 1;
        (void)!::write(FWake[1], &c, 1);
        FThread.join();
    }
    for (int fd : FWake)
        if (fd >= 0) ::close(fd);
}

void TDeviceMonitor::Run() {
    std::unique_ptr<udev, TUdevDeleter> u(udev_new());
    std::unique_ptr<udev_monitor, TUdevDeleter> mon;
    if (u) {
        mon.reset(udev_monitor_new_from_netlink(u.get(), "udev"));
        if (mon && (udev_monitor_filter_add_match_subsystem_devtype(mon.get(), "block", nullptr) < 0 ||
                    udev_monitor_enable_receiving(mon.get()) < 0))
            mon.reset();
    }
    // The kernel flags the mount table with POLLPRI whenever it changes.
    int mountFd = ::open(GetShellRoots().MountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    TMountSnapshot mounts = SnapshotDrives();
    for (;;) {
        pollfd fds[3] = {{FWake[0], POLLIN, 0},
                         {mountFd, POLLPRI, 0},
                         {mon ? udev_monitor_get_fd(mon.get()) : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[2].revents & POLLIN) {
            std::unique_ptr<udev_device, TUdevDeleter> dev(udev_monitor_receive_device(mon.get()));
            if (dev) {
                std::map<std::string, std::string> props;
                for (udev_list_entry* e = udev_device_get_properties_list_entry(dev.get()); e;
                     e = udev_list_entry_get_next(e))
                    props[udev_list_entry_get_name(e)] =
                        udev_list_entry_get_value(e) ? udev_list_entry_get_value(e) : "";
                const char* action = udev_device_get_action(dev.get());
                const char* node = udev_device_get_devnode(dev.get());
                TDeviceNotice n;
                if (NoticeFromUdev(action ? action : "", node ? node : "", props, mounts, n)) {
                    if (n.Event == DBT_DEVICEREMOVECOMPLETE && !n.Media) mounts.erase(n.Root);
                    FSink(n);
                }
            }
        }
        if (fds[1].revents & (POLLPRI | POLLERR)) {
            TMountSnapshot now = SnapshotDrives();
            for (const TDeviceNotice& n : DiffSnapshots(mounts, now))
                FSink(n);
            mounts = std::move(now);
        }
    }
    if (mountFd >= 0) ::close(mountFd);
}

} // namespace shell
