#include "network/HttpThreadPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "rtl/SysUtils.h"

// ---- queue -----------------------------------------------------------------------------------

// The list holds the newest task first: the oldest is at its end.
THttpTask* THttpTaskQueue::Pop() {
    TList* list = FQueue.LockList();
    THttpTask* t = nullptr;
    if (list->Count() > 0) {
        t = static_cast<THttpTask*>(list->Last());
        list->Delete(list->Count() - 1);
    }
    FQueue.UnlockList();
    return t;
}

std::string THttpTaskQueue::FirstURL() {
    TList* list = FQueue.LockList();
    std::string url = list->Count() > 0 ? static_cast<THttpTask*>(list->Last())->URL : std::string();
    FQueue.UnlockList();
    return url;
}

bool THttpTaskQueue::Remove(const TMethod& Method) {
    std::vector<THttpTask*> gone;
    TList* list = FQueue.LockList();
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
        auto* t = static_cast<THttpTask*>(list->Items(i));
        if (t->IsBoundTo(Method)) {
            gone.push_back(t);
            list->Delete(i);
        }
    }
    FQueue.UnlockList();
    for (THttpTask* t : gone)
        delete t;
    return !gone.empty();
}

void THttpTaskQueue::Clear() {
    std::vector<THttpTask*> all;
    TList* list = FQueue.LockList();
    for (int32_t i = 0; i < list->Count(); ++i)
        all.push_back(static_cast<THttpTask*>(list->Items(i)));
    list->Clear();
    FQueue.UnlockList();
    for (THttpTask* t : all)
        delete t;
}

// ---- worker ----------------------------------------------------------------------------------

namespace {

void DestinationOf(const std::string& URL, std::string& Host, std::string& Port) {
    TSplitURL u;
    SplitURL(URL, u);
    Host = u.Host;
    Port = u.Port.empty() ? "80" : u.Port;
}

} // namespace

THttpWorkerThread::THttpWorkerThread(THttpThreadPool* APool, const std::string& AHost,
                                     const std::string& APort)
    : TFSThread(true), FPool(APool), FHost(AHost), FPort(APort) {
    FClient.KeepAlive = true;
    FClient.AcceptEncoding = true;
    FClient.Timeout = APool->ClientTimeout;
}

THttpWorkerThread::~THttpWorkerThread() {
    Stop();
    TerminateAndWait();
}

void THttpWorkerThread::Stop() {
    Terminate();
    {
        // A task ended by the pool's end reports nothing.
        std::lock_guard lock(FCurrentLock);
        if (FCurrent) FCurrent->Cancel();
    }
    FPaused = false;
    FClient.Disconnect();
    FEvent.SetEvent();
}

bool THttpWorkerThread::AddTask(THttpTask* Task, TWake Wake) {
    FQueue.Push(Task);
    if (Wake == TWake::Wake && !FPaused) {
        if (Suspended())
            Resume();
        else if (FIdle)
            FEvent.SetEvent();
    }
    return true;
}

bool THttpWorkerThread::Matches(const std::string& AHost, const std::string& APort) {
    {
        std::lock_guard lock(FCurrentLock);
        if (!FCurrent && FQueue.Empty() && !FClient.Transport().Connected()) return true;
    }
    std::lock_guard lock(FDestLock);
    return SameText(AHost, FHost) && SameText(APort, FPort);
}

bool THttpWorkerThread::RemoveTasks(const TMethod& Method) {
    FPaused = true;
    FEvent.ResetEvent();
    bool removed = FQueue.Remove(Method);
    {
        std::lock_guard lock(FCurrentLock);
        if (FCurrent && FCurrent->IsBoundTo(Method)) {
            std::string next = FQueue.FirstURL();
            if (!next.empty()) {
                std::lock_guard dest(FDestLock);
                DestinationOf(next, FHost, FPort);
            }
            FCurrent->Cancel();
            FClient.Disconnect();
        }
    }
    FPaused = false;
    if (Suspended())
        Resume();
    else
        FEvent.SetEvent();
    return removed;
}

THttpTask* THttpWorkerThread::TakeTask(THttpTaskQueue& Queue) {
    // Taken and made current in one step, so Matches never sees a worker without either.
    std::lock_guard lock(FCurrentLock);
    THttpTask* t = Queue.Pop();
    if (t) {
        FCurrent = t;
        std::lock_guard dest(FDestLock);
        DestinationOf(t->URL, FHost, FPort);
    }
    return t;
}

void THttpWorkerThread::RunTask(THttpTask* Task) {
    // A time-out belongs to the task that met it.
    FClient.ResetState();
    FClient.Timeout = FPool->ClientTimeout;
    if (!Task->Cancelled()) Task->Execute(FClient);
    while (FPaused && !Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        std::lock_guard lock(FCurrentLock);
        FCurrent = nullptr;
    }
    delete Task;
}

