// Large blocks and the batch's limit: whether tasks run one at a time or side by side, the
// picture memory the tasks before freed is there for the next ones, not faulted in anew.
#include "engine/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace

TEST(HeapTuning, TheNextTasksReuseThePicturesTheTasksBeforeFreedAtAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") || std::getenv("MALLOC_TRIM_THRESHOLD_"))
        GTEST_SKIP() << "the environment sets the thresholds";
    engine::TakeChargeOfHeap();
    ASSERT_TRUE(engine::HeapInOurCharge());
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
