// Code memory: a pipe reads memory that may be unmapped (write() answers EFAULT instead of
// faulting), /proc/self/maps gives the protections to restore after patching.
#include "skin/CodeMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace skin {

namespace {

size_t PageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

uintptr_t PageOf(uintptr_t a) {
    return a & ~(PageSize() - 1);
}

struct TProbePipe {
    int Fd[2] = {-1, -1};
    std::mutex Lock;
    TProbePipe() {
        if (pipe2(Fd, O_CLOEXEC | O_NONBLOCK) != 0) Fd[0] = Fd[1] = -1;
    }
};

TProbePipe& Probe() {
    static TProbePipe* probe = new TProbePipe; // lives for the process: hooks may run at exit
    return *probe;
}

// Protection bits of the mappings holding two addresses, -1 for one not mapped; one reading
// of the maps, which is dear with many libraries loaded.
void ProtectionsOf(const uintptr_t (&Address)[2], int (&Prot)[2]) {
    Prot[0] = Prot[1] = -1;
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f) return;
    char line[512];
    while ((Prot[0] < 0 || Prot[1] < 0) && std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3) continue;
        for (int i = 0; i < 2; ++i)
            if (Address[i] >= from && Address[i] < to)
                Prot[i] = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
                          (perms[2] == 'x' ? PROT_EXEC : 0);
    }
    std::fclose(f);
}

} // namespace

size_t ReadableBytes(const void* address, void* out, size_t size) {
    TProbePipe& p = Probe();
    if (p.Fd[0] < 0 || !address) return 0;
    std::lock_guard<std::mutex> guard(p.Lock);
    auto* dst = static_cast<uint8_t*>(out);
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    size_t done = 0;
    while (done < size) {
        size_t chunk = std::min(size - done, PageOf(at) + PageSize() - at);
        ssize_t w = write(p.Fd[1], reinterpret_cast<const void*>(at), chunk);
        if (w <= 0) break;
        ssize_t r = read(p.Fd[0], dst + done, static_cast<size_t>(w));
        if (r != w) break;
        done += static_cast<size_t>(w);
        at += static_cast<size_t>(w);
        if (static_cast<size_t>(w) < chunk) break;
    }
    return done;
}

bool WriteProtected(void* address, const void* bytes, size_t size) {
    uintptr_t from = PageOf(reinterpret_cast<uintptr_t>(address));
    uintptr_t to = PageOf(reinterpret_cast<uintptr_t>(address) + size - 1) + PageSize();
    // Every page keeps its own protection; all must be mapped.
    int prot[2];
    ProtectionsOf({from, to - PageSize()}, prot);
    if (prot[0] < 0 || prot[1] < 0) return false;
    for (uintptr_t page = from, i = 0; page < to; page += PageSize(), ++i) {
        if (mprotect(reinterpret_cast<void*>(page), PageSize(),
                     prot[i ? 1 : 0] | PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
            for (uintptr_t back = from, j = 0; back < page; back += PageSize(), ++j)
                mprotect(reinterpret_cast<void*>(back), PageSize(), prot[j ? 1 : 0]);
            return false;
        }
    }
    std::memcpy(address, bytes, size);
    __builtin___clear_cache(static_cast<char*>(address), static_cast<char*>(address) + size);
    for (uintptr_t page = from, i = 0; page < to; page += PageSize(), ++i)
        mprotect(reinterpret_cast<void*>(page), PageSize(), prot[i ? 1 : 0]);
    return true;
}

void* AllocateCodeNear(const void* near, size_t size) {
    const intptr_t limit = intptr_t(1) << 30;
    uintptr_t centre = PageOf(reinterpret_cast<uintptr_t>(near));
    size_t length = (size + PageSize() - 1) & ~(PageSize() - 1);
    for (intptr_t step = 1 << 16; step < limit; step += 1 << 20) {
        for (intptr_t sign : {1, -1}) {
            uintptr_t hint = centre + static_cast<uintptr_t>(sign * step);
            void* p = mmap(reinterpret_cast<void*>(hint), length, PROT_READ | PROT_WRITE | PROT_EXEC,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) continue;
            intptr_t distance = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(p) - centre);
            if (distance < limit && distance > -limit) return p;
            munmap(p, length);
        }
    }
    return nullptr;
}

void FreeCode(void* block, size_t size) {
    size_t length = (size + PageSize() - 1) & ~(PageSize() - 1);
    if (block) munmap(block, length);
}

} // namespace skin
