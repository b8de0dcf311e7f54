#pragma once
// Blocks asked for on a huge page's alignment. The H.264 encoder asks so for every block of
// about 2 MB or more (its pictures, and bitstream buffers sized for the worst case that a task
// mostly leaves unwritten). In the C library's arenas a freed bitstream buffer's untouched pages
// went on to serve blocks that are written, so with tasks side by side the process grew, task
// after task, toward all that was ever allocated at once. Here such blocks live apart, in a
// region of their own, and a freed one is kept for the next request it can hold: one of its
// exact size first, so a task's pictures come back warm and its bitstream buffers stay
// untouched; else the smallest larger one, its pages given back (past the request, its granules
// too), so a request of another size finds it as fresh as a new block.
// What is kept and handed out together stays within the most handed out at once since the cache
// was last emptied: with sizes mixed the coldest kept blocks go back first, and at a task's end
// so does a block that a whole task neither took nor freed (one task at a time, the blocks of a
// 1080p task otherwise stayed resident through the smaller tasks after it, whose pictures come
// from the arenas, and the batch peaked a fifth over the C library's defaults). Under an
// address-space limit the region takes a share of the room left, or is not reserved at all.
//
// The cache stands in for memalign, free and their kin for the whole process (the encoder takes
// no allocator of its own); every other block passes straight to the C library. It works only
// once switched on, and not at all in a sanitized build, whose allocator stands in.

#include <cstddef>

namespace engine {

// Switches the cache on (where the region can be reserved) or off for blocks asked for from now
// on; blocks already handed out are freed where they came from either way. Whether it is on.
bool KeepHugeBlocksApart(bool On);

// Bytes count whole granules of the region (2 MB each).
struct THugeBlockCounts {
    std::size_t Blocks = 0;         // handed out and kept, together
    std::size_t InUse = 0;          // of those, handed out
    std::size_t Bytes = 0;          // the span of all of them
    std::size_t FreeBytes = 0;      // the span of those kept for reuse
    std::size_t MostInUseBytes = 0; // the most handed out at once since the cache was emptied
    std::size_t RegionBytes = 0;    // the region reserved (0: none)
};
THugeBlockCounts HugeBlockCounts();

// Hands the pages of every kept block back to the system and counts the most in use anew (a
// batch ended).
void ReleaseKeptHugeBlocks();

// A task of a batch ended: kept blocks that no request took or freed through the last TaskEnds
// ends (a task's length: as many as run at once) go back.
void ReleaseHugeBlocksUnusedFor(int TaskEnds);

} // namespace engine
