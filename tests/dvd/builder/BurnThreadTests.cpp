// The burn thread: one job at a time on one worker, callbacks and progress on the interface
// thread, cancels, freeing queued and running tasks, and a job that raises.
#include "dvd/ThreadedBurn.h"
#include "rtl/SysUtils.h"
#include "tests/dvd/builder/BuilderTestUtil.h"

#include <atomic>
#include <thread>

using namespace dvd;
using namespace dvdtest;

namespace {

// A job of the test's own: Job runs on the worker and may call the burner callback.
class TFakeTask : public TBurnTask {
public:
    std::function<void(TFakeTask&)> Job;
    std::atomic<bool> Ran{false};
    std::thread::id Worker;
    ~TFakeTask() override { StopAndWait(); }
    void Execute() override {
        Ran = true;
        Worker = std::this_thread::get_id();
        if (Job) Job(*this);
    }
    int32_t Call(int32_t msg, void* p1, void* p2) { return BurnerCallback(Burner, msg, p1, p2); }
    void Progress(int64_t total, int64_t done) { Call(qmProgress, &total, &done); }
};

struct TLog : TObject {
    std::vector<std::string> Lines;
    void Done(TBurnTask* t, int32_t code) { Lines.push_back(Name(t) + " done " + std::to_string(code)); }
    void Progress(TBurnTask* t, int32_t pos, int32_t max) {
        Lines.push_back(Name(t) + " " + std::to_string(pos) + "/" + std::to_string(max));
    }
    void Message(TBurnTask* t, int32_t msg, void*, void*) {
        Lines.push_back(Name(t) + " msg " + std::to_string(msg));
    }
    std::string Name(TBurnTask* t) { return Names.count(t) ? Names[t] : "?"; }
    void Watch(TBurnTask* t, const std::string& name, bool messages = false) {
        Names[t] = name;
        t->OnDone = MakeEvent<&TLog::Done>(this);
        t->OnProgress = MakeEvent<&TLog::Progress>(this);
        if (messages) t->OnMessage = MakeEvent<&TLog::Message>(this);
    }
    bool Has(const std::string& line) const {
        return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
    }
    std::map<TBurnTask*, std::string> Names;
};

class BurnThreadTest : public DvdTest {
protected:
    void TearDown() override {
        PumpUntil([] { return BurnThread == nullptr; });
        DvdTest::TearDown();
    }
};

TEST(BurnProgress, PositionOutOfTenThousandRoundsHalvesToEven) {
    struct {
        int64_t Total, Done;
        int32_t Position;
    } cases[] = {{8, 5, 6250},  {3, 1, 3333}, {3, 2, 6667}, {20000, 1, 0},
                 {20000, 3, 2}, {0, 5, 0},    {7, 7, 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(TBurnTask::ProgressPosition(c.Total, c.Done), c.Position) << c.Done << "/" << c.Total;
}

TEST_F(BurnThreadTest, JobsRunOneAfterAnotherOnOneWorkerWithMessagesProgressAndDone) {
    TLog log;
    TFakeTask a, b;
    a.Job = [](TFakeTask& t) {
        t.Progress(8, 5);
        t.ResultCode = 0;
    };
    b.Job = [](TFakeTask& t) { t.ResultCode = 6; };
    log.Watch(&a, "a", true);
    log.Watch(&b, "b");
    QueueBurnTask(&a);
    QueueBurnTask(&b);
    ASSERT_TRUE(PumpUntil([&] { return log.Has("b done 6"); }));
    std::vector<std::string> want = {"a msg 12", "a 6250/10000", "a 10000/10000", "a done 0", "b done 6"};
    EXPECT_EQ(log.Lines, want);
    EXPECT_EQ(a.Worker, b.Worker);
    EXPECT_FALSE(a.Running);
}

TEST_F(BurnThreadTest, ATaskQueuedFromOnDoneRunsOnTheSameWorker) {
    TFakeTask a, b;
    struct TChain : TObject {
        TBurnTask* Next = nullptr;
        void Done(TBurnTask*, int32_t) { QueueBurnTask(Next); }
    } chain;
    chain.Next = &b;
    a.OnDone = MakeEvent<&TChain::Done>(&chain);
    QueueBurnTask(&a);
    ASSERT_TRUE(PumpUntil([&] { return b.Ran && !b.Running; }));
    EXPECT_EQ(a.Worker, b.Worker);
}

TEST_F(BurnThreadTest, AnIdleWorkerEndsAndTheNextTaskStartsAFreshOne) {
    TFakeTask a;
    QueueBurnTask(&a);
    ASSERT_TRUE(PumpUntil([&] { return a.Ran && !a.Running; }));
    ASSERT_TRUE(PumpUntil([] { return BurnThread == nullptr; }));
    TFakeTask b;
    QueueBurnTask(&b);
    EXPECT_NE(BurnThread, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return b.Ran && !b.Running; }));
}

TEST_F(BurnThreadTest, FreeingAQueuedTaskRemovesItAndItNeverRuns) {
    std::atomic<bool> release{false};
    TFakeTask a;
    a.Job = [&](TFakeTask&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    TLog log;
    QueueBurnTask(&a);
    auto* b = new TFakeTask;
    log.Watch(b, "b");
    QueueBurnTask(b);
    ASSERT_TRUE(PumpUntil([&] { return a.Running.load(); }));
    delete b; // still waiting in the queue
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return !a.Running; }));
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(BurnThreadTest, FreeingARunningTaskCancelsItWaitsAndStillReportsDone) {
    TLog log;
    std::atomic<int32_t> seen{0};
    auto* t = new TFakeTask;
    t->Job = [&](TFakeTask& self) {
        // The library's poll: it stops once asked to.
        for (int i = 0; i < 6000; ++i) {
            int32_t flag = 0;
            self.Call(qmPoll, &flag, nullptr);
            if (flag == -1) {
                seen = -1;
                self.ResultCode = qbCancelled;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    log.Watch(t, "t");
    QueueBurnTask(t);
    ASSERT_TRUE(PumpUntil([&] { return t->Running.load(); }));
    delete t;
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"t done 7"});
}

TEST_F(BurnThreadTest, AfterACancelReleasedTheWorkerTheNextJobWaitsForTheRunningOne) {
    std::atomic<bool> release{false}, aRunning{false}, overlap{false};
    TFakeTask a, b;
    a.Job = [&](TFakeTask&) {
        aRunning = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        aRunning = false;
    };
    b.Job = [&](TFakeTask&) { overlap = aRunning.load(); };
    QueueBurnTask(&a);
    ASSERT_TRUE(PumpUntil([&] { return aRunning.load(); }));
    CancelBurnTask(&a); // nothing else waits: the worker is let go
    EXPECT_EQ(BurnThread, nullptr);
    QueueBurnTask(&b); // a fresh worker
    PumpUntil([&] { return b.Ran.load(); }, 1);
    EXPECT_FALSE(b.Ran);
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return b.Ran && !b.Running; }));
    EXPECT_FALSE(overlap);
}

