#include "PooledThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

} // namespace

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
