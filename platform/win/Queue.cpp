// Message queues: one per thread that uses windows. Sending, posting, getting and peeking,
// dispatching, waiting, timers, the clock and the start of the layer.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "rtl/Hooks.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Threads.h"
#include "win/Internal.h"

namespace win {

TQueue::TQueue() {
    WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}
TQueue::~TQueue() {
    if (WakeFd >= 0) close(WakeFd);
}
void TQueue::Wake() {
    uint64_t one = 1;
    ssize_t r = write(WakeFd, &one, sizeof one);
    (void)r;
}

DWORD ThisThreadId() {
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

namespace {
struct TQueueHolder {
    std::unique_ptr<TQueue> Q;
    ~TQueueHolder() {
        if (!Q) return;
        TState& s = State();
        // Windows die with the thread that made them; their queue goes next.
        std::vector<HWND> mine;
        {
            std::lock_guard lock(s.Lock);
            for (auto& [k, w] : s.Windows)
                if (w->Queue == Q.get() && !w->Parent) mine.push_back(w->Handle);
        }
        for (HWND h : mine)
            DestroyWindow(h);
        {
            std::lock_guard lock(s.Lock);
            s.Queues.erase(Q->ThreadId);
        }
        // Senders waiting on this thread get 0.
        std::lock_guard lock(Q->Lock);
        for (TSentItem* it : Q->Sent) {
            std::lock_guard sl(it->Sender->Lock);
            it->Done = true;
            it->Sender->Wake();
        }
        Q->Sent.clear();
    }
};
} // namespace

TQueue& CurrentQueue() {
    thread_local TQueueHolder holder;
    if (!holder.Q) {
        holder.Q = std::make_unique<TQueue>();
        holder.Q->ThreadId = ThisThreadId();
        std::lock_guard lock(State().Lock);
        State().Queues[holder.Q->ThreadId] = holder.Q.get();
    }
    return *holder.Q;
}

TQueue* QueueOf(DWORD threadId) {
    std::lock_guard lock(State().Lock);
    auto it = State().Queues.find(threadId);
    return it == State().Queues.end() ? nullptr : it->second;
}

static bool Matches(UINT m, UINT fmin, UINT fmax) {
    return (fmin == 0 && fmax == 0) || (m >= fmin && m <= fmax);
}

static bool WndMatches(HWND msgWnd, HWND filter) {
    if (!filter) return true;
    if (filter == HwndFromValue(static_cast<uintptr_t>(-1))) return msgWnd == nullptr;
    return msgWnd == filter;
}

// Counts nested sends for InSendMessage, also when a procedure raises.
struct TDepth {
    TQueue& Q;
    explicit TDepth(TQueue& q) : Q(q) { Q.SendDepth++; }
    ~TDepth() { Q.SendDepth--; }
};

// Runs the messages other threads sent to this one.
static bool ProcessSent(TQueue& q) {
    bool any = false;
    for (;;) {
        TSentItem* item;
        {
            std::lock_guard lock(q.Lock);
            if (q.Sent.empty()) return any;
            item = q.Sent.front();
            q.Sent.pop_front();
        }
        any = true;
        // The sender is answered even when the procedure raises (with 0); the exception then
        // goes on through this thread's loop.
        struct TAnswer {
            TSentItem* Item;
            LRESULT Result = 0;
            ~TAnswer() {
                std::lock_guard sl(Item->Sender->Lock);
                Item->Result = Result;
                Item->Done = true;
                Item->Sender->Wake();
            }
        } answer{item};
        if (TWnd* w = Find(item->Wnd)) {
            TDepth depth(q);
            answer.Result = CallProc(w, item->Msg, item->WParam, item->LParam);
        }
    }
}

void RemoveWindowMessages(TQueue* q, HWND wnd) {
    if (!q) return;
    std::lock_guard lock(q->Lock);
    q->Posted.erase(
        std::remove_if(q->Posted.begin(), q->Posted.end(), [&](const MSG& m) { return m.hwnd == wnd; }),
        q->Posted.end());
}

static uint64_t SteadyMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

uint64_t WinNowMsInternal() {
    return State().Clock ? State().Clock->NowMs() : SteadyMs();
}

static bool NextTimerDue(TQueue& q, uint64_t& due) {
    bool any = false;
    for (const TTimer& t : q.Timers)
        if (!any || t.Due < due) due = t.Due, any = true;
    return any;
}

// The run-time library's synchronize queue runs here, on the interface thread, each time
// WakeMainThread fired. A queued call that raises leaves the rest queued: look again next time.
// Calls that ran here may have ended a modal loop (a result set from another thread) while the
// peek that ran them finds no message: the next wait returns at once, so the loop looks again.
static void ServiceSynchronize() {
    try {
        if (CheckSynchronize(0)) State().SyncPending = true;
    } catch (...) {
        State().SyncPending = true;
        throw;
    }
}

static thread_local int gPumping = 0;

void PumpBackend(bool HoldInput) {
    if (!WinIsMainThread() || gPumping || !Backend()) return;
    TemporaryChange pumping(gPumping, gPumping + 1);
    Backend()->PumpEvents(HoldInput);
}

static bool IsInputMessage(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || IsMouseMessage(m) || m == WM_MOUSELEAVE || m == WM_NCMOUSELEAVE;
}

bool InputMessagesWaiting() {
    TQueue& q = CurrentQueue();
    std::lock_guard lock(q.Lock);
    return std::any_of(q.Posted.begin(), q.Posted.end(), [](const MSG& m) { return IsInputMessage(m.message); });
}

bool PumpOnce(MSG* out, HWND wnd, UINT fmin, UINT fmax, UINT flags) {
    TQueue& q = CurrentQueue();
    // Only a look at every message holds input back: one that filters could wait for ever on
    // input behind a message it never takes.
    PumpBackend(!wnd && !fmin && !fmax);
    if (WinIsMainThread() && State().SyncPending.exchange(false)) ServiceSynchronize();
    ProcessSent(q);
    bool remove = flags & PM_REMOVE;
    bool taken = false;
    {
        std::lock_guard lock(q.Lock);
        for (auto it = q.Posted.begin(); it != q.Posted.end(); ++it) {
            if (!WndMatches(it->hwnd, wnd) || !Matches(it->message, fmin, fmax)) continue;
            *out = *it;
            if (remove) q.Posted.erase(it);
            q.LastMsg = *out;
            taken = true;
            break;
        }
        if (!taken && q.QuitPosted && Matches(WM_QUIT, fmin, fmax) &&
            (!wnd || wnd == HwndFromValue(static_cast<uintptr_t>(-1)))) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.QuitCode), 0, GetTickCount(), State().Cursor};
            if (remove) q.QuitPosted = false;
            return true;
        }
    }
    if (taken) {
        // Outside the queue's lock: the key's bookkeeping looks windows up, and a thread posting
        // holds the windows' lock while it waits for this queue's.
        if (remove && out->message >= WM_KEYFIRST && out->message <= WM_KEYLAST) KeyMessageTaken(*out, !wnd);
        return true;
    }
    if (Matches(WM_PAINT, fmin, fmax)) {
        std::vector<HWND> pending;
        {
            std::lock_guard lock(q.Lock);
            pending = q.PaintPending;
        }
        for (HWND h : pending) {
            TWnd* w = Find(h);
            bool needs =
                w && IsReallyVisible(h) && (!w->Update.IsEmpty() || w->UpdateFrame || w->InternalPaint);
            if (!needs) {
                std::lock_guard lock(q.Lock);
                q.PaintPending.erase(std::remove(q.PaintPending.begin(), q.PaintPending.end(), h),
                                     q.PaintPending.end());
                continue;
            }
            if (!WndMatches(h, wnd)) continue;
            *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), State().Cursor};
            return true;
        }
    }
    // Every paint is done: what it drew reaches the screen now, not only when the loop next
    // waits; a loop kept busy by due timers (a slow machine, a long handler) would never wait.
    if (WinIsMainThread() && !gPumping) FlushSurfaces();
    if (Matches(WM_TIMER, fmin, fmax)) {
        uint64_t now = WinNowMsInternal();
        for (TTimer& t : q.Timers) {
            if (t.Due > now || !WndMatches(t.Wnd, wnd)) continue;
            *out =
                MSG{t.Wnd,         WM_TIMER, t.Id, reinterpret_cast<LPARAM>(t.Proc), static_cast<DWORD>(now),
                    State().Cursor};
            if (remove) t.Due = now + t.Interval;
            return true;
        }
    }
    return false;
}

