// The main window's opener of the tool window.
#include <memory>

#include "engine/MediaTaskPro.h"
#include "rtl/Threads.h"
#include "shell/UsbDeviceMgr.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/tools/ToolsForm.h"

namespace {
// The copy worker's events run on the interface thread, from the message loop.
TComPtr<shell::IUsbDeviceMgr> MakeDeviceMgr() {
    return shell::CreateUsbDeviceMgr(
        [](std::function<void()> Work) { TThread::Queue(nullptr, std::move(Work)); });
}
} // namespace

void TMainForm::OpenToolsWindow(int Mode) {
    if (!FTaskMgr) return;
    StopPreview();
    const auto mode = Mode == 1 ? TToolsMode::BurnDVD : TToolsMode::CopyToDevice;
    if (mode == TToolsMode::BurnDVD) SyncTaskOrder();
    // The window's device interface is made here: the copy mode needs one to list devices.
    TComPtr<shell::IUsbDeviceMgr> devices = MakeDeviceMgr();
    std::unique_ptr<TToolsForm> tools(
        CreateToolsForm(this, mode, mode == TToolsMode::BurnDVD ? FTaskMgr->Tasks() : nullptr,
                        mode == TToolsMode::CopyToDevice ? ProducedFiles() : nullptr, devices.Get()));
    tools->ShowModal();
}
