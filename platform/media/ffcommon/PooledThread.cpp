#include "PooledThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace media::ff {

struct TPooledThread::TJob {
    std::function<void()> Work, Then;
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
};

namespace {

class TPool {
public:
    void Submit(std::shared_ptr<TPooledThread::TJob> Job) {
        std::lock_guard<std::mutex> g(FLock);
        FQueue.push_back(std::move(Job));
        if (FWaiting + FStarting >= FQueue.size()) {
            FWork.notify_one();
            return;
        }
        // Workers are detached: they wait for work until the process ends.
        ++FStarting;
        ++FSize;
        std::thread([this] { Serve(); }).detach();
    }
    int Size() {
        std::lock_guard<std::mutex> g(FLock);
        return FSize;
    }
    int Waiting() {
        std::lock_guard<std::mutex> g(FLock);
        return static_cast<int>(FWaiting);
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> l(FLock);
        --FStarting;
        ++FWaiting;
        for (;;) {
            FWork.wait(l, [this] { return !FQueue.empty(); });
            --FWaiting;
            std::shared_ptr<TPooledThread::TJob> job = std::move(FQueue.front());
            FQueue.pop_front();
            l.unlock();
            job->Work();
            job->Work = nullptr; // the function object goes before the joiner is told
            // Counted as waiting before anyone hears of the end, so work handed over in answer
            // finds this thread instead of making another (whose arena would grow anew).
            l.lock();
            ++FWaiting;
            if (job->Then) {
                l.unlock();
                job->Then();
                job->Then = nullptr;
                l.lock();
            }
            std::lock_guard<std::mutex> g(job->Lock);
            job->Done = true;
            job->Ended.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWork;
    std::deque<std::shared_ptr<TPooledThread::TJob>> FQueue;
    size_t FWaiting = 0, FStarting = 0;
    int FSize = 0;
};

// Never destroyed: their waiting workers may still be blocked on them while the process exits.
TPool& Pool(TPoolKind Kind) {
    static TPool* pools[2] = {new TPool, new TPool};
    return *pools[Kind == TPoolKind::ReadAhead ? 1 : 0];
}

// Runs Fn once on each of Count threads of the pool: every piece waits until all have begun, so
// no thread takes two while another waits.
int RunOnThreads(TPoolKind Kind, int Count, void (*Fn)()) {
    if (Count <= 0) return 0;
    struct TMeeting {
        std::mutex Lock;
        std::condition_variable Met;
        int Begun = 0;
    };
    auto meeting = std::make_shared<TMeeting>();
    std::vector<TPooledThread> pieces;
    for (int i = 0; i < Count; ++i)
        pieces.emplace_back(
            [meeting, Count, Fn] {
                Fn();
                std::unique_lock<std::mutex> l(meeting->Lock);
                if (++meeting->Begun == Count) meeting->Met.notify_all();
                meeting->Met.wait(l, [&] { return meeting->Begun == Count; });
            },
            Kind);
    for (TPooledThread& p : pieces)
        p.Join();
    return Count;
}

} // namespace

int TPooledThread::RunOnWaitingThreads(void (*Fn)()) {
    int ran = 0;
    for (TPoolKind kind : {TPoolKind::Work, TPoolKind::ReadAhead})
        ran += RunOnThreads(kind, Pool(kind).Waiting(), Fn);
    return ran;
}

TPooledThread::TPooledThread(std::function<void()> Work, TPoolKind Kind, std::function<void()> Then)
    : FJob(std::make_shared<TJob>()) {
    FJob->Work = std::move(Work);
    FJob->Then = std::move(Then);
    Pool(Kind).Submit(FJob);
}

TPooledThread::~TPooledThread() {
    Join();
}

TPooledThread::TPooledThread(TPooledThread&& Other) noexcept : FJob(std::move(Other.FJob)) {}

TPooledThread& TPooledThread::operator=(TPooledThread&& Other) noexcept {
    if (this != &Other) {
        Join();
        FJob = std::move(Other.FJob);
    }
    return *this;
}

void TPooledThread::Join() {
    if (!FJob) return;
    {
        std::unique_lock<std::mutex> l(FJob->Lock);
        FJob->Ended.wait(l, [this] { return FJob->Done; });
    }
    FJob.reset();
}

int TPooledThread::PoolSize(TPoolKind Kind) {
    return Pool(Kind).Size();
}

} // namespace media::ff

// For the program's heap, which reaches this library only once loaded (dlsym).
extern "C" __attribute__((visibility("default"))) int VCRunOnWaitingPooledThreads(void (*Fn)()) {
    return media::ff::TPooledThread::RunOnWaitingThreads(Fn);
}