// Waits until something may have arrived, at most timeoutMs (-1: no limit).
static void WaitForInput(TQueue& q, int timeoutMs) {
    if (WinIsMainThread()) FlushSurfaces();
    uint64_t due;
    if (NextTimerDue(q, due)) {
        uint64_t now = WinNowMsInternal();
        int t = due <= now ? 0 : static_cast<int>(std::min<uint64_t>(due - now, 1u << 30));
        timeoutMs = timeoutMs < 0 ? t : std::min(timeoutMs, t);
    }
    pollfd fds[2] = {{q.WakeFd, POLLIN, 0}, {-1, POLLIN, 0}};
    int n = 1;
    if (WinIsMainThread() && Backend() && Backend()->EventFd() >= 0) fds[n++].fd = Backend()->EventFd();
    {
        std::lock_guard lock(q.Lock);
        if (!q.Posted.empty() || !q.Sent.empty() || q.QuitPosted) timeoutMs = 0;
    }
    if (WinIsMainThread() && State().SyncPending) timeoutMs = 0;
    poll(fds, n, timeoutMs);
    uint64_t v;
    while (read(q.WakeFd, &v, sizeof v) > 0) {
    }
}

static bool HasWork(TQueue&) {
    MSG m;
    return PumpOnce(&m, nullptr, 0, 0, PM_NOREMOVE);
}

