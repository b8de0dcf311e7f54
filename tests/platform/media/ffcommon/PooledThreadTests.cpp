// Pooled threads: work runs on a thread of the pool, a joined thread or one that told of its end
// is the next one's, work that starts more work gets a thread of its own, and joining waits for
// the function object.
#include "media/ffcommon/PooledThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using media::ff::TPooledThread;
using media::ff::TPoolKind;

namespace {

std::thread::id RunOnPool(TPoolKind Kind = TPoolKind::Work) {
    std::thread::id ran;
    TPooledThread t([&ran] { ran = std::this_thread::get_id(); }, Kind);
    t.Join();
    return ran;
}

TEST(PooledThread, OneAfterAnotherReusesTheSameThreads) {
    RunOnPool(); // the pool has a thread from here on
    const int before = TPooledThread::PoolSize();
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i)
        threads.insert(RunOnPool());
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(TPooledThread::PoolSize(), before) << "no thread is made while one waits";
}

// A run tells of its end from the pool's thread, and the next run is started in answer, before
// the ended one is joined: the next run takes the thread that told, so a long batch keeps as
// many threads (and arenas) as runs at once.
TEST(PooledThread, WorkStartedInAnswerToTheEndTakesTheThreadThatEnded) {
    RunOnPool();
    const int before = TPooledThread::PoolSize();
    constexpr int Runs = 50;
    std::mutex lock;
    std::condition_variable told;
    int ended = 0, started = 0;
    std::vector<TPooledThread> runs;
    for (int i = 0; i < Runs; ++i) {
        // The teller holds on until the next run is handed over, as a slow end of work would.
        runs.emplace_back([] {}, TPoolKind::Work,
                          [&] {
                              std::unique_lock<std::mutex> l(lock);
                              ++ended;
                              told.notify_all();
                              told.wait(l, [&] { return started > ended || started == Runs; });
                          });
        std::unique_lock<std::mutex> l(lock);
        ++started;
        told.notify_all();
        told.wait(l, [&] { return ended == started; });
    }
    for (TPooledThread& t : runs)
        t.Join();
    EXPECT_EQ(TPooledThread::PoolSize(), before) << "a run started in answer made a thread";
}

// Conversions and read-aheads one after another: each kind stays on threads of its own (their
// arenas keep what that kind of work freed), and neither pool grows for the other's work.
TEST(PooledThread, EachKindOfWorkKeepsToThreadsOfItsOwn) {
    RunOnPool(TPoolKind::Work);
    RunOnPool(TPoolKind::ReadAhead);
    const int works = TPooledThread::PoolSize(TPoolKind::Work);
    const int aheads = TPooledThread::PoolSize(TPoolKind::ReadAhead);
    std::set<std::thread::id> threads[2];
    for (int i = 0; i < 100; ++i)
        for (TPoolKind kind : {TPoolKind::Work, TPoolKind::ReadAhead})
            threads[kind == TPoolKind::ReadAhead].insert(RunOnPool(kind));
    for (std::thread::id id : threads[0])
        EXPECT_EQ(threads[1].count(id), 0u) << "a read-ahead ran on a conversion's thread";
    EXPECT_EQ(TPooledThread::PoolSize(TPoolKind::Work), works);
    EXPECT_EQ(TPooledThread::PoolSize(TPoolKind::ReadAhead), aheads);
}

// A run's worker starts a read-ahead and waits on it: the inner work never waits for the
// outer to give its thread back.
TEST(PooledThread, WorkThatWaitsOnMoreWorkGetsAThreadForIt) {
    std::atomic<int> inner{0};
    std::vector<TPooledThread> outers;
    for (int i = 0; i < 4; ++i)
        outers.emplace_back([&inner] {
            std::mutex lock;
            std::condition_variable handed;
            bool done = false;
            TPooledThread t([&] {
                ++inner;
                std::lock_guard<std::mutex> g(lock);
                done = true;
                handed.notify_all();
            });
            std::unique_lock<std::mutex> l(lock);
            handed.wait(l, [&] { return done; });
        });
    for (TPooledThread& t : outers)
        t.Join();
    EXPECT_EQ(inner.load(), 4);
}

// Whatever the work holds is released before Join returns (the library that made it may be
// unloaded next); a moved thread is joined by its new owner, an empty one joins at once.
TEST(PooledThread, JoinReturnsAfterTheWorkAndWhatItHeld) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    TPooledThread t([kept = std::move(held)] { EXPECT_EQ(*kept, 7); });
    TPooledThread moved = std::move(t);
    EXPECT_FALSE(t.Joinable());
    EXPECT_TRUE(moved.Joinable());
    moved.Join();
    EXPECT_FALSE(moved.Joinable());
    EXPECT_TRUE(watch.expired());
    TPooledThread empty;
    empty.Join();
    EXPECT_FALSE(empty.Joinable());
}

// Once a batch has ended, every thread that waits for work runs the heap's hand-back once: each
// of the pool's threads, of both kinds, and none twice.
std::mutex RanLock;
std::vector<std::thread::id> Ran;
void NoteTheThread() {
    std::lock_guard<std::mutex> g(RanLock);
    Ran.push_back(std::this_thread::get_id());
}

TEST(PooledThread, EveryWaitingThreadRunsAPieceOnceWhenAsked) {
    // Three of each kind at once, so each pool has three threads at least.
    for (TPoolKind kind : {TPoolKind::Work, TPoolKind::ReadAhead}) {
        std::mutex lock;
        std::condition_variable met;
        int begun = 0;
        std::vector<TPooledThread> held;
        for (int i = 0; i < 3; ++i)
            held.emplace_back(
                [&] {
                    std::unique_lock<std::mutex> l(lock);
                    if (++begun == 3) met.notify_all();
                    met.wait(l, [&] { return begun == 3; });
                },
                kind);
        for (TPooledThread& t : held)
            t.Join();
    }
    Ran.clear();
    const int ran = TPooledThread::RunOnWaitingThreads(&NoteTheThread);
    const std::set<std::thread::id> threads(Ran.begin(), Ran.end());
    EXPECT_EQ(static_cast<int>(Ran.size()), ran);
    EXPECT_EQ(threads.size(), Ran.size()) << "a thread ran it twice";
    EXPECT_GE(ran, 6);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

} // namespace
