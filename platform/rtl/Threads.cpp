#include "Threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <system_error>

#include "Hooks.h"
#include "SysUtils.h"

namespace {

// One call for the interface thread. Synchronized calls live on the worker's stack and are
// completed in place; queued calls are owned by the queue.
struct TSyncRec {
    TThread* Thread = nullptr;
    std::function<void()> Proc;
    bool Queued = false;
    bool Done = false;
    std::exception_ptr Error;
};

// The queue and the interface thread's wake-up flag share one lock. The flag is also raised
// when any thread finishes, so that an interface thread waiting for it in WaitFor wakes up.
struct TSyncState {
    std::mutex Lock;
    std::condition_variable Cond;     // interface thread: work arrived or a thread finished
    std::condition_variable DoneCond; // workers: a synchronized call completed
    std::deque<TSyncRec*> Queue;
    bool Signal = false;
};

// Never destroyed: a thread freed by its own routine may still signal while the process exits.
TSyncState& Sync() {
    static TSyncState* s = new TSyncState;
    return *s;
}

std::atomic<uint32_t> GMainThreadID{0};

void WakeMain() {
    if (auto wake = RtlHooks().WakeMainThread.load()) wake();
}

void SignalMain() {
    TSyncState& s = Sync();
    {
        std::lock_guard<std::mutex> g(s.Lock);
        s.Signal = true;
    }
    s.Cond.notify_all();
}

enum class TCallMode { Synchronize, Queue };

// Adds a call; a synchronized one is waited for and its exception raised here.
void AddCall(TThread* thread, std::function<void()> proc, TCallMode mode) {
    if (IsMainThread()) {
        proc();
        return;
    }
    TSyncState& s = Sync();
    if (mode == TCallMode::Queue) {
        auto* rec = new TSyncRec{thread, std::move(proc), true, false, nullptr};
        {
            std::lock_guard<std::mutex> g(s.Lock);
            s.Queue.push_back(rec);
            s.Signal = true;
        }
        s.Cond.notify_all();
        WakeMain();
        return;
    }
    TSyncRec rec{thread, std::move(proc), false, false, nullptr};
    {
        std::lock_guard<std::mutex> g(s.Lock);
        s.Queue.push_back(&rec);
        s.Signal = true;
    }
    s.Cond.notify_all();
    WakeMain();
    {
        std::unique_lock<std::mutex> g(s.Lock);
        s.DoneCond.wait(g, [&] { return rec.Done; });
    }
    if (rec.Error) std::rethrow_exception(rec.Error);
}

} // namespace

TExceptionEvent& ApplicationHandleException() {
    static TExceptionEvent handler;
    return handler;
}

uint32_t GetCurrentThreadID() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void InitMainThread() {
    GMainThreadID.store(GetCurrentThreadID());
}

uint32_t MainThreadID() {
    return GMainThreadID.load();
}

bool IsMainThread() {
    uint32_t id = GMainThreadID.load();
    return id != 0 && id == GetCurrentThreadID();
}

// Without InitMainThread, the first thread that services or waits becomes the interface
// thread, so that a program or test that never called it does not deadlock.
static void ClaimMainThread() {
    uint32_t expected = 0;
    GMainThreadID.compare_exchange_strong(expected, GetCurrentThreadID());
}

bool CheckSynchronize(uint32_t TimeoutMs) {
    ClaimMainThread();
    // Message loops of other threads may call in: the calls are not theirs to run.
    if (!IsMainThread()) return false;
    TSyncState& s = Sync();
    // The calls queued now run one at a time, each taken from the queue as its turn comes: a call
    // that runs a loop of its own (a message box) lets the loop run the calls behind it. That loop
    // looks at the queue only when woken, and the wake that announced those calls was taken by
    // the loop that runs this one: a call with others behind it wakes the loop again first.
    size_t due = 0;
    {
        std::unique_lock<std::mutex> g(s.Lock);
        if (s.Queue.empty() && TimeoutMs > 0)
            s.Cond.wait_for(g, std::chrono::milliseconds(TimeoutMs), [&] { return !s.Queue.empty(); });
        s.Signal = false;
        due = s.Queue.size();
    }
    bool ran = false;
    for (; due > 0; --due) {
        TSyncRec* rec = nullptr;
        bool behind = false;
        {
            std::lock_guard<std::mutex> g(s.Lock);
            if (s.Queue.empty()) break;
            rec = s.Queue.front();
            s.Queue.pop_front();
            behind = !s.Queue.empty();
        }
        if (behind) WakeMain();
        ran = true;
        std::exception_ptr error;
        try {
            rec->Proc();
        } catch (...) {
            error = std::current_exception();
        }
        if (rec->Queued) {
            delete rec;
            // The rest stays queued for the next call, in front of anything added since.
            if (error) std::rethrow_exception(error);
        } else {
            {
                std::lock_guard<std::mutex> g(s.Lock);
                rec->Error = std::move(error); // the worker alone holds it from here
                rec->Done = true;
            }
            s.DoneCond.notify_all();
        }
    }
    return ran;
}

