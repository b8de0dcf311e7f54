#pragma once
// A thread for one piece of work, taken from a pool of the process's own: a long batch starts a
// worker and a read-ahead for each of its files, and fresh threads each time leave their stacks
// and allocator arenas behind. A worker that is done waits for the next piece of work.
// Each kind of work has threads of its own: a thread's arena keeps the memory its work freed
// for the next piece, which fits it only when that piece is of the same kind.
#include <cstdint>
#include <functional>
#include <memory>

namespace media::ff {

enum class TPoolKind : uint8_t { Work, ReadAhead };

class TPooledThread {
public:
    TPooledThread() = default;
    // Runs Work on a pooled thread of its kind (a new one when none is free). Then, if given,
    // runs on that thread after Work, once the thread already counts as free: work handed over
    // in answer to what Then tells others reuses this thread (and its arena).
    explicit TPooledThread(std::function<void()> Work, TPoolKind Kind = TPoolKind::Work,
                           std::function<void()> Then = nullptr);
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

    // The threads the pool of a kind has made so far, busy or waiting.
    static int PoolSize(TPoolKind Kind = TPoolKind::Work);
    // Runs Fn once on each thread of every pool that waits for work now (a batch ended: each
    // hands its arena's freed top back), and returns when all are done. How many ran it.
    static int RunOnWaitingThreads(void (*Fn)());

    struct TJob;

private:
    std::shared_ptr<TJob> FJob;
};

} // namespace media::ff
