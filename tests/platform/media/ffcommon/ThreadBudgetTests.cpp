// How codec threads are shared: the split of the usable processors among the runs, the runs
// counted as they start and end, and the count under a restricted affinity mask.
#include "media/ffcommon/ThreadBudget.h"
#include "rtl/Processors.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sched.h>
#include <thread>
#include <vector>

using namespace media::ff;

namespace {

TEST(ThreadBudget, SplitsTheProcessorsAmongTheRuns) {
    struct TCase {
        int Usable, Runs, Share;
    };
    const TCase cases[] = {
        // alone: the processors and half again, as a lone encoder keeps them busy
        {1, 1, 1},
        {2, 1, 3},
        {4, 1, 6},
        {8, 1, 12},
        // beside others: an even split, rounded up, never below one
        {4, 2, 3},
        {4, 3, 2},
        {4, 4, 2},
        {4, 6, 1},
        {4, 8, 1},
        {8, 8, 2},
        {8, 16, 1},
        {1, 8, 1},
        // a large machine: no more than libavcodec's own 16 for one codec
        {16, 1, 16},
        {64, 1, 16},
        {64, 4, 16},
        {64, 8, 12},
        // nothing counted yet is one run; a count of no processors is one
        {4, 0, 6},
        {0, 1, 1},
        {-3, -1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Usable << " processors, " << c.Runs << " runs");
        EXPECT_EQ(ThreadShare(c.Usable, c.Runs), c.Share);
    }
}

// Decoders take one thread over the processors, split evenly, two at least, as the ffmpeg
// program's do: frame threads past that only hold more pictures.
TEST(ThreadBudget, DecodersTakeOneMoreThanTheProcessorsSplitAmongTheRuns) {
    struct TCase {
        int Usable, Runs, Share;
    };
    const TCase cases[] = {
        {1, 1, 2},  {2, 1, 3},   {4, 1, 5}, {8, 1, 9}, {8, 2, 5},   {8, 8, 2},
        {8, 16, 2}, {64, 1, 16}, {4, 0, 5}, {0, 1, 2}, {-3, -1, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Usable << " processors, " << c.Runs << " runs");
        EXPECT_EQ(DecoderShare(c.Usable, c.Runs), c.Share);
    }
}

// A decoder feeding an encoder takes its part of the picture work, the encoder's pictures
// weighing twice the decoder's: a few threads for a picture of the same size or larger, nearly
// the whole share when the encoder makes small pictures of large ones.
TEST(ThreadBudget, ADecoderFeedingAnEncoderTakesItsPartOfThePictureWork) {
    constexpr int64_t P1080 = 1920 * 1080, P720 = 1280 * 720, P240 = 320 * 240, P2160 = 3840 * 2160;
    struct TCase {
        int Share;
        int64_t Source, Encoded;
        int Threads;
    };
    const TCase cases[] = {
        {7, P1080, 0, 3},      // the source's size: a third, rounded up
        {7, P1080, P1080, 3},  // the same, given
        {7, P1080, P720, 4},   //
        {7, P1080, P240, 7},   // small pictures of large ones: the whole share
        {7, P2160, P1080, 5},  //
        {7, P720, P1080, 2},   // enlarged: two at least
        {16, P1080, 0, 6},     //
        {6, P1080, P1080, 2},  // exactly a third
        {16, P2160, P240, 16}, //
        {3, P1080, 0, 2},      // a small share keeps its two
        {2, P1080, P240, 2},   //
        {0, P1080, P240, 2},   //
        {7, 0, P1080, 7},      // the source's size unknown: the whole share
        {7, -1, 0, 7},         //
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "share " << c.Share << ", " << c.Source << " to " << c.Encoded);
        EXPECT_EQ(FeedingDecoderThreads(c.Share, c.Source, c.Encoded), c.Threads);
    }
}

// Runs a function on a thread whose affinity mask holds at most `processors` of ours.
template <class F> void OnProcessors(int processors, F&& f) {
    std::thread t([&] {
        cpu_set_t mine, held;
        ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
        CPU_ZERO(&held);
        int n = 0;
        for (int c = 0; c < CPU_SETSIZE && n < processors; ++c)
            if (CPU_ISSET(c, &mine)) {
                CPU_SET(c, &held);
                ++n;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
        f();
    });
    t.join();
}

TEST(ThreadBudget, CodecsOpenedUnderARestrictedMaskShareItsProcessorsAsRunsStartAndEnd) {
    ASSERT_EQ(CountedRuns(), 0);
    OnProcessors(2, [] {
        const int usable = UsableProcessorCount(); // 2, or 1 on a one-processor machine or quota
        ASSERT_GE(usable, 1);
        ASSERT_LE(usable, 2);
        // Each step starts (+) or ends (-) a run; the runs counted and a codec's threads after it.
        struct TStep {
            char What;
            int Runs;
        };
        const TStep steps[] = {{'+', 1}, {'+', 2}, {'+', 3}, {'-', 2},
                               {'+', 3}, {'-', 2}, {'-', 1}, {'-', 0}};
        std::vector<std::unique_ptr<TRunSlot>> runs;
        for (const TStep& s : steps) {
            if (s.What == '+')
                runs.push_back(std::make_unique<TRunSlot>());
            else
                runs.erase(runs.begin()); // the first started ends first
            SCOPED_TRACE(testing::Message() << s.What << " to " << s.Runs);
            EXPECT_EQ(CountedRuns(), s.Runs);
            EXPECT_EQ(CodecThreads(), ThreadShare(usable, s.Runs));
            EXPECT_LE(CodecThreads(), usable * 3 / 2 + 1);
        }
    });
    OnProcessors(1, [] { EXPECT_EQ(CodecThreads(), 1); });
}

TEST(ThreadBudget, AWorkerCoveredByItsBatchsSlotIsNotCountedTwice) {
    ASSERT_EQ(CountedRuns(), 0);
    auto batch = std::make_shared<TRunSlot>(); // counted on the starting thread
    EXPECT_EQ(CountedRuns(), 1);
    std::thread worker([batch = std::move(batch)]() mutable {
        batch->Cover();
        {
            TRunSlot encoder(TRunCounting::UnlessCovered);
            EXPECT_EQ(CountedRuns(), 1);
            TRunSlot counted(TRunCounting::Always);
            EXPECT_EQ(CountedRuns(), 2);
        }
        batch.reset(); // the worker's end releases the run
        EXPECT_EQ(CountedRuns(), 0);
        TRunSlot after(TRunCounting::UnlessCovered); // the cover ended with its slot
        EXPECT_EQ(CountedRuns(), 1);
    });
    worker.join();
    EXPECT_EQ(CountedRuns(), 0);
    // An encoder on a thread no batch covers counts itself.
    std::optional<TRunSlot> alone(std::in_place, TRunCounting::UnlessCovered);
    EXPECT_EQ(CountedRuns(), 1);
    alone.reset();
    EXPECT_EQ(CountedRuns(), 0);
}

} // namespace
