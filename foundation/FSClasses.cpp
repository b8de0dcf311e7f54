#include "foundation/FSClasses.h"

#include <algorithm>
#include <cerrno>

#include "foundation/WideFileUtils.h"
#include "rtl/Hooks.h"
#include "rtl/SysUtils.h"

namespace {
// Leaves the lock however the guarded operation ends.
class TLockGuard {
public:
    explicit TLockGuard(TCriticalSection& cs) : FLock(cs) { FLock.Enter(); }
    ~TLockGuard() { FLock.Leave(); }

private:
    TCriticalSection& FLock;
};
} // namespace

// ---- TFSThread -------------------------------------------------------------------------------

TFSThread::~TFSThread() {
    SetFreeOnTerminate(false);
}

void TFSThread::DoTerminate() {
    try {
        TThread::DoTerminate();
    } catch (...) {
        // The application's handler is interface code: it runs on the interface thread.
        std::exception_ptr e = std::current_exception();
        TExceptionEvent handler = ApplicationHandleException();
        if (!handler) return;
        try {
            Synchronize(this, [this, handler, e] { handler(this, e); });
        } catch (...) {
        }
    }
}

// ---- TThreadedQueue --------------------------------------------------------------------------

TThreadedQueue::~TThreadedQueue() {
    Clear();
}

void TThreadedQueue::Push(void* P) {
    TLockGuard g(FLock);
    FList.Insert(0, P);
}

void* TThreadedQueue::Pop() {
    TLockGuard g(FLock);
    int32_t last = FList.Count() - 1;
    void* p = FList.Items(last);
    FList.Delete(last);
    return p;
}

void* TThreadedQueue::Peek() {
    TLockGuard g(FLock);
    return FList.Items(FList.Count() - 1);
}

int32_t TThreadedQueue::Count() {
    TLockGuard g(FLock);
    return FList.Count();
}

void TThreadedQueue::Clear() {
    TLockGuard g(FLock);
    FList.Clear();
}

int32_t TThreadedQueue::Remove(void* P) {
    TLockGuard g(FLock);
    return FList.Remove(P);
}

bool TThreadedQueue::Exists(void* P) {
    TLockGuard g(FLock);
    return FList.IndexOf(P) >= 0;
}

TList* TThreadedQueue::LockList() {
    FLock.Enter();
    return &FList;
}

void TThreadedQueue::UnlockList() {
    FLock.Leave();
}

// ---- TFSObjectList ---------------------------------------------------------------------------

TFSObjectList::~TFSObjectList() {
    Clear();
}

void TFSObjectList::Notify(void* Ptr, TListNotification Action) {
    if (OnNotify) OnNotify(Ptr, Action);
    if (FOwnsObjects && Action == lnDeleted && Ptr) static_cast<TObject*>(Ptr)->Free();
    TList::Notify(Ptr, Action);
}

// ---- TFSEventList ----------------------------------------------------------------------------

int32_t FSListGrowDelta(int32_t Capacity) {
    if (Capacity > 64) return Capacity / 4;
    if (Capacity > 8) return 16;
    return 4;
}

int32_t TFSEventList::Add(const TMethod& M) {
    int32_t i = IndexOf(M);
    if (i >= 0) return i;
    if (FCount == Capacity()) Grow();
    FItems[static_cast<size_t>(FCount)] = M;
    return FCount++;
}

int32_t TFSEventList::IndexOf(const TMethod& M) const {
    for (int32_t i = 0; i < FCount; ++i)
        if (FItems[static_cast<size_t>(i)] == M) return i;
    return -1;
}

int32_t TFSEventList::Remove(const TMethod& M) {
    int32_t i = IndexOf(M);
    if (i >= 0) Delete(i);
    return i;
}

void TFSEventList::Delete(int32_t Index) {
    if (Index < 0 || Index >= FCount) throw EListError(Format(RtlText::ListIndexError, {Index}));
    std::move(FItems.begin() + Index + 1, FItems.begin() + FCount, FItems.begin() + Index);
    --FCount;
    FItems[static_cast<size_t>(FCount)] = TMethod{};
}

void TFSEventList::SetCapacity(int32_t NewCapacity) {
    if (NewCapacity < FCount || NewCapacity > MaxListSize)
        throw EListError(Format(RtlText::ListCapacityError, {NewCapacity}));
    FItems.resize(static_cast<size_t>(NewCapacity));
}

void TFSEventList::Grow() {
    SetCapacity(Capacity() + FSListGrowDelta(Capacity()));
}

// ---- TIdentList ------------------------------------------------------------------------------

TIdentList::~TIdentList() {
    OnChange = nullptr;
}

int32_t TIdentList::Add(int32_t Key, int32_t Value) {
    int32_t index;
    if (!FSorted) {
        index = Count();
    } else if (Find(Key, index)) {
        if (FDuplicates == TDuplicates::dupIgnore) return index;
        if (FDuplicates == TDuplicates::dupError) throw EListError(RtlText::DuplicateString);
    }
    Insert(index, Key, Value);
    return index;
}

