#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Hooks.h"
#include "rtl/Processors.h"
#include "rtl/SyncObjs.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"

namespace {

std::atomic<int> GWakeCalls{0};
std::atomic<bool> GWoken{false}; // as a message loop's mark: raised by a wake, taken by a look
void CountWake() {
    ++GWakeCalls;
    GWoken = true;
}

// The gtest main thread is the interface thread; the wake hook counts its calls.
class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMainThread();
        GWakeCalls = 0;
        RtlHooks().WakeMainThread = &CountWake;
    }
    void TearDown() override {
        while (CheckSynchronize(0)) {
        }
        RtlHooks().WakeMainThread = nullptr;
    }
};

// Records what happens, and in which order, to a shared log.
struct TLog {
    std::mutex Lock;
    std::vector<std::string> Lines;
    void Add(const std::string& s) {
        std::lock_guard<std::mutex> g(Lock);
        Lines.push_back(s);
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> g(Lock);
        return Lines;
    }
};

class TRecordingThread : public TThread {
public:
    TRecordingThread(bool Suspended, TLog& Log, TSimpleEvent* Freed = nullptr)
        : TThread(Suspended), FLog(Log), FFreed(Freed) {}
    ~TRecordingThread() override {
        if (!FFreed) TerminateAndWait();
        FLog.Add(std::string("destroy finished=") + (Finished() ? "1" : "0"));
        if (FFreed) FFreed->SetEvent();
    }
    std::function<void(TRecordingThread*)> Body;

protected:
    void Execute() override {
        FLog.Add("execute");
        if (Body) Body(this);
        SetReturnValue(7);
    }
    void DoTerminate() override {
        FLog.Add(std::string("doterminate finished=") + (Finished() ? "1" : "0"));
        TThread::DoTerminate();
    }

private:
    TLog& FLog;
    TSimpleEvent* FFreed;
};

} // namespace

TEST_F(ThreadsTest, RoutineOrderDoTerminateThenFinishedThenSignal) {
    TLog log;
    auto* t = TThread::Create<TRecordingThread>(false, log);
    EXPECT_EQ(t->WaitFor(), 7);
    // WaitFor returned on the signal, which comes after Finished.
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"execute", "doterminate finished=0"}));
    EXPECT_NE(t->ThreadID(), 0u);
    EXPECT_NE(t->ThreadID(), GetCurrentThreadID());
    delete t;
    EXPECT_EQ(log.Get().back(), "destroy finished=1");
}

TEST_F(ThreadsTest, FreeOnTerminateFreesAfterFinished) {
    TLog log;
    TSimpleEvent freed;
    auto* t = new TRecordingThread(true, log, &freed);
    t->SetFreeOnTerminate(true);
    EXPECT_TRUE(t->Suspended());
    t->Start();
    ASSERT_EQ(freed.WaitFor(10000), wrSignaled);
    EXPECT_EQ(log.Get(),
              (std::vector<std::string>{"execute", "doterminate finished=0", "destroy finished=1"}));
}

TEST_F(ThreadsTest, TerminatedBeforeStartNeverExecutesButEnds) {
    TLog log;
    auto* t = new TRecordingThread(true, log);
    t->Terminate();
    t->Start();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(t->ReturnValue(), 0);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"doterminate finished=0"}));
    EXPECT_THROW(t->Start(), EThread);
    delete t;
}

TEST_F(ThreadsTest, SuspendedThreadFreedUnstartedStillEnds) {
    TLog log;
    delete new TRecordingThread(true, log);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"doterminate finished=0", "destroy finished=1"}));
}

TEST_F(ThreadsTest, ExceptionInExecuteLandsInFatalException) {
    TLog log;
    int handled = 0;
    struct THandler {
        int* Count;
        void Handle(TObject*, std::exception_ptr) { ++*Count; }
    } handler{&handled};
    ApplicationHandleException() = MakeEvent<&THandler::Handle>(&handler);
    auto* bad = new TRecordingThread(true, log);
    bad->Body = [](TRecordingThread*) { throw EListError("boom"); };
    bad->Start();
    bad->WaitFor();
    ASSERT_TRUE(bad->FatalException());
    EXPECT_EQ(ExceptionMessage(bad->FatalException()), "boom");
    EXPECT_THROW(std::rethrow_exception(bad->FatalException()), EListError);
    EXPECT_EQ(handled, 0);
    delete bad;
    ApplicationHandleException() = nullptr;
}

TEST_F(ThreadsTest, SynchronizeRunsOnInterfaceThreadThroughCheckSynchronize) {
    TLog log;
    std::atomic<uint32_t> ranOn{0};
    std::atomic<bool> done{false};
    auto* t = new TRecordingThread(true, log);
    t->Body = [&](TRecordingThread* self) {
        TThread::Synchronize(self, [&] { ranOn = GetCurrentThreadID(); });
        done = true;
    };
    t->Start();
    while (ranOn == 0)
        CheckSynchronize(1000); // wakes as soon as the call arrives
    EXPECT_EQ(ranOn.load(), GetCurrentThreadID());
    t->WaitFor();
    // The worker calls the wake hook after queueing, so the call may already have run.
    EXPECT_GE(GWakeCalls.load(), 1);
    delete t;
}