static LRESULT DefaultDispatch(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER) {
        TQueue& q = CurrentQueue();
        auto it = std::find_if(q.Timers.begin(), q.Timers.end(),
                               [&](const TTimer& t) { return t.Wnd == msg->hwnd && t.Id == msg->wParam; });
        if (msg->hwnd == nullptr && it != q.Timers.end() && it->RtlProc) {
            it->RtlProc(it->RtlData, static_cast<uint32_t>(it->Id));
            return 0;
        }
        if (msg->lParam) {
            if (it == q.Timers.end()) return 0; // killed meanwhile
            reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    TWnd* w = Find(msg->hwnd);
    if (!w) return 0;
    if (w->ThreadId != ThisThreadId()) return 0;
    LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT && (w = Find(msg->hwnd)) && (!w->Update.IsEmpty() || w->InternalPaint)) {
        // A procedure that painted without BeginPaint would otherwise be asked again forever.
        w->InternalPaint = false;
        ValidateRect(msg->hwnd, nullptr);
    }
    return r;
}

struct TTimerIds {
    std::mutex Lock;
    UINT_PTR Next = 0x7E00;
};
static TTimerIds& TimerIds() {
    static TTimerIds* t = new TTimerIds;
    return *t;
}

static UINT_PTR ArmTimer(HWND wnd, UINT_PTR id, UINT ms, TIMERPROC proc, TTimerProc rtlProc, void* rtlData) {
    TQueue* q = &CurrentQueue();
    if (wnd) {
        TWnd* w = Find(wnd);
        if (!w || w->ThreadId != ThisThreadId()) return 0;
        q = w->Queue;
    }
    ms = std::max<UINT>(ms, 10);
    auto it = std::find_if(q->Timers.begin(), q->Timers.end(),
                           [&](const TTimer& t) { return t.Wnd == wnd && t.Id == id; });
    if (!wnd && (id == 0 || it == q->Timers.end())) {
        std::lock_guard lock(TimerIds().Lock);
        id = TimerIds().Next++;
        it = q->Timers.end();
    }
    TTimer t;
    t.Wnd = wnd, t.Id = id, t.Interval = ms, t.Due = WinNowMsInternal() + ms;
    t.Proc = proc, t.RtlProc = rtlProc, t.RtlData = rtlData;
    if (it != q->Timers.end())
        *it = t;
    else
        q->Timers.push_back(t);
    return wnd && id == 0 ? 1 : id;
}

