#pragma once
// Portable devices: removable drives that are mounted, and copying a job's files into a folder on
// one of them. The window that shows a copy reaches the manager only through IUsbDeviceMgr; the
// copy runs on a worker of the manager and every event is handed to the interface thread through
// the poster given at creation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/ComObj.h"

namespace shell {

// {ADB079C7-F9D2-4E6D-9D9F-2C5A3112B8F5}
constexpr TGUID IID_IUsbDeviceMgr{
    0xADB079C7, 0xF9D2, 0x4E6D, {0x9D, 0x9F, 0x2C, 0x5A, 0x31, 0x12, 0xB8, 0xF5}};

// One device as GetDeviceInfo fills it: zero-terminated UTF-16 texts. The drive is the mount point.
struct TUsbDeviceInfo {
    char16_t Drive[129];
    char16_t Name[528];
    char16_t Label[120];
};
static_assert(sizeof(TUsbDeviceInfo) == 1554);
static_assert(offsetof(TUsbDeviceInfo, Name) == 258);
static_assert(offsetof(TUsbDeviceInfo, Label) == 1314);

// Event codes of the copy callback.
enum TUsbCopyEvent : int32_t {
    ucProgress = 3,      // Position runs from 0 to 10000 within the file at Index
    ucFileDone = 4,      // the file at Index is on the device under its final name
    ucDeviceRemoved = 5, // the device went away, or its folder is no longer on it
    ucWriteFailed = 6,   // writing failed (full device, I/O error)
    ucReadFailed = 8,    // a file of the job could not be read
};
constexpr int32_t UsbProgressMax = 10000;

// UserData is what SetCopyCallback was given; Reserved carries nothing. Returns 0.
using TUsbCopyCallback = int32_t (*)(void* UserData, int32_t Code, int32_t Index, int32_t Position,
                                     int32_t Reserved);

struct IUsbDeviceMgr : IUnknown {
    // A null callback unregisters: events still on their way are dropped.
    virtual HRESULT SetCopyCallback(TUsbCopyCallback Callback, void* UserData) = 0; // 3
    // Looks the devices up again; GetDeviceInfo reads the list of the last count.
    virtual int32_t GetDeviceCount() = 0;                                   // 4
    virtual HRESULT GetDeviceInfo(int32_t Index, TUsbDeviceInfo* Info) = 0; // 5
    // Target folder and files are copied; the array stays the caller's.
    virtual HRESULT SetCopyJob(const char* Target, int32_t Count, const char* const* Files) = 0; // 6
    virtual HRESULT StartCopy() = 0;                                                             // 7
    // Stops and waits for the worker; a file being copied is removed, the ones done stay.
    virtual HRESULT StopCopy() = 0; // 8

protected:
    ~IUsbDeviceMgr() = default;
};

// Runs a piece of work on the interface thread; called from the copy worker.
using TUsbPoster = std::function<void(std::function<void()>)>;

// A new manager (one reference, the caller's).
TComPtr<IUsbDeviceMgr> CreateUsbDeviceMgr(TUsbPoster Post);

struct TUsbDevice {
    std::string Root;  // the mount point
    std::string Name;  // the model
    std::string Label; // the file system's label
};

// Removable drives that are mounted now. For tests the variable VC_TEST_DEVICE_FOLDERS, when set,
// replaces the system's list: entries separated by ':', each "folder|label|name".
std::vector<TUsbDevice> ListUsbDevices();
inline constexpr const char* TestDeviceFoldersVariable = "VC_TEST_DEVICE_FOLDERS";
// For tests that mount disks of their own: when VC_TEST_MEDIA_FOLDER is set, it stands for the
// desktop's media folder ("<folder>/<user>/<label>"), and only drives mounted below it are
// listed, so the machine's own removable drives do not count.
inline constexpr const char* TestMediaFolderVariable = "VC_TEST_MEDIA_FOLDER";
// For tests that act at a copy's checks: when VC_TEST_COPY_GATE names a folder, the worker makes
// the file "open-<index>" there before it checks the target for a file, and "commit-<index>"
// before it gives a written file its name, and goes on once the test has removed that file.
inline constexpr const char* TestCopyGateVariable = "VC_TEST_COPY_GATE";

// The name a file takes in the folder so that nothing there, nor any name in Taken, is replaced:
// "clip.mp4", then "clip(1).mp4", "clip(2).mp4", ...
std::string UniqueTargetName(const std::string& Folder, const std::string& FileName,
                             const std::vector<std::string>& Taken);

} // namespace shell
