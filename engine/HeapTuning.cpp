#include "engine/HeapTuning.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace engine {

namespace {

// One task at a time: its codec memory stays in the heap for the next.
constexpr int OneTaskThreshold = 32 << 20;
// Tasks side by side: a picture of a small clip is larger than this, so pictures and codec
// buffers are the system's and go back whole (at 256 KiB the peak still crept up by a sixth
// over 1,000 tasks at a limit of 8).
constexpr int SideBySideThreshold = 128 << 10;

std::atomic<bool> InCharge{false};
std::atomic<int> Current{-1};

} // namespace

void TakeChargeOfHeap() {
    // Freed memory at the heap's top stays too: glibc's sliding trim handed a varying part of
    // every task's codec memory back, and the next task faulted it in again.
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 256 << 20);
    if (std::getenv("MALLOC_MMAP_THRESHOLD_")) return;
    InCharge = true;
    Current = -1;
    SetHeapUse(THeapUse::OneTaskAtATime);
}

bool HeapInOurCharge() {
    return InCharge.load();
}

void SetHeapUse(THeapUse use) {
    if (!InCharge) return;
    const int threshold = use == THeapUse::TasksSideBySide ? SideBySideThreshold : OneTaskThreshold;
    if (Current.exchange(threshold) != threshold) mallopt(M_MMAP_THRESHOLD, threshold);
}

} // namespace engine