void KillWindowTimers(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w || !w->Queue) return;
    auto& ts = w->Queue->Timers;
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const TTimer& t) { return t.Wnd == wnd; }), ts.end());
}

static LRESULT (*gDispatch)(const MSG*) = DefaultDispatch;

} // namespace win

using namespace win;

TDispatchProc SetDispatchProc(TDispatchProc proc) {
    TDispatchProc old = gDispatch;
    gDispatch = proc ? proc : DefaultDispatch;
    return old;
}

uint64_t WinNowMs() {
    return WinNowMsInternal();
}
void SetWinClock(IWinClock* clock) {
    State().Clock = clock;
}
bool WinIsMainThread() {
    return State().MainThread == ThisThreadId();
}
TWinBackendKind WinBackendKind() {
    return State().Kind;
}

static uint32_t RtlSetTimer(uint32_t intervalMs, TTimerProc proc, void* data) {
    return static_cast<uint32_t>(ArmTimer(nullptr, 0, intervalMs, nullptr, proc, data));
}
static void RtlKillTimer(uint32_t id) {
    KillTimer(nullptr, id);
}
static void RtlWakeMainThread() {
    TState& s = State();
    s.SyncPending = true;
    if (TQueue* q = QueueOf(s.MainThread)) q->Wake();
}

TWinBackendKind WinStartup(TWinBackendKind kind) {
    TState& s = State();
    s.MainThread = ThisThreadId();
    InitMainThread();
    CurrentQueue();
    if (kind == TWinBackendKind::Auto) {
        const char* d = std::getenv("DISPLAY");
        kind = d && *d ? TWinBackendKind::X11 : TWinBackendKind::Headless;
    }
    if (kind == TWinBackendKind::X11) {
        s.Backend = MakeX11Backend();
        if (!s.Backend) kind = TWinBackendKind::Headless;
    }
    if (kind == TWinBackendKind::Headless) s.Backend = MakeHeadlessBackend();
    s.Kind = kind;
    s.Screen = s.Backend->ScreenRect();
    s.WorkArea = s.Backend->WorkArea();
    TRtlHooks& h = RtlHooks();
    h.WakeMainThread = RtlWakeMainThread;
    h.SetTimer = RtlSetTimer;
    h.KillTimer = RtlKillTimer;
    return kind;
}

void WinShutdown() {
    TState& s = State();
    std::vector<HWND> all;
    {
        std::lock_guard lock(s.Lock);
        for (auto& [k, w] : s.Windows)
            if (!w->Parent && w->ThreadId == ThisThreadId()) all.push_back(w->Handle);
    }
    for (HWND h : all)
        DestroyWindow(h);
    TQueue& q = CurrentQueue();
    {
        std::lock_guard lock(q.Lock);
        q.Posted.clear();
        q.QuitPosted = false;
    }
    q.Timers.clear();
    s.Backend.reset();
    s.Capture = s.Focus = s.Active = s.TrackWnd = s.TrackNcWnd = s.MouseWnd = s.LastClickWnd = nullptr;
    s.AppActive = false;
    std::fill(std::begin(s.Keys), std::end(s.Keys), 0);
    TRtlHooks& h = RtlHooks();
    h.WakeMainThread = nullptr;
    h.SetTimer = nullptr;
    h.KillTimer = nullptr;
}

