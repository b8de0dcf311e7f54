#include "workspace/services/DeviceChange.h"

#include <memory>
#include <vector>

#include "rtl/Threads.h"
#include "win/WinApi.h"

namespace {
std::unique_ptr<shell::TDeviceMonitor> Monitor;
}

void BroadcastDeviceChange(const shell::TDeviceNotice& Notice) {
    shell::DEV_BROADCAST_VOLUME record;
    shell::MakeVolumeBroadcast(Notice, record);
    // The windows are collected first: a handler may create or destroy windows.
    std::vector<HWND> windows;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        windows.push_back(w);
    for (HWND w : windows)
        if (IsWindow(w)) SendMessage(w, WM_DEVICECHANGE, Notice.Event, reinterpret_cast<LPARAM>(&record));
}

void StartDeviceNotices() {
    if (Monitor) return;
    Monitor = std::make_unique<shell::TDeviceMonitor>(
        [](const shell::TDeviceNotice& n) { TThread::Queue(nullptr, [n] { BroadcastDeviceChange(n); }); });
}

void StopDeviceNotices() {
    Monitor.reset();
}
