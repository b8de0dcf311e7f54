#pragma once
// General base classes: the worker thread base, a thread-safe pointer queue, an owning object
// list with a notification event, a list of method pointers for listeners, an integer
// key-value list, a timer without a window, a shared-instance base and two streams.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Component.h"
#include "rtl/Events.h"
#include "rtl/Lists.h"
#include "rtl/Streams.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"
#include "rtl/TypInfo.h"
#include "rtl/Types.h"

// ---- TFSThread -------------------------------------------------------------------------------

// The base of every worker thread. Its routine keeps the order owners rely on: Execute unless
// terminated first (an escaping exception becomes FatalException), then DoTerminate, then
// Finished, then the signal, then the free when FreeOnTerminate is set at that moment.
class TFSThread : public TThread {
public:
    explicit TFSThread(bool CreateSuspended) : TThread(CreateSuspended) {}
    // An owner that frees the thread owns it: FreeOnTerminate is cleared first.
    ~TFSThread() override;

protected:
    // OnTerminate (on the interface thread) inside a guard: an exception goes to the
    // application's handler, also on the interface thread, when one is installed and is
    // swallowed otherwise.
    void DoTerminate() override;
};

// ---- TThreadedQueue --------------------------------------------------------------------------

// A FIFO of untyped pointers under one critical section. The list holds the newest item
// first; Pop and Peek take from its end. The queued pointers are never freed here.
class TThreadedQueue : public TObject {
public:
    ~TThreadedQueue() override;
    void Push(void* P);
    // EListError "List index out of bounds (-1)" when empty: test Count first.
    void* Pop();
    void* Peek();
    int32_t Count();
    void Clear();
    // The former index of P in the list, -1 when absent.
    int32_t Remove(void* P);
    bool Exists(void* P);
    // Holds the lock until UnlockList, for iterating the list directly.
    TList* LockList();
    void UnlockList();

private:
    TList FList;
    TCriticalSection FLock;
};

// ---- TFSObjectList ---------------------------------------------------------------------------

using TFSObjectListNotifyEvent = TEvent<void(void* Ptr, TListNotification Action)>;

// OnNotify sees every object before an owning list frees it; Extract never frees.
class TFSObjectList : public TList {
public:
    explicit TFSObjectList(TObjectList::TOwnership Own = TObjectList::OwnsItems)
        : FOwnsObjects(Own == TObjectList::OwnsItems) {}
    ~TFSObjectList() override;

    int32_t Add(TObject* AObject) { return TList::Add(AObject); }
    TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
    TObject* GetItem(int32_t Index) const { return static_cast<TObject*>(Get(Index)); }
    TObject* Items(int32_t Index) const { return GetItem(Index); }
    TObject* operator[](int32_t Index) const { return GetItem(Index); }
    int32_t IndexOf(const TObject* AObject) const { return TList::IndexOf(AObject); }
    int32_t Remove(TObject* AObject) { return TList::Remove(AObject); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    TFSObjectListNotifyEvent OnNotify;

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    bool FOwnsObjects;
};

// ---- TFSEventList ----------------------------------------------------------------------------

// Listener lists: method pointers equal in object and code are one entry.
class TFSEventList : public TObject {
public:
    static constexpr int32_t MaxListSize = 134217727;

    // The index of an equal entry when there is one; otherwise appends.
    int32_t Add(const TMethod& M);
    int32_t IndexOf(const TMethod& M) const;
    // The former index, -1 when absent.
    int32_t Remove(const TMethod& M);
    // EListError "List index out of bounds (%d)".
    void Delete(int32_t Index);
    // The caller passes an index between 0 and Count - 1.
    TMethod GetItem(int32_t Index) const { return FItems[static_cast<size_t>(Index)]; }

    template <class Sig> int32_t Add(const TEvent<Sig>& E) { return Add(E.Method()); }
    template <class Sig> int32_t IndexOf(const TEvent<Sig>& E) const { return IndexOf(E.Method()); }
    template <class Sig> int32_t Remove(const TEvent<Sig>& E) { return Remove(E.Method()); }
    template <class Sig> TEvent<Sig> Item(int32_t Index) const { return TEvent<Sig>(GetItem(Index)); }

    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return static_cast<int32_t>(FItems.size()); }
    // EListError "List capacity out of bounds (%d)" outside Count..MaxListSize.
    void SetCapacity(int32_t NewCapacity);

private:
    void Grow();
    std::vector<TMethod> FItems; // size() is the capacity
    int32_t FCount = 0;
};