extern "C" {

DWORD GetCurrentThreadId() {
    return ThisThreadId();
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The owner is read under the lock: another thread's window may be destroyed (and freed)
    // at any moment, also while this thread waits for the answer.
    TWnd* w;
    DWORD owner;
    {
        std::lock_guard lock(State().Lock);
        auto found = State().Windows.find(reinterpret_cast<uintptr_t>(wnd));
        if (!wnd || found == State().Windows.end()) return 0;
        w = found->second.get();
        owner = w->ThreadId;
    }
    TQueue& me = CurrentQueue();
    if (owner == me.ThreadId) {
        TDepth depth(me);
        return CallProc(w, msg, wParam, lParam);
    }
    TSentItem item{wnd, msg, wParam, lParam};
    item.Sender = &me;
    {
        std::lock_guard lock(State().Lock);
        TQueue* target = nullptr;
        auto it = State().Queues.find(owner);
        if (it != State().Queues.end()) target = it->second;
        if (!target) return 0;
        std::lock_guard ql(target->Lock);
        target->Sent.push_back(&item);
        target->Wake();
    }
    // Wait for the answer; messages sent to this thread meanwhile are served so two threads
    // sending to each other do not lock up.
    for (;;) {
        {
            std::lock_guard lock(me.Lock);
            if (item.Done) return item.Result;
        }
        ProcessSent(me);
        {
            std::lock_guard lock(me.Lock);
            if (item.Done) return item.Result;
        }
        pollfd fd{me.WakeFd, POLLIN, 0};
        poll(&fd, 1, 100);
        uint64_t v;
        while (read(me.WakeFd, &v, sizeof v) > 0) {
        }
        // Destroyed while waiting: its thread may never answer. Given up only while the message
        // still waits in that thread's queue; once taken, the answer comes (a window destroying
        // itself as it handles the message) and is written here. The windows' lock first, as
        // everywhere: it also keeps the queue from going with its thread meanwhile.
        if (!Find(wnd)) {
            bool withdrawn = false;
            {
                std::lock_guard lock(State().Lock);
                auto it = State().Queues.find(owner);
                if (it != State().Queues.end()) {
                    std::lock_guard ql(it->second->Lock);
                    auto& sent = it->second->Sent;
                    auto at = std::find(sent.begin(), sent.end(), &item);
                    if (at != sent.end()) sent.erase(at), withdrawn = true;
                }
            }
            if (withdrawn) return 0;
        }
    }
}

BOOL PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!wnd) return PostThreadMessage(ThisThreadId(), msg, wParam, lParam);
    TState& s = State();
    std::lock_guard lock(s.Lock);
    auto it = s.Windows.find(reinterpret_cast<uintptr_t>(wnd));
    if (it == s.Windows.end() || it->second->Destroying) return FALSE;
    TQueue* q = it->second->Queue;
    std::lock_guard ql(q->Lock);
    q->Posted.push_back(MSG{wnd, msg, wParam, lParam, GetTickCount(), s.Cursor});
    q->Wake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    TState& s = State();
    std::lock_guard lock(s.Lock);
    auto it = s.Queues.find(threadId);
    if (it == s.Queues.end()) return FALSE;
    std::lock_guard ql(it->second->Lock);
    it->second->Posted.push_back(MSG{nullptr, msg, wParam, lParam, GetTickCount(), s.Cursor});
    it->second->Wake();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    TQueue& q = CurrentQueue();
    std::lock_guard lock(q.Lock);
    q.QuitPosted = true;
    q.QuitCode = exitCode;
    q.Wake();
}