std::string ExceptionMessage(const std::exception_ptr& E) {
    if (!E) return {};
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

// ---- TThread ---------------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {
    try {
        FThread = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error& e) {
        throw EThread(Format(RtlText::ThreadCreateError, {SysErrorMessage(e.code().value())}));
    }
    std::unique_lock<std::mutex> g(FLock);
    FCond.wait(g, [this] { return FThreadID != 0; });
}

TThread::~TThread() {
    if (FThread.joinable()) {
        if (FThread.get_id() == std::this_thread::get_id()) {
            // Freed by its own routine (FreeOnTerminate) or by Execute itself.
            FThread.detach();
        } else {
            TerminateAndWait();
            FThread.join();
        }
    }
    RemoveQueuedEvents(this);
}

void TThread::TerminateAndWait() {
    FFreeOnTerminate.store(false);
    Terminate();
    {
        std::lock_guard<std::mutex> g(FLock);
        FGateOpen = true;
    }
    FCond.notify_all();
    WaitFor();
}

void TThread::AfterConstruction() {
    if (!FCreateSuspended) Resume();
}

void TThread::Start() {
    if (FStarted.load()) throw EThread("Cannot call Start on a running or suspended thread");
    Resume();
}

void TThread::Resume() {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FGateOpen) return;
        FGateOpen = true;
        FStarted.store(true);
    }
    FCond.notify_all();
}

int32_t TThread::WaitFor() {
    if (FThread.get_id() == std::this_thread::get_id()) throw EThread("Thread cannot wait for itself");
    ClaimMainThread();
    if (IsMainThread()) {
        TSyncState& s = Sync();
        while (!FFinished.load()) {
            {
                std::unique_lock<std::mutex> g(s.Lock);
                s.Cond.wait(g, [&] { return s.Signal || !s.Queue.empty() || FFinished.load(); });
                s.Signal = false;
            }
            CheckSynchronize(0);
        }
    } else {
        std::unique_lock<std::mutex> g(FLock);
        FCond.wait(g, [this] { return FFinished.load(); });
    }
    return FReturnValue.load();
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard<std::mutex> g(FLock);
    return FFatalException;
}

void TThread::ThreadProc() {
    {
        std::unique_lock<std::mutex> g(FLock);
        FThreadID = GetCurrentThreadID();
        FCond.notify_all();
        FCond.wait(g, [this] { return FGateOpen; });
    }
    FStarted.store(true);
    if (!FTerminated.load()) {
        try {
            Execute();
        } catch (...) {
            std::lock_guard<std::mutex> g(FLock);
            FFatalException = std::current_exception();
        }
    }
    // The order owners rely on: DoTerminate, then Finished, then the signal, then the free.
    try {
        DoTerminate();
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FFinished.store(true);
    }
    FCond.notify_all();
    SignalMain();
    WakeMain();
    if (FFreeOnTerminate.load()) delete this;
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize(this, [this] { CallOnTerminate(); });
}

void TThread::CallOnTerminate() {
    if (OnTerminate) OnTerminate(this);
}

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
    if (!Method) return;
    TThreadMethod m = Method;
    AddCall(
        AThread, [m] { m(); }, TCallMode::Synchronize);
}

void TThread::Synchronize(TThread* AThread, std::function<void()> Proc) {
    if (!Proc) return;
    AddCall(AThread, std::move(Proc), TCallMode::Synchronize);
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method) {
    if (!Method) return;
    TThreadMethod m = Method;
    AddCall(
        AThread, [m] { m(); }, TCallMode::Queue);
}

void TThread::Queue(TThread* AThread, std::function<void()> Proc) {
    if (!Proc) return;
    AddCall(AThread, std::move(Proc), TCallMode::Queue);
}

void TThread::RemoveQueuedEvents(TThread* AThread) {
    TSyncState& s = Sync();
    std::lock_guard<std::mutex> g(s.Lock);
    for (auto it = s.Queue.begin(); it != s.Queue.end();) {
        if ((*it)->Queued && (*it)->Thread == AThread) {
            delete *it;
            it = s.Queue.erase(it);
        } else {
            ++it;
        }
    }
}
