// Large blocks and the batch's limit: whether tasks run one at a time or side by side, the
// picture memory the tasks before freed is there for the next ones, not faulted in anew; and a
// batch whose freed memory creeps past what its first round took gives it back.
#include "engine/HeapTuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/HeapProbe.h"

using heapprobe::MinorFaults;
using heapprobe::RunTask;
using heapprobe::RunTasksSideBySide;

namespace {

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
        if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
        engine::TakeChargeOfHeap();
        ASSERT_TRUE(engine::HeapInOurCharge());
    }
};

} // namespace

// The batch's decisions at each end from the resident sizes it reads (MB): the first round
// (Limit ends) sets the mark, a twentieth over it is kept, past that the freed memory goes back,
// at most once in four rounds, one task at a time and large tasks alike. What stays over the
// headroom after giving back (the program's own growth) is the new mark.
TEST_F(HeapTuning, ABatchGivesFreedMemoryBackOnceItGrowsPastItsFirstRound) {
    struct TCase {
        int Limit;
        bool Lowers;                       // whether giving back lowers the resident size to 100 MB
        std::vector<std::size_t> Resident; // at each end
        std::vector<int> GivenBackAt;      // the ends that give back
    };
    const std::vector<std::size_t> creeping = {90,  100, 104, 120, 130, 130, 130,
                                               130, 130, 130, 130, 130, 130};
    const TCase cases[] = {
        {1, true, {100, 150, 200, 250, 300, 350, 400}, {1, 6}},
        {2, true, creeping, {3, 12}},
        {8, true, {100, 100, 100, 100, 100, 100, 100, 100, 104, 180}, {9}},
        {2, false, {100, 100, 150, 150, 155, 155, 155, 155, 155, 155, 155, 155, 155}, {2}},
        {8, true, {1040, 1040, 1040, 1040, 1040, 1040, 1040, 1040, 1500}, {8}}, // 130 MB a task
    };
    for (const TCase& c : cases) {
        std::size_t resident = 0;
        std::vector<int> givenBackAt;
        int end = 0;
        engine::TBatchHeap heap([&] { return resident << 20; },
                                [&] {
                                    givenBackAt.push_back(end);
                                    if (c.Lowers) resident = 100;
                                });
        for (; end < static_cast<int>(c.Resident.size()); ++end) {
            resident = c.Resident[end];
            const bool given = heap.TaskEnded(c.Limit);
            EXPECT_EQ(given, !givenBackAt.empty() && givenBackAt.back() == end)
                << "limit " << c.Limit << ", end " << end;
        }
        EXPECT_EQ(givenBackAt, c.GivenBackAt) << "limit " << c.Limit;
    }
}

// Which starts send the huge blocks kept back first: one task at a time, a task under half the
// pixels of the one started before it (whose blocks it cannot take); not a task of the same size
// or larger, not beside a running task (whose blocks they may be), not a task without pictures.
TEST_F(HeapTuning, ASmallTaskStartingAloneAfterALargeOneSendsTheKeptHugeBlocksBack) {
    struct TStart {
        std::size_t Pixels;
        int Running;
        bool Releases;
    };
    constexpr std::size_t HD = 1920 * 1080, SD = 720 * 576, Tiny = 176 * 144;
    const TStart starts[] = {
        {SD, 0, false},     // the first
        {SD, 0, false},     // the same size
        {HD, 0, false},     // larger
        {HD / 2, 0, false}, // half
        {SD, 0, true},      // under half of the last
        {HD, 0, false},     // larger again
        {Tiny, 1, false},   // beside a running task
        {SD, 0, false},     // over half of the tiny one
        {0, 0, false},      // a sound-only task
        {Tiny, 0, false},   // after it: the sound's end sent back what it did not use
    };
    int released = 0;
    engine::TBatchHeap heap([] { return std::size_t(0); }, [] {}, [] {}, [&] { ++released; });
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        const int before = released;
        EXPECT_EQ(heap.TaskStarting(starts[i].Pixels, starts[i].Running), starts[i].Releases)
            << "start " << i;
        EXPECT_EQ(released - before, starts[i].Releases ? 1 : 0) << "start " << i;
    }
}

// Giving back hands the pages of freed blocks back, even where they sit between blocks in use.
TEST_F(HeapTuning, GivingBackLowersWhatIsResident) {
    constexpr std::size_t Bytes = 64 << 20;
    const std::vector<char*> left = RunTaskLeavingBlocks(Bytes);
    const std::size_t grown = engine::ResidentBytes();
    engine::GiveFreedMemoryBack();
    EXPECT_LT(engine::ResidentBytes(), grown - Bytes / 2);
    for (char* b : left)
        std::free(b);
}

TEST_F(HeapTuning, TheNextTasksReuseThePicturesTheTasksBeforeFreedAtAnyLimit) {
    constexpr std::size_t Blocks = 24, Size = 512 * 1024; // 3,072 pages a task
    constexpr long PagesOfATask = Blocks * Size / 4096;
    // Which freed arena a new thread is handed is the C library's choice, and the machine may
    // fault pages in behind the program's back (pages moved or sampled while a loaded run
    // waits), so a round may now and then find its blocks anew; a policy that gives the blocks
    // back does so every round. Most rounds must reuse them.
    constexpr int Rounds = 9;
    for (int tasks : {1, 2}) {
        RunTasksSideBySide(tasks, Blocks, Size);
        std::vector<long> faults;
        for (int round = 0; round < Rounds; ++round) {
            const long before = MinorFaults();
            RunTasksSideBySide(tasks, Blocks, Size);
            faults.push_back(MinorFaults() - before);
        }
        std::string each;
        for (long f : faults)
            each += " " + std::to_string(f);
        std::nth_element(faults.begin(), faults.begin() + Rounds / 2, faults.end());
        EXPECT_LT(faults[Rounds / 2], tasks * PagesOfATask / 4)
            << tasks << " at once: the blocks came anew in most rounds; faults of each round:" << each;
    }
}

// What the program freed before a batch (reading a long list's sources) goes back before its
// first task starts, once a batch, so its first round's mark is the tasks' own.
TEST_F(HeapTuning, ABatchGivesBackWhatWasFreedBeforeItsFirstTask) {
    std::size_t resident = 400;
    int given = 0, idleGiven = 0;
    engine::TBatchHeap heap([&] { return resident << 20; }, [&] { ++given, resident = 60; },
                            [&] { ++idleGiven; });
    heap.BatchStarting();
    EXPECT_EQ(given, 1);
    EXPECT_EQ(idleGiven, 1);
    heap.BatchStarting(); // the same batch, all its tasks ended for a moment
    EXPECT_EQ(given, 1);
    for (int end = 0; end < 8; ++end) {
        resident = 100;
        EXPECT_FALSE(heap.TaskEnded(8));
    }
    resident = 104; // within the headroom over the tasks' own mark
    EXPECT_FALSE(heap.TaskEnded(8));
    heap.BatchEnded();
    EXPECT_EQ(given, 2);
    EXPECT_EQ(idleGiven, 2);
    heap.BatchStarting(); // the next batch
    EXPECT_EQ(given, 3);
}

// The codecs' threads of tasks side by side share one arena rather than taking one each, so
// what they free is not held apart where the next task's threads cannot reuse it.
TEST_F(HeapTuning, ThreadsSideBySideShareOneArena) {
    RunTasksSideBySide(16, 8, 1 << 20);
    EXPECT_EQ(engine::ArenaCount(), 1);
}
