// Where the user sets the number of arenas, the codecs' threads that ended and the conversions'
// pooled threads leave their arenas' tops resident, which the C library's trim keeps: a batch's
// end sweeps them, and the sweep itself makes no arena.
#include "engine/HeapTuning.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "media/ffcommon/PooledThread.h"
#include "tests/common/HeapProbe.h"

using heapprobe::RunTask;
using heapprobe::RunTasksSideBySide;

namespace {

class HeapArenas : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
        // As the C library takes MALLOC_ARENA_MAX=8 from a user's environment at start.
        if (!std::getenv("MALLOC_ARENA_MAX")) {
            setenv("MALLOC_ARENA_MAX", "8", 1);
            mallopt(M_ARENA_MAX, 8);
        }
        engine::TakeChargeOfHeap();
        ASSERT_TRUE(engine::HeapInOurCharge());
    }
};

// A task's blocks taken, written and freed, the last first, so they make up its arena's top.
constexpr std::size_t TaskBytes = 96 << 20;
void TakeAndFreeATasksBlocks() {
    constexpr std::size_t Size = 1 << 20;
    std::vector<char*> held;
    for (std::size_t done = 0; done < TaskBytes; done += Size) {
        held.push_back(static_cast<char*>(std::malloc(Size)));
        std::memset(held.back(), 1, Size);
    }
    for (auto b = held.rbegin(); b != held.rend(); ++b)
        std::free(*b);
}

} // namespace

// A codec thread that ended, and a conversion's pooled thread waiting for the next task, leave
// their arenas' tops resident (the trim keeps other arenas' tops); once a batch has ended, the
// process holds about what it held before.
TEST_F(HeapArenas, ABatchsEndGivesBackTheArenasOfThreadsThatEndedOrWaitForWork) {
    for (const bool pooled : {false, true}) {
        const std::size_t before = engine::ResidentBytes();
        if (pooled)
            media::ff::TPooledThread(&TakeAndFreeATasksBlocks).Join();
        else
            std::thread(&TakeAndFreeATasksBlocks).join();
        const std::size_t grown = engine::ResidentBytes();
        ASSERT_GT(grown, before + TaskBytes / 4)
            << (pooled ? "the pooled" : "the ended") << " thread's memory went back by itself";
        engine::TBatchHeap().BatchEnded();
        EXPECT_LT(engine::ResidentBytes(), grown - TaskBytes / 2) << (pooled ? "pooled" : "ended");
    }
}

// Sweeping the idle arenas' tops makes no arena of its own: batch after batch, the process keeps
// the arenas its threads made (it gained one at every sweep).
TEST_F(HeapArenas, SweepingIdleArenasMakesNoNewOne) {
    RunTasksSideBySide(3, 8, 1 << 20);
    // A thread alive holds its arena through the batches, as the interface's threads do.
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, done = false;
    std::thread holder([&] {
        RunTask(8, 1 << 20);
        std::unique_lock<std::mutex> held(lock);
        holding = true;
        changed.notify_all();
        changed.wait(held, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return holding; });
    }
    engine::GiveIdleArenaTopsBack();
    const int arenas = engine::ArenaCount();
    ASSERT_GT(arenas, 2);
    for (int batch = 0; batch < 5; ++batch)
        engine::TBatchHeap().BatchEnded();
    EXPECT_EQ(engine::ArenaCount(), arenas);
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    changed.notify_all();
    holder.join();
}
