// Blocks asked for on a huge page's alignment: kept apart and reused, within the most in use at
// once, everything else left to the C library; the region within an address-space limit; and
// the encoder's own blocks going that way through a batch, all given back at its end.
#include "engine/HugeBlocks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "BatchTestUtil.h"
#include "engine/HeapTuning.h"
#include "engine/MediaTaskSource.h"
#include "tests/common/HeapProbe.h"
#include "tests/platform/media/common/MediaFixtures.h"

using engine::HugeBlockCounts;
using heapprobe::MinorFaults;

namespace {

constexpr std::size_t Huge = std::size_t(2) << 20;

void* Ask(std::size_t Size) {
    return memalign(Huge, Size);
}

class HugeBlocks : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
        ASSERT_TRUE(engine::KeepHugeBlocksApart(true));
    }
    void TearDown() override {
        engine::ReleaseKeptHugeBlocks();
    }
};

} // namespace

TEST_F(HugeBlocks, AFreedBlockServesTheNextOfItsSizeAndOtherBlocksPassThrough) {
    const std::size_t size = 3 * Huge + 5;
    char* a = static_cast<char*>(Ask(size));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % Huge, 0u);
    std::memset(a, 7, size);
    const auto kept = HugeBlockCounts();
    free(a);
    EXPECT_EQ(HugeBlockCounts().InUse, kept.InUse - 1);

    // The same size again: the same warm block, no page faulted in anew.
    const long faults = MinorFaults();
    char* again = static_cast<char*>(Ask(size));
    EXPECT_EQ(again, a);
    std::memset(again, 8, size);
    EXPECT_LT(MinorFaults() - faults, 16);
    EXPECT_EQ(HugeBlockCounts().Blocks, kept.Blocks);

    // Another size takes a block of its own, which the C library's calls on it understand.
    char* other = static_cast<char*>(Ask(Huge));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, again);
    EXPECT_EQ(malloc_usable_size(other), Huge);
    std::memset(other, 3, Huge);
    char* grown = static_cast<char*>(realloc(other, 2 * Huge));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[0], 3);
    EXPECT_EQ(grown[Huge - 1], 3);
    EXPECT_EQ(HugeBlockCounts().Blocks, kept.Blocks + 1);
    free(grown);
    free(again);

    // Other alignments, and every block once the cache is off, come from the C library.
    const auto before = HugeBlockCounts();
    void* aligned64 = memalign(64, size);
    engine::KeepHugeBlocksApart(false);
    void* whileOff = Ask(size);
    EXPECT_NE(whileOff, a);
    EXPECT_EQ(HugeBlockCounts().InUse, before.InUse);
    free(aligned64);
    free(whileOff);
    free(nullptr);
}

