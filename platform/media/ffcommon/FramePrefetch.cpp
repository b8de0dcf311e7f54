#include "FramePrefetch.h"

namespace media::ff {

TFramePrefetch::TFramePrefetch(TVideoStage& stage, size_t depth)
    : FStage(stage), FDepth(depth > 0 ? depth : 1), FThread([this] { Loop(); }, TPoolKind::ReadAhead) {}

TFramePrefetch::~TFramePrefetch() {
    {
        std::lock_guard<std::mutex> g(FLock);
        FQuit = true;
    }
    FCond.notify_all();
    FThread.Join();
}

void TFramePrefetch::Loop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> l(FLock);
            FCond.wait(l, [&] { return FQuit || FQueue.size() < FDepth; });
            if (FQuit) return;
        }
        TFramePtr frame;
        bool ok = FStage.NextFrame(frame);
        std::lock_guard<std::mutex> g(FLock);
        if (ok) {
            FQueue.push_back(std::move(frame));
        } else {
            FEnded = true;
        }
        FCond.notify_all();
        if (!ok) return;
    }
}

bool TFramePrefetch::Next(TFramePtr& frame) {
    std::unique_lock<std::mutex> l(FLock);
    FCond.wait(l, [&] { return !FQueue.empty() || FEnded; });
    if (FQueue.empty()) return false;
    frame = std::move(FQueue.front());
    FQueue.pop_front();
    FCond.notify_all();
    return true;
}

} // namespace media::ff
