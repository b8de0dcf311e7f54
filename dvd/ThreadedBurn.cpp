#include "dvd/ThreadedBurn.h"

#include "dvd/DVDVideoTree.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SyncObjs.h"
#include "vcl/Forms.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace dvd {

TBurnThread* BurnThread = nullptr;

namespace {

// One burn at a time, also while a worker released by a cancel ends its job and a fresh
// worker already has the next one.
std::mutex& JobLock() {
    static std::mutex lock;
    return lock;
}

class TQueueLock {
public:
    explicit TQueueLock(TThreadedQueue* Q) : FQueue(Q), FList(Q->LockList()) {}
    ~TQueueLock() { FQueue->UnlockList(); }
    TQueueLock(const TQueueLock&) = delete;
    TQueueLock& operator=(const TQueueLock&) = delete;
    TList* operator->() const { return FList; }

private:
    TThreadedQueue* FQueue;
    TList* FList;
};

class TBurnThreadEnd : public TObject {
public:
    // OnTerminate of a worker: forgets it unless a newer worker took its place.
    void ClearBurnThread(TObject* Sender) {
        if (BurnThread == Sender) BurnThread = nullptr;
    }
};
TBurnThreadEnd BurnThreadEnd;

void EnsureBurnThread() {
    if (BurnThread) return;
    auto* t = TThread::Create<TBurnThread>();
    t->SetFreeOnTerminate(true);
    t->OnTerminate = MakeEvent<&TBurnThreadEnd::ClearBurnThread>(&BurnThreadEnd);
    BurnThread = t;
}

} // namespace

// ---- TBurnTask --------------------------------------------------------------------------------

TBurnTask::TBurnTask() : FAlive(std::make_shared<TBurnTask*>(this)) {
    Burner = new engine::TQzBurner(MakeEvent<&TBurnTask::BurnerCallback>(this));
}

TBurnTask::~TBurnTask() {
    StopAndWait();
    *FAlive = nullptr; // progress calls still queued find no task
    OnMessage = nullptr;
    OnDone = nullptr;
    OnProgress = nullptr;
    delete Burner;
}

void TBurnTask::StopAndWait() {
    CancelBurnTask(this);
    WaitWhileRunning();
}

int32_t TBurnTask::ProgressPosition(int64_t Total, int64_t Done) {
    if (Total <= 0) return 0;
    long double v = static_cast<long double>(Done) * 10000.0L / static_cast<long double>(Total);
    return static_cast<int32_t>(std::nearbyint(v)); // the default rounding: halves to even
}

