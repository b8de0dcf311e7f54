#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FSClasses.h"
#include "foundation/WideFileUtils.h"
#include "rtl/Hooks.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

// ---- TFSThread -------------------------------------------------------------------------------

namespace {
struct TTerminateRecorder {
    std::vector<std::string> Log;
    bool Raise = false;
    void OnTerminate(TObject*) {
        Log.push_back("onterminate");
        if (Raise) throw EConvertError("from OnTerminate");
    }
    void OnException(TObject*, std::exception_ptr e) {
        Log.push_back("handled " + ExceptionMessage(e));
        HandledOn = GetCurrentThreadID();
    }
    uint32_t HandledOn = 0;
};

class TWorker : public TFSThread {
public:
    TWorker(bool Suspended, bool Fail) : TFSThread(Suspended), FFail(Fail) {}
    ~TWorker() override { TerminateAndWait(); }
    bool Executed = false;

protected:
    void Execute() override {
        Executed = true;
        if (FFail) throw EAbort("worker failed");
    }

private:
    bool FFail;
};
} // namespace

TEST(FSThreadTest, OnTerminateExceptionGoesToTheApplicationHandler) {
    InitMainThread();
    TTerminateRecorder rec;
    rec.Raise = true;
    ApplicationHandleException() = MakeEvent<&TTerminateRecorder::OnException>(&rec);
    auto* t = new TWorker(true, false);
    t->OnTerminate = MakeEvent<&TTerminateRecorder::OnTerminate>(&rec);
    t->Start();
    t->WaitFor(); // services the synchronized OnTerminate
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"onterminate", "handled from OnTerminate"}));
    EXPECT_EQ(rec.HandledOn, GetCurrentThreadID()); // the interface thread
    delete t;

    // Without a handler the exception is swallowed and the thread still finishes.
    ApplicationHandleException() = nullptr;
    rec.Log.clear();
    t = new TWorker(true, false);
    t->OnTerminate = MakeEvent<&TTerminateRecorder::OnTerminate>(&rec);
    t->Start();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"onterminate"}));
    delete t;
}

TEST(FSThreadTest, ExecuteExceptionStaysInFatalExceptionAndTerminatedBeforeStart) {
    InitMainThread();
    TTerminateRecorder rec;
    ApplicationHandleException() = MakeEvent<&TTerminateRecorder::OnException>(&rec);
    auto* t = TThread::Create<TWorker>(false, true);
    t->WaitFor();
    EXPECT_EQ(ExceptionMessage(t->FatalException()), "worker failed");
    EXPECT_TRUE(rec.Log.empty()); // not the application's business
    delete t;

    t = new TWorker(true, false);
    t->OnTerminate = MakeEvent<&TTerminateRecorder::OnTerminate>(&rec);
    t->Terminate();
    t->Start();
    t->WaitFor();
    EXPECT_FALSE(t->Executed);
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"onterminate"}));
    delete t;
    ApplicationHandleException() = nullptr;
}

// ---- TThreadedQueue --------------------------------------------------------------------------

TEST(ThreadedQueueTest, FifoOrderAndRemove) {
    TThreadedQueue q;
    int a, b, c;
    q.Push(&a);
    q.Push(&b);
    q.Push(&c);
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(q.Peek(), &a);
    EXPECT_TRUE(q.Exists(&b));
    EXPECT_EQ(q.Remove(&b), 1); // the list holds c, b, a
    EXPECT_EQ(q.Remove(&b), -1);
    EXPECT_FALSE(q.Exists(&b));
    EXPECT_EQ(q.Pop(), &a);
    EXPECT_EQ(q.Pop(), &c);
    try {
        q.Pop();
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
    }
    EXPECT_THROW(q.Peek(), EListError);
    // The failed operation left the lock: another thread can take it.
    std::thread other([&] { q.Push(&a); });
    other.join();
    TList* l = q.LockList();
    EXPECT_EQ(l->Count(), 1);
    q.UnlockList();
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
}

TEST(ThreadedQueueTest, ManyProducersOneConsumer) {
    TThreadedQueue q;
    constexpr int PerThread = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&q, t] {
            for (int i = 0; i < PerThread; ++i)
                q.Push(reinterpret_cast<void*>(static_cast<intptr_t>(t * PerThread + i + 1)));
        });
    std::map<int, int> lastOf; // per producer, values must come out rising
    int taken = 0;
    while (taken < 4 * PerThread) {
        if (q.Count() == 0) {
            std::this_thread::yield();
            continue;
        }
        auto v = static_cast<int>(reinterpret_cast<intptr_t>(q.Pop())) - 1;
        int producer = v / PerThread;
        EXPECT_GT(v, lastOf.count(producer) ? lastOf[producer] : -1);
        lastOf[producer] = v;
        ++taken;
    }
    for (auto& p : producers)
        p.join();
}

