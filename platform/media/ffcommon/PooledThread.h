#pragma once
// A thread for one piece of work, taken from a pool of the process's own: a long batch starts a
// worker and a read-ahead for each of its files, and fresh threads each time leave their stacks
// and allocator arenas behind. A worker that is done waits for the next piece of work.
#include <functional>
#include <memory>

namespace media::ff {

class TPooledThread {
public:
    TPooledThread() = default;
    // Runs Work on a pooled thread (a new one when none is free).
    explicit TPooledThread(std::function<void()> Work);
    // Waits for the work, as Join does.
    ~TPooledThread();
    TPooledThread(TPooledThread&& Other) noexcept;
    TPooledThread& operator=(TPooledThread&& Other) noexcept;
    TPooledThread(const TPooledThread&) = delete;
    TPooledThread& operator=(const TPooledThread&) = delete;

    // Whether work was handed over and not joined yet.
    bool Joinable() const { return FJob != nullptr; }
    // Waits until the work has returned and its function object is destroyed, so the code it
    // came from may be unloaded afterwards.
    void Join();

    // The threads the pool has made so far, busy or waiting.
    static int PoolSize();

    struct TJob;

private:
    std::shared_ptr<TJob> FJob;
};

} // namespace media::ff
