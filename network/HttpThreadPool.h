#pragma once
// The process-wide pool of HTTP workers: at most MaxThreads workers, one per host and port
// while connected, each with its own client and queue, plus a shared queue for tasks no
// worker can take. Workers end after IdleLimit ms without work.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/FSClasses.h"
#include "network/HTTPClient.h"
#include "network/HttpTasks.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"

class THttpThreadPool;

enum class TWake { NoWake, Wake };

// A queue of tasks over the shared thread-safe queue; it owns what it holds.
class THttpTaskQueue {
public:
    ~THttpTaskQueue() { Clear(); }
    void Push(THttpTask* Task) { FQueue.Push(Task); }
    THttpTask* Pop(); // nullptr when empty
    bool Empty() { return FQueue.Count() == 0; }
    std::string FirstURL();
    // Frees the tasks bound to Method; whether any was.
    bool Remove(const TMethod& Method);
    void Clear();

private:
    TThreadedQueue FQueue;
};

class THttpWorkerThread : public TFSThread {
public:
    THttpWorkerThread(THttpThreadPool* APool, const std::string& AHost, const std::string& APort);
    ~THttpWorkerThread() override;

    bool AddTask(THttpTask* Task, TWake Wake);
    bool Matches(const std::string& AHost, const std::string& APort);
    bool RemoveTasks(const TMethod& Method);
    // Ends the worker: no further task starts, a running request is aborted.
    void Stop();
    THTTPClient& Client() { return FClient; }

protected:
    void Execute() override;

private:
    THttpTask* TakeTask(THttpTaskQueue& Queue);
    void RunTask(THttpTask* Task);
    THttpThreadPool* FPool;
    THTTPClient FClient;
    THttpTaskQueue FQueue;
    std::mutex FCurrentLock;
    THttpTask* FCurrent = nullptr;
    TSyncEvent FEvent{TEventReset::Manual, TEventInitial::NonSignaled};
    std::mutex FDestLock;
    std::string FHost;
    std::string FPort;
    std::atomic<bool> FPaused{false};
    std::atomic<bool> FIdle{false};
    friend class THttpThreadPool;
};

class THttpThreadPool {
public:
    THttpThreadPool();
    ~THttpThreadPool();

    bool AddTask(THttpTask* Task, TWake Wake);
    THttpWorkerThread* WorkerForURL(const std::string& URL);
    THttpWorkerThread* FindOrCreateWorker(const std::string& Host, const std::string& Port);
    bool CancelTasks(const TMethod& Method);
    bool CancelTasksOf(TObject* Object);
    int32_t WorkerCount();
    // Workers waiting for work.
    int32_t IdleWorkerCount();
    size_t SharedQueueEmpty() { return FShared.Empty(); }

    int32_t MaxThreads = 10;
    // Injectable for tests: the idle end of a worker and its client's answer time-out.
    int32_t IdleLimit = 30000;
    int32_t ClientTimeout = 60000;

private:
    friend class THttpWorkerThread;
    THttpWorkerThread* FindLocked(const std::string& Host, const std::string& Port, bool& Created);
    // Called by a worker that found no work for its idle limit: true when it may end (it has
    // then left the list); false when work arrived meanwhile.
    bool WorkerMayEnd(THttpWorkerThread* Worker);
    void ReapFinished();

    THttpTaskQueue FShared;
    std::recursive_mutex FLock;
    std::vector<THttpWorkerThread*> FWorkers;
    std::vector<THttpWorkerThread*> FFinished;
};

THttpThreadPool& HttpThreadPool();
// Frees the process-wide pool (program end).
void FreeHttpThreadPool();
