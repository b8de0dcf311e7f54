#include "ProcessAhead.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace media::player {

using namespace std::chrono_literals;

TProcessAhead::TProcessAhead(size_t lanes, TProcess process, TClock clock, TSideBySide sideBySide)
    : FProcess(std::move(process)), FClock(std::move(clock)), FSideBySide(std::move(sideBySide)),
      FLanes(std::max<size_t>(lanes, 1)) {
    for (size_t lane = 0; lane < FLanes; ++lane)
        FThreads.emplace_back([this, lane] { Loop(lane); });
}

TProcessAhead::~TProcessAhead() {
    {
        std::lock_guard<std::mutex> g(FLock);
        FQuit = true;
        FCond.notify_all();
    }
    for (ff::TPooledThread& t : FThreads)
        t.Join();
}

void TProcessAhead::Put(const AVFrame* picture) {
    if (!picture || picture->pts == AV_NOPTS_VALUE) return;
    ff::TFramePtr copy(av_frame_clone(picture));
    if (!copy) return;
    std::lock_guard<std::mutex> g(FLock);
    FIn.push_back({picture->pts, std::move(copy)});
    while (FIn.size() > Depth)
        FIn.pop_front();
    FCond.notify_all();
}

bool TProcessAhead::Take(int64_t pts, ff::TFramePtr& out) {
    if (pts == AV_NOPTS_VALUE) return false;
    // Never waits: when the lanes keep up the picture of this time is done already; when they
    // do not, the newest done before it shows, and presenting goes on at the clock's pace.
    std::lock_guard<std::mutex> g(FLock);
    while (!FIn.empty() && FIn.front().Pts < pts)
        FIn.pop_front(); // their turn has passed
    ff::TFramePtr best;
    while (!FOut.empty() && FOut.front().Pts <= pts) {
        if (FOut.front().Frame) best = std::move(FOut.front().Frame);
        FOut.pop_front();
    }
    if (!best) return false;
    out = std::move(best);
    return true;
}

void TProcessAhead::Clear() {
    std::lock_guard<std::mutex> g(FLock);
    FIn.clear();
    FOut.clear();
    ++FGeneration; // the pictures in hand are dropped when done
    FCond.notify_all();
}

void TProcessAhead::SkipLate() {
    if (FIn.size() < 2 || !FClock) return;
    FLock.unlock(); // the clock takes the player's lock
    const double now = FClock();
    FLock.lock();
    if (!std::isfinite(now)) return;
    const double ready = now + FCost;
    while (FIn.size() >= 2 && static_cast<double>(FIn.front().Pts) / AV_TIME_BASE < ready)
        FIn.pop_front();
}

void TProcessAhead::Loop(size_t lane) {
    std::unique_lock<std::mutex> l(FLock);
    for (;;) {
        if (lane == 0) {
            FCond.wait(l, [&] { return FQuit || !FIn.empty(); });
        } else {
            // Whether the chain keeps pictures is known once it is built: asked again now and then.
            auto mayWork = [&] { return FQuit || (!FIn.empty() && FSideBySide && FSideBySide()); };
            if (!FCond.wait_for(l, 20ms, mayWork)) continue;
        }
        if (FQuit) return;
        SkipLate();
        if (FIn.empty()) continue;
        TItem item = std::move(FIn.front());
        FIn.pop_front();
        const uint64_t generation = FGeneration;
        l.unlock();
        const double before = FClock ? FClock() : NAN;
        ff::TFramePtr done = FProcess(lane, item.Frame.get());
        const double after = FClock ? FClock() : NAN;
        item.Frame.reset();
        l.lock();
        if (std::isfinite(before) && std::isfinite(after) && after >= before)
            FCost = FCost > 0 ? 0.8 * FCost + 0.2 * (after - before) : after - before;
        if (generation == FGeneration) {
            auto at =
                std::find_if(FOut.begin(), FOut.end(), [&](const TItem& i) { return i.Pts > item.Pts; });
            FOut.insert(at, {item.Pts, std::move(done)});
            while (FOut.size() > Depth)
                FOut.pop_front();
        }
        FCond.notify_all();
    }
}

} // namespace media::player
