#pragma once
// The Xlib backend's state, shared by its files. Included only by x11/*.cpp: the Xlib headers
// define macros (None, Bool, Status) that clash with the rest of the tree.
#include "win/Internal.h" // before Xlib, whose macros would change our names

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace win::x11 {

struct TNative {
    Window Win = 0;
    HWND Hwnd = nullptr;
    XImage* Image = nullptr;
    XIC Ic = nullptr; // the input method's context for this window
    XShmSegmentInfo Shm{};
    bool UsesShm = false;
    bool Mapped = false;
    // Minimised through the window manager (or unmapped without one); the request number of our
    // last minimise or map: the manager's reports older than it describe what it undid.
    bool Iconic = false;
    unsigned long StateAskedAt = 0;
    // The state (IconicState, NormalState) last asked of the manager and not yet reported by it;
    // 0 when none is awaited.
    int StateAwaited = 0;
    unsigned States = ~0u; // the states last asked of the manager, one bit each; none asked yet
    // The request number of our last move or resize, and the places asked for before it: a
    // window manager's report sent before the server saw that request, or naming a place we
    // asked for earlier, describes where the window was, not where it is going.
    unsigned long PlacedAt = 0;
    std::array<TRect, 8> Earlier{};
    size_t EarlierNext = 0;
    TRect Asked{};
    void Place(unsigned long Serial, const TRect& R);
    bool IsStale(unsigned long Serial, const TRect& R) const;
};

struct TAtoms {
    Atom WmProtocols, WmDeleteWindow, MotifHints, NetWmState, NetWmStateSkipTaskbar, NetWmStateAbove,
        NetWorkArea, NetWmName, NetWmIcon, NetWmWindowOpacity, NetWmWindowType, NetWmWindowTypeUtility,
        Utf8String, Clipboard, Targets, VcClip, XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndLeave,
        XdndDrop, XdndFinished, XdndSelection, XdndTypeList, XdndActionCopy, UriList, VcDrop, WmTakeFocus,
        NetActiveWindow, WmState, NetWmStateHidden, NetWmStateModal, NetWmPid, NetWmWindowTypeDialog,
        NetWmWindowTypeNormal, NetWmPing, NetSupportingWmCheck, NetCurrentDesktop;
};

// The drop being offered by another program (XDND, target side).
struct TDndState {
    Window Source = 0;
    Window Target = 0; // our window under the pointer
    bool HasUriList = false;
    bool Accepted = false;
    int X = 0, Y = 0; // root coordinates
};

bool IsPopupLike(const TWnd& w);
TNative* ShownOwner(const TWnd& w);

class TX11Backend;
void DndClientMessage(TX11Backend& b, const XClientMessageEvent& e);
void DndSelectionNotify(TX11Backend& b, const XSelectionEvent& e);
std::vector<std::string> ParseUriList(const std::string& data);

class TX11Backend : public IWinBackend {
public:
    Display* Dpy = nullptr;
    int Screen = 0;
    Window Root = 0;
    Window Helper = 0; // hidden window owning selections
    bool HasShm = false, HasShape = false;
    bool Lost = false; // the connection to the display broke: nothing more is read or drawn
    bool QuitPosted = false;
    TAtoms A{};
    TDndState Dnd;
    std::map<Window, TNative*> ByWindow;
    std::string ClipText;
    bool OwnsClipboard = false;
    unsigned long FocusSerial = 0;    // request number of our last focus change
    Time LastInputTime = CurrentTime; // server time of the last key or button, for focus requests
    // The window manager is handing the focus over: it has decided, so we do not ask it again
    // (asking back made it offer the focus to our windows in turn, without end).
    bool WmGivesFocus = false;
    Atom CompositorSelection = 0; // "_NET_WM_CM_S<screen>", interned when first asked
    Atom ManagerSelection = 0;    // "WM_S<screen>", held by a running window manager
    bool PointerGrabbed = false;  // held while a window of ours holds the mouse capture
    XIM Im = nullptr;             // the input method, when one could be opened
    XIMStyle ImStyle = 0;

    bool Open();
    ~TX11Backend() override;
    TRect ScreenRect() override;
    TRect WorkArea() override;
    void CreateNative(TWnd& w) override;
    void DestroyNative(TWnd& w) override;
    void ShowNative(TWnd& w, bool visible) override;
    void MinimizeNative(TWnd& w) override;
    void MoveNative(TWnd& w) override;
    void ShapeNative(TWnd& w) override;
    void RaiseNative(TWnd& w) override;
    void TitleNative(TWnd& w) override;
    void IconHint(TWnd& w);
    bool HasManager();
    void Identify(TNative& n);
    void TypeHint(TNative& n, const TWnd& w);
    void NetStates(TNative& n, const TWnd& w);
    void FollowManager(TNative& n, unsigned long serial);
    void Restored(TNative& n);
    void Present(TWnd& w, const TRect& rect) override;
    void SetCursorShape(HCURSOR cursor) override;
    void CursorGone(HCURSOR cursor) override;
    Cursor ImageCursor(HCURSOR cursor);
    void WarpPointer(int x, int y) override;
    void CaptureNative(TWnd* top) override;
    int EventFd() override;
    void PumpEvents(bool HoldInput) override;
    uintptr_t NativeId(TWnd& w) override;
    void ClipboardOwned(const std::string& text) override;
    bool ClipboardText(std::string& text) override;
    bool OpacityShown() override;
    bool MinimizeRestorable() override { return HasManager(); }
    TDoubleClick DoubleClick() override; // X11Settings.cpp

    HWND HwndOf(Window x) const;
    TNative* NativeOf(Window x) const;
    void SendClient(Window to, Atom type, long l0, long l1, long l2, long l3, long l4);
    void AskManager(Window about, Atom type, long l0, long l1, long l2, long l3, long l4);

private:
    void Handle(XEvent& e);
    // X11Keyboard.cpp
    void Key(XKeyEvent& e);
    void OpenInputMethod();
    void CloseInputMethod();
    void MakeInputContext(TNative& n, long eventMask);
    void DropInputContext(TNative& n);
    void ImFocus(Window w, bool in);
    void KeysHeld(const char (&keys)[32]);
    bool KeyboardElsewhere();
    void TakeFocus(TNative& n, Time when);
    void AskActive(TNative& n);
    void FreeImage(TNative& n);
    void PositionHints(TNative& n, const TWnd& w);
    bool EnsureImage(TNative& n, int width, int height);
    void AnswerSelection(const XSelectionRequestEvent& r);
    std::map<uintptr_t, Cursor> FCursors;
    std::map<uintptr_t, Cursor> FImageCursors; // by handle
};

} // namespace win::x11