TEST_F(BurnThreadTest, AJobThatRaisesGoesToTheExceptionHandlerWithoutDone) {
    struct THandler : TObject {
        std::string Text;
        TObject* Sender = nullptr;
        void Handle(TObject* s, std::exception_ptr e) {
            Sender = s;
            Text = ExceptionMessage(e);
        }
    } handler;
    TExceptionEvent saved = ApplicationHandleException();
    ApplicationHandleException() = MakeEvent<&THandler::Handle>(&handler);
    TLog log;
    auto* t = new TFakeTask;
    t->Job = [](TFakeTask&) { throw Exception("the drive went away"); };
    log.Watch(t, "t");
    QueueBurnTask(t);
    ASSERT_TRUE(PumpUntil([&] { return !handler.Text.empty(); }));
    EXPECT_EQ(handler.Text, "the drive went away");
    EXPECT_EQ(handler.Sender, t);
    EXPECT_FALSE(t->Running);
    delete t; // returns: the task no longer counts as running
    EXPECT_TRUE(log.Lines.empty());
    ApplicationHandleException() = saved;
}

TEST_F(BurnThreadTest, AnEraseSendsNoProgressOnlyDone) {
    TLog log;
    std::string disc = Dir + "/disc.iso";
    TBurnEraseDisc erase("stdio:" + disc);
    log.Watch(&erase, "erase");
    QueueBurnTask(&erase);
    ASSERT_TRUE(PumpUntil([&] { return !log.Lines.empty(); }));
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].rfind("erase done ", 0), 0u);
}

} // namespace