bool TIdentList::Find(int32_t Key, int32_t& Index) const {
    // The first entry not below Key: the first of equal entries, or the insertion position.
    int32_t lo = 0, hi = Count();
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (FItems[static_cast<size_t>(mid)].Key < Key)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < Count() && FItems[static_cast<size_t>(lo)].Key == Key;
}

int32_t TIdentList::IndexOf(int32_t Key) const {
    if (FSorted) {
        int32_t i;
        return Find(Key, i) ? i : -1;
    }
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Key == Key) return i;
    return -1;
}

int32_t TIdentList::ValueOf(int32_t Key) const {
    int32_t i = IndexOf(Key);
    return i >= 0 ? FItems[static_cast<size_t>(i)].Value : 0;
}

void TIdentList::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format(RtlText::ListIndexError, {Index}));
}

int32_t TIdentList::Keys(int32_t Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].Key;
}

int32_t TIdentList::Values(int32_t Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].Value;
}

void TIdentList::SetSorted(bool Value) {
    if (Value == FSorted) return;
    if (Value)
        std::stable_sort(FItems.begin(), FItems.end(),
                         [](const TIdentItem& a, const TIdentItem& b) { return a.Key < b.Key; });
    FSorted = Value;
}

void TIdentList::Insert(int32_t Index, int32_t Key, int32_t Value) {
    if (Count() == FCapacity) {
        FCapacity += FSListGrowDelta(FCapacity);
        FItems.reserve(static_cast<size_t>(FCapacity));
    }
    FItems.insert(FItems.begin() + Index, TIdentItem{Key, Value});
    if (OnChange) OnChange(this);
}

// ---- TWndLessTimer ---------------------------------------------------------------------------

VC_PUBLISH(TWndLessTimer) {
    P.Prop("Enabled", &TWndLessTimer::Enabled, &TWndLessTimer::SetEnabled).Default(1);
    P.Prop("Interval", &TWndLessTimer::Interval, &TWndLessTimer::SetInterval).Default(1000);
    P.Prop("OnTimer", &TWndLessTimer::OnTimer, &TWndLessTimer::SetOnTimer);
}

VC_PUBLISH(TFSTimer) {}

TWndLessTimer::TWndLessTimer(TComponent* AOwner) : TComponent(AOwner) {}

TWndLessTimer::~TWndLessTimer() {
    FEnabled = false;
    if (FTimerId) {
        if (auto kill = RtlHooks().KillTimer) kill(FTimerId);
        FTimerId = 0;
    }
}

void TWndLessTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TWndLessTimer::SetInterval(uint32_t Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TWndLessTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    UpdateTimer();
}

void TWndLessTimer::UpdateTimer() {
    if (FTimerId) {
        if (auto kill = RtlHooks().KillTimer) kill(FTimerId);
        FTimerId = 0;
    }
    if (FInterval != 0 && FEnabled && FOnTimer) {
        auto set = RtlHooks().SetTimer;
        FTimerId = set ? set(FInterval, &TWndLessTimer::TimerProc, this) : 0;
        if (!FTimerId) throw EOutOfResources(RtlText::NoTimers);
    }
}

void TWndLessTimer::TimerProc(void* Data, uint32_t TimerId) {
    auto* self = static_cast<TWndLessTimer*>(Data);
    // A tick already on its way when the timer was killed or set anew is dropped.
    if (self->FTimerId == TimerId) self->Timer();
}

void TWndLessTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

// ---- Streams ---------------------------------------------------------------------------------

namespace {
int OpenWideFileStream(const std::string& FileName, uint16_t Mode) {
    const bool create = (Mode & fmCreate) == fmCreate;
    int fd = create ? WideFileCreate(FileName) : WideFileOpen(FileName, Mode);
    if (fd < 0) {
        std::string reason = SysErrorMessage(errno);
        std::string name = WideExpandFileName(FileName);
        if (create) throw EFCreateError(Format(RtlText::FCreateError, {name, reason}));
        throw EFOpenError(Format(RtlText::FOpenError, {name, reason}));
    }
    return fd;
}
} // namespace

TWideFileStream::TWideFileStream(const std::string& FileName, uint16_t Mode)
    : THandleStream(OpenWideFileStream(FileName, Mode)), FFileName(FileName) {}

TWideFileStream::~TWideFileStream() {
    if (FHandle >= 0) WideFileClose(FHandle);
}

TTempMemoryStream::TTempMemoryStream(const void* Ptr, int64_t Size) {
    SetPointer(const_cast<void*>(Ptr), Size);
    FPosition = 0;
}

int32_t TTempMemoryStream::Write(const void*, int32_t) {
    throw EStreamError("not support write.");
}
