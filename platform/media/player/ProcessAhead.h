#pragma once
// A view's own processor run on threads of its own, ahead of presentation: the player hands
// each picture over as it is decoded, and the view takes the processed one when that picture's
// turn comes, so the chain runs beside decoding and presenting instead of on the presenting
// thread, which only scales for display. A chain that makes each picture from its own picture
// alone runs in lanes side by side (a twin processor each), taking pictures in turn.
#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/PooledThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace media::player {

class TProcessAhead {
public:
    // Processes one picture in a lane (null: it gave none); called on that lane's thread.
    using TProcess = std::function<ff::TFramePtr(size_t lane, const AVFrame*)>;
    // The play position in seconds now (NaN when unknown): pictures whose turn will have
    // passed before they could be done are skipped.
    using TClock = std::function<double()>;
    // Whether lanes past the first may work now (the chain keeps no pictures).
    using TSideBySide = std::function<bool()>;

    TProcessAhead(size_t lanes, TProcess process, TClock clock, TSideBySide sideBySide);
    // Stops after the pictures in hand and waits for the threads.
    ~TProcessAhead();
    TProcessAhead(const TProcessAhead&) = delete;
    TProcessAhead& operator=(const TProcessAhead&) = delete;

    // A picture to process ahead (a reference is kept). When the lanes fall behind, pictures
    // they could not finish before their turn give way: a preview skips pictures rather than lag.
    void Put(const AVFrame* picture);
    // The newest processed picture up to this time stamp (the one of this time stamp when the
    // lanes keep up), without waiting; false when there is none newer than the last taken.
    bool Take(int64_t pts, ff::TFramePtr& out);
    // Forgets every picture waiting or done (the view processes one out of turn).
    void Clear();

private:
    void Loop(size_t lane);
    void SkipLate(); // under FLock

    struct TItem {
        int64_t Pts;
        ff::TFramePtr Frame;
    };
    static constexpr size_t Depth = 8;

    TProcess FProcess;
    TClock FClock;
    TSideBySide FSideBySide;
    std::mutex FLock;
    std::condition_variable FCond;
    std::deque<TItem> FIn, FOut; // FOut in time order
    const size_t FLanes;
    double FCost = 0; // play seconds one picture takes, smoothed
    uint64_t FGeneration = 0;
    bool FQuit = false;
    std::vector<ff::TPooledThread> FThreads; // last: start once the rest is ready
};

} // namespace media::player