// ---- TFSObjectList ---------------------------------------------------------------------------

namespace {
struct TTracked : TObject {
    explicit TTracked(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
    ~TTracked() override { Log.push_back("free " + Name); }
    std::vector<std::string>& Log;
    std::string Name;
};
struct TNotifySink {
    std::vector<std::string>* Log;
    void Notify(void* Ptr, TListNotification Action) {
        static const char* names[] = {"added", "extracted", "deleted"};
        Log->push_back(std::string(names[Action]) + " " + static_cast<TTracked*>(Ptr)->Name);
    }
};
} // namespace

TEST(FSObjectListTest, OwnershipAndNotifications) {
    std::vector<std::string> log;
    TNotifySink sink{&log};
    {
        TFSObjectList list;
        EXPECT_TRUE(list.OwnsObjects());
        list.OnNotify = MakeEvent<&TNotifySink::Notify>(&sink);
        auto* a = new TTracked(log, "a");
        auto* b = new TTracked(log, "b");
        auto* c = new TTracked(log, "c");
        list.Add(a);
        list.Add(b);
        list.Add(c);
        EXPECT_EQ(list.IndexOf(b), 1);
        EXPECT_EQ(list.GetItem(2), c);
        EXPECT_EQ(list.Extract(b), b); // never freed
        EXPECT_EQ(list.Remove(a), 0);  // freed after the event saw it
        EXPECT_EQ(log, (std::vector<std::string>{"added a", "added b", "added c", "extracted b", "deleted a",
                                                 "free a"}));
        log.clear();
        delete b;
    } // the list's end frees c
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "deleted c", "free c"}));

    log.clear();
    TTracked x(log, "x");
    {
        TFSObjectList notOwning(TObjectList::DoesNotOwn);
        notOwning.Add(&x);
        notOwning.Delete(0);
        notOwning.Add(&x);
    }
    EXPECT_TRUE(log.empty());
}

// ---- TFSEventList ----------------------------------------------------------------------------

namespace {
struct TListener {
    int Calls = 0;
    void Changed(TObject*) { ++Calls; }
    void Other(TObject*) {}
};
} // namespace

