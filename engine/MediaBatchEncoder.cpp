#include "engine/MediaBatchEncoder.h"

namespace engine {

using namespace media::batch;

TMediaLibraryTable BatchConvProcTable("QZ_BatchConvProc.so",
                                      {"InitTaskItem", "InitEncParam", "BCCreate", "BCDestroy",
                                       "BCInitPreview", "BCAddTaskItem", "BCGetTaskCount", "BCGetTaskItem",
                                       "BCSetAudioLimitLength", "BCRun", "BCPause", "BCResume", "BCWait",
                                       "BCAbort", "BCShowPreview", "BCGetProgressInfo", "BCSetPostProc"});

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
        if (auto f = BatchConvProcTable.Entry<void (*)(TBatchPostProc)>(bcSetPostProc)) f(&PostToWindow);
    }
    return true;
}

void UnloadBatchConvProc() {
    UnloadMediaLibrary(BatchConvProcTable);
}

TMediaBatchEncoder::TMediaBatchEncoder() {
    LoadBatchConvProc();
    if (auto f = BatchConvProcTable.Entry<uint32_t (*)()>(bcCreate)) FHandle = f();
}

TMediaBatchEncoder::~TMediaBatchEncoder() {
    // The library joins its threads here, so nothing is posted after it; messages already
    // queued for the window die with it.
    if (auto f = BatchConvProcTable.Entry<void (*)(uint32_t)>(bcDestroy)) f(FHandle);
    if (FWindow) DeallocateHWnd(FWindow);
}

void TMediaBatchEncoder::AddTaskItem(const TBatchTaskItem& item) {
    if (auto f = BatchConvProcTable.Entry<void (*)(uint32_t, const TBatchTaskItem*)>(bcAddTaskItem))
        f(FHandle, &item);
}

int32_t TMediaBatchEncoder::GetTaskCount() {
    auto f = BatchConvProcTable.Entry<int32_t (*)(uint32_t)>(bcGetTaskCount);
    return f ? f(FHandle) : 0;
}

bool TMediaBatchEncoder::Run(TBatchRunKind kind) {
    if (!FWindow) FWindow = AllocateHWnd(MakeEvent<&TMediaBatchEncoder::WndProc>(this));
    auto f = BatchConvProcTable.Entry<int32_t (*)(uint32_t, void*, int32_t)>(bcRun);
    FLastResult = f ? f(FHandle, FWindow, kind == TBatchRunKind::Several ? -1 : 0) : 0;
    return FLastResult != 0;
}

void TMediaBatchEncoder::Pause() {
    if (auto f = BatchConvProcTable.Entry<void (*)(uint32_t)>(bcPause)) f(FHandle);
}

void TMediaBatchEncoder::Resume() {
    if (auto f = BatchConvProcTable.Entry<void (*)(uint32_t)>(bcResume)) f(FHandle);
}

void TMediaBatchEncoder::Abort() {
    if (auto f = BatchConvProcTable.Entry<void (*)(uint32_t, int32_t, int32_t)>(bcAbort)) f(FHandle, 0, 0);
    FLastResult = 0;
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
