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

} // namespace engine

#else

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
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
constexpr std::size_t RegionBytes = std::size_t(16) << 30;
constexpr std::size_t Granules = RegionBytes / Granule;
constexpr int MaxBlocks = 4096;

struct TBlock {
    char* At = nullptr; // nullptr: the slot is empty
    std::size_t Size = 0;
    std::size_t Span = 0; // granules
    bool Used = false;
    std::uint64_t FreedAt = 0; // the take count when it was freed
};

pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> On{false};
std::atomic<char*> Base{nullptr};
std::atomic<char*> End{nullptr};
TBlock Blocks[MaxBlocks];
int Owner[Granules]; // the block covering each granule, plus one (0: none)
std::uint64_t Takes = 0;
std::size_t InUse = 0, MostInUse = 0;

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

void Release(int Slot) {
    TBlock& b = Blocks[Slot];
    madvise(b.At, b.Span * Granule, MADV_DONTNEED);
    mprotect(b.At, b.Span * Granule, PROT_NONE);
    const std::size_t first = (b.At - Base.load()) / Granule;
    std::fill_n(Owner + first, b.Span, 0);
    b = TBlock{};
}

// A kept block that no request of its size has taken for a good while goes back (a batch of
// another size, or one that ended, would otherwise keep it).
void ReleaseStale() {
    const std::uint64_t horizon = std::max<std::uint64_t>(64, 4 * MostInUse);
    for (int i = 0; i < MaxBlocks; ++i)
        if (Blocks[i].At && !Blocks[i].Used && Takes - Blocks[i].FreedAt > horizon) Release(i);
}

void* Take(std::size_t Size) {
    if (Size == 0 || Size > RegionBytes / 4) return nullptr;
    THeld held;
    ++Takes;
    ReleaseStale();
    // The kept block of this size freed last: its pages are the warmest.
    int best = -1, empty = -1;
    for (int i = 0; i < MaxBlocks; ++i) {
        const TBlock& b = Blocks[i];
        if (!b.At) {
            if (empty < 0) empty = i;
        } else if (!b.Used && b.Size == Size && (best < 0 || b.FreedAt > Blocks[best].FreedAt)) {
            best = i;
        }
    }
    if (best < 0) {
        if (empty < 0) return nullptr;
        const std::size_t span = (Size + Granule - 1) / Granule;
        std::size_t first = 0, run = 0;
        for (std::size_t g = 0; g < Granules && run < span; ++g) {
            run = Owner[g] ? 0 : run + 1;
            if (run == 1) first = g;
        }
        if (run < span) return nullptr;
        // Only what is handed out may be touched: a stray write elsewhere in the region faults.
        if (mprotect(Base.load() + first * Granule, span * Granule, PROT_READ | PROT_WRITE) != 0) return nullptr;
        best = empty;
        Blocks[best] = TBlock{Base.load() + first * Granule, Size, span, false, 0};
        std::fill_n(Owner + first, span, best + 1);
    }
    Blocks[best].Used = true;
    MostInUse = std::max(MostInUse, ++InUse);
    return Blocks[best].At;
}

// Frees a block of ours: kept for the next request of its size.
void Give(void* P) {
    THeld held;
    const int slot = SlotOf(P);
    if (slot < 0) {
        // Freed twice, or never handed out: as the C library does, stop rather than corrupt.
        static const char message[] = "free(): invalid pointer (huge block)\n";
        [[maybe_unused]] auto n = write(2, message, sizeof message - 1);
        std::abort();
    }
    Blocks[slot].Used = false;
    Blocks[slot].FreedAt = Takes;
    --InUse;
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
            void* region = mmap(nullptr, RegionBytes + Granule, PROT_NONE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (region == MAP_FAILED) return false;
            char* base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(region) + Granule - 1) & ~(Granule - 1));
            End.store(base + RegionBytes);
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
        c.Bytes += b.Size;
        if (b.Used)
            ++c.InUse;
        else
            c.FreeBytes += b.Size;
    }
    return c;
}

void ReleaseKeptHugeBlocks() {
    if (!Base.load()) return;
    THeld held;
    for (int i = 0; i < MaxBlocks; ++i)
        if (Blocks[i].At && !Blocks[i].Used) Release(i);
}

} // namespace engine

#endif
