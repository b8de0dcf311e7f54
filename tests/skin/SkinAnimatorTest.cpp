// Frame and fade animators driven by a manual clock; the worker thread's life.
#include <atomic>
#include <chrono>
#include <thread>

#include "SkinTestUtil.h"
#include "skin/SkinAnimator.h"
#include "tests/common/EventWait.h"

namespace {
std::atomic<DWORD> GNow{1000};
DWORD ManualClock() {
    return GNow.load();
}

struct TCounter {
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
};

class SkinAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { SetSkinTickSource(&ManualClock); }
    void TearDown() override {
        ShutdownSkinAnimatorThread();
        SetSkinTickSource(nullptr);
    }
};

std::unique_ptr<TSkinItemState> StripState(int Frames, int Delay) {
    auto s = std::make_unique<TSkinItemState>(nullptr, nullptr);
    s->FAnimation.FrameCount = Frames;
    s->FAnimation.FrameDelay = Delay;
    return s;
}
} // namespace

TEST_F(SkinAnimatorTest, FrameStripAdvancesByItsDelay) {
    TCounter counter;
    TSkinFrameAnimator a(nullptr, TAnimatorActive::No, MakeEvent<&TCounter::Changed>(&counter));
    auto strip = StripState(3, 100);
    a.SetState(strip.get());
    EXPECT_TRUE(a.Running());
    std::vector<int> frames;
    for (int t = 0; t < 8; ++t) {
        GNow += 60;
        a.Tick();
        frames.push_back(a.Frame());
    }
    // 60 ms ticks against a 100 ms delay: a step on every second tick.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 0, 0, 1, 1}));
    EXPECT_EQ(counter.Changes, 4) << "unregistered: every change shown at once";
    auto still = StripState(1, 100);
    a.SetState(still.get());
    EXPECT_FALSE(a.Running());
    a.SetState(nullptr);
    EXPECT_EQ(a.Frame(), 0);
    EXPECT_EQ(a.FrameCount(), 1);
}

TEST_F(SkinAnimatorTest, FadeStepsAndTheirMasterAlphas) {
    TSkinFadeAnimator f(nullptr, TAnimatorActive::No);
    f.UpdateState(true, false, false, false); // the first call only records the state
    f.UpdateState(true, true, false, false);
    ASSERT_TRUE(f.Running());
    std::vector<int> alphas{f.MasterAlpha()};
    while (f.Running()) {
        GNow += 50;
        f.Tick();
        if (f.Running()) alphas.push_back(f.MasterAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{64, 128, 191, 255}));
    f.UpdateState(true, false, false, false);
    alphas = {f.MasterAlpha()};
    while (f.Running()) {
        GNow += 50;
        f.Tick();
        if (f.Running()) alphas.push_back(f.MasterAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{26, 51, 77, 102, 128, 153, 179, 204, 230, 255}));
    f.UpdateState(true, true, false, false);
    EXPECT_TRUE(f.Running());
    f.UpdateState(true, true, true, false);
    EXPECT_FALSE(f.Running()) << "pressing stops the fade";
}

TEST_F(SkinAnimatorTest, FadePaintsOnceThenBlendsFrames) {
    TSkinFadeAnimator f(nullptr, TAnimatorActive::No);
    TTestBitmap target(10, 10);
    auto paint = [&](uint32_t rgb) {
        HDC into = nullptr;
        if (!f.BeginPaint(target.DC(), Rect(0, 0, 10, 10), into)) return false;
        HBRUSH b = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 255, rgb & 255));
        RECT r{0, 0, 10, 10};
        FillRect(into ? into : target.DC(), &r, b);
        DeleteObject(b);
        f.EndPaint(true);
        return true;
    };
    f.UpdateState(true, false, false, false);
    EXPECT_TRUE(paint(0x0000FF)) << "the normal look is painted";
    EXPECT_EQ(target.At(5, 5), 0x0000FFu);
    f.UpdateState(true, true, false, false);
    EXPECT_TRUE(paint(0xFF0000)) << "a new look is painted once";
    GNow += 50;
    f.Tick();
    EXPECT_FALSE(paint(0x00FF00)) << "during the fade the frames are blended";
    uint32_t c = target.At(5, 5);
    EXPECT_NEAR(static_cast<int>(c >> 16), 128, 3);
    EXPECT_NEAR(static_cast<int>(c & 255), 127, 3);
    f.FDisabled = true;
    HDC into = reinterpret_cast<HDC>(1);
    EXPECT_TRUE(f.BeginPaint(target.DC(), Rect(0, 0, 10, 10), into));
    EXPECT_EQ(into, nullptr) << "a disabled animator never redirects";
}