// The growth of TFSEventList and TIdentList: a quarter above 64, 16 above 8, else 4.
int32_t FSListGrowDelta(int32_t Capacity);

// ---- TIdentList ------------------------------------------------------------------------------

class TIdentList : public TObject {
public:
    ~TIdentList() override;

    int32_t Add(int32_t Key, int32_t Value);
    // Sorted lists: on a hit Index is an equal entry (the first of them), on a miss the
    // insertion position.
    bool Find(int32_t Key, int32_t& Index) const;
    int32_t IndexOf(int32_t Key) const;
    // 0 when absent.
    int32_t ValueOf(int32_t Key) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    int32_t Capacity() const { return FCapacity; }
    // EListError "List index out of bounds (%d)".
    int32_t Keys(int32_t Index) const;
    int32_t Values(int32_t Index) const;

    bool Sorted() const { return FSorted; }
    // Turning it on sorts the pairs by key, keeping the order of equal keys.
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    TNotifyEvent OnChange;

private:
    struct TIdentItem {
        int32_t Key;
        int32_t Value;
    };
    void Insert(int32_t Index, int32_t Key, int32_t Value);
    void CheckIndex(int32_t Index) const;

    std::vector<TIdentItem> FItems;
    int32_t FCapacity = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

// ---- TWndLessTimer ---------------------------------------------------------------------------

// A timer that costs no window: RtlHooks().SetTimer arms it on the calling thread, whose
// message loop calls back. Armed only while Interval is not 0, Enabled is set and OnTimer is
// assigned.
class TWndLessTimer : public TComponent {
    VC_CLASS(TWndLessTimer, TComponent)
public:
    explicit TWndLessTimer(TComponent* AOwner);
    ~TWndLessTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    // EOutOfResources "Not enough timers available" when no timer can be set.
    void SetOnTimer(const TNotifyEvent& Value);
    // Whether a system timer is set now.
    bool Armed() const { return FTimerId != 0; }

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    static void TimerProc(void* Data, uint32_t TimerId);

    uint32_t FTimerId = 0;
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
};

class TFSTimer : public TWndLessTimer {
    VC_CLASS(TFSTimer, TWndLessTimer)
public:
    explicit TFSTimer(TComponent* AOwner) : TWndLessTimer(AOwner) {}
};

// ---- TSingleton ------------------------------------------------------------------------------

// One shared instance of T: Create makes it on first use and counts every call; Free
// releases one count and frees the instance with the last. Creation is not guarded and
// belongs to the interface thread; the count is interlocked.
template <class T> class TSingleton : public TObject {
public:
    template <class... A> static T* Create(A&&... Args) {
        if (!FInstance) FInstance = new T(std::forward<A>(Args)...);
        InterlockedIncrement(static_cast<TSingleton*>(FInstance)->FRefCount);
        return FInstance;
    }
    static T* Instance() { return FInstance; }
    int32_t RefCount() const { return FRefCount; }
    void Free() {
        if (InterlockedDecrement(FRefCount) > 0) return;
        if (FInstance == this) FInstance = nullptr;
        delete this;
    }

protected:
    TSingleton() = default;

private:
    static inline T* FInstance = nullptr;
    int32_t FRefCount = 0;
};

// ---- Streams ---------------------------------------------------------------------------------

// A file stream over WideFileCreate (fmCreate) or WideFileOpen (any other mode).
// EFCreateError "Cannot create file "%s". %s" / EFOpenError "Cannot open file "%s". %s" with
// the expanded name and the system's text.
class TWideFileStream : public THandleStream {
public:
    TWideFileStream(const std::string& FileName, uint16_t Mode);
    ~TWideFileStream() override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// A read-only stream over memory the caller owns and keeps alive.
class TTempMemoryStream : public TCustomMemoryStream {
public:
    TTempMemoryStream(const void* Ptr, int64_t Size);
    // EStreamError "not support write.", for any count.
    int32_t Write(const void* Buffer, int32_t Count) override;
};
