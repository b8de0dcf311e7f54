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
// Rounds of tasks between two givings back at most. It holds at every limit and task size: one
// task at a time creeps too (each task's codec threads take arenas anew), and what made 1080p
// batches slower to give back, the encoder's large blocks, now lives apart and stays.
constexpr int Rounds = 4;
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
    GiveFreedArenaMemoryBack();
    ReleaseKeptHugeBlocks();
}

void GiveFreedArenaMemoryBack() {
    malloc_trim(0);
}

TBatchHeap::TBatchHeap(std::function<std::size_t()> Resident, std::function<void()> GiveBack)
    : FResident(std::move(Resident)), FGiveBack(std::move(GiveBack)) {}

bool TBatchHeap::TaskEnded(int Limit) {
    if (!HeapInOurCharge()) return false;
    Limit = std::max(1, Limit);
    // Huge blocks of a size the last task's length of ends did not ask for go back now: a batch
    // of mixed sizes would otherwise hold a large task's pictures through the small ones.
    ReleaseHugeBlocksUnusedFor(Limit);
    const std::size_t now = FResident();
    if (FEnded < Limit) {
        ++FEnded;
        FMark = std::max(FMark, now);
        return false;
    }
    FSinceGiven = std::min(FSinceGiven + 1, 1 << 30);
    // Giving back costs the running tasks their arenas' cached blocks, so it comes at most once
    // in a few rounds. The huge blocks kept stay: they are bounded by what the tasks use.
    if (now <= FMark * Headroom || FSinceGiven <= Rounds * Limit) return false;
    FGiveBack();
    FSinceGiven = 0;
    // What the heap cannot give back (the program's own growth) is not asked for again and again.
    if (const std::size_t kept = FResident(); kept > FMark * Headroom) FMark = kept;
    return true;
}

void TBatchHeap::BatchEnded() {
    if (HeapInOurCharge()) {
        FGiveBack();
        ReleaseKeptHugeBlocks();
    }
    FEnded = 0;
    FSinceGiven = 1 << 30;
    FMark = 0;
}

} // namespace engine
