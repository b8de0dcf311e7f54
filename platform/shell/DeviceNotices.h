#pragma once
// Device arrivals and removals as the device-change message carries them. Volumes appear and
// vanish with the mount table; discs come and go in optical drives (udev's media changes);
// a device pulled out while mounted is reported at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace shell {

// wParam of the device-change message, and the broadcast records its lParam points at.
constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr uint32_t DBT_DEVTYP_VOLUME = 2;
constexpr uint16_t DBTF_MEDIA = 1;

struct DEV_BROADCAST_HDR {
    uint32_t dbch_size;
    uint32_t dbch_devicetype;
    uint32_t dbch_reserved;
};

// Drives are mount points here, not letters: the unit mask stays 0 and the root follows.
struct DEV_BROADCAST_VOLUME {
    uint32_t dbcv_size;
    uint32_t dbcv_devicetype;
    uint32_t dbcv_reserved;
    uint32_t dbcv_unitmask;
    uint16_t dbcv_flags;
    char dbcv_root[4096]; // terminated; the mount point, or the device of a disc not mounted
};

struct TDeviceNotice {
    uint32_t Event = 0; // DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE
    std::string Root;
    std::string Device;
    bool Media = false; // a disc in an optical drive rather than a device
};

// Fills the broadcast record of a notice.
void MakeVolumeBroadcast(const TDeviceNotice& Notice, DEV_BROADCAST_VOLUME& Record);

// Mount points and their devices, as the monitor compares them.
using TMountSnapshot = std::map<std::string, std::string>;
TMountSnapshot SnapshotDrives();
// Roots that vanished (removals first) and roots that appeared.
std::vector<TDeviceNotice> DiffSnapshots(const TMountSnapshot& Before, const TMountSnapshot& After);
// The notice of one udev event of the block subsystem, if it makes one: a disc inserted into
// or taken out of an optical drive, or a device removed while still mounted (Mounts).
bool NoticeFromUdev(const std::string& Action, const std::string& DevNode,
                    const std::map<std::string, std::string>& Properties, const TMountSnapshot& Mounts,
                    TDeviceNotice& Notice);

// Watches udev and the mount table on a thread of its own and hands each notice to the sink on
// that thread. Without udev the mount table alone is watched.
class TDeviceMonitor {
public:
    using TSink = std::function<void(const TDeviceNotice&)>;
    explicit TDeviceMonitor(TSink Sink);
    ~TDeviceMonitor(); // stops and joins the thread
    TDeviceMonitor(const TDeviceMonitor&) = delete;
    TDeviceMonitor& operator=(const TDeviceMonitor&) = delete;
    bool Running() const { return FThread.joinable(); }

private:
    void Run();
    TSink FSink;
    int FWake[2] = {-1, -1};
    std::thread FThread;
};

} // namespace shell
