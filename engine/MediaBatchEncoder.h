#pragma once
// One batch of the batch library: records added, run in the background, progress and the end
// reported through a hidden window on the interface thread.
#include "engine/MediaLibs.h"
#include "media/batch/BatchTaskItem.h"
#include "rtl/Events.h"
#include "rtl/Object.h"
#include "win/WinApi.h"

#include <cstdint>
#include <string>

namespace engine {

using media::batch::TBatchTaskItem;

enum TBatchConvEntry : size_t {
    bcInitTaskItem,
    bcInitEncParam,
    bcCreate,
    bcDestroy,
    bcInitPreview,
    bcAddTaskItem,
    bcGetTaskCount,
    bcGetTaskItem,
    bcSetAudioLimitLength,
    bcRun,
    bcPause,
    bcResume,
    bcWait,
    bcAbort,
    bcShowPreview,
    bcGetProgressInfo,
    bcSetPostProc, // ours: how the library posts its messages
    bcGetLastError // ours: why the last run failed
};
extern TMediaLibraryTable BatchConvProcTable;
// Loads the library once (raises the load error when it does not load) and hands it the
// window layer's PostMessage.
bool LoadBatchConvProc();
void UnloadBatchConvProc();

// States of the progress event; every state from bsDone to bsFailed ends a run.
enum TBatchEventState : int32_t { bsProgress = 1, bsDone = 2, bsFailed = 5 };
inline bool IsBatchEnd(int32_t state) {
    return state >= bsDone && state <= bsFailed;
}
constexpr int32_t BatchProgressMax = 10000;

class TMediaBatchEncoder;
using TBatchProgressEvent =
    TEvent<void(TMediaBatchEncoder* sender, int32_t state, int32_t position, int32_t max, int32_t reserved)>;

enum class TBatchRunKind { Single, Several };

class TMediaBatchEncoder : public TObject {
public:
    TMediaBatchEncoder();
    ~TMediaBatchEncoder() override;

    void AddTaskItem(const TBatchTaskItem& item);
    int32_t GetTaskCount();
    bool Run(TBatchRunKind kind);
    void Pause();
    void Resume();
    void Abort();
    // Why the last run failed, as the library tells it ("" when it does not).
    std::string LastErrorText();

    uint32_t Handle() const { return FHandle; }
    HWND ForwardWindow = nullptr;
    int32_t LastResult() const { return FLastResult; }
    TBatchProgressEvent OnProgress;
    HWND Window() const { return FWindow; }

private:
    void WndProc(TMessage& msg);

    uint32_t FHandle = 0;
    int32_t FLastResult = 0;
    HWND FWindow = nullptr;
};

} // namespace engine
