#pragma once
// Threads that spin while it lives: other work on the same processors as the measured one.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <unistd.h>

class TBurnerThreads {
public:
    explicit TBurnerThreads(int Count) {
        for (int i = 0; i < Count; ++i)
            FThreads.emplace_back([this] {
                volatile uint64_t n = 0;
                while (!FStop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~TBurnerThreads() {
        FStop = true;
        for (auto& t : FThreads)
            t.join();
    }
    TBurnerThreads(const TBurnerThreads&) = delete;
    TBurnerThreads& operator=(const TBurnerThreads&) = delete;

private:
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};

// The body of a burner process (a bench started again with "--burn"): spins until it is killed.
[[noreturn]] inline void SpinUntilKilled(int Threads) {
    TBurnerThreads burn(Threads);
    for (;;)
        pause();
}
