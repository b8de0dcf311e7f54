#include "engine/MediaBatchEncoder.h"

#include "media/batch/BatchConvProc.h"

namespace engine {

using namespace media::batch;

TMediaLibraryTable BatchConvProcTable("QZ_BatchConvProc.so",
                                      {"InitTaskItem", "InitEncParam", "BCCreate", "BCDestroy",
                                       "BCInitPreview", "BCAddTaskItem", "BCGetTaskCount", "BCGetTaskItem",
                                       "BCSetAudioLimitLength", "BCRun", "BCPause", "BCResume", "BCWait",
                                       "BCAbort", "BCShowPreview", "BCGetProgressInfo", "BCSetPostProc",
                                       "BCGetLastError"});

namespace {

int32_t PostToWindow(void* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PostMessage(static_cast<HWND>(wnd), msg, wParam, lParam);
}

} // namespace

bool LoadBatchConvProc() {
    bool fresh = !BatchConvProcTable.Handle.load();
    LoadMediaLibrary(BatchConvProcTable);
    if (fresh) {
        RegisterMediaLibraryUnload(UnloadBatchConvProc);
        if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCSetPostProc)>(bcSetPostProc))
            f(&PostToWindow);
    }
    return true;
}

void UnloadBatchConvProc() {
    UnloadMediaLibrary(BatchConvProcTable);
}

TMediaBatchEncoder::TMediaBatchEncoder() {
    LoadBatchConvProc();
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCCreate)>(bcCreate)) FHandle = f();
}

TMediaBatchEncoder::~TMediaBatchEncoder() {
    // The library joins its threads here, so nothing is posted after it; messages already
    // queued for the window die with it.
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCDestroy)>(bcDestroy)) f(FHandle);
    if (FWindow) DeallocateHWnd(FWindow);
}

void TMediaBatchEncoder::AddTaskItem(const TBatchTaskItem& item) {
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCAddTaskItem)>(bcAddTaskItem))
        f(FHandle, &item);
}

int32_t TMediaBatchEncoder::GetTaskCount() {
    auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCGetTaskCount)>(bcGetTaskCount);
    return f ? f(FHandle) : 0;
}

bool TMediaBatchEncoder::Run(TBatchRunKind kind) {
    if (!FWindow) FWindow = AllocateHWnd(MakeEvent<&TMediaBatchEncoder::WndProc>(this));
    auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCRun)>(bcRun);
    FLastResult = f ? f(FHandle, FWindow, kind == TBatchRunKind::Several ? -1 : 0) : 0;
    return FLastResult != 0;
}

void TMediaBatchEncoder::Pause() {
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCPause)>(bcPause)) f(FHandle);
}

void TMediaBatchEncoder::Resume() {
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCResume)>(bcResume)) f(FHandle);
}

void TMediaBatchEncoder::Abort() {
    if (auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCAbort)>(bcAbort)) f(FHandle, 0, 0);
    FLastResult = 0;
}

std::string TMediaBatchEncoder::LastErrorText() {
    auto f = BatchConvProcTable.Entry<decltype(&media::batch::BCGetLastError)>(bcGetLastError);
    const char* text = f ? f(FHandle) : nullptr;
    return text ? text : "";
}

void TMediaBatchEncoder::WndProc(TMessage& msg) {
    int32_t state, position = 0, max = 0;
    switch (msg.Msg) {
    case BCM_PROGRESS:
        state = bsProgress;
        position = static_cast<int32_t>(msg.LParam & 0xFFFF);
        max = BatchProgressMax;
        break;
    case BCM_DONE:
        state = bsDone;
        break;
    case BCM_FAILED:
        state = bsFailed;
        break;
    default:
        msg.Result = DefWindowProc(FWindow, msg.Msg, msg.WParam, msg.LParam);
        return;
    }
    HWND forward = ForwardWindow;
    if (OnProgress) OnProgress(this, state, position, max, 0); // may free this encoder's owner
    if (forward) SendMessage(forward, msg.Msg, msg.WParam, msg.LParam);
}

} // namespace engine
