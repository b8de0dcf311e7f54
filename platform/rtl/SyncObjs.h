#pragma once
// Locks and events: re-entrant critical sections, waitable events, the multi-reader lock and
// interlocked operations.
//
// The framework's waitable event class is called TSyncEvent here: TEvent is the method
// pointer template of Events.h.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "Object.h"

// A wait without limit (the window core's INFINITE has the same value).
inline constexpr uint32_t InfiniteTimeout = 0xFFFFFFFF;

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

class TSynchroObject : public TObject {
public:
    virtual void Acquire() = 0;
    virtual void Release() = 0;
};

// Re-entrant: the owning thread may enter again, and leaves as often as it entered.
class TCriticalSection : public TSynchroObject {
public:
    void Acquire() override { FLock.lock(); }
    void Release() override { FLock.unlock(); }
    void Enter() { FLock.lock(); }
    void Leave() { FLock.unlock(); }
    bool TryEnter() { return FLock.try_lock(); }

private:
    std::recursive_mutex FLock;
};

enum class TEventReset { Manual, Auto };
enum class TEventInitial { NonSignaled, Signaled };

class TSyncEvent : public TSynchroObject {
public:
    explicit TSyncEvent(TEventReset Reset = TEventReset::Manual,
                        TEventInitial Initial = TEventInitial::NonSignaled);
    void SetEvent();
    void ResetEvent();
    // Waits up to Timeout milliseconds (InfiniteTimeout: no limit). An auto-reset event is reset by
    // the wait it ends, so one SetEvent releases one waiter.
    TWaitResult WaitFor(uint32_t Timeout = InfiniteTimeout);
    void Acquire() override { WaitFor(InfiniteTimeout); }
    void Release() override { SetEvent(); }

private:
    std::mutex FLock;
    std::condition_variable FCond;
    bool FManualReset;
    bool FSignaled;
};

// A manual-reset event, initially not signalled.
class TSimpleEvent : public TSyncEvent {
public:
    TSimpleEvent() : TSyncEvent(TEventReset::Manual, TEventInitial::NonSignaled) {}
};

// Many readers or one writer.
// - The writer may take the write lock again and may take read locks.
// - A thread holding a read lock may take the write lock. While it waits for it, its read
//   lock does not count, so two readers upgrading at once do not deadlock; BeginWrite then
//   returns False for the one that got the lock second, because the data may have changed
//   since it read it.
// - Writers do not starve: while a writer waits, threads that hold no lock wait before
//   reading. A thread that already reads may read again.
class TMultiReadExclusiveWriteSynchronizer : public TObject {
public:
    void BeginRead();
    void EndRead();
    // True when no other writer held the lock since this thread asked for it.
    bool BeginWrite();
    void EndWrite();
    // The number of times this object's write lock was taken.
    uint32_t RevisionLevel() const { return FRevision.load(); }
    // Threads waiting now in BeginWrite and in BeginRead: a watcher can tell that a thread
    // reached its wait.
    int32_t WaitingWriters() const;
    int32_t WaitingReaders() const;

private:
    struct TThreadState {
        int32_t Reads = 0;
        int32_t Writes = 0;
        bool Upgrading = false;
    };
    int32_t OtherReaders(const TThreadState* Mine) const;

    mutable std::mutex FLock;
    std::condition_variable FCond;
    std::unordered_map<std::thread::id, TThreadState> FStates;
    std::thread::id FWriter{};
    int32_t FReaders = 0; // threads holding reads, not counting those waiting to upgrade
    int32_t FWaitingWriters = 0;
    int32_t FWaitingReaders = 0;
    std::atomic<uint32_t> FRevision{0};
};

using TMREWSync = TMultiReadExclusiveWriteSynchronizer;

// Interlocked operations on 32-bit values; each returns what the framework's returns.
int32_t InterlockedIncrement(int32_t& Target);                  // the new value
int32_t InterlockedDecrement(int32_t& Target);                  // the new value
int32_t InterlockedExchange(int32_t& Target, int32_t Value);    // the old value
int32_t InterlockedExchangeAdd(int32_t& Target, int32_t Value); // the old value
// Stores Exchange when Target equals Comparand; returns the old value.
int32_t InterlockedCompareExchange(int32_t& Target, int32_t Exchange, int32_t Comparand);
void* InterlockedCompareExchangePointer(void*& Target, void* Exchange, void* Comparand);
