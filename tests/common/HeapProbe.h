#pragma once
// What the allocator tests measure: the page faults of this process, and a task's codec thread
// that takes its picture buffers, writes them and frees them.
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace heapprobe {

// Why the program's heap settings cannot be tested here, or nothing when they can.
inline const char* HeapNotOurs() {
#if defined(__SANITIZE_ADDRESS__)
    return "the sanitizer has an allocator of its own";
#endif
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") || std::getenv("MALLOC_TRIM_THRESHOLD_"))
        return "the environment sets the thresholds";
    return nullptr;
}

inline long MinorFaults() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

inline void RunTask(std::size_t Blocks, std::size_t Size) {
    std::thread([=] {
        std::vector<char*> held;
        for (std::size_t i = 0; i < Blocks; ++i) {
            held.push_back(static_cast<char*>(std::malloc(Size)));
            std::memset(held.back(), static_cast<int>(i + 1), Size);
        }
        for (char* b : held)
            std::free(b);
    }).join();
}

// Tasks at once, each on a codec thread of its own.
inline void RunTasksSideBySide(int Tasks, std::size_t Blocks, std::size_t Size) {
    std::vector<std::thread> runs;
    for (int i = 0; i < Tasks; ++i)
        runs.emplace_back([=] { RunTask(Blocks, Size); });
    for (std::thread& t : runs)
        t.join();
}

} // namespace heapprobe
