// Large blocks and the batch's limit: one task at a time keeps its freed picture memory for the
// next; tasks side by side give theirs back to the system as they end.
#include "engine/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/common/HeapProbe.h"

using heapprobe::MinorFaults;
using heapprobe::RunTask;

TEST(HeapTuning, TasksSideBySideGiveTheirPicturesBackAndOneAtATimeKeepsThem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
    if (std::getenv("MALLOC_MMAP_THRESHOLD_")) GTEST_SKIP() << "the environment sets the threshold";
    engine::TakeChargeOfHeap();
    ASSERT_TRUE(engine::HeapInOurCharge());
    constexpr std::size_t Blocks = 24, Size = 512 * 1024; // 3,072 pages
    constexpr long Pages = Blocks * Size / 4096;
    struct TCase {
        engine::THeapUse Use;
        bool FaultsAgain;
    };
    for (const TCase& c :
         {TCase{engine::THeapUse::TasksSideBySide, true}, TCase{engine::THeapUse::OneTaskAtATime, false}}) {
        engine::SetHeapUse(c.Use);
        RunTask(Blocks, Size);
        const long before = MinorFaults();
        RunTask(Blocks, Size);
        const long faults = MinorFaults() - before;
        if (c.FaultsAgain)
            EXPECT_GE(faults, Pages * 9 / 10) << "side by side: the blocks went back and came anew";
        else
            EXPECT_LT(faults, 300) << "one at a time: the blocks stayed for the next task";
    }
}
