#include "engine/HeapTuning.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace engine {

namespace {

// glibc's ceiling: pictures of every size stay in the arenas for the next task.
constexpr int LargeBlockThreshold = 32 << 20;
// Freed memory at the heap's top stays too: glibc's sliding trim handed a varying part of
// every task's codec memory back, and the next task faulted it in again.
constexpr int TopKept = 256 << 20;

std::atomic<bool> InCharge{false};

} // namespace

void TakeChargeOfHeap() {
    const bool trimSet = std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr;
    const bool mmapSet = std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr;
    if (!trimSet) mallopt(M_TRIM_THRESHOLD, TopKept);
    if (!mmapSet) mallopt(M_MMAP_THRESHOLD, LargeBlockThreshold);
    InCharge = !trimSet && !mmapSet;
}

bool HeapInOurCharge() {
    return InCharge.load();
}

} // namespace engine