TEST(FSEventListTest, DuplicatesAndIdentity) {
    TListener one, two;
    TFSEventList list;
    TNotifyEvent a = MakeEvent<&TListener::Changed>(&one);
    TNotifyEvent b = MakeEvent<&TListener::Changed>(&two); // same code, other object
    TNotifyEvent c = MakeEvent<&TListener::Other>(&one);   // same object, other code
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.Add(c), 2);
    EXPECT_EQ(list.Add(MakeEvent<&TListener::Changed>(&one)), 0); // equal: the first index again
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.Remove(b), 1);
    EXPECT_EQ(list.Remove(b), -1); // absent: nothing happens
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(c), 1); // later entries moved down
    list.Item<void(TObject*)>(0)(nullptr);
    EXPECT_EQ(one.Calls, 1);
    try {
        list.Delete(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    try {
        list.SetCapacity(1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List capacity out of bounds (1)");
    }
    EXPECT_THROW(list.SetCapacity(TFSEventList::MaxListSize + 1), EListError);
}

TEST(FSEventListTest, CapacityGrowth) {
    std::vector<TListener> objects(95);
    TFSEventList list;
    std::vector<int32_t> capacities{list.Capacity()};
    for (TListener& o : objects) {
        list.Add(MakeEvent<&TListener::Changed>(&o));
        if (list.Capacity() != capacities.back()) capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{0, 4, 8, 12, 28, 44, 60, 76, 95}));
}

// ---- TIdentList ------------------------------------------------------------------------------

namespace {
struct TChangeCounter {
    int Count = 0;
    TObject* Sender = nullptr;
    void Changed(TObject* S) {
        ++Count;
        Sender = S;
    }
};
} // namespace

TEST(IdentListTest, UnsortedInsertionOrder) {
    TIdentList list;
    TChangeCounter changes;
    list.OnChange = MakeEvent<&TChangeCounter::Changed>(&changes);
    EXPECT_EQ(list.Add(5, 50), 0);
    EXPECT_EQ(list.Add(1, 0), 1);
    EXPECT_EQ(list.Add(5, 51), 2); // unsorted lists keep every pair
    EXPECT_EQ(changes.Count, 3);
    EXPECT_EQ(changes.Sender, &list);
    EXPECT_EQ(list.ValueOf(5), 50); // the first entry with the key
    EXPECT_EQ(list.ValueOf(1), 0);
    EXPECT_EQ(list.ValueOf(9), 0); // absent reads like a stored 0
    EXPECT_EQ(list.IndexOf(9), -1);
    EXPECT_EQ(list.Keys(1), 1);
    EXPECT_EQ(list.Values(2), 51);
    EXPECT_THROW(list.Keys(3), EListError);
    EXPECT_THROW(list.Values(-1), EListError);
    EXPECT_EQ(list.Capacity(), 4);
}

TEST(IdentListTest, SortedWithDuplicateRules) {
    struct TCase {
        TDuplicates Dup;
        int32_t SecondIndex;
        int32_t Count;
    };
    for (TCase c : {TCase{TDuplicates::dupIgnore, 1, 3}, TCase{TDuplicates::dupAccept, 1, 4}}) {
        TIdentList list;
        list.SetSorted(true);
        list.SetDuplicates(c.Dup);
        list.Add(30, 3);
        list.Add(10, 1);
        list.Add(20, 2);
        EXPECT_EQ(list.Add(20, 99), c.SecondIndex);
        EXPECT_EQ(list.Count(), c.Count);
        EXPECT_EQ(list.Keys(0), 10);
        EXPECT_EQ(list.Keys(c.Count - 1), 30);
        int32_t index;
        EXPECT_TRUE(list.Find(20, index));
        EXPECT_EQ(index, 1); // the first of equal entries
        EXPECT_FALSE(list.Find(25, index));
        EXPECT_EQ(index, c.Count - 1); // where it would go
        EXPECT_EQ(list.IndexOf(30), c.Count - 1);
    }
    TIdentList strict;
    strict.SetSorted(true);
    strict.SetDuplicates(TDuplicates::dupError);
    strict.Add(1, 1);
    try {
        strict.Add(1, 2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    TIdentList late;
    late.Add(3, 0);
    late.Add(1, 0);
    late.SetSorted(true);
    EXPECT_EQ(late.Keys(0), 1);
}

// ---- TWndLessTimer ---------------------------------------------------------------------------

namespace {
// A timer core of our own: remembers the armed timers and fires them on request.
struct TFakeTimers {
    struct TArmed {
        uint32_t Interval;
        TTimerProc Proc;
        void* Data;
    };
    std::map<uint32_t, TArmed> Armed;
    uint32_t NextId = 1;
    bool Fail = false;
    int Kills = 0;
};
TFakeTimers* GTimers = nullptr;

uint32_t FakeSetTimer(uint32_t interval, TTimerProc proc, void* data) {
    if (GTimers->Fail) return 0;
    uint32_t id = GTimers->NextId++;
    GTimers->Armed[id] = {interval, proc, data};
    return id;
}
void FakeKillTimer(uint32_t id) {
    ++GTimers->Kills;
    GTimers->Armed.erase(id);
}

class WndLessTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTimers = &FTimers;
        FSaved = RtlHooks();
        RtlHooks().SetTimer = &FakeSetTimer;
        RtlHooks().KillTimer = &FakeKillTimer;
    }
    void TearDown() override {
        RtlHooks() = FSaved;
        GTimers = nullptr;
    }
    void FireAll() {
        auto armed = FTimers.Armed;
        for (auto& [id, a] : armed)
            a.Proc(a.Data, id);
    }
    TFakeTimers FTimers;
    TRtlHooks FSaved;
};

struct TTicks {
    int Count = 0;
    TObject* Sender = nullptr;
    void Tick(TObject* S) {
        ++Count;
        Sender = S;
    }
};
} // namespace

TEST_F(WndLessTimerTest, ArmedOnlyWithIntervalEnabledAndHandler) {
    TTicks ticks;
    auto* timer = new TFSTimer(nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
    EXPECT_FALSE(timer->Armed()); // no handler yet
    EXPECT_TRUE(FTimers.Armed.empty());

    timer->SetOnTimer(MakeEvent<&TTicks::Tick>(&ticks));
    ASSERT_EQ(FTimers.Armed.size(), 1u);
    EXPECT_EQ(FTimers.Armed.begin()->second.Interval, 1000u);
    FireAll();
    EXPECT_EQ(ticks.Count, 1);
    EXPECT_EQ(ticks.Sender, timer);

    timer->SetInterval(250); // re-armed with the new interval
    ASSERT_EQ(FTimers.Armed.size(), 1u);
    EXPECT_EQ(FTimers.Armed.begin()->second.Interval, 250u);
    int kills = FTimers.Kills;
    timer->SetInterval(250); // no change, nothing happens
    EXPECT_EQ(FTimers.Kills, kills);

    timer->SetEnabled(false);
    EXPECT_TRUE(FTimers.Armed.empty());
    FireAll();
    EXPECT_EQ(ticks.Count, 1);

    timer->SetEnabled(true);
    timer->SetInterval(0); // never fires, whatever Enabled says
    EXPECT_TRUE(FTimers.Armed.empty());
    EXPECT_FALSE(timer->Armed());
    timer->SetInterval(100);
    EXPECT_EQ(FTimers.Armed.size(), 1u);
    timer->SetOnTimer(nullptr);
    EXPECT_TRUE(FTimers.Armed.empty());

    timer->SetOnTimer(MakeEvent<&TTicks::Tick>(&ticks));
    delete timer; // kills its timer
    EXPECT_TRUE(FTimers.Armed.empty());
}

TEST_F(WndLessTimerTest, NoTimerAvailable) {
    TTicks ticks;
    TWndLessTimer timer(nullptr);
    FTimers.Fail = true;
    try {
        timer.SetOnTimer(MakeEvent<&TTicks::Tick>(&ticks));
        FAIL();
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Not enough timers available");
    }
    EXPECT_FALSE(timer.Armed());
}

TEST_F(WndLessTimerTest, PublishedDefaults) {
    TWndLessTimer timer(nullptr);
    const TPropInfo* enabled = GetPropInfo(&timer, "Enabled");
    const TPropInfo* interval = GetPropInfo(&timer, "Interval");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->Default, 1000);
    EXPECT_NE(GetPropInfo(&timer, "OnTimer"), nullptr);
    EXPECT_EQ(timer.ClassName(), "TWndLessTimer");
}

// ---- TSingleton ------------------------------------------------------------------------------

namespace {
struct TSharedThing : TSingleton<TSharedThing> {
    static int Constructed;
    TSharedThing() { ++Constructed; }
};
int TSharedThing::Constructed = 0;
} // namespace

TEST(SingletonTest, OneSharedInstanceCounted) {
    TSharedThing::Constructed = 0;
    TSharedThing* a = TSharedThing::Create();
    TSharedThing* b = TSharedThing::Create();
    EXPECT_EQ(a, b);
    EXPECT_EQ(TSharedThing::Constructed, 1);
    EXPECT_EQ(a->RefCount(), 2);
    b->Free();
    EXPECT_EQ(TSharedThing::Instance(), a);
    a->Free();
    EXPECT_EQ(TSharedThing::Instance(), nullptr);
    TSharedThing* c = TSharedThing::Create();
    EXPECT_EQ(TSharedThing::Constructed, 2);
    c->Free();
}

// ---- Streams ---------------------------------------------------------------------------------

TEST(FSStreamsTest, WideFileStreamCreateOpenAndErrors) {
    std::string dir = WideGetTempPath() + "vc_fsstream_" + std::to_string(::getpid());
    WideForceDirectories(dir);
    std::string name = dir + "/\xE8\xA7\x86\xE9\xA2\x91.bin"; // a name outside any 8-bit code page
    {
        TWideFileStream w(name, fmCreate);
        EXPECT_EQ(w.FileName(), name);
        w.WriteBuffer("abcdef", 6);
        EXPECT_TRUE(WideFileInUse(name));
        // A second creator fails with the framework's message.
        try {
            TWideFileStream again(name, fmCreate);
            FAIL();
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot create file \"" + name + "\". ", 0), 0u) << e.Message();
        }
    }
    EXPECT_FALSE(WideFileInUse(name));
    {
        TWideFileStream r(name, fmOpenRead | fmShareDenyWrite);
        char buf[7] = {};
        EXPECT_EQ(r.Read(buf, 6), 6);
        EXPECT_STREQ(buf, "abcdef");
    }
    try {
        TWideFileStream missing(dir + "/missing.bin", fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir + "/missing.bin\". " + SysErrorMessage(ENOENT));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(FSStreamsTest, TempMemoryStreamReadsCallerMemoryAndNeverWrites) {
    const char data[] = "0123456789";
    TTempMemoryStream s(data, 10);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Size(), 10);
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 3), 3);
    EXPECT_STREQ(buf, "012");
    EXPECT_EQ(s.Seek(-2, soEnd), 8);
    EXPECT_EQ(s.Read(buf, 3), 2);
    EXPECT_EQ(s.Memory(), data);
    for (int32_t count : {5, 0}) {
        try {
            s.Write("x", count);
            FAIL();
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), "not support write.");
        }
    }
}