// The pages of [At, At + Bytes) resident now.
std::size_t ResidentPages(const char* At, std::size_t Bytes) {
    std::vector<unsigned char> in(Bytes / 4096);
    if (mincore(const_cast<char*>(At), Bytes, in.data()) != 0) return 0;
    return static_cast<std::size_t>(
        std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

TEST_F(HugeBlocks, KeptBlocksGoBackWhenAsked) {
    const std::size_t size = 16 * Huge;
    char* a = static_cast<char*>(Ask(size));
    std::memset(a, 1, size);
    free(a);
    const std::size_t warm = engine::ResidentBytes();
    engine::GiveFreedMemoryBack();
    EXPECT_LT(engine::ResidentBytes(), warm - size / 2);
    EXPECT_EQ(HugeBlockCounts().FreeBytes, 0u);
}

// A kept block serves a smaller request, as fresh as a new block: its pages go back to the
// system, its granules past the request too.
TEST_F(HugeBlocks, ALargerKeptBlockServesASmallerRequest) {
    char* big = static_cast<char*>(Ask(8 * Huge));
    std::memset(big, 1, 8 * Huge);
    free(big);
    char* small = static_cast<char*>(Ask(3 * Huge - 100));
    EXPECT_EQ(small, big);
    EXPECT_EQ(ResidentPages(big, 8 * Huge), 0u) << "the written pages stayed";
    EXPECT_EQ(malloc_usable_size(small), 3 * Huge - 100);
    const auto c = HugeBlockCounts();
    EXPECT_EQ(c.Bytes, 3 * Huge);
    EXPECT_EQ(c.FreeBytes, 0u);
    free(small);

    // Of two that hold it, the smaller serves; one of the request's own size before a larger.
    char* four = static_cast<char*>(Ask(4 * Huge));
    char* six = static_cast<char*>(Ask(6 * Huge));
    free(six);
    free(four);
    void* first = Ask(2 * Huge);
    void* second = Ask(2 * Huge);
    EXPECT_EQ(first, four);
    EXPECT_EQ(second, six);
    free(first);
    free(second);
}

// A batch of mixed sizes: a kept block that a whole task (as many ends as run at once) neither
// took nor freed goes back at that task's end, though the most in use at once would allow it,
// while the blocks the last task used stay for the next.
TEST_F(HugeBlocks, AKeptBlockNoTaskUsedGoesBackAtATasksEnd) {
    for (int limit : {1, 2}) {
        // A large task: two blocks at once.
        char* other = static_cast<char*>(Ask(2 * Huge));
        char* pictures = static_cast<char*>(Ask(4 * Huge));
        std::memset(other, 1, 2 * Huge);
        std::memset(pictures, 1, 4 * Huge);
        free(other);
        free(pictures);
        for (int end = 0; end < limit; ++end)
            engine::ReleaseHugeBlocksUnusedFor(limit);
        EXPECT_EQ(HugeBlockCounts().FreeBytes, 6 * Huge) << "limit " << limit;
        // The next task asks for the pictures' size alone.
        char* again = static_cast<char*>(Ask(4 * Huge));
        EXPECT_EQ(again, pictures);
        free(again);
        for (int end = 0; end < limit; ++end)
            engine::ReleaseHugeBlocksUnusedFor(limit);
        EXPECT_EQ(HugeBlockCounts().FreeBytes, 4 * Huge) << "limit " << limit;
        EXPECT_EQ(ResidentPages(other, 2 * Huge), 0u) << "limit " << limit;
        engine::ReleaseKeptHugeBlocks();
    }
}

// Tasks of mixed picture sizes side by side, ending in any order: whatever is freed, the cache
// never holds, kept and handed out together, more than the most handed out at once.
TEST_F(HugeBlocks, KeptBytesNeverExceedTheMostInUse) {
    const std::size_t sizes[] = {3 * Huge / 2 + 4096, 3 * Huge + 17, Huge + 1, 5 * Huge,
                                 4 * Huge - 3,        9 * Huge};
    std::mt19937 random(73);
    std::vector<void*> held;
    std::size_t most = 0, inUse = 0;
    for (int step = 0; step < 3000; ++step) {
        if (held.size() < 24 && (held.empty() || random() % 2)) {
            const std::size_t size = sizes[random() % std::size(sizes)];
            held.push_back(Ask(size));
            ASSERT_NE(held.back(), nullptr);
            std::memset(held.back(), 1, 4096);
            inUse += (size + Huge - 1) / Huge * Huge;
            most = std::max(most, inUse);
        } else {
            const std::size_t at = random() % held.size();
            inUse -= (malloc_usable_size(held[at]) + Huge - 1) / Huge * Huge;
            free(held[at]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
        const auto c = HugeBlockCounts();
        ASSERT_LE(c.Bytes, c.MostInUseBytes) << "step " << step;
        ASSERT_LE(c.MostInUseBytes, most) << "step " << step;
        ASSERT_EQ(c.Bytes - c.FreeBytes, inUse) << "step " << step;
    }
    for (void* p : held)
        free(p);
    EXPECT_LE(HugeBlockCounts().FreeBytes, most);

    // The batch ends: nothing is kept, and the next batch counts its own most in use.
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    engine::TakeChargeOfHeap();
    engine::TBatchHeap([] { return std::size_t(0); }, engine::GiveFreedMemoryBack).BatchEnded();
    const auto after = HugeBlockCounts();
    EXPECT_EQ(after.FreeBytes, 0u);
    EXPECT_EQ(after.MostInUseBytes, 0u);
}

TEST_F(HugeBlocks, ThreadsSideBySideEachGetTheirOwnBlocks) {
    std::vector<std::thread> runs;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        runs.emplace_back([t, &wrong] {
            for (int round = 0; round < 50; ++round) {
                const std::size_t size = Huge + 4096 * (t % 3);
                auto* p = static_cast<unsigned char*>(Ask(size));
                std::memset(p, t, size);
                std::this_thread::yield();
                if (p[0] != t || p[size - 1] != t) ++wrong[t];
                free(p);
            }
        });
    for (std::thread& r : runs)
        r.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_EQ(HugeBlockCounts().InUse, 0u);
}

TEST_F(HugeBlocks, FreeingABlockTwiceStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* p = Ask(Huge);
            void* volatile again = p;
            free(p);
            free(again);
        },
        "invalid pointer");
}

// The process's address space in use now.
std::size_t MappedBytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(pages) * 4096;
}

// In a process of its own under an address-space limit of Room past what it maps, the cache
// switched on: whether a 2 GB block (a 1080p task's largest) can still be had, and the region
// leaves at least half the room to the rest of the process (exit 0), or not (exit 1 and 2).
int UnderALimit(std::size_t Room, bool Reserved) {
    const std::size_t limit = MappedBytes() + Room;
    const rlimit l{limit, limit};
    if (setrlimit(RLIMIT_AS, &l) != 0) return 3;
    if (engine::KeepHugeBlocksApart(true) != Reserved) return 2;
    const auto c = HugeBlockCounts();
    if (c.RegionBytes > Room / 2) return 2;
    void* block = Ask(8 * Huge);
    void* big = std::malloc(std::size_t(2) << 30);
    const bool ok = block && big;
    free(block);
    std::free(big);
    return ok ? 0 : 1;
}

constexpr std::size_t GB = std::size_t(1) << 30;

// Room for the whole 16 GB region and a little more: the region takes a share and leaves the
// rest; with little room it is not reserved, and the blocks come from the C library.
TEST(HugeBlocksUnderALimit, TheRegionLeavesRoomForTheRestOfTheProcess) {
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(UnderALimit(16 * GB + GB / 2, true)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(UnderALimit(4 * GB, false)), ::testing::ExitedWithCode(0), "");
}

// The encoder asks for its pictures and bitstream buffers so: in a batch of 720p tasks one after
// the other each task finds them kept from the task before, and the batch's end gives them back.
class HugeBlocksInABatch : public batchtest::BatchTest {};

// A short 720p clip with sound, whose encoder asks for huge blocks, and its settings.
const batchtest::TEncodeSpec Spec720p{"MMP4", "H264", "AAC ", 1280, 720, 25, 2000000, 96000, 44100, 2};
std::string Clip720p() {
    return media::test::GeneratedFile(
        "huge-blocks-1280x720.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=0.4", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=0.4", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// The cache's counts at each end, before the next task starts.
struct TCountedEnds : batchtest::TTaskEnds {
    std::vector<engine::THugeBlockCounts> Counts;
    int32_t OnEvent(engine::TMediaEncodeTask* task, int32_t state, int32_t position, int32_t max,
                    int32_t reserved) {
        if (state != engine::bsProgress) Counts.push_back(HugeBlockCounts());
        return OnTaskEvent(task, state, position, max, reserved);
    }
};

TEST_F(HugeBlocksInABatch, TheEncodersBlocksAreReusedTaskAfterTaskAndGoBackWhenTheBatchEnds) {
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    engine::TakeChargeOfHeap();
    const std::string clip = Clip720p();
    ASSERT_FALSE(clip.empty());
    constexpr int Tasks = 3;
    engine::TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    for (int i = 0; i < Tasks; ++i)
        batchtest::AddConversion(mgr, clip, "c" + std::to_string(i) + ".mp4", Spec720p);
    {
        engine::TMediaParallelEncodeTaskList list(&mgr);
        list.Limit = 1;
        TCountedEnds ends;
        ends.List = &list;
        list.OnTaskEvent = MakeEvent<&TCountedEnds::OnEvent>(&ends);
        list.StartNextTasks();
        batchtest::PumpUntil([&] { return list.Finished(); });
        ASSERT_EQ(ends.Counts.size(), std::size_t(Tasks));
        EXPECT_GT(ends.Counts[0].Blocks, 0u) << "the encoder's blocks went elsewhere";
        for (int i = 1; i < Tasks; ++i)
            EXPECT_EQ(ends.Counts[i].Blocks, ends.Counts[0].Blocks)
                << "task " << i << " did not reuse the blocks";
        // The window keeps the list until its end box is answered: nothing is kept meanwhile.
        const auto after = HugeBlockCounts();
        EXPECT_EQ(after.InUse, 0u);
        EXPECT_EQ(after.FreeBytes, 0u);
        for (const auto& e : ends.State)
            EXPECT_EQ(e.second, engine::bsDone);
    }
    mgr.Tasks()->Clear();
    for (int i = 0; i < Tasks; ++i) {
        const batchtest::TProbe p = batchtest::Probe(Dir + "/c" + std::to_string(i) + ".mp4");
        EXPECT_EQ(p.VideoCodec, "h264");
        EXPECT_EQ(p.Width, 1280);
        EXPECT_NEAR(p.Duration, 0.4, 0.1);
    }
}

// One task at a time, a small task after a large one runs without the large one's blocks kept
// under its own: they go back before it starts.
TEST_F(HugeBlocksInABatch, ASmallTaskAfterALargeOneStartsWithoutTheLargeOnesBlocks) {
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    engine::TakeChargeOfHeap();
    const std::string large = Clip720p();
    const std::string small = media::test::GeneratedFile(
        "huge-blocks-320x240.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-c:v",
                                    "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(large.empty());
    ASSERT_FALSE(small.empty());
    engine::TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    engine::TMediaTask* tasks[] = {
        batchtest::AddConversion(mgr, large, "s0.mp4", Spec720p),
        batchtest::AddConversion(mgr, small, "s1.mp4",
                                 {"MMP4", "H264", "AAC ", 320, 240, 25, 500000, 96000, 44100, 2})};
    // The cache's span at the large task's end, and the most it spans while the small one runs.
    struct TWatch : batchtest::TTaskEnds {
        engine::TMediaTask* Small = nullptr;
        std::size_t LargeEnd = 0, SmallMost = 0;
        int SmallProgress = 0;
        int32_t OnEvent(engine::TMediaEncodeTask* task, int32_t state, int32_t position, int32_t max,
                        int32_t reserved) {
            const std::size_t bytes = HugeBlockCounts().Bytes;
            if (task->Task != Small && state != engine::bsProgress) LargeEnd = bytes;
            if (task->Task == Small && state == engine::bsProgress) {
                ++SmallProgress;
                SmallMost = std::max(SmallMost, bytes);
            }
            return OnTaskEvent(task, state, position, max, reserved);
        }
    } watch;
    watch.Small = tasks[1];
    {
        engine::TMediaParallelEncodeTaskList list(&mgr);
        list.Limit = 1;
        watch.List = &list;
        list.OnTaskEvent = MakeEvent<&TWatch::OnEvent>(&watch);
        list.StartNextTasks();
        batchtest::PumpUntil([&] { return list.Finished(); });
    }
    for (engine::TMediaTask* t : tasks)
        EXPECT_EQ(watch.State[t], engine::bsDone);
    ASSERT_GT(watch.LargeEnd, 0u) << "the large task's blocks went elsewhere";
    ASSERT_GT(watch.SmallProgress, 0);
    EXPECT_LT(watch.SmallMost, watch.LargeEnd)
        << "the large task's blocks were still kept while the small one ran";
    mgr.Tasks()->Clear();
}
