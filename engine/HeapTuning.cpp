#include "engine/HeapTuning.h"

#include "engine/HugeBlocks.h"

#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// glibc's ceiling: pictures of every size stay in the arenas for the next task.
constexpr int LargeBlockThreshold = 32 << 20;
// Freed memory at the heap's top stays too: glibc's sliding trim handed a varying part of
// every task's codec memory back, and the next task faulted it in again.
constexpr int TopKept = 256 << 20;

// How far over the first round's mark the process may grow before the freed memory goes back:
// the check comes only at ends, and tasks running meanwhile go on growing.
constexpr double Headroom = 1.05;
// Rounds of tasks between two givings back at most.
constexpr int Rounds = 4;
// A first round that took more than this a task keeps its memory: giving back 1080p tasks'
// cached pictures made batches at a limit of 8 a fifth to two fifths slower and their peak no
// lower. What they crept into was mostly the encoder's large blocks, which now live apart
// (HugeBlocks.h); giving back the arenas' remaining creep lowered the peak no further either.
constexpr std::size_t LargeTask = std::size_t(64) << 20;

std::atomic<bool> InCharge{false};

} // namespace

void TakeChargeOfHeap() {
    const bool trimSet = std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr;
    const bool mmapSet = std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr;
    if (!trimSet) mallopt(M_TRIM_THRESHOLD, TopKept);
    if (!mmapSet) mallopt(M_MMAP_THRESHOLD, LargeBlockThreshold);
    InCharge = !trimSet && !mmapSet;
    KeepHugeBlocksApart(InCharge);
}

bool HeapInOurCharge() {
    return InCharge.load();
}

std::size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(std::max(0L, resident)) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void GiveFreedMemoryBack() {
    malloc_trim(0);
    ReleaseKeptHugeBlocks();
}

TBatchHeap::TBatchHeap(std::function<std::size_t()> Resident, std::function<void()> GiveBack)
    : FResident(std::move(Resident)), FGiveBack(std::move(GiveBack)) {}

bool TBatchHeap::TaskEnded(int Limit) {
    if (!HeapInOurCharge()) return false;
    Limit = std::max(1, Limit);
    const std::size_t now = FResident();
    if (FEnded < Limit) {
        ++FEnded;
        FMark = std::max(FMark, now);
        return false;
    }
    FSinceGiven = std::min(FSinceGiven + 1, 1 << 30);
    // One task at a time keeps to one conversion thread and its arena: nothing creeps. And
    // giving back costs the running tasks their cached pictures, so it comes at most once in a
    // few rounds.
    if (Limit == 1 || FMark / Limit > LargeTask || now <= FMark * Headroom || FSinceGiven <= Rounds * Limit)
        return false;
    FGiveBack();
    FSinceGiven = 0;
    // What the heap cannot give back (the program's own growth) is not asked for again and again.
    if (const std::size_t kept = FResident(); kept > FMark * Headroom) FMark = kept;
    return true;
}

void TBatchHeap::BatchEnded() {
    if (HeapInOurCharge()) FGiveBack();
    FEnded = 0;
    FSinceGiven = 1 << 30;
    FMark = 0;
}

} // namespace engine
