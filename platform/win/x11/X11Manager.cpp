// What the backend tells a window manager and how it follows one (ICCCM, EWMH): who a window
// belongs to, what kind it is, its states, and minimising to an icon and back.
#include "win/x11/X11Backend.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace win::x11 {

TNative* TX11Backend::NativeOf(Window x) const {
    auto it = ByWindow.find(x);
    return it == ByWindow.end() ? nullptr : it->second;
}

// The owner a window stays with, when that one is on screen: the application's hidden window
// never shows, so a form it owns stands on its own.
TNative* ShownOwner(const TWnd& w) {
    TWnd* owner = Find(w.Owner);
    return owner && owner->Native && !owner->Rect.IsEmpty() ? static_cast<TNative*>(owner->Native) : nullptr;
}

bool IsPopupLike(const TWnd& w) {
    // Menus, hints and drop-down lists: placed exactly, never decorated or managed. A window
    // that stands on its own (a splash) is managed, so that its boxes can stay above it.
    return (w.Style & WS_POPUP) && (w.Style & WS_CAPTION) != WS_CAPTION &&
           (ShownOwner(w) || (w.ExStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)));
}

// The window a root or check window names as the manager's check window; 0 when none.
Window SupportingCheck(Display* Dpy, Window Of, Atom Check) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window check = 0;
    if (XGetWindowProperty(Dpy, Of, Check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        check = static_cast<Window>(reinterpret_cast<const long*>(data)[0]);
    if (data) XFree(data);
    return check;
}

// A window manager holds the screen's "WM_S<n>" selection while it runs (ICCCM); one that only
// follows EWMH names a check window of its own on the root, which names itself (a property left
// by a manager that has gone names a window that is gone).
bool TX11Backend::HasManager() {
    if (!ManagerSelection)
        ManagerSelection = XInternAtom(Dpy, ("WM_S" + std::to_string(Screen)).c_str(), False);
    if (XGetSelectionOwner(Dpy, ManagerSelection) != 0) return true;
    const Window check = SupportingCheck(Dpy, Root, A.NetSupportingWmCheck);
    return check && SupportingCheck(Dpy, check, A.NetSupportingWmCheck) == check;
}

// Which program and machine a window belongs to: task bars group by the class, and a manager
// ends a hung program through its process id.
void TX11Backend::Identify(TNative& n) {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "videoconverter";
    std::string cls = name;
    if (!cls.empty()) cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
    XClassHint hint{name.data(), cls.data()};
    XSetClassHint(Dpy, n.Win, &hint);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* list[] = {host};
        XTextProperty text{};
        if (XStringListToTextProperty(list, 1, &text)) {
            XSetWMClientMachine(Dpy, n.Win, &text);
            XFree(text.value);
        }
    }
    long pid = static_cast<long>(getpid());
    XChangeProperty(Dpy, n.Win, A.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

// The owner and the kind of window: a box whose owner waits for it (disabled meanwhile) is a
// modal dialog, which a manager keeps above that owner.
void TX11Backend::TypeHint(TNative& n, const TWnd& w) {
    TNative* owner = ShownOwner(w);
    if (owner)
        XSetTransientForHint(Dpy, n.Win, owner->Win);
    else
        XDeleteProperty(Dpy, n.Win, XA_WM_TRANSIENT_FOR);
    Atom type = A.NetWmWindowTypeNormal;
    if (w.ExStyle & WS_EX_TOOLWINDOW)
        type = A.NetWmWindowTypeUtility;
    else if (owner && !IsWindowEnabled(w.Owner))
        type = A.NetWmWindowTypeDialog;
    XChangeProperty(Dpy, n.Win, A.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
}

// A window not yet managed carries its states as a property; afterwards the manager owns that
// property (it adds its own, as hidden) and is asked for each change.
void TX11Backend::NetStates(TNative& n, const TWnd& w) {
    const bool skip = (w.ExStyle & WS_EX_TOOLWINDOW) || (w.Owner && !(w.ExStyle & WS_EX_APPWINDOW));
    const bool above = w.ExStyle & WS_EX_TOPMOST;
    const bool modal = ShownOwner(w) && !IsWindowEnabled(w.Owner) && !(w.ExStyle & WS_EX_TOOLWINDOW);
    const unsigned bits = (skip ? 1u : 0u) | (above ? 2u : 0u) | (modal ? 4u : 0u);
    // Titles change often (a progress in the caption): a window on screen hears only changes.
    if (bits == n.States && (n.Mapped || n.Iconic)) return;
    if ((n.Mapped || n.Iconic) && HasManager() && !IsPopupLike(w)) {
        const std::pair<Atom, bool> states[] = {
            {A.NetWmStateSkipTaskbar, skip}, {A.NetWmStateAbove, above}, {A.NetWmStateModal, modal}};
        for (const auto& [state, on] : states)
            AskManager(n.Win, A.NetWmState, on ? 1 : 0, static_cast<long>(state), 0, 1, 0);
        n.States = bits;
        return;
    }
    n.States = bits;
    std::vector<Atom> states;
    if (skip) states.push_back(A.NetWmStateSkipTaskbar);
    if (above) states.push_back(A.NetWmStateAbove);
    if (modal) states.push_back(A.NetWmStateModal);
    XChangeProperty(Dpy, n.Win, A.NetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// Minimised as the desktop does it: the manager keeps an icon (and the task bar entry) to give
// the window back with. Without a manager nothing could give it back: the core never minimises
// a window then (MinimizeRestorable), and only a menu or a hint leaves the screen here.
void TX11Backend::MinimizeNative(TWnd& w) {
    auto* n = static_cast<TNative*>(w.Native);
    if (!n || !n->Mapped) return;
    n->Mapped = false;
    n->Iconic = true;
    n->StateAskedAt = NextRequest(Dpy);
    if (IsPopupLike(w) || !HasManager()) {
        XUnmapWindow(Dpy, n->Win);
    } else {
        XIconifyWindow(Dpy, n->Win, Screen);
        n->StateAwaited = IconicState;
    }
    XFlush(Dpy);
}

// The manager minimised or gave back a window (its button, a task bar, a key): the window's own
// state follows, as if the program had asked. Reports older than our own last request describe
// what that request changes.
void TX11Backend::FollowManager(TNative& n, unsigned long serial) {
    TWnd* w = Find(n.Hwnd);
    if (!w || static_cast<long>(serial - n.StateAskedAt) < 0) return;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    int state = -1;
    if (XGetWindowProperty(Dpy, n.Win, A.WmState, 0, 2, False, A.WmState, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 1)
        state = static_cast<int>(reinterpret_cast<const long*>(data)[0]);
    if (data) XFree(data), data = nullptr;
    if (state < 0) {
        // A manager without WM_STATE: its hidden state says the same.
        if (XGetWindowProperty(Dpy, n.Win, A.NetWmState, 0, 64, False, XA_ATOM, &type, &format, &count,
                               &after, &data) != Success ||
            !data || format != 32) {
            if (data) XFree(data);
            return;
        }
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        state =
            std::find(atoms, atoms + count, A.NetWmStateHidden) != atoms + count ? IconicState : NormalState;
        XFree(data);
    }
    // A busy manager may change the window's properties (for the click that asked) after our
    // request reached it and before it handled it: until it reports the state asked, a report
    // is older than the request, whatever its serial says.
    if (n.StateAwaited && state != n.StateAwaited) return;
    n.StateAwaited = 0;
    const bool minimised = w->Style & WS_MINIMIZE;
    if (state == IconicState && !minimised && (w->Style & WS_VISIBLE)) {
        n.Mapped = false;
        n.Iconic = true;
        ShowWindow(n.Hwnd, SW_SHOWMINNOACTIVE);
    } else if (state == NormalState && minimised) {
        Restored(n);
    }
}

// The window is on screen again by another's hand: the program's state follows, and every
// pixel is shown again from the back buffer while the form repaints.
void TX11Backend::Restored(TNative& n) {
    n.Mapped = true;
    n.Iconic = false;
    n.StateAwaited = 0;
    const HWND h = n.Hwnd;
    // The pointer moved on while the window was away, unseen: where it is now decides what is
    // under it, not where it was when the window left.
    Window root, child;
    int x, y, wx, wy;
    unsigned mask;
    if (XQueryPointer(Dpy, Root, &root, &child, &x, &y, &wx, &wy, &mask)) WinInjectMouseMove(x, y);
    ShowWindow(h, SW_RESTORE);
    if (TWnd* w = Find(h); w && w->Surface) Present(*w, {0, 0, w->Surface->Width(), w->Surface->Height()});
}

} // namespace win::x11
