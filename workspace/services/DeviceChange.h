#pragma once
// Device arrivals and removals reach the program's windows as WM_DEVICECHANGE, the way the
// system broadcasts them: sent to every top-level window on the interface thread, with a
// volume broadcast record (shell/DeviceNotices.h) as lParam.
#include "shell/DeviceNotices.h"

// On the interface thread: sends the notice to every top-level window.
void BroadcastDeviceChange(const shell::TDeviceNotice& Notice);
// Starts and stops watching the system for device changes (program start and end).
void StartDeviceNotices();
void StopDeviceNotices();
