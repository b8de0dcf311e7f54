#pragma once
// Pulls the pictures of a video stage on a thread of its own, a few ahead of the consumer, so
// decoding and filtering run beside encoding instead of taking turns with it.
#include "PooledThread.h"
#include "Stages.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace media::ff {

class TFramePrefetch {
public:
    // The stage is pulled only by this object until it is destroyed.
    TFramePrefetch(TVideoStage& stage, size_t depth);
    // Stops pulling (after the picture in hand) and waits for the thread.
    ~TFramePrefetch();
    TFramePrefetch(const TFramePrefetch&) = delete;
    TFramePrefetch& operator=(const TFramePrefetch&) = delete;

    // The next picture, in the stage's order; false at the stage's end.
    bool Next(TFramePtr& frame);

private:
    void Loop();

    TVideoStage& FStage;
    const size_t FDepth;
    std::mutex FLock;
    std::condition_variable FCond;
    std::deque<TFramePtr> FQueue;
    bool FEnded = false, FQuit = false;
    TPooledThread FThread; // last: starts once the rest is ready
};

} // namespace media::ff
