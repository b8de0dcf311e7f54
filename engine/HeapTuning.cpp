#include "engine/HeapTuning.h"

#include "engine/HugeBlocks.h"

#include <dlfcn.h>
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace {

// glibc's ceiling: pictures of every size stay in the arenas for the next task.
constexpr int LargeBlockThreshold = 32 << 20;
// Freed memory at the heap's top stays too: glibc's sliding trim handed a varying part of
// every task's codec memory back, and the next task faulted it in again.
constexpr int TopKept = 256 << 20;
// Arenas, the main one counted. The codecs' threads come and go with every task and take a free
// arena each: memory freed in one serves no other, so a large clip whose threads drew other
// arenas than the last large clip's found its pictures' memory held apart, and one task at a
// time peaked a fifth over the defaults' in one run of three. With one arena every task reuses
// what the last freed: the peaks held at or near the defaults' run after run, and no batch was
// slower (mixed sizes at limits of 1 and 8, on six processors and on two); the codecs take their
// blocks from pools and the huge-block cache, not a block a picture.
constexpr int ArenasKept = 1;

// How far over the first round's mark the process may grow before the freed memory goes back:
// the check comes only at ends, and tasks running meanwhile go on growing.
constexpr double Headroom = 1.05;
// Rounds of tasks between two givings back at most. It holds at every limit and task size: one
// task at a time creeps too (each task's codec threads take arenas anew), and what made 1080p
// batches slower to give back, the encoder's large blocks, now lives apart and stays.
constexpr int Rounds = 4;
std::atomic<bool> InCharge{false};
std::atomic<bool> TrimInCharge{false};

// While the idle arenas are swept, a freed block of a sweeping thread hands its arena's top back
// down to this much.
constexpr int SweptTopKept = 256 << 10;
// What a sweeping thread takes and frees: a free this large makes the C library look at its
// arena's top.
constexpr std::size_t SweepBlock = 256 << 10;

// A large block taken and freed: under the low threshold, the calling thread's arena hands its
// freed top back.
void FreeALargeBlock() {
    if (void* block = std::malloc(SweepBlock)) {
        static_cast<volatile char*>(block)[0] = 0;
        std::free(block);
    }
}

// The conversions' pooled threads wait for work holding their arenas: each frees a block too.
// The media library that pools them is reached only once loaded.
int SweepPooledThreads() {
    void* lib = dlopen("libvcmediaff.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return 0;
    using TRun = int (*)(void (*)());
    int ran = 0;
    if (auto run = reinterpret_cast<TRun>(dlsym(lib, "VCRunOnWaitingPooledThreads")))
        ran = run(&FreeALargeBlock);
    dlclose(lib);
    return ran;
}

// Whether the user set the number of arenas through the C library's tunables.
bool ArenasTuned() {
    const char* t = std::getenv("GLIBC_TUNABLES");
    return t && std::strstr(t, "glibc.malloc.arena_max") != nullptr;
}

// The threads of this process now, this one included.
int LiveThreads() {
    int count = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Threads: %d", &count) == 1) break;
        std::fclose(f);
    }
    return count;
}

} // namespace

void TakeChargeOfHeap() {
    const bool trimSet = std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr;
    const bool mmapSet = std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr;
    if (!trimSet) mallopt(M_TRIM_THRESHOLD, TopKept);
    if (!mmapSet) mallopt(M_MMAP_THRESHOLD, LargeBlockThreshold);
    // Set at start, before the threads: the C library fixes its limit once it makes a ninth arena.
    if (!std::getenv("MALLOC_ARENA_MAX") && !ArenasTuned())
        mallopt(M_ARENA_MAX, ArenasKept);
    TrimInCharge = !trimSet;
    InCharge = !trimSet && !mmapSet;
    KeepHugeBlocksApart(InCharge);
}

bool HeapInOurCharge() {
    return InCharge.load();
}

int ArenaCount() {
    char* text = nullptr;
    std::size_t length = 0;
    FILE* f = open_memstream(&text, &length);
    if (!f) return 0;
    malloc_info(0, f);
    std::fclose(f);
    int count = 0;
    for (const char* p = text; p && (p = std::strstr(p, "<heap nr=")); ++p)
        ++count;
    std::free(text);
    return count;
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

int GiveIdleArenaTopsBack() {
    // The C library trims another arena's top only when one of its own threads frees a large
    // block there, and the trim keeps what the threshold says; the arenas of threads that have
    // ended are handed to the next threads made, the free ones first. So threads are made one by
    // one, each keeping its arena while the next is made, each freeing a large block under a low
    // threshold. Every other thread alive may hold an arena, so only as many are made as arenas
    // are surely free: one more would find none, and the C library would make it a new arena
    // that no sweep gives back (a session would gain one at every batch).
    if (!TrimInCharge.load()) return 0;
    const int arenas = ArenaCount();
    const int sweeps = std::min(arenas - 1, arenas - std::max(1, LiveThreads()));
    if (sweeps <= 0) return 0;
    std::mutex lock;
    std::condition_variable changed;
    int attached = 0;
    bool done = false;
    std::list<std::thread> sweepers;
    mallopt(M_TRIM_THRESHOLD, SweptTopKept);
    int swept = 0;
    for (; swept < sweeps; ++swept) {
        sweepers.emplace_back([&] {
            FreeALargeBlock();
            std::unique_lock<std::mutex> held(lock);
            ++attached;
            changed.notify_all();
            changed.wait(held, [&] { return done; });
        });
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return attached == swept + 1; });
        held.unlock();
        if (ArenaCount() > arenas) break; // a thread held more than counted
    }
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    changed.notify_all();
    for (std::thread& t : sweepers)
        t.join();
    SweepPooledThreads();
    mallopt(M_TRIM_THRESHOLD, TopKept);
    return swept;
}

TBatchHeap::TBatchHeap(std::function<std::size_t()> Resident, std::function<void()> GiveBack,
                       std::function<void()> GiveIdleTopsBack, std::function<void()> ReleaseKeptHuge)
    : FResident(std::move(Resident)), FGiveBack(std::move(GiveBack)),
      FGiveIdleTopsBack(std::move(GiveIdleTopsBack)), FReleaseKeptHuge(std::move(ReleaseKeptHuge)) {}

bool TBatchHeap::TaskStarting(std::size_t Pixels, int Running) {
    const std::size_t last = FLastPixels;
    FLastPixels = Pixels;
    // Side by side, the kept blocks may be a running task's to take again.
    if (!HeapInOurCharge() || Running > 0 || Pixels == 0 || Pixels * 2 >= last) return false;
    FReleaseKeptHuge();
    return true;
}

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

void TBatchHeap::BatchStarting() {
    if (FStarted) return;
    FStarted = true;
    // What the program freed before (reading the sources, an earlier batch) goes back, so the
    // first round's mark is the tasks' own.
    if (HeapInOurCharge()) {
        FGiveBack();
        FGiveIdleTopsBack();
    }
}

void TBatchHeap::BatchEnded() {
    FStarted = false;
    if (HeapInOurCharge()) {
        FGiveBack();
        FGiveIdleTopsBack();
        ReleaseKeptHugeBlocks();
    }
    FEnded = 0;
    FSinceGiven = 1 << 30;
    FMark = 0;
    FLastPixels = 0;
}

} // namespace engine
