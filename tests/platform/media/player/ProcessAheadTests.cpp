// The output preview's processing ahead of presentation: the presenting thread never waits for
// a picture in hand, takes the newest done up to its turn, and a chain that keeps pictures
// stays in one lane.
#include "media/player/ProcessAhead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using media::player::TProcessAhead;
namespace ff = media::ff;

namespace {

ff::TFramePtr Picture(int64_t pts) {
    ff::TFramePtr f = ff::NewFrame();
    f->format = AV_PIX_FMT_GRAY8;
    f->width = f->height = 2;
    av_frame_get_buffer(f.get(), 0);
    f->pts = pts;
    return f;
}

// A processor that holds each picture until the test lets it go, and notes the lanes it ran in.
struct TGate {
    std::mutex Lock;
    std::condition_variable Cond;
    int Allowed = 0, Entered = 0, Done = 0;
    std::set<size_t> Lanes;

    ff::TFramePtr Process(size_t lane, const AVFrame* in) {
        std::unique_lock<std::mutex> l(Lock);
        ++Entered;
        Cond.notify_all();
        Cond.wait(l, [&] { return Allowed > 0; });
        --Allowed;
        ++Done;
        Lanes.insert(lane);
        Cond.notify_all();
        ff::TFramePtr out(av_frame_clone(in));
        return out;
    }
    void Let(int n) {
        std::lock_guard<std::mutex> g(Lock);
        Allowed += n;
        Cond.notify_all();
    }
    void WaitEntered(int n) {
        std::unique_lock<std::mutex> l(Lock);
        Cond.wait_for(l, std::chrono::seconds(20), [&] { return Entered >= n; });
    }
    void WaitDone(int n) {
        std::unique_lock<std::mutex> l(Lock);
        Cond.wait_for(l, std::chrono::seconds(20), [&] { return Done >= n; });
    }
};

} // namespace

TEST(ProcessAhead, TakingNeverWaitsAndGivesTheNewestDoneUpToItsTurn) {
    TGate gate;
    TProcessAhead ahead(
        2, [&gate](size_t lane, const AVFrame* f) { return gate.Process(lane, f); }, [] { return NAN; },
        [] { return false; });
    for (int64_t pts : {0, 40000, 80000})
        ahead.Put(Picture(pts).get());
    ff::TFramePtr out;
    EXPECT_FALSE(ahead.Take(0, out)) << "nothing done yet: no wait, the picture before stays";
    gate.Let(2);
    gate.WaitDone(2);
    // The lanes file a picture just after processing it: taken until the later one is there.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(out && out->pts == 40000) && std::chrono::steady_clock::now() < bound) {
        ff::TFramePtr next;
        if (ahead.Take(40000, next)) out = std::move(next);
        std::this_thread::yield();
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pts, 40000) << "the newest done up to the turn";
    EXPECT_FALSE(ahead.Take(40000, out)) << "none newer than the one taken";
    gate.Let(100);
}

TEST(ProcessAhead, ClearDropsThePicturesWaitingAndInHand) {
    TGate gate;
    TProcessAhead ahead(
        2, [&gate](size_t lane, const AVFrame* f) { return gate.Process(lane, f); }, [] { return NAN; },
        [] { return false; });
    ahead.Put(Picture(0).get());
    ahead.Put(Picture(40000).get());
    gate.WaitEntered(1); // the first in hand, the second waiting
    ahead.Clear();
    gate.Let(100);
    gate.WaitDone(1);
    ff::TFramePtr out;
    EXPECT_FALSE(ahead.Take(40000, out));
}

TEST(ProcessAhead, AChainThatKeepsPicturesStaysInOneLane) {
    TGate gate;
    {
        TProcessAhead ahead(
            2, [&gate](size_t lane, const AVFrame* f) { return gate.Process(lane, f); }, [] { return NAN; },
            [] { return false; });
        for (int i = 0; i < 8; ++i)
            ahead.Put(Picture(i * 40000).get());
        gate.Let(8);
        gate.WaitDone(8);
    }
    EXPECT_EQ(gate.Lanes, std::set<size_t>{0});
}
