#pragma once
// Disc jobs (erase, folder to image, folder to disc) run one at a time on a shared worker, with
// every burner callback, the progress and the end handed to the interface thread as events.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/QzBurner.h"
#include "foundation/FSClasses.h"
#include "rtl/Events.h"

namespace dvd {

class TBurnTask;
using TBurnMessageEvent = TEvent<void(TBurnTask* Sender, int32_t Msg, void* Param1, void* Param2)>;
using TBurnDoneEvent = TEvent<void(TBurnTask* Sender, int32_t ResultCode)>;
using TBurnProgressEvent = TEvent<void(TBurnTask* Sender, int32_t Position, int32_t Max)>;

class TBurnTask : public TObject {
public:
    TBurnTask();
    // Cancels, waits (handling messages) for a running job, then frees.
    ~TBurnTask() override;

    // The job itself, on the worker. Kinds store the burner's result in ResultCode.
    virtual void Execute() = 0;

    // Runs Execute inside the guard: SignalDone after it, the application's exception handler
    // (and no done notification) when it raises. Called by the worker.
    void Run(TThread* Worker);

    engine::TQzBurner* Burner = nullptr;
    TBurnMessageEvent OnMessage;
    TBurnDoneEvent OnDone;
    TBurnProgressEvent OnProgress;
    std::atomic<int32_t> ResultCode{0};
    std::atomic<int32_t> Position{0}, Max{0};
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Running{false};

    // Position out of 10000 for done of total (0 for a total of 0 or less), halves to even.
    static int32_t ProgressPosition(int64_t Total, int64_t Done);

protected:
    int32_t BurnerCallback(TObject* Sender, int32_t Msg, void* Param1, void* Param2);
    // Cancels and waits for a running job. Every kind calls it first in its destructor, so
    // its own fields outlive the job that reads them.
    void StopAndWait();

private:
    void SignalDone();
    void DoMessage();
    void DoProgress();
    void DoDone();
    void WaitWhileRunning();

    TThread* FWorker = nullptr;
    std::shared_ptr<TBurnTask*> FAlive; // null once the task is being freed
    int32_t FLastMsg = 0;
    void* FLastParam1 = nullptr;
    void* FLastParam2 = nullptr;
};

class TBurnEraseDisc : public TBurnTask {
public:
    explicit TBurnEraseDisc(std::string ADrive) : Drive(std::move(ADrive)) {}
    ~TBurnEraseDisc() override { StopAndWait(); }
    void Execute() override;
    std::string Drive;
};

class TBurnDirToImage : public TBurnTask {
public:
    TBurnDirToImage(std::string AFolder, std::string AImageFile, std::string AVolumeLabel)
        : Folder(std::move(AFolder)), ImageFile(std::move(AImageFile)), VolumeLabel(std::move(AVolumeLabel)) {
    }
    ~TBurnDirToImage() override { StopAndWait(); }
    void Execute() override;
    std::string Folder, ImageFile, VolumeLabel;
};

class TBurnDirToDisk : public TBurnTask {
public:
    TBurnDirToDisk(std::string AFolder, std::string ADrive, std::string AVolumeLabel)
        : Folder(std::move(AFolder)), Drive(std::move(ADrive)), VolumeLabel(std::move(AVolumeLabel)) {}
    ~TBurnDirToDisk() override { StopAndWait(); }
    void Execute() override;
    std::string Folder, Drive, VolumeLabel;
};

class TBurnThread : public TFSThread {
public:
    TBurnThread();
    ~TBurnThread() override;
    // Queues the task; false when this worker no longer takes tasks (it is ending).
    bool AddTask(TBurnTask* Task);
    // Takes the task out of the queue when it still waits there.
    void RemoveTask(TBurnTask* Task);
    // True when this worker may be forgotten: terminated, or nothing waits in its queue.
    bool ReleaseIfIdle();

protected:
    void Execute() override;

private:
    // The next task, marked running, or null when the worker should end (it then takes no
    // more tasks).
    TBurnTask* TakeNext();

    TThreadedQueue* Queue;
    TSyncEvent* WakeEvent;
    bool FClosed = false; // guarded by the queue's lock
};

// The current worker; null when there is none. Interface thread only.
extern TBurnThread* BurnThread;

void QueueBurnTask(TBurnTask* Task);
void CancelBurnTask(TBurnTask* Task);

} // namespace dvd
