#pragma once
// How the heap serves the tasks of a batch, at any limit: every block, pictures and codec
// buffers included, comes from the arenas (the encoder's huge-page blocks from a cache of their
// own, HugeBlocks.h) and stays there when freed, so the next task reuses
// it instead of mapping and faulting fresh pages in (mapping the large blocks of tasks side by
// side kept the peak level but made batches at a limit of 8 two to three times slower). A
// conversion and a read-ahead never share a pooled thread, and a run ends on a thread that is
// already free for the next, so a batch keeps as many conversion threads as runs at once. Every
// thread shares one arena (unless the user sets their number), so what a task frees serves the
// next task's threads whichever they are. What the heap holds still creeps up task after task,
// at any limit: a batch gives the freed memory back when the process has grown past its first
// round of tasks.

#include <cstddef>
#include <functional>

#include "engine/HugeBlocks.h"

namespace engine {

// The program takes charge of the heap's thresholds and of how many arenas it makes, each unless
// the user set it in the environment, and (when it has both thresholds) keeps the encoder's huge
// blocks apart (HugeBlocks.h).
void TakeChargeOfHeap();
// Whether the program has taken charge of both (and the environment left them to it).
bool HeapInOurCharge();

// The bytes of this process resident in memory now (0 where it cannot be read).
std::size_t ResidentBytes();
// The arenas the C library has made so far, the main one included (its own account).
int ArenaCount();
// Hands the pages of the heap's freed blocks back to the system (glibc's trim: the free blocks of
// every arena and the top of the main one; the other arenas' tops stay), kept huge blocks too.
void GiveFreedMemoryBack();
// The same for the arenas alone: the huge blocks kept stay for the running tasks.
void GiveFreedArenaMemoryBack();
// Where the user set more arenas than one: hands back the tops of the arenas no thread holds now
// (those of ended codec threads) and of the conversions' pooled threads waiting for work, which
// the trim above leaves; a no-op unless the program set the trim threshold. How many arenas were
// swept.
int GiveIdleArenaTopsBack();

// A batch's hold on the heap. The first round (as many ends as tasks run at once) sets the mark;
// at a later end, a process resident a twentieth over the mark gives the arenas' freed memory
// back, at most once in four rounds, since the running tasks then fault their cached blocks in
// again. What stays over the headroom after giving back (the program's own growth) is the new
// mark. At every end, huge blocks no task took through the last round go back
// (ReleaseHugeBlocksUnusedFor); before the first task starts and when the batch ends,
// everything freed does, the idle arenas' tops too.
class TBatchHeap {
public:
    // How the process's resident bytes are read and the freed memory given back (the tests'
    // stand-ins; by default the process's own and the C library's trim of the arenas).
    explicit TBatchHeap(
        std::function<std::size_t()> Resident = ResidentBytes,
        std::function<void()> GiveBack = GiveFreedArenaMemoryBack,
        std::function<void()> GiveIdleTopsBack = [] { GiveIdleArenaTopsBack(); },
        std::function<void()> ReleaseKeptHuge = ReleaseKeptHugeBlocks);
    // The batch's first tasks are about to start: what the program freed before goes back (once a
    // batch), so the first round's mark counts only the tasks.
    void BatchStarting();
    // A task whose source's pictures have Pixels each is about to start, Running tasks running.
    // One task at a time, a task under half the last one's pixels takes none of the huge blocks
    // the last one left kept (its pictures are of other sizes): they go back before it starts,
    // not at its end, or its own memory comes on top of them (a list's peak came there, at the
    // small task after a large clip). Whether they went back.
    bool TaskStarting(std::size_t Pixels, int Running);
    // A task of the batch ended, with Limit tasks running at once. Whether the freed memory went
    // back.
    bool TaskEnded(int Limit);
    // The batch ended (or was given up): everything freed goes back, and the next batch sets its
    // own mark.
    void BatchEnded();

private:
    std::function<std::size_t()> FResident;
    std::function<void()> FGiveBack, FGiveIdleTopsBack, FReleaseKeptHuge;
    bool FStarted = false;
    int FEnded = 0;
    int FSinceGiven = 1 << 30; // ends since the freed memory last went back
    std::size_t FMark = 0;
    std::size_t FLastPixels = 0; // of the task started last
};

} // namespace engine