// The worker can tick an animator before its Register has marked it registered (the
// interface thread is held up right after adding it): the change is only marked there and
// shown by the interface thread's flush. Shown on the worker, a caption button's fade painted
// there and waited for its own lock, and the program's next paint of the frame hung.
TEST_F(SkinAnimatorTest, TheWorkerOnlyMarksAChangeTheInterfaceThreadShows) {
    struct TWhere {
        std::thread::id Interface = std::this_thread::get_id();
        std::atomic<int> Here{0}, Elsewhere{0};
        void Changed(TObject*) { ++(std::this_thread::get_id() == Interface ? Here : Elsewhere); }
    } where;
    const uint32_t tick = TSkinAnimatorThread::TickMs;
    TSkinAnimatorThread::TickMs = 1;
    TSkinFadeAnimator f(nullptr, TAnimatorActive::No, MakeEvent<&TWhere::Changed>(&where));
    f.UpdateState(true, false, false, false);
    f.UpdateState(true, true, false, false);
    ASSERT_TRUE(f.Running());
    ASSERT_FALSE(f.Registered());
    {
        TSkinAnimatorThread worker;
        ASSERT_TRUE(worker.Add(&f));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        while (!f.HasPendingChange() && where.Elsewhere == 0 && std::chrono::steady_clock::now() < until) {
            GNow += 50;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(where.Elsewhere, 0) << "a change shown on the worker's thread";
        EXPECT_TRUE(f.HasPendingChange());
        worker.Flush();
        worker.Remove(&f);
    }
    EXPECT_GE(where.Here, 1) << "the flush shows it";
    TSkinAnimatorThread::TickMs = tick;
}

TEST_F(SkinAnimatorTest, WorkerTicksRunningAnimatorsAndEndsWhenIdle) {
    uint32_t tick = TSkinAnimatorThread::TickMs, idle = TSkinAnimatorThread::IdleMs;
    TSkinAnimatorThread::TickMs = 5;
    TSkinAnimatorThread::IdleMs = 50;
    {
        TSkinFrameAnimator a(nullptr, TAnimatorActive::Yes);
        auto strip = StripState(2, 0);
        a.SetState(strip.get());
        ASSERT_TRUE(a.Registered());
        ASSERT_TRUE(TSkinAnimatorThread::Current());
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
        while (!a.HasPendingChange() && std::chrono::steady_clock::now() < until) {
            GNow += 10;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(a.HasPendingChange()) << "the worker ticked it";
        TSkinAnimatorThread::Current()->Flush();
        EXPECT_FALSE(a.HasPendingChange());
    }
    TSkinAnimatorThread* t = TSkinAnimatorThread::Current();
    ASSERT_TRUE(t);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kEventWaitSeconds);
    while (!t->Terminated() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(t->Terminated()) << "no animator for the idle time: the worker ends";
    TSkinFrameAnimator b(nullptr, TAnimatorActive::Yes);
    auto strip = StripState(2, 0);
    b.SetState(strip.get());
    EXPECT_NE(TSkinAnimatorThread::Current(), nullptr);
    EXPECT_FALSE(TSkinAnimatorThread::Current()->Terminated()) << "the next animator starts a new one";
    TSkinAnimatorThread::TickMs = tick;
    TSkinAnimatorThread::IdleMs = idle;
}

// A frame animator destroyed while the worker ticks: it leaves the worker's list before its
// own part is gone, so the worker never ticks a half-destroyed animator (that ended the
// program by a pure virtual call).
TEST_F(SkinAnimatorTest, AFrameAnimatorDestroyedWhileTheWorkerTicksLeavesItsListFirst) {
    const uint32_t tick = TSkinAnimatorThread::TickMs;
    TSkinAnimatorThread::TickMs = 0;
    TSkinFrameAnimator keep(nullptr, TAnimatorActive::Yes);
    auto strip = StripState(2, 0);
    keep.SetState(strip.get());
    ASSERT_TRUE(keep.Registered()) << "one animator keeps the worker ticking";
    for (int i = 0; i < 20000; ++i) {
        auto a = std::make_unique<TSkinFrameAnimator>(nullptr, TAnimatorActive::Yes);
        a->SetState(strip.get());
        ASSERT_TRUE(a->Registered());
        GNow += 10;
    }
    keep.SetState(nullptr);
    TSkinAnimatorThread::TickMs = tick;
}
