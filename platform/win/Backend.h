#pragma once
// What the window core asks of a display backend. The core owns the windows, their back buffers
// and all behaviour; a backend mirrors top-level windows, shows pixels and reports input.
#include <memory>
#include <string>
#include <vector>

#include "win/Region.h"
#include "wintypes/WinTypes.h"

namespace win {
struct TWnd;

class IWinBackend {
public:
    virtual ~IWinBackend() = default;
    virtual TRect ScreenRect() = 0;
    virtual TRect WorkArea() = 0;
    // Top-level windows (not message windows).
    virtual void CreateNative(TWnd& w) = 0;
    virtual void DestroyNative(TWnd& w) = 0;
    virtual void ShowNative(TWnd& w, bool visible) = 0;
    // w became minimised: the desktop keeps it as an icon it can give back.
    virtual void MinimizeNative(TWnd& w) { ShowNative(w, false); }
    // Whether the desktop can give a minimised window back (a window manager keeps its icon).
    // Where nothing can, a top-level window is never minimised: the user would lose it.
    virtual bool MinimizeRestorable() { return true; }
    virtual void MoveNative(TWnd& w) = 0;  // w.Rect changed
    virtual void ShapeNative(TWnd& w) = 0; // w.Shape changed
    virtual void RaiseNative(TWnd& w) = 0;
    virtual void TitleNative(TWnd& w) = 0;                // title, owner, taskbar and opacity hints
    virtual void Present(TWnd& w, const TRect& rect) = 0; // back buffer coordinates
    virtual void SetCursorShape(HCURSOR cursor) = 0;
    virtual void CursorGone(HCURSOR) {} // an image cursor was destroyed
    virtual void WarpPointer(int x, int y) = 0;
    // A window of this top-level holds the mouse capture (nullptr: none does any more): the
    // pointer's presses and moves outside the program's windows come to the program meanwhile.
    virtual void CaptureNative(TWnd*) {}
    // A descriptor that becomes readable when native events wait (-1: none), and the pump
    // that turns waiting native events into input for the router. With HoldInput, an input
    // event that comes while the messages of earlier input still wait (InputMessagesWaiting)
    // stays with the display, and all behind it: it is routed once they are taken, so that it
    // meets the windows as that input left them (the page a click chose, the focus Tab moved).
    virtual int EventFd() = 0;
    virtual void PumpEvents(bool HoldInput) = 0;
    // Clipboard text shared with other programs (UTF-8); false when there is none outside.
    virtual uintptr_t NativeId(TWnd& w) = 0; // the display's window id, 0 without one
    virtual void ClipboardOwned(const std::string& text) = 0;
    virtual bool ClipboardText(std::string& text) = 0;
    // Whether a window's opacity shows on the screen; a fade that cannot be seen is skipped.
    virtual bool OpacityShown() { return true; }
    // How close in time (ms) and place (pixels each way) two presses make a double click: the
    // desktop's setting, or the toolkits' own where the desktop sets none.
    struct TDoubleClick {
        unsigned TimeMs = 400;
        int Distance = 5;
    };
    virtual TDoubleClick DoubleClick() { return {}; }
};

std::unique_ptr<IWinBackend> MakeHeadlessBackend();
std::unique_ptr<IWinBackend> MakeX11Backend(); // nullptr when no display opens
} // namespace win