BOOL PeekMessage(MSG* msg, HWND wnd, UINT fmin, UINT fmax, UINT removeFlags) {
    MSG m;
    if (!PumpOnce(&m, wnd, fmin, fmax, removeFlags)) return FALSE;
    if (msg) *msg = m;
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND wnd, UINT fmin, UINT fmax) {
    TQueue& q = CurrentQueue();
    MSG m;
    while (!PumpOnce(&m, wnd, fmin, fmax, PM_REMOVE))
        WaitForInput(q, -1);
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    TQueue& q = CurrentQueue();
    auto it = q.KeyChars.find(static_cast<UINT>(msg->wParam));
    if (it == q.KeyChars.end() || it->second == 0) return FALSE;
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    std::lock_guard lock(q.Lock);
    // The character goes in front of what came after the key, as the key's own follower.
    q.Posted.push_front(
        MSG{msg->hwnd, charMsg, static_cast<WPARAM>(it->second), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    return gDispatch(msg);
}

BOOL WaitMessage() {
    TQueue& q = CurrentQueue();
    // A queued call that the last peek ran (a result set from another thread) may have ended a
    // modal loop: the loop looks before waiting. Looking for work here would take that mark and
    // wait for the next event, which may never come.
    if (WinIsMainThread() && State().SyncPending) return TRUE;
    if (!HasWork(q)) WaitForInput(q, -1);
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const int* fds, BOOL, DWORD milliseconds, DWORD) {
    TQueue& q = CurrentQueue();
    const uint64_t start = WinNowMsInternal();
    std::vector<pollfd> p;
    for (DWORD i = 0; i < count; ++i)
        p.push_back({fds[i], POLLIN, 0});
    const size_t wakeAt = p.size();
    p.push_back({q.WakeFd, POLLIN, 0});
    if (WinIsMainThread() && Backend() && Backend()->EventFd() >= 0)
        p.push_back({Backend()->EventFd(), POLLIN, 0});
    for (;;) {
        if (count && poll(p.data(), count, 0) > 0)
            for (DWORD i = 0; i < count; ++i)
                if (p[i].revents & POLLIN) return WAIT_OBJECT_0 + i;
        if (HasWork(q)) return WAIT_OBJECT_0 + count;
        uint64_t now = WinNowMsInternal();
        if (milliseconds != INFINITE && now - start >= milliseconds) return WAIT_TIMEOUT;
        int left = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds - (now - start));
        uint64_t due;
        if (NextTimerDue(q, due)) {
            int t = due > now ? static_cast<int>(std::min<uint64_t>(due - now, 1u << 30)) : 0;
            left = left < 0 ? t : std::min(left, t);
        }
        if (WinIsMainThread()) FlushSurfaces();
        int n = poll(p.data(), p.size(), left);
        if (n > 0 && (p[wakeAt].revents & POLLIN)) {
            uint64_t v;
            while (read(q.WakeFd, &v, sizeof v) > 0) {
            }
            return WAIT_OBJECT_0 + count; // woken: something arrived, or synchronized work ran
        }
        // With a manual clock the time-out is the clock's, which does not move while we wait.
        if (n == 0 && State().Clock && milliseconds != INFINITE && !HasWork(q)) return WAIT_TIMEOUT;
    }
}

BOOL InSendMessage() {
    return CurrentQueue().SendDepth > 0 ? TRUE : FALSE;
}
DWORD GetMessageTime() {
    return CurrentQueue().LastMsg.time;
}
DWORD GetMessagePos() {
    const POINT& p = CurrentQueue().LastMsg.pt;
    return static_cast<DWORD>(MAKELPARAM(p.X, p.Y));
}

DWORD GetQueueStatus(UINT) {
    TQueue& q = CurrentQueue();
    std::lock_guard lock(q.Lock);
    DWORD r = 0;
    if (!q.Posted.empty()) r |= QS_POSTMESSAGE;
    if (!q.Sent.empty()) r |= QS_SENDMESSAGE;
    if (!q.PaintPending.empty()) r |= QS_PAINT;
    return r | (r << 16);
}

UINT_PTR SetTimer(HWND wnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return ArmTimer(wnd, id, elapseMs, proc, nullptr, nullptr);
}

BOOL KillTimer(HWND wnd, UINT_PTR id) {
    TQueue* q = &CurrentQueue();
    if (wnd) {
        TWnd* w = Find(wnd);
        if (!w) return FALSE;
        q = w->Queue;
    }
    auto& ts = q->Timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const TTimer& t) { return t.Wnd == wnd && t.Id == id; });
    if (it == ts.end()) return FALSE;
    ts.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(WinNowMsInternal());
}

} // extern "C"
