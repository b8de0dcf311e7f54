#include "ThreadBudget.h"

#include "rtl/Processors.h"

#include <algorithm>
#include <atomic>

namespace media::ff {

namespace {

constexpr int MaxCodecThreads = 16;

std::atomic<int> Runs{0};
thread_local const TRunSlot* Covering = nullptr;

} // namespace

int ThreadShare(int usable, int runs) {
    usable = std::max(1, usable);
    runs = std::max(1, runs);
    return std::clamp((usable * 3 / 2 + runs - 1) / runs, 1, MaxCodecThreads);
}

int CountedRuns() {
    return Runs.load();
}

int CodecThreads() {
    return ThreadShare(UsableProcessorCount(), CountedRuns());
}

int FrameCodecThreads() {
    return std::max(2, CodecThreads());
}

int DecoderShare(int usable, int runs) {
    usable = std::max(1, usable);
    runs = std::max(1, runs);
    return std::clamp((usable + 1 + runs - 1) / runs, 2, MaxCodecThreads);
}

int FrameDecoderThreads() {
    return DecoderShare(UsableProcessorCount(), CountedRuns());
}

int FeedingDecoderThreads(int share, int64_t sourcePixels, int64_t encodedPixels) {
    share = std::max(2, share);
    if (sourcePixels <= 0) return share;
    if (encodedPixels <= 0) encodedPixels = sourcePixels;
    const int64_t work = sourcePixels + 2 * encodedPixels;
    return static_cast<int>(std::clamp<int64_t>((share * sourcePixels + work - 1) / work, 2, share));
}

TRunSlot::TRunSlot(TRunCounting counting) {
    if (counting == TRunCounting::UnlessCovered && Covering) return;
    FCounted = true;
    ++Runs;
}

TRunSlot::~TRunSlot() {
    if (FCovering && Covering == this) Covering = nullptr;
    if (FCounted) --Runs;
}

void TRunSlot::Cover() {
    Covering = this;
    FCovering = true;
}

} // namespace media::ff