void TBurnTask::Run(TThread* Worker) {
    FWorker = Worker;
    std::exception_ptr failure;
    try {
        Execute();
        SignalDone();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // No done notification; the task no longer counts as running, so its owner can free it.
    TThread::Synchronize(FWorker, [this, failure] {
        Running = false;
        if (ApplicationHandleException()) ApplicationHandleException()(this, failure);
    });
}

void TBurnTask::SignalDone() {
    TThread::Synchronize(FWorker, MakeEvent<&TBurnTask::DoDone>(this));
}

int32_t TBurnTask::BurnerCallback(TObject*, int32_t Msg, void* Param1, void* Param2) {
    FLastMsg = Msg;
    FLastParam1 = Param1;
    FLastParam2 = Param2;
    TThread::Synchronize(FWorker, MakeEvent<&TBurnTask::DoMessage>(this));
    if (Msg == qmProgress && Param1 && Param2) {
        Position = ProgressPosition(*static_cast<int64_t*>(Param1), *static_cast<int64_t*>(Param2));
        Max = 10000;
        std::weak_ptr<TBurnTask*> alive = FAlive;
        TThread::Queue(FWorker, [alive] {
            auto p = alive.lock();
            if (p && *p) (*p)->DoProgress();
        });
    } else if (Msg == qmPoll && Cancelled && Param1) {
        *static_cast<int32_t*>(Param1) = -1;
    }
    return 0;
}

void TBurnTask::DoMessage() {
    if (OnMessage) OnMessage(this, FLastMsg, FLastParam1, FLastParam2);
}

void TBurnTask::DoProgress() {
    if (OnProgress) OnProgress(this, Position, Max);
}

void TBurnTask::DoDone() {
    // Cleared here, on the interface thread, so an owner waiting to free the task cannot free
    // it between the end of the job and this notification.
    Running = false;
    if (Max > Position) {
        Position = Max.load();
        DoProgress();
    }
    if (OnDone) OnDone(this, ResultCode);
}

void TBurnTask::WaitWhileRunning() {
    while (Running) {
        if (Application) Application->ProcessMessages();
        CheckSynchronize(20);
    }
}

void TBurnEraseDisc::Execute() {
    const std::string drive = Drive;
    ResultCode = Burner->Erase(drive);
}

void TBurnDirToImage::Execute() {
    const std::string image = ImageFile, label = VolumeLabel;
    TDVDVideoTree tree(Folder);
    ResultCode = Burner->BurnTreeToImage(tree.Folder(), image, label);
}

void TBurnDirToDisk::Execute() {
    const std::string drive = Drive, label = VolumeLabel;
    TDVDVideoTree tree(Folder);
    ResultCode = Burner->BurnTreeToDisc(tree.Folder(), drive, label);
}

// ---- TBurnThread ------------------------------------------------------------------------------

TBurnThread::TBurnThread()
    : TFSThread(true), Queue(new TThreadedQueue),
      WakeEvent(new TSyncEvent(TEventReset::Manual, TEventInitial::NonSignaled)) {}

TBurnThread::~TBurnThread() {
    if (!Finished()) TerminateAndWait(); // a worker that frees itself has finished already
    delete Queue;
    delete WakeEvent;
}

bool TBurnThread::AddTask(TBurnTask* Task) {
    {
        TQueueLock lock(Queue);
        if (Terminated() || FClosed) return false;
        lock->Insert(0, Task);
    }
    if (Suspended())
        Resume();
    else
        WakeEvent->SetEvent();
    return true;
}

void TBurnThread::RemoveTask(TBurnTask* Task) {
    Queue->Remove(Task);
}

bool TBurnThread::ReleaseIfIdle() {
    if (Terminated()) return true;
    if (Queue->Count() > 0) return false;
    WakeEvent->SetEvent();
    return true;
}

TBurnTask* TBurnThread::TakeNext() {
    TQueueLock lock(Queue);
    if (Terminated() || lock->Count() == 0) {
        FClosed = true; // from here on AddTask refuses, so no task is left behind
        return nullptr;
    }
    auto* task = static_cast<TBurnTask*>(lock->Items(lock->Count() - 1));
    lock->Delete(lock->Count() - 1);
    task->Running = true; // under the lock: a cancel either removed it or sees it running
    return task;
}

void TBurnThread::Execute() {
    ScopeGuard close([this] {
        TQueueLock lock(Queue);
        FClosed = true;
    });
    while (TBurnTask* task = TakeNext()) {
        {
            std::lock_guard<std::mutex> job(JobLock());
            task->Run(this);
        }
        if (Terminated()) break;
        WakeEvent->WaitFor(1000);
        if (Terminated()) break;
    }
}

// ---- Queueing and cancelling ----------------------------------------------------------------

void QueueBurnTask(TBurnTask* Task) {
    EnsureBurnThread();
    if (!BurnThread->AddTask(Task)) {
        // The worker is ending; it will clear only itself, so a fresh one can take over now.
        BurnThread = nullptr;
        EnsureBurnThread();
        BurnThread->AddTask(Task);
    }
}

void CancelBurnTask(TBurnTask* Task) {
    Task->Cancelled = true;
    if (!BurnThread) return;
    BurnThread->RemoveTask(Task);
    if (BurnThread->ReleaseIfIdle()) BurnThread = nullptr;
}

} // namespace dvd
