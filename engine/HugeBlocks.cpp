#include "engine/HugeBlocks.h"

// A sanitizer's allocator stands in for the C library's; it must see every block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VC_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VC_SANITIZED_HEAP 1
#endif
#endif

#if defined(VC_SANITIZED_HEAP)

namespace engine {

bool KeepHugeBlocksApart(bool) {
    return false;
}

THugeBlockCounts HugeBlockCounts() {
    return {};
}

void ReleaseKeptHugeBlocks() {}

void ReleaseHugeBlocksUnusedFor(int) {}

} // namespace engine

#else

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_memalign(size_t Alignment, size_t Size);
void __libc_free(void* Block);
void* __libc_realloc(void* Block, size_t Size);
}

namespace {

// The encoder's huge-page alignment, and the region's unit.
constexpr std::size_t Granule = std::size_t(2) << 20;
// Room for a batch of 4K pictures at a limit of 8, four times over (address space only: a
// block's pages come as they are written). Past it, blocks come from the C library.
constexpr std::size_t MostRegionBytes = std::size_t(16) << 30;
constexpr std::size_t MostGranules = MostRegionBytes / Granule;
// Under an address-space limit the rest of the process keeps at least half the room left, and
// never less than this (the C library's arenas reserve 64 MB each, the threads their stacks);
// the region takes what remains, and is not reserved when that is under the least.
constexpr std::size_t SpareBytes = std::size_t(8) << 30;
constexpr std::size_t LeastRegionBytes = std::size_t(256) << 20;
constexpr int MaxBlocks = 4096;

struct TBlock {
    char* At = nullptr; // nullptr: the slot is empty
    std::size_t Size = 0;
    std::size_t Span = 0; // granules
    bool Used = false;
    std::uint64_t FreedAt = 0;   // the take count when it was freed
    std::uint64_t TouchedAt = 0; // the task ends counted when it was last taken or freed
};

pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> On{false};
std::atomic<char*> Base{nullptr};
std::atomic<char*> End{nullptr};
std::size_t Granules = 0; // the region's
TBlock Blocks[MaxBlocks];
int Owner[MostGranules]; // the block covering each granule, plus one (0: none)
std::uint64_t Takes = 0;
std::size_t InUse = 0, MostInUse = 0;      // blocks handed out
std::size_t InUseBytes = 0, KeptBytes = 0; // granules' bytes handed out and kept
std::size_t MostInUseBytes = 0;            // since the cache was last emptied
std::uint64_t Ends = 0;                    // task ends counted

struct THeld {
    THeld() { pthread_mutex_lock(&Lock); }
    ~THeld() { pthread_mutex_unlock(&Lock); }
};

bool Ours(const void* P) {
    const char* base = Base.load(std::memory_order_acquire);
    return base && P >= base && P < End.load(std::memory_order_relaxed);
}

// The slot of a block handed out at P, or -1 (called holding the lock).
int SlotOf(const void* P) {
    const std::size_t g = static_cast<std::size_t>(static_cast<const char*>(P) - Base.load()) / Granule;
    const int slot = Owner[g] - 1;
    if (slot < 0 || Blocks[slot].At != P || !Blocks[slot].Used) return -1;
    return slot;
}

// Hands granules of the region back to the system; a stray write there faults again.
void Unmap(char* At, std::size_t Span) {
    madvise(At, Span * Granule, MADV_DONTNEED);
    mprotect(At, Span * Granule, PROT_NONE);
    std::fill_n(Owner + (At - Base.load()) / Granule, Span, 0);
}

void Release(int Slot) {
    TBlock& b = Blocks[Slot];
    Unmap(b.At, b.Span);
    KeptBytes -= b.Span * Granule;
    b = TBlock{};
}

// A kept block that no request has taken for a good while goes back (a batch of another size,
// or one that ended, would otherwise keep it).
void ReleaseStale() {
    const std::uint64_t horizon = std::max<std::uint64_t>(64, 4 * MostInUse);
    for (int i = 0; i < MaxBlocks; ++i)
        if (Blocks[i].At && !Blocks[i].Used && Takes - Blocks[i].FreedAt > horizon) Release(i);
}

// The cache holds, handed out and kept together, no more than the most it handed out at once:
// the coldest kept blocks go back first.
void KeepWithinMostInUse() {
    while (InUseBytes + KeptBytes > MostInUseBytes) {
        int coldest = -1;
        for (int i = 0; i < MaxBlocks; ++i)
            if (Blocks[i].At && !Blocks[i].Used &&
                (coldest < 0 || Blocks[i].FreedAt < Blocks[coldest].FreedAt))
                coldest = i;
        if (coldest < 0) return;
        Release(coldest);
    }
}

void* Take(std::size_t Size) {
    const std::size_t span = (Size + Granule - 1) / Granule;
    if (Size == 0 || span > Granules / 4) return nullptr;
    THeld held;
    ++Takes;
    ReleaseStale();
    // The smallest kept block that holds it; of those, one of its exact size, then the one freed
    // last, whose pages are the warmest.
    int best = -1, empty = -1;
    for (int i = 0; i < MaxBlocks; ++i) {
        const TBlock& b = Blocks[i];
        if (!b.At) {
            if (empty < 0) empty = i;
            continue;
        }
        if (b.Used || b.Span < span) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const TBlock& o = Blocks[best];
        if (b.Span != o.Span) {
            if (b.Span < o.Span) best = i;
        } else if ((b.Size == Size) != (o.Size == Size)) {
            if (b.Size == Size) best = i;
        } else if (b.FreedAt > o.FreedAt) {
            best = i;
        }
    }
    if (best >= 0) {
        // A larger block serves the request: the granules past it go back to the system.
        TBlock& b = Blocks[best];
        if (b.Span > span) {
            Unmap(b.At + span * Granule, b.Span - span);
            KeptBytes -= (b.Span - span) * Granule;
            b.Span = span;
        }
        KeptBytes -= span * Granule;
        // Warm pages serve only a request of the same size (a task's pictures come back as they
        // were): pages another size left written would stay resident where it writes little, as
        // in a bitstream buffer.
        if (b.Size != Size) madvise(b.At, span * Granule, MADV_DONTNEED);
        b.Size = Size;
    } else {
        if (empty < 0) return nullptr;
        std::size_t first = 0, run = 0;
        for (std::size_t g = 0; g < Granules && run < span; ++g) {
            run = Owner[g] ? 0 : run + 1;
            if (run == 1) first = g;
        }
        if (run < span) return nullptr;
        // Only what is handed out may be touched: a stray write elsewhere in the region faults.
        if (mprotect(Base.load() + first * Granule, span * Granule, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        best = empty;
        Blocks[best] = TBlock{Base.load() + first * Granule, Size, span, false, 0};
        std::fill_n(Owner + first, span, best + 1);
    }
    Blocks[best].Used = true;
    Blocks[best].TouchedAt = Ends;
    MostInUse = std::max(MostInUse, ++InUse);
    InUseBytes += span * Granule;
    MostInUseBytes = std::max(MostInUseBytes, InUseBytes);
    KeepWithinMostInUse();
    return Blocks[best].At;
}

// Frees a block of ours: kept for the next request it can serve.
void Give(void* P) {
    THeld held;
    const int slot = SlotOf(P);
    if (slot < 0) {
        // Freed twice, or never handed out: as the C library does, stop rather than corrupt.
        static const char message[] = "free(): invalid pointer (huge block)\n";
        [[maybe_unused]] auto n = write(2, message, sizeof message - 1);
        std::abort();
    }
    TBlock& b = Blocks[slot];
    b.Used = false;
    b.FreedAt = Takes;
    b.TouchedAt = Ends;
    --InUse;
    InUseBytes -= b.Span * Granule;
    KeptBytes += b.Span * Granule;
}

std::size_t SizeOf(void* P) {
    THeld held;
    const int slot = SlotOf(P);
    return slot < 0 ? 0 : Blocks[slot].Size;
}

void Prepare() {
    pthread_mutex_lock(&Lock);
}
void Resume() {
    pthread_mutex_unlock(&Lock);
}

// The process's address space in use now (0 where it cannot be read).
std::size_t MappedBytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(std::max(0L, pages)) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The region's size: all of it, or under an address-space limit a share of the room left.
std::size_t RegionSize() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return MostRegionBytes;
    const std::size_t mapped = MappedBytes();
    const std::size_t room = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
    const std::size_t spare = std::max(SpareBytes, room / 2);
    if (room < spare + LeastRegionBytes) return 0;
    return std::min(MostRegionBytes, room - spare) / Granule * Granule;
}

} // namespace

extern "C" {

void* memalign(size_t Alignment, size_t Size) {
    if (Alignment == Granule && On.load(std::memory_order_relaxed))
        if (void* p = Take(Size)) return p;
    return __libc_memalign(Alignment, Size);
}

void free(void* Block) {
    if (Block && Ours(Block)) {
        Give(Block);
        return;
    }
    __libc_free(Block);
}

void* realloc(void* Block, size_t Size) {
    if (!Block || !Ours(Block)) return __libc_realloc(Block, Size);
    if (Size == 0) {
        free(Block);
        return nullptr;
    }
    void* moved = __libc_realloc(nullptr, Size);
    if (!moved) return nullptr;
    std::memcpy(moved, Block, std::min(Size, SizeOf(Block)));
    free(Block);
    return moved;
}

void* reallocarray(void* Block, size_t Count, size_t Size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(Count, Size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(Block, bytes);
}

size_t malloc_usable_size(void* Block) {
    if (Block && Ours(Block)) return SizeOf(Block);
    using TUsable = size_t (*)(void*);
    static TUsable next = reinterpret_cast<TUsable>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return next ? next(Block) : 0;
}

} // extern "C"

namespace engine {

bool KeepHugeBlocksApart(bool Keep) {
    if (Keep && !Base.load()) {
        THeld held;
        if (!Base.load()) {
            const std::size_t bytes = RegionSize();
            if (bytes == 0) return false;
            void* region =
                mmap(nullptr, bytes + Granule, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (region == MAP_FAILED) return false;
            char* base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(region) + Granule - 1) &
                                                 ~(Granule - 1));
            Granules = bytes / Granule;
            End.store(base + bytes);
            Base.store(base, std::memory_order_release);
            pthread_atfork(Prepare, Resume, Resume);
        }
    }
    On = Keep && Base.load();
    return On;
}

THugeBlockCounts HugeBlockCounts() {
    THugeBlockCounts c;
    if (!Base.load()) return c;
    THeld held;
    for (const TBlock& b : Blocks) {
        if (!b.At) continue;
        ++c.Blocks;
        c.Bytes += b.Span * Granule;
        if (b.Used)
            ++c.InUse;
        else
            c.FreeBytes += b.Span * Granule;
    }
    c.MostInUseBytes = MostInUseBytes;
    c.RegionBytes = Granules * Granule;
    return c;
}

void ReleaseHugeBlocksUnusedFor(int TaskEnds) {
    if (!Base.load()) return;
    THeld held;
    ++Ends;
    for (int i = 0; i < MaxBlocks; ++i)
        if (Blocks[i].At && !Blocks[i].Used &&
            Ends - Blocks[i].TouchedAt > std::uint64_t(std::max(1, TaskEnds)))
            Release(i);
}

void ReleaseKeptHugeBlocks() {
    if (!Base.load()) return;
    THeld held;
    for (int i = 0; i < MaxBlocks; ++i)
        if (Blocks[i].At && !Blocks[i].Used) Release(i);
    // What the next batch keeps is bounded by what it uses itself.
    MostInUseBytes = InUseBytes;
    MostInUse = InUse;
}

} // namespace engine

#endif