void THttpWorkerThread::Execute() {
    while (!Terminated()) {
        while (!Terminated()) {
            THttpTask* t = TakeTask(FQueue);
            if (!t) break;
            RunTask(t);
        }
        if (Terminated()) break;
        if (THttpTask* t = TakeTask(FPool->FShared)) {
            RunTask(t);
            continue;
        }
        FIdle = true;
        if (FQueue.Empty() && FPool->FShared.Empty()) {
            int32_t idle = FPool->IdleLimit;
            int32_t keepAlive = std::min(FClient.GetKeepAliveTimeout() * 1000, idle);
            int32_t rest = std::max(0, idle - keepAlive);
            if (keepAlive > 0) {
                if (FEvent.WaitFor(static_cast<uint32_t>(keepAlive)) == wrSignaled)
                    rest = 0;
                else
                    FClient.Disconnect(); // the server's keep-alive time is over
            }
            if (rest > 0 && FEvent.WaitFor(static_cast<uint32_t>(rest)) != wrSignaled && !Terminated() &&
                FPool->WorkerMayEnd(this)) {
                FIdle = false;
                break;
            }
            FEvent.ResetEvent();
        }
        FIdle = false;
    }
    FClient.Disconnect();
}

// ---- pool ------------------------------------------------------------------------------------

THttpThreadPool::THttpThreadPool() = default;

THttpThreadPool::~THttpThreadPool() {
    FShared.Clear();
    std::vector<THttpWorkerThread*> all;
    {
        std::lock_guard lock(FLock);
        all.swap(FWorkers);
        all.insert(all.end(), FFinished.begin(), FFinished.end());
        FFinished.clear();
        for (THttpWorkerThread* w : all)
            w->Stop();
    }
    for (THttpWorkerThread* w : all)
        delete w;
}

void THttpThreadPool::ReapFinished() {
    std::vector<THttpWorkerThread*> done;
    {
        std::lock_guard lock(FLock);
        done.swap(FFinished);
    }
    for (THttpWorkerThread* w : done)
        delete w;
}

bool THttpThreadPool::WorkerMayEnd(THttpWorkerThread* Worker) {
    std::lock_guard lock(FLock);
    if (!Worker->FQueue.Empty() || !FShared.Empty()) return false;
    FWorkers.erase(std::remove(FWorkers.begin(), FWorkers.end(), Worker), FWorkers.end());
    FFinished.push_back(Worker);
    return true;
}

THttpWorkerThread* THttpThreadPool::FindLocked(const std::string& Host, const std::string& Port,
                                               bool& Created) {
    Created = false;
    for (THttpWorkerThread* w : FWorkers)
        if (w->Matches(Host, Port)) return w;
    if (static_cast<int32_t>(FWorkers.size()) >= MaxThreads) return nullptr;
    auto* w = new THttpWorkerThread(this, Host, Port);
    FWorkers.push_back(w);
    Created = true;
    return w;
}

THttpWorkerThread* THttpThreadPool::FindOrCreateWorker(const std::string& Host, const std::string& Port) {
    std::lock_guard lock(FLock);
    bool created;
    return FindLocked(Host, Port, created);
}

THttpWorkerThread* THttpThreadPool::WorkerForURL(const std::string& URL) {
    std::string host, port;
    DestinationOf(URL, host, port);
    return FindOrCreateWorker(host, port);
}

bool THttpThreadPool::AddTask(THttpTask* Task, TWake Wake) {
    ReapFinished();
    std::string host, port;
    DestinationOf(Task->URL, host, port);
    std::lock_guard lock(FLock);
    bool created;
    if (THttpWorkerThread* w = FindLocked(host, port, created)) {
        w->AddTask(Task, Wake);
        return true;
    }
    // Every worker serves another destination: the first to run out of work takes it.
    FShared.Push(Task);
    for (THttpWorkerThread* w : FWorkers)
        if (w->FIdle) w->FEvent.SetEvent();
    return true;
}

bool THttpThreadPool::CancelTasks(const TMethod& Method) {
    if (!Method.Code && !Method.Data) return false;
    std::lock_guard lock(FLock);
    bool removed = FShared.Remove(Method);
    for (THttpWorkerThread* w : FWorkers)
        removed = w->RemoveTasks(Method) || removed;
    return removed;
}

bool THttpThreadPool::CancelTasksOf(TObject* Object) {
    TMethod m;
    m.Data = Object;
    return CancelTasks(m);
}

int32_t THttpThreadPool::IdleWorkerCount() {
    std::lock_guard lock(FLock);
    return static_cast<int32_t>(std::count_if(FWorkers.begin(), FWorkers.end(),
                                              [](THttpWorkerThread* w) { return w->FIdle.load(); }));
}

int32_t THttpThreadPool::WorkerCount() {
    std::lock_guard lock(FLock);
    return static_cast<int32_t>(FWorkers.size());
}

namespace {
THttpThreadPool* GPool = nullptr;
}

THttpThreadPool& HttpThreadPool() {
    if (!GPool) GPool = new THttpThreadPool();
    return *GPool;
}

void FreeHttpThreadPool() {
    delete GPool;
    GPool = nullptr;
}