TEST_F(ThreadsTest, ExceptionInSynchronizedCallGoesBackToWorker) {
    TLog log;
    auto* t = new TRecordingThread(true, log);
    std::string caught;
    t->Body = [&](TRecordingThread* self) {
        try {
            TThread::Synchronize(self, [] { throw EConvertError("bad value"); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
    };
    t->Start();
    t->WaitFor(); // services the queue on the interface thread
    EXPECT_EQ(caught, "bad value");
    EXPECT_FALSE(t->FatalException());
    delete t;
}

TEST_F(ThreadsTest, QueueDoesNotWaitAndRunsInOrder) {
    TLog log;
    std::vector<int> order;
    TSimpleEvent queued;
    auto* t = new TRecordingThread(true, log);
    t->Body = [&](TRecordingThread* self) {
        for (int i = 0; i < 3; ++i)
            TThread::Queue(self, [&order, i] { order.push_back(i); });
        queued.SetEvent();
    };
    t->Start();
    // The worker finishes its queueing without the interface thread running anything.
    ASSERT_EQ(queued.WaitFor(10000), wrSignaled);
    EXPECT_TRUE(order.empty());
    EXPECT_GE(GWakeCalls.load(), 3);
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    t->WaitFor();
    delete t;
}

TEST_F(ThreadsTest, QueuedCallsOfAFreedThreadAreDropped) {
    TLog log;
    int ran = 0;
    TSimpleEvent queued;
    auto* t = new TRecordingThread(true, log);
    t->Body = [&](TRecordingThread* self) {
        TThread::Queue(self, [&ran] { ++ran; });
        queued.SetEvent();
    };
    t->Start();
    ASSERT_EQ(queued.WaitFor(10000), wrSignaled);
    TThread::RemoveQueuedEvents(t);
    t->WaitFor();
    delete t;
    CheckSynchronize(0);
    EXPECT_EQ(ran, 0);
}

namespace {
struct TTerminateSink {
    std::vector<uint32_t> Threads;
    TObject* Sender = nullptr;
    void Handle(TObject* S) {
        Sender = S;
        Threads.push_back(GetCurrentThreadID());
    }
};
} // namespace

TEST_F(ThreadsTest, OnTerminateRunsOnInterfaceThreadAndSynchronizeFromItRunsDirectly) {
    TLog log;
    TTerminateSink sink;
    auto* t = new TRecordingThread(true, log);
    t->OnTerminate = MakeEvent<&TTerminateSink::Handle>(&sink);
    t->Start();
    t->WaitFor();
    ASSERT_EQ(sink.Threads.size(), 1u);
    EXPECT_EQ(sink.Threads[0], GetCurrentThreadID());
    EXPECT_EQ(sink.Sender, t);
    delete t;

    bool direct = false;
    TThread::Synchronize(nullptr, [&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST_F(ThreadsTest, CheckSynchronizeOnAnotherThreadRunsNothing) {
    bool ran = false, result = true;
    std::thread worker([&] {
        TThread::Queue(nullptr, [&] { ran = true; });
        // A message loop of another thread must not take the interface thread's calls.
        result = CheckSynchronize(0);
    });
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_TRUE(ran);
}

TEST_F(ThreadsTest, ExceptionOfAQueuedCallRaisesInCheckSynchronizeAndTheRestWaits) {
    std::vector<int> ran;
    std::thread worker([&] {
        TThread::Queue(nullptr, [&] { ran.push_back(1); });
        TThread::Queue(nullptr, [] { throw EConvertError("queued failure"); });
        TThread::Queue(nullptr, [&] { ran.push_back(3); });
    });
    worker.join();
    try {
        CheckSynchronize(0);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "queued failure");
    }
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

// A call that runs a loop of its own (a message box) lets that loop run the calls queued behind
// it: a worker waiting on one of them is not held until the box closes. The loop looks at the
// queue only when woken, as a message loop does: both calls were announced before the outer
// look took them, so the call with one behind it wakes the loop again.
TEST_F(ThreadsTest, ACallThatRunsALoopLetsTheLoopRunTheCallsBehindIt) {
    std::vector<std::string> ran;
    std::thread worker([&] {
        TThread::Queue(nullptr, [&] {
            ran.push_back("box shown");
            for (int i = 0; i < 1000 && ran.back() != "behind"; ++i)
                if (GWoken.exchange(false)) CheckSynchronize(0);
            ran.push_back("box closed");
        });
        TThread::Queue(nullptr, [&] { ran.push_back("behind"); });
    });
    worker.join();
    ASSERT_TRUE(GWoken.exchange(false));
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(ran, (std::vector<std::string>{"box shown", "behind", "box closed"}));
}

TEST(Processors, CountFollowsTheAffinityMask) {
    const int all = UsableProcessorCount();
    ASSERT_GE(all, 1);
    // A thread held to one processor sees one; the mask is the thread's own, so the test's
    // other threads are untouched.
    int held = 0;
    std::thread t([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        cpu_set_t mine;
        ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &mine)) {
                CPU_SET(c, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        held = UsableProcessorCount();
    });
    t.join();
    EXPECT_EQ(held, 1);
    EXPECT_EQ(UsableProcessorCount(), all);
}
