// Large blocks and the batch's limit: whether tasks run one at a time or side by side, the
// picture memory the tasks before freed is there for the next ones, not faulted in anew; and a
// batch whose freed memory creeps past what its first round took gives it back.
#include "engine/HeapTuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/common/HeapProbe.h"

using heapprobe::MinorFaults;
using heapprobe::RunTask;

namespace {

// Tasks at once, each on a codec thread of its own.
void RunTasksSideBySide(int Tasks, std::size_t Blocks, std::size_t Size) {
    std::vector<std::thread> runs;
    for (int i = 0; i < Tasks; ++i)
        runs.emplace_back([=] { RunTask(Blocks, Size); });
    for (std::thread& t : runs)
        t.join();
}

// A task whose freed blocks stay in its thread's arena between small blocks it leaves behind
// (as a codec's leftovers do), so they are the arena's free memory, not its top.
std::vector<char*> RunTaskLeavingBlocks(std::size_t Bytes) {
    std::vector<char*> left;
    std::thread([&] {
        constexpr std::size_t Size = 1 << 20;
        std::vector<char*> held;
        for (std::size_t done = 0; done < Bytes; done += Size) {
            held.push_back(static_cast<char*>(std::malloc(Size)));
            std::memset(held.back(), 1, Size);
            left.push_back(static_cast<char*>(std::malloc(64)));
        }
        for (char* b : held)
            std::free(b);
    }).join();
    return left;
}

// The program's thresholds, unless the sanitizer's allocator or the environment stands in.
class HeapTuning : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
        if (std::getenv("MALLOC_MMAP_THRESHOLD_") || std::getenv("MALLOC_TRIM_THRESHOLD_"))
            GTEST_SKIP() << "the environment sets the thresholds";
        engine::TakeChargeOfHeap();
        ASSERT_TRUE(engine::HeapInOurCharge());
    }
};

} // namespace

// What the first round took is the mark: freed memory within a twentieth over it is kept for the
// next tasks, and past that it goes back at the next end.
TEST_F(HeapTuning, ABatchGivesFreedMemoryBackOnceItGrowsPastItsFirstRound) {
    ASSERT_GT(engine::ResidentBytes(), 0u);
    for (int limit : {1, 8}) {
        engine::TBatchHeap heap;
        for (int i = 0; i < limit; ++i)
            EXPECT_FALSE(heap.TaskEnded(limit)) << "the first round only sets the mark";
        const std::size_t mark = engine::ResidentBytes();
        EXPECT_FALSE(heap.TaskEnded(limit)) << limit << ": nothing grew";
        const std::size_t creep = std::max<std::size_t>(mark / 2, 64 << 20);
        const std::vector<char*> left = RunTaskLeavingBlocks(creep);
        const std::size_t grown = engine::ResidentBytes();
        ASSERT_GT(grown, mark + creep / 2) << limit << ": the freed blocks are not resident, mark " << mark;
        EXPECT_TRUE(heap.TaskEnded(limit)) << limit;
        EXPECT_LT(engine::ResidentBytes(), grown - creep / 2) << limit << ": the freed blocks stayed";
        EXPECT_FALSE(heap.TaskEnded(limit)) << limit << ": given back once, not at every end";
        for (char* b : left)
            std::free(b);
    }
}

TEST_F(HeapTuning, TheNextTasksReuseThePicturesTheTasksBeforeFreedAtAnyLimit) {
    constexpr std::size_t Blocks = 24, Size = 512 * 1024; // 3,072 pages a task
    constexpr long PagesOfATask = Blocks * Size / 4096;
    // Which freed arena a new thread is handed is the C library's choice, so a round may now and
    // then find its blocks anew; a policy that gives the blocks back does so every round.
    constexpr int Rounds = 8;
    for (int tasks : {1, 2}) {
        RunTasksSideBySide(tasks, Blocks, Size);
        const long before = MinorFaults();
        for (int round = 0; round < Rounds; ++round)
            RunTasksSideBySide(tasks, Blocks, Size);
        EXPECT_LT(MinorFaults() - before, Rounds * tasks * PagesOfATask / 4)
            << tasks << " at once: the blocks came anew";
    }
}
