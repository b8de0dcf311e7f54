#include "SyncObjs.h"

#include <chrono>

// ---- TSyncEvent ------------------------------------------------------------------------------

TSyncEvent::TSyncEvent(TEventReset Reset, TEventInitial Initial)
    : FManualReset(Reset == TEventReset::Manual), FSignaled(Initial == TEventInitial::Signaled) {}

void TSyncEvent::SetEvent() {
    // Notified under the lock: a released waiter may free the event right away.
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = true;
    if (FManualReset)
        FCond.notify_all();
    else
        FCond.notify_one();
}

void TSyncEvent::ResetEvent() {
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = false;
}

TWaitResult TSyncEvent::WaitFor(uint32_t Timeout) {
    std::unique_lock<std::mutex> g(FLock);
    auto signaled = [this] { return FSignaled; };
    if (Timeout == InfiniteTimeout) {
        FCond.wait(g, signaled);
    } else if (!FCond.wait_for(g, std::chrono::milliseconds(Timeout), signaled)) {
        return wrTimeout;
    }
    if (!FManualReset) FSignaled = false;
    return wrSignaled;
}

// ---- TMultiReadExclusiveWriteSynchronizer ----------------------------------------------------

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
    std::unique_lock<std::mutex> g(FLock);
    TThreadState& me = FStates[std::this_thread::get_id()];
    if (me.Reads > 0 || me.Writes > 0) {
        // Re-entry and reads of the writer never wait: waiting here could deadlock.
        if (me.Reads++ == 0) ++FReaders;
        return;
    }
    ++FWaitingReaders;
    FCond.wait(g, [this] { return FWriter == std::thread::id{} && FWaitingWriters == 0; });
    --FWaitingReaders;
    // The map may have rehashed while waiting.
    FStates[std::this_thread::get_id()].Reads = 1;
    ++FReaders;
}

int32_t TMultiReadExclusiveWriteSynchronizer::WaitingWriters() const {
    std::lock_guard<std::mutex> g(FLock);
    return FWaitingWriters;
}

int32_t TMultiReadExclusiveWriteSynchronizer::WaitingReaders() const {
    std::lock_guard<std::mutex> g(FLock);
    return FWaitingReaders;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FStates.find(std::this_thread::get_id());
    if (it == FStates.end() || it->second.Reads == 0) return;
    if (--it->second.Reads == 0) {
        --FReaders;
        if (it->second.Writes == 0) FStates.erase(it);
    }
    FCond.notify_all();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
    std::unique_lock<std::mutex> g(FLock);
    const std::thread::id id = std::this_thread::get_id();
    if (FWriter == id) {
        ++FStates[id].Writes;
        return true;
    }
    const uint32_t revision = FRevision.load();
    bool upgrading = false;
    {
        TThreadState& me = FStates[id];
        if (me.Reads > 0) {
            // Our own read lock stops counting while we wait, so that another reader that
            // upgrades at the same time can go first.
            upgrading = true;
            me.Upgrading = true;
            --FReaders;
        }
    }
    ++FWaitingWriters;
    FCond.wait(g, [this] { return FWriter == std::thread::id{} && FReaders == 0; });
    --FWaitingWriters;
    TThreadState& me = FStates[id];
    if (upgrading) {
        me.Upgrading = false;
        ++FReaders;
    }
    FWriter = id;
    me.Writes = 1;
    const uint32_t now = FRevision.fetch_add(1) + 1;
    return now == revision + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
    std::lock_guard<std::mutex> g(FLock);
    const std::thread::id id = std::this_thread::get_id();
    if (FWriter != id) return;
    auto it = FStates.find(id);
    if (--it->second.Writes == 0) {
        FWriter = std::thread::id{};
        if (it->second.Reads == 0) FStates.erase(it);
    }
    FCond.notify_all();
}

// ---- Interlocked -----------------------------------------------------------------------------

int32_t InterlockedIncrement(int32_t& Target) {
    return std::atomic_ref<int32_t>(Target).fetch_add(1) + 1;
}

int32_t InterlockedDecrement(int32_t& Target) {
    return std::atomic_ref<int32_t>(Target).fetch_sub(1) - 1;
}

int32_t InterlockedExchange(int32_t& Target, int32_t Value) {
    return std::atomic_ref<int32_t>(Target).exchange(Value);
}

int32_t InterlockedExchangeAdd(int32_t& Target, int32_t Value) {
    return std::atomic_ref<int32_t>(Target).fetch_add(Value);
}

int32_t InterlockedCompareExchange(int32_t& Target, int32_t Exchange, int32_t Comparand) {
    std::atomic_ref<int32_t>(Target).compare_exchange_strong(Comparand, Exchange);
    return Comparand;
}

void* InterlockedCompareExchangePointer(void*& Target, void* Exchange, void* Comparand) {
    std::atomic_ref<void*>(Target).compare_exchange_strong(Comparand, Exchange);
    return Comparand;
}
