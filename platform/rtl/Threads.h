#pragma once
// Worker threads and the synchronize queue of the interface thread.
//
// The interface thread is the one that called InitMainThread (or, failing that, the first
// that called CheckSynchronize or TThread::WaitFor). Workers hand it work with Synchronize (waits for the
// call to run) or Queue (does not wait); the window core's message loop calls CheckSynchronize, and
// RtlHooks().WakeMainThread is called whenever work is added so that the loop wakes up.
//
// Starting: C++ cannot run code after the most derived constructor, so a thread created
// with CreateSuspended = false starts in AfterConstruction(). Create threads with
//
//   auto* t = TThread::Create<TMyThread>(args...);  // constructs, then AfterConstruction()
//
// or construct them suspended and call Start(). A derived class whose Execute or DoTerminate
// uses its own members must call TerminateAndWait() at the start of its destructor, because
// those members are gone by the time ~TThread waits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Events.h"
#include "Object.h"

using TThreadMethod = TEvent<void()>;
// The application's handler for exceptions nobody caught; the application object sets it.
using TExceptionEvent = TEvent<void(TObject* Sender, std::exception_ptr E)>;
TExceptionEvent& ApplicationHandleException();

// Marks the calling thread as the interface thread.
void InitMainThread();
uint32_t MainThreadID();
bool IsMainThread();
// The kernel's id of the calling thread.
uint32_t GetCurrentThreadID();

// Runs the synchronized and queued calls waiting for the interface thread, first waiting up
// to TimeoutMs for one to arrive when none is there. Returns whether any call ran. An
// exception of a queued call is raised here after that call (the rest stay queued); one of a
// synchronized call goes back to the waiting worker. On another thread: False, nothing runs.
bool CheckSynchronize(uint32_t TimeoutMs = 0);

class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    // Terminates and waits for a running thread (servicing the synchronize queue when called
    // on the interface thread), then drops the calls it still had queued.
    ~TThread() override;

    template <class T, class... A> static T* Create(A&&... Args) {
        T* t = new T(std::forward<A>(Args)...);
        t->AfterConstruction();
        return t;
    }
    // Starts the thread unless it was created suspended.
    void AfterConstruction();

    // Raises EThread when the thread already runs.
    void Start();
    // Starts a suspended thread; nothing for a running one.
    void Resume();
    void Terminate() { FTerminated.store(true); }
    // Waits for the thread to finish and returns its ReturnValue. On the interface thread the
    // synchronize queue is serviced meanwhile. EThread when called by the thread itself.
    int32_t WaitFor();
    // For destructors: clears FreeOnTerminate, terminates, lets a thread that never started
    // run its end (DoTerminate, Finished) and waits for it.
    void TerminateAndWait();

    bool Terminated() const { return FTerminated.load(); }
    bool Finished() const { return FFinished.load(); }
    bool Suspended() const { return !FStarted.load(); }
    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }
    int32_t ReturnValue() const { return FReturnValue.load(); }
    uint32_t ThreadID() const { return FThreadID; }
    // The exception that escaped Execute; empty when none did.
    std::exception_ptr FatalException() const;

    TNotifyEvent OnTerminate;

    // Run Method on the interface thread and wait for it (Synchronize) or not (Queue).
    // AThread may be nullptr when the caller is no TThread.
    static void Synchronize(TThread* AThread, const TThreadMethod& Method);
    static void Synchronize(TThread* AThread, std::function<void()> Proc);
    static void Queue(TThread* AThread, const TThreadMethod& Method);
    static void Queue(TThread* AThread, std::function<void()> Proc);
    // Drops the calls AThread queued that have not run yet.
    static void RemoveQueuedEvents(TThread* AThread);

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate on the interface thread when assigned.
    virtual void DoTerminate();
    void SetReturnValue(int32_t Value) { FReturnValue.store(Value); }

    void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
    void Synchronize(std::function<void()> Proc) { Synchronize(this, std::move(Proc)); }
    void Queue(const TThreadMethod& Method) { Queue(this, Method); }
    void Queue(std::function<void()> Proc) { Queue(this, std::move(Proc)); }

private:
    void ThreadProc();
    void CallOnTerminate();

    std::thread FThread;
    mutable std::mutex FLock;
    std::condition_variable FCond;
    bool FGateOpen = false;
    bool FCreateSuspended;
    uint32_t FThreadID = 0;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<int32_t> FReturnValue{0};
    std::exception_ptr FFatalException;
};

// The message of an exception held in an exception_ptr ("" when empty).
std::string ExceptionMessage(const std::exception_ptr& E);
