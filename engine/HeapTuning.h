#pragma once
// How the heap hands out large blocks to the tasks of a batch. One task at a time keeps its freed
// codec memory for the next, so nothing is faulted in again task after task. Tasks side by side
// take their large blocks (pictures, codec buffers) straight from the system and give them back
// as they end: carved from the shared arenas, the blocks of tasks ending at different times left
// holes that the peak grew over, task after task.
#include <cstdint>

namespace engine {

enum class THeapUse : uint8_t { OneTaskAtATime, TasksSideBySide };

// The program takes charge of the heap's thresholds (each unless the user set it in the
// environment) and starts with one task at a time. Without this call SetHeapUse does nothing.
void TakeChargeOfHeap();
// Whether the program has taken charge (and the environment left it to it).
bool HeapInOurCharge();
// Sets the threshold for the batch starting now; no-op when unchanged or not in charge.
void SetHeapUse(THeapUse use);

} // namespace engine
