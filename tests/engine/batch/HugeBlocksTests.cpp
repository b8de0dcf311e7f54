// Blocks asked for on a huge page's alignment: kept apart and reused by exact size, everything
// else left to the C library; and the encoder's own blocks going that way through a batch.
#include "engine/HugeBlocks.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    void TearDown() override { engine::ReleaseKeptHugeBlocks(); }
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

TEST_F(HugeBlocks, KeptBlocksGoBackWhenAskedOrWhenNoRequestOfTheirSizeComes) {
    const std::size_t size = 16 * Huge;
    char* a = static_cast<char*>(Ask(size));
    std::memset(a, 1, size);
    free(a);
    const std::size_t warm = engine::ResidentBytes();
    engine::GiveFreedMemoryBack();
    EXPECT_LT(engine::ResidentBytes(), warm - size / 2);
    EXPECT_EQ(HugeBlockCounts().FreeBytes, 0u);

    // A batch of another size: the kept block of the first goes back as the new one is reused.
    char* b = static_cast<char*>(Ask(size));
    std::memset(b, 1, size);
    free(b);
    for (int i = 0; i < 1000; ++i)
        free(Ask(Huge + 1));
    const auto c = HugeBlockCounts();
    EXPECT_EQ(c.InUse, 0u);
    EXPECT_EQ(c.FreeBytes, Huge + 1);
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

// The encoder asks for its pictures and bitstream buffers so: a batch of 720p tasks one after the
// other finds them kept from the task before.
class HugeBlocksInABatch : public batchtest::BatchTest {};

TEST_F(HugeBlocksInABatch, TheEncodersBlocksAreKeptApartAndReusedTaskAfterTask) {
    if (const char* why = heapprobe::HeapNotOurs()) GTEST_SKIP() << why;
    engine::TakeChargeOfHeap();
    const std::string clip = media::test::GeneratedFile(
        "huge-blocks-1280x720.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=0.4", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=0.4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(clip.empty());
    const batchtest::TEncodeSpec spec{"MMP4", "H264", "AAC ", 1280, 720, 25, 2000000, 96000, 44100, 2};
    std::size_t afterFirst = 0;
    for (int tasks : {1, 3}) {
        engine::TMediaTaskMgr mgr;
        mgr.OutputFolder = Dir;
        const engine::TBatchTaskItem item = batchtest::MakeItem("", "", spec);
        for (int i = 0; i < tasks; ++i) {
            auto* t = new engine::TMediaBaseTask(mgr.Tasks(), new engine::TMediaTaskVideoSource(clip, 0), "c");
            t->OutputName = "c" + std::to_string(i) + ".mp4";
            std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
            mgr.Tasks()->Add(t);
        }
        ASSERT_TRUE(batchtest::ConvertAll(mgr, 1));
        mgr.Tasks()->Clear();
        const auto c = HugeBlockCounts();
        EXPECT_EQ(c.InUse, 0u);
        if (tasks == 1) {
            afterFirst = c.Blocks;
            EXPECT_GT(afterFirst, 0u) << "the encoder's blocks went elsewhere";
        } else {
            EXPECT_EQ(c.Blocks, afterFirst) << "a later task did not reuse the blocks";
        }
        for (int i = 0; i < tasks; ++i) {
            const batchtest::TProbe p = batchtest::Probe(Dir + "/c" + std::to_string(i) + ".mp4");
            EXPECT_EQ(p.VideoCodec, "h264");
            EXPECT_EQ(p.Width, 1280);
            EXPECT_NEAR(p.Duration, 0.4, 0.1);
        }
    }
    engine::ReleaseKeptHugeBlocks();
}
