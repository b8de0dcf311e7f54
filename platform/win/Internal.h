#pragma once
// Shared state of the window layer. Window records are touched by their own thread; the table of
// handles and each queue are guarded by locks so that other threads can post, send and ask.
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "rtl/Hooks.h"
#include "win/Backend.h"
#include "win/Region.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

namespace win {

struct TWndClassRec {
    WNDCLASS Info;
    std::string Name;
};

struct TQueue;

struct TWnd {
    HWND Handle = nullptr;
    TQueue* Queue = nullptr;
    DWORD ThreadId = 0;
    std::shared_ptr<TWndClassRec> Class;
    WNDPROC Proc = nullptr;
    DWORD Style = 0, ExStyle = 0;
    LONG_PTR UserData = 0, Id = 0;
    HINSTANCE Instance = nullptr;
    std::string Text;
    HWND Parent = nullptr; // nullptr for top-level and message windows
    HWND Owner = nullptr;
    HWND LastFocus = nullptr; // a top-level window's control that had the focus when it went elsewhere
    bool MessageOnly = false;
    std::vector<HWND> Children;        // z-order, topmost first
    TRect Rect;                        // in the parent's client coordinates (screen for top-level)
    TRect Client;                      // in window coordinates (0,0 = window's top-left)
    std::unique_ptr<TWinRegion> Shape; // window region, window coordinates
    TWinRegion Update;                 // window coordinates
    bool UpdateErase = false, UpdateFrame = false, InternalPaint = false;
    bool RedrawOff = false;
    std::map<ATOM, HANDLE> Props;
    SCROLLINFO Scroll[2];
    UINT ScrollArrows[2] = {0, 0};
    TRect NormalRect; // restore position while minimized or maximized
    bool Destroying = false, Created = false;
    std::unique_ptr<TSurface> Surface; // top-level only
    void* Native = nullptr;            // backend data
    TWndMethod Method;                 // hidden message windows
    bool InPaint = false;
    bool NcActive = false;
    Byte Alpha = 255; // layered-window opacity
    DWORD AlphaFlags = 0;
    COLORREF ColorKey = 0;                // with LWA_COLORKEY in AlphaFlags: pixels of it are holes
    std::unique_ptr<TWinRegion> KeyShape; // window coordinates, made from the back buffer
    int NcPressed = 0;                    // caption button pressed
    HICON Icons[2] = {nullptr, nullptr};  // WM_SETICON's small and big icon
    TWinRegion PaintClip;                 // surface coordinates, while painting
};

struct TSentItem {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result = 0;
    bool Done = false;
    TQueue* Sender = nullptr;
};

struct TTimer {
    HWND Wnd = nullptr;
    UINT_PTR Id = 0;
    UINT Interval = 0;
    uint64_t Due = 0;
    TIMERPROC Proc = nullptr;
    TTimerProc RtlProc = nullptr; // windowless timers of the run-time library
    void* RtlData = nullptr;
    bool Pending = false; // a WM_TIMER for it waits in the queue
};

struct TQueue {
    DWORD ThreadId = 0;
    int WakeFd = -1;
    std::mutex Lock;
    std::deque<MSG> Posted;
    std::deque<TSentItem*> Sent;
    bool QuitPosted = false;
    int QuitCode = 0;
    std::vector<TTimer> Timers; // own thread only
    std::vector<HWND> PaintPending;
    std::map<UINT, char32_t> KeyChars; // character of the last key-down per virtual key
    int SendDepth = 0;
    MSG LastMsg;
    TQueue();
    ~TQueue();
    void Wake();
};

// Global state.
struct TState {
    std::recursive_mutex Lock;
    std::unordered_map<uintptr_t, std::unique_ptr<TWnd>> Windows;
    uintptr_t NextHandle = 0x10010;
    std::vector<HWND> TopLevels;                                               // z-order, topmost first
    std::map<std::string, std::shared_ptr<TWndClassRec>, std::less<>> Classes; // lower-case names
    std::unordered_map<DWORD, TQueue*> Queues;
    std::unique_ptr<IWinBackend> Backend;
    TWinBackendKind Kind = TWinBackendKind::Headless;
    DWORD MainThread = 0;
    IWinClock* Clock = nullptr;
    // Input state (interface thread).
    HWND Capture = nullptr, Focus = nullptr, Active = nullptr;
    bool AppActive = false;
    std::atomic<bool> SyncPending{false};
    std::atomic<POINT> Cursor{}; // also read by threads posting messages, which stamp it
    HCURSOR CurrentCursor = nullptr;
    Byte Keys[256] = {}; // as of the newest input read
    // The key state after each injected key message still queued: GetKeyState answers as of
    // the key message being handled, so a key read ahead of its handling changes nothing yet.
    struct TKeyStep {
        HWND Wnd;
        UINT Msg;
        WPARAM Vk;
        LPARAM Flags;
        std::array<Byte, 256> Keys;
    };
    std::deque<TKeyStep> KeySteps;
    std::array<Byte, 256> HandledKeys{};
    bool HandlingKey = false;  // HandledKeys holds while KeySteps waits
    HWND TrackWnd = nullptr;   // client mouse-leave tracking
    HWND TrackNcWnd = nullptr; // non-client mouse-leave tracking
    HWND LastClickWnd = nullptr;
    UINT LastClickMsg = 0;
    uint64_t LastClickTime = 0;
    POINT LastClickPt;
    POINT LeftUpPos;              // where the left button was last released
    bool LastInputWasKey = false; // a key went down after the last mouse button
    HWND MouseWnd = nullptr;      // window under the cursor at the last move
    int MouseHit = 0;
    TRect Screen{0, 0, 1280, 1024};
    TRect WorkArea{0, 0, 1280, 1024};
};
TState& State();

TWnd* Find(HWND wnd);   // nullptr for dead or unknown handles
TQueue& CurrentQueue(); // created on first use
TQueue* QueueOf(DWORD threadId);
DWORD ThisThreadId();
inline IWinBackend* Backend() {
    return State().Backend.get();
}

// Helpers across files.
LRESULT CallProc(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
// A key message leaves the queue to be handled; a typed one goes to the focus of that moment
// when ToFocus.
void KeyMessageTaken(MSG& m, bool ToFocus);
HWND TopLevelOf(HWND wnd);
TPoint ScreenOrigin(HWND wnd);  // screen position of the window's top-left
TRect ScreenRectOf(HWND wnd);   // window rectangle in screen coordinates
bool IsReallyVisible(HWND wnd); // visible with every ancestor
void RecalcClient(TWnd* w, WINDOWPOS* pos);
void InvalidateArea(HWND wnd, const TWinRegion& rgn, UINT flags); // window coordinates, RDW_ flags
void InvalidateParentArea(HWND wnd, const TRect& screenRect);     // uncovered pixels
void DropPaint(HWND wnd);
void RemoveWindowMessages(TQueue* q, HWND wnd);
void KillWindowTimers(HWND wnd);
void InputWindowGone(HWND wnd);
void ActivateWindow(HWND wnd, UINT how);
void PointerLeaves(HWND top); // tracked windows in top hear that the pointer left
void ReturnFocus(HWND top);   // the active, enabled top without focus: back to the control that had it
void KeepOwnedAbove(HWND owner);
HWND EnabledPopupOf(HWND top); // a visible, enabled window owned by top, the highest first
void PaintDefaultFrame(HWND wnd, HDC printDC);
void FillWindowRect(HWND wnd, TWinArea area, const TRect& rect, COLORREF color);
int DefHitTest(TWnd* w, POINT screen);
void DefNcCalcSize(TWnd* w, RECT* rect);
LRESULT DefScrollBarClick(HWND wnd, int hit, POINT screen);
void PaintScrollBars(HWND wnd, HDC printDC);
bool ScrollBarRects(TWnd* w, TRect& horz, TRect& vert, TRect& corner); // window coordinates
void NcFill(HWND wnd, HDC printDC, const TRect& rect, COLORREF color); // window coordinates
void RunSizeMoveLoop(HWND wnd, UINT cmd, POINT start);
void WinMaximizedRect(TWnd* w, TRect& rect);
bool PumpOnce(MSG* msg, HWND wnd, UINT fmin, UINT fmax, UINT flags);
void FlushSurfaces();
void FreeDropsOf(HWND wnd);
HWND TopLevelAt(TPoint screen);
HWND WindowAt(TPoint screen);
void PumpBackend(bool HoldInput);
// A mouse message of the client area or the frame.
inline bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
// Input messages (keys, mouse, the pointer's leaving) posted to this thread and not yet taken.
bool InputMessagesWaiting();
TWinRegion VisibleRegion(HWND wnd, TWinArea area); // surface coordinates
TPoint OriginInTop(HWND wnd);
uint64_t WinNowMsInternal();
void CaretPaintBegin(HWND wnd);
void CaretPaintEnd(HWND wnd);
void CaretWindowGone(HWND wnd);
void UpdateColorKeyShape(TWnd* w); // before a layered window with a colour key is presented
void MenuWindowGone(HWND wnd);
void ShowSystemMenu(HWND wnd, POINT screen);
void FillSurfaceRegion(TSurface* s, const TWinRegion& rgn, COLORREF color);

} // namespace win
