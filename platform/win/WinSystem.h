#pragma once
// Start and stop of the window layer, its clock, the seams for the drawing layer, and input
// injection (tests drive the headless backend through it; both backends feed the same router).
#include <memory>
#include <string>
#include <vector>

#include "win/Region.h"
#include "wintypes/Surface.h"
#include "wintypes/WinTypes.h"

enum class TWinBackendKind { Auto, Headless, X11 };

// Starts the layer on the calling thread, which becomes the interface thread. Auto picks X11
// when DISPLAY is set and the display opens, else headless. Returns the kind chosen.
TWinBackendKind WinStartup(TWinBackendKind kind = TWinBackendKind::Auto);
// Destroys every window left and closes the backend.
void WinShutdown();
TWinBackendKind WinBackendKind();
bool WinIsMainThread();

// Milliseconds since an arbitrary start. Tests install a manual clock so timers fire without sleeping.
class IWinClock {
public:
    virtual ~IWinClock() = default;
    virtual uint64_t NowMs() = 0;
};
// Installs a clock (nullptr: the monotonic system clock). The caller keeps it alive.
void SetWinClock(IWinClock* clock);
uint64_t WinNowMs();

// Where a window's pixels live: its top-level window's back buffer, the offset of the window's
// origin (client or whole-window) in it, and the visible part of the window in buffer coordinates.
struct TWinPaintTarget {
    TSurface* Surface = nullptr;
    TPoint Origin;
    TWinRegion Clip;
};
enum class TWinArea { Client, Window };
bool GetWindowPaintTarget(HWND wnd, TWinArea area, TWinPaintTarget& target);
// Tells the backend that pixels of a top-level back buffer changed (buffer coordinates).
void WinSurfaceChanged(HWND topLevel, const TRect& rect);
// The back buffer of a top-level window (nullptr for children and message windows).
TSurface* GetWindowSurface(HWND topLevel);

// The display's id of a top-level window (the X window), 0 for none or headless.
uintptr_t WinNativeWindow(HWND topLevel);

// The drawing layer fills these so that BeginPaint hands out real device contexts; without
// them BeginPaint returns a token device context that only identifies the window.
struct TWinDCHooks {
    HDC (*CreatePaintDC)(HWND wnd, const TWinPaintTarget& target) = nullptr;
    void (*ReleasePaintDC)(HWND wnd, HDC dc) = nullptr;
    // Region handles of the drawing layer to and from our rectangle lists.
    bool (*RegionToRects)(HRGN rgn, TWinRegion& out) = nullptr;
    HRGN (*RegionFromRects)(const TWinRegion& rgn) = nullptr; // a new region owned by the caller
    void (*DeleteRegion)(HRGN rgn) = nullptr;
    bool (*SetRegionRects)(HRGN rgn, const TWinRegion& rects) = nullptr; // fills an existing region
    // Fills a rectangle of a device context (default frame and scroll bars printed into a DC).
    void (*FillDCRect)(HDC dc, const TRect& rect, COLORREF color) = nullptr;
    // Draws the default caption's title, in window coordinates; a null DC means the window's own.
    void (*DrawCaptionText)(HWND wnd, HDC dc, const TRect& rect, const char* text, COLORREF color) = nullptr;
    // Draws a default caption button (DFCS_CAPTIONCLOSE and its siblings with DFCS_PUSHED or
    // DFCS_INACTIVE), in window coordinates; a null DC means the window's own.
    void (*DrawCaptionButton)(HWND wnd, HDC dc, const TRect& rect, UINT state) = nullptr;
    // An icon's pixels as straight ARGB, rows top down (the desktop's task bar shows them).
    bool (*IconPixels)(HICON icon, int& width, int& height, std::vector<uint32_t>& argb) = nullptr;
};
TWinDCHooks& WinDCHooks();
// Native forms of the region calls, for code that holds our rectangle lists.
int SetWindowRegion(HWND wnd, const TWinRegion* rgn, BOOL redraw);
bool GetWindowRegion(HWND wnd, TWinRegion& out);

// The function DispatchMessage hands messages to; returns the previous one.
using TDispatchProc = LRESULT (*)(const MSG*);
TDispatchProc SetDispatchProc(TDispatchProc proc);

// Input as the backends report it, in screen coordinates.
enum class TWinMouseButton { Left, Right, Middle };
void WinInjectMouseMove(int screenX, int screenY);
// The pointer went from a window of the program straight to the screen point (the desktop, or
// another window, with no move over the first on the way): the windows that asked to hear of
// the pointer leaving and are no longer under it hear of it now. Nothing else is sent.
void WinInjectPointerLeft(int screenX, int screenY);
void WinInjectMouseButton(TWinMouseButton button, bool down, int screenX, int screenY);
// The same with the time the display stamped on the press (milliseconds, its own clock): a
// double click is told by when the user clicked, not by when a busy loop got to the press.
void WinInjectMouseButtonAt(TWinMouseButton button, bool down, int screenX, int screenY, uint32_t stampMs);
void WinInjectMouseWheel(int delta, int screenX, int screenY);
// A key by virtual-key code; ch is the character it types (0 for none), given by the backend.
void WinInjectKey(UINT vk, bool down, char32_t ch = 0);
// The keyboard came back to the program (from another window or program, or a grab): the keys
// the display holds down now, every other key is up. What was pressed or let go meanwhile
// elsewhere sent the program no key of its own; key messages already queued keep their state.
void WinInjectKeysHeld(const std::vector<UINT>& held);
// Another program took the keyboard: the mouse capture ends, as when another application comes
// to the front.
void WinInjectKeyboardGone();
// Text an input method composed: characters for the focused window, with no key of their own.
void WinInjectText(const std::u32string& text);
// Whether a key was pressed after the last mouse button: what the user is working with now
// (a menu opened from the keyboard starts on its first item).
bool WinLastInputWasKey();
// Files dropped at a screen point on the window that accepts them there.
void WinInjectDrop(int screenX, int screenY, const std::vector<std::string>& files);
// Headless screen size and work area (the X11 backend reads them from the display).
void HeadlessSetScreen(const TRect& screen, const TRect& workArea);

// Cursors made from pictures (CreateImageCursor): their pixels, for the display backend.
struct TWinImageCursor {
    int Width = 0, Height = 0, HotX = 0, HotY = 0;
    std::vector<uint32_t> Argb; // 0xAARRGGBB, rows top-down, not premultiplied
};
bool WinImageCursor(HCURSOR cursor, TWinImageCursor& out);
// Resolves LoadCursor names that are not system cursors (the program's own cursor resources).
using TCursorLoader = HCURSOR (*)(const char* name);
void SetCursorLoader(TCursorLoader loader);
HCURSOR LoadNamedCursor(const char* name);

// AnimateWindow's effects on or off (off: windows show and hide at once; tests switch them off).
void WinSetAnimations(bool on);
// The shape a colour key gives a layered window (window coordinates); false without a key.
bool WinColorKeyShape(HWND wnd, TWinRegion& out);
