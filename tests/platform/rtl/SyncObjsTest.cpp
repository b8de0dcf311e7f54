#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rtl/SyncObjs.h"

namespace {
// Lets a competing thread reach its wait; the tests never depend on its length for success.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}
// Until another thread has brought about what Done sees; no bound: a hang is the failure.
template <class F> void WaitUntil(F Done) {
    while (!Done())
        std::this_thread::yield();
}
} // namespace

TEST(SyncObjsTest, CriticalSectionIsReentrant) {
    TCriticalSection cs;
    cs.Enter();
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());
    bool other = true;
    std::thread t([&] { other = cs.TryEnter(); });
    t.join();
    EXPECT_FALSE(other);
    cs.Leave();
    cs.Leave();
    cs.Release();
    std::thread t2([&] {
        other = cs.TryEnter();
        if (other) cs.Leave();
    });
    t2.join();
    EXPECT_TRUE(other);
}

TEST(SyncObjsTest, EventsManualAndAutoReset) {
    TSimpleEvent manual;
    EXPECT_EQ(manual.WaitFor(0), wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled); // stays set
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(1), wrTimeout);

    TSyncEvent autoReset(TEventReset::Auto, TEventInitial::Signaled);
    EXPECT_EQ(autoReset.WaitFor(0), wrSignaled);
    EXPECT_EQ(autoReset.WaitFor(0), wrTimeout); // the wait reset it

    // One SetEvent releases exactly one of two waiters.
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (autoReset.WaitFor(5000) == wrSignaled) ++released;
        });
    Settle();
    autoReset.SetEvent();
    WaitUntil([&] { return released.load() > 0; });
    Settle(); // a second release would show by now
    EXPECT_EQ(released.load(), 1);
    autoReset.SetEvent();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(SyncObjsTest, WriterReentersAndReadsInsideItsWrite) {
    TMultiReadExclusiveWriteSynchronizer lock;
    EXPECT_TRUE(lock.BeginWrite());
    EXPECT_TRUE(lock.BeginWrite());
    lock.BeginRead();
    lock.EndRead();
    lock.EndWrite();
    // Still held once: another thread cannot read yet.
    std::atomic<bool> read{false};
    std::thread reader([&] {
        lock.BeginRead();
        read = true;
        lock.EndRead();
    });
    Settle();
    EXPECT_FALSE(read.load());
    lock.EndWrite();
    reader.join();
    EXPECT_TRUE(read.load());
    EXPECT_EQ(lock.RevisionLevel(), 1u);
}

TEST(SyncObjsTest, ReaderUpgradesToWriter) {
    TMultiReadExclusiveWriteSynchronizer lock;
    lock.BeginRead();
    lock.BeginRead();
    EXPECT_TRUE(lock.BeginWrite()); // nobody else wrote in between
    lock.EndWrite();
    lock.EndRead();
    lock.EndRead();
    // A writer from another thread gets through once every read is over.
    std::thread writer([&] {
        lock.BeginWrite();
        lock.EndWrite();
    });
    writer.join();
    EXPECT_EQ(lock.RevisionLevel(), 2u);
}

TEST(SyncObjsTest, TwoUpgradingReadersDoNotDeadlock) {
    TMultiReadExclusiveWriteSynchronizer lock;
    std::atomic<int> reading{0};
    std::vector<int> results(2, -1);
    auto body = [&](int i) {
        lock.BeginRead();
        ++reading;
        while (reading.load() < 2)
            std::this_thread::yield();
        results[i] = lock.BeginWrite() ? 1 : 0;
        lock.EndWrite();
        lock.EndRead();
    };
    std::thread a(body, 0), b(body, 1);
    a.join();
    b.join();
    // The second to get the lock learns that another writer came first.
    EXPECT_EQ(results[0] + results[1], 1);
}

TEST(SyncObjsTest, WaitingWriterGoesBeforeNewReaders) {
    TMultiReadExclusiveWriteSynchronizer lock;
    std::mutex logLock;
    std::vector<std::string> log;
    auto add = [&](const char* s) {
        std::lock_guard<std::mutex> g(logLock);
        log.push_back(s);
    };
    lock.BeginRead();
    std::thread writer([&] {
        lock.BeginWrite();
        add("write");
        lock.EndWrite();
    });
    // The writer waits for our read, then a new reader waits behind the writer.
    WaitUntil([&] { return lock.WaitingWriters() == 1; });
    std::thread reader([&] {
        lock.BeginRead();
        add("read");
        lock.EndRead();
    });
    WaitUntil([&] { return lock.WaitingReaders() == 1; });
    // Our own read may still be taken again while the writer waits.
    lock.BeginRead();
    lock.EndRead();
    EXPECT_TRUE(log.empty());
    lock.EndRead();
    writer.join();
    reader.join();
    EXPECT_EQ(log, (std::vector<std::string>{"write", "read"}));
}

TEST(SyncObjsTest, Interlocked) {
    int32_t v = 5;
    EXPECT_EQ(InterlockedIncrement(v), 6);
    EXPECT_EQ(InterlockedDecrement(v), 5);
    EXPECT_EQ(InterlockedExchange(v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(v, 2), 9);
    EXPECT_EQ(v, 11);
    EXPECT_EQ(InterlockedCompareExchange(v, 1, 3), 11); // no match: unchanged
    EXPECT_EQ(v, 11);
    EXPECT_EQ(InterlockedCompareExchange(v, 1, 11), 11);
    EXPECT_EQ(v, 1);
    int32_t count = 0;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            for (int k = 0; k < 10000; ++k)
                InterlockedIncrement(count);
        });
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(count, 40000);
}
