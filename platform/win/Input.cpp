// Mouse and keyboard: routing of backend input to windows, capture, focus, activation,
// mouse-leave tracking, key states, cursors and dropped files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "win/Internal.h"

namespace win {

// Owned windows stay above their owner, as the system keeps them; without a window manager
// nobody else would put a modal box back over the window it belongs to.
void KeepOwnedAbove(HWND owner) {
    TWnd* ow = Find(owner);
    if (!ow || ow->Parent) return;
    const bool ownerTopmost = ow->ExStyle & WS_EX_TOPMOST;
    std::vector<HWND> owned; // top first
    {
        std::lock_guard lock(State().Lock);
        auto& t = State().TopLevels;
        auto at = std::find(t.begin(), t.end(), owner);
        if (at == t.end()) return;
        std::vector<HWND> below;
        for (auto it = t.begin(); it != t.end();) {
            TWnd* w = Find(*it);
            bool mine = w && w->Owner == owner && (!ownerTopmost || (w->ExStyle & WS_EX_TOPMOST));
            if (!mine) {
                ++it;
                continue;
            }
            if (it > std::find(t.begin(), t.end(), owner)) {
                below.push_back(*it);
                it = t.erase(it);
            } else {
                owned.push_back(*it);
                ++it;
            }
        }
        t.insert(std::find(t.begin(), t.end(), owner), below.begin(), below.end());
        owned.insert(owned.end(), below.begin(), below.end());
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        if (TWnd* w = Find(*it); w && w->Native && Backend()) Backend()->RaiseNative(*w);
        KeepOwnedAbove(*it);
    }
}

static void RaiseTop(HWND top) {
    TWnd* w = Find(top);
    if (!w || w->Parent) return;
    {
        std::lock_guard lock(State().Lock);
        auto& t = State().TopLevels;
        t.erase(std::remove(t.begin(), t.end(), top), t.end());
        auto pos = t.begin();
        if (!(w->ExStyle & WS_EX_TOPMOST))
            while (pos != t.end() && Find(*pos) && (Find(*pos)->ExStyle & WS_EX_TOPMOST))
                ++pos;
        t.insert(pos, top);
    }
    if (w->Native && Backend()) Backend()->RaiseNative(*w);
    KeepOwnedAbove(top);
}

HWND EnabledPopupOf(HWND top) {
    std::vector<HWND> tops;
    {
        std::lock_guard lock(State().Lock);
        tops = State().TopLevels;
    }
    for (HWND t : tops) {
        TWnd* tw = Find(t);
        if (t == top || !tw || !(tw->Style & WS_VISIBLE) || (tw->Style & WS_DISABLED)) continue;
        for (TWnd* o = Find(tw->Owner); o; o = Find(o->Owner))
            if (o->Handle == top) return t;
    }
    return nullptr;
}

// A disabled window (the owner of a modal one) takes no input: a press on it brings its
// enabled popup forward instead, as the system does.
static bool RefusedByDisabledTop(HWND target) {
    HWND top = TopLevelOf(target);
    return top && !IsWindowEnabled(top);
}

void ActivateWindow(HWND wnd, UINT how) {
    TState& s = State();
    if (wnd) wnd = TopLevelOf(wnd);
    HWND old = s.Active;
    if (old == wnd) return;
    if (old && Find(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(wnd));
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                    reinterpret_cast<LPARAM>(wnd));
    }
    std::vector<HWND> tops;
    {
        std::lock_guard lock(s.Lock);
        tops = s.TopLevels;
    }
    if (!wnd) {
        s.Active = nullptr;
        if (s.AppActive) {
            s.AppActive = false;
            for (HWND t : tops)
                SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
        }
        if (s.Focus) SetFocus(nullptr);
        return;
    }
    s.Active = wnd;
    if (!s.AppActive) {
        s.AppActive = true;
        for (HWND t : tops)
            SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (s.Active != wnd) return;
    RaiseTop(wnd);
    SendMessage(wnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    SendMessage(wnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(wnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    if (s.Active == wnd && s.Focus && TopLevelOf(s.Focus) != wnd) SetFocus(nullptr);
    ReturnFocus(wnd);
}

// A window going off the screen (minimised) has the pointer leave it first, while it still
// draws: what shows the pointer over it is drawn without that when it comes back.
void PointerLeaves(HWND top) {
    TState& s = State();
    for (auto [slot, msg] :
         {std::pair{&s.TrackWnd, WM_MOUSELEAVE}, std::pair{&s.TrackNcWnd, WM_NCMOUSELEAVE}})
        if (HWND h = *slot; h && (h == top || IsChild(top, h))) {
            *slot = nullptr;
            SendMessage(h, msg, 0, 0);
        }
}

// A window that comes back (its modal box closed, its owner enabled again) gives the keyboard
// back to the control that had it, on the screen's side too.
void ReturnFocus(HWND top) {
    TState& s = State();
    TWnd* t = Find(top);
    if (!t || t->Parent || s.Active != top || !IsWindowEnabled(top) ||
        (s.Focus && TopLevelOf(s.Focus) == top))
        return;
    HWND to = std::exchange(t->LastFocus, nullptr);
    if (!to || !Find(to) || !IsChild(top, to) || !IsWindowVisible(to)) return;
    SetFocus(to);
    if ((t = Find(top)) && t->Native && Backend() && s.Focus == to) Backend()->RaiseNative(*t);
}

// The display keeps the pointer's presses and moves coming to the program while a window of
// it holds the capture, wherever they happen, as the system gives them to the capture.
static void TellCapture(HWND now) {
    if (!Backend()) return;
    Backend()->CaptureNative(now ? Find(TopLevelOf(now)) : nullptr);
}

void InputWindowGone(HWND wnd) {
    CaretWindowGone(wnd);
    MenuWindowGone(wnd);
    TState& s = State();
    if (s.Capture == wnd) {
        s.Capture = nullptr;
        TellCapture(nullptr);
    }
    if (s.Focus == wnd) s.Focus = nullptr;
    if (s.Active == wnd) s.Active = nullptr;
    if (s.TrackWnd == wnd) s.TrackWnd = nullptr;
    if (s.TrackNcWnd == wnd) s.TrackNcWnd = nullptr;
    if (s.MouseWnd == wnd) s.MouseWnd = nullptr;
    if (s.LastClickWnd == wnd) s.LastClickWnd = nullptr;
}

static WPARAM MouseKeys() {
    TState& s = State();
    WPARAM k = 0;
    if (s.Keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (s.Keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (s.Keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (s.Keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (s.Keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// The window under a screen point and its hit code, skipping transparent answers.
static HWND HitWindow(TPoint screen, int& hit) {
    HWND t = WindowAt(screen);
    hit = HTNOWHERE;
    while (t) {
        hit = static_cast<int>(SendMessage(t, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y)));
        if (hit != HTTRANSPARENT) break;
        t = GetAncestor(t, GA_PARENT);
    }
    return t;
}

static void CheckLeave(HWND under, int hit) {
    TState& s = State();
    if (s.TrackWnd && (s.TrackWnd != under || hit != HTCLIENT)) {
        HWND h = s.TrackWnd;
        s.TrackWnd = nullptr;
        PostMessage(h, WM_MOUSELEAVE, 0, 0);
    }
    if (s.TrackNcWnd && (s.TrackNcWnd != under || hit == HTCLIENT)) {
        HWND h = s.TrackNcWnd;
        s.TrackNcWnd = nullptr;
        PostMessage(h, WM_NCMOUSELEAVE, 0, 0);
    }
}

enum class TMouseKind { Move, Down, Up };

static UINT ButtonMessage(TWinMouseButton b, TMouseKind k, bool client) {
    UINT base = b == TWinMouseButton::Left    ? WM_LBUTTONDOWN
                : b == TWinMouseButton::Right ? WM_RBUTTONDOWN
                                              : WM_MBUTTONDOWN;
    if (k == TMouseKind::Up) base += 1;
    if (!client) base -= WM_LBUTTONDOWN - WM_NCLBUTTONDOWN;
    return base;
}

static void RouteMouse(TMouseKind kind, TWinMouseButton button, TPoint screen,
                       std::optional<uint32_t> stamp = std::nullopt) {
    TState& s = State();
    s.Cursor = screen;
    UINT vk = button == TWinMouseButton::Left    ? VK_LBUTTON
              : button == TWinMouseButton::Right ? VK_RBUTTON
                                                 : VK_MBUTTON;
    if (kind == TMouseKind::Down) s.Keys[vk] = static_cast<Byte>((s.Keys[vk] ^ 1) | 0x80);
    if (kind == TMouseKind::Up) s.Keys[vk] &= 0x7F;
    if (kind == TMouseKind::Up && button == TWinMouseButton::Left) s.LeftUpPos = screen;
    if (kind != TMouseKind::Move) s.LastInputWasKey = false;
    int hit;
    HWND under = HitWindow(screen, hit);
    s.MouseWnd = under;
    s.MouseHit = hit;
    CheckLeave(under, hit);
    HWND target = s.Capture ? s.Capture : under;
    if (!target) return;
    if (s.Capture) hit = HTCLIENT;
    UINT msgId = kind == TMouseKind::Move ? WM_MOUSEMOVE : ButtonMessage(button, kind, true);
    if (!s.Capture && RefusedByDisabledTop(target)) {
        HWND top = TopLevelOf(target);
        SendMessage(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTERROR, msgId));
        if (kind == TMouseKind::Down)
            if (HWND popup = EnabledPopupOf(top)) ActivateWindow(popup, WA_CLICKACTIVE);
        return;
    }
    if (!s.Capture) {
        if (!IsWindowEnabled(target)) hit = HTERROR;
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msgId));
        if (!Find(target) || hit == HTERROR) return;
    }
    if (kind == TMouseKind::Down) {
        HWND top = TopLevelOf(target);
        TWnd* tw = Find(top);
        if (tw && s.Active != top && !(tw->ExStyle & WS_EX_NOACTIVATE)) {
            LRESULT r =
                SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msgId));
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) ActivateWindow(top, WA_CLICKACTIVE);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
        }
    }
    TWnd* w = Find(target);
    if (!w) return;
    bool client = hit == HTCLIENT;
    UINT m = kind == TMouseKind::Move ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
                                      : ButtonMessage(button, kind, client);
    if (kind == TMouseKind::Down) {
        uint64_t now = stamp ? *stamp : WinNowMsInternal();
        int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        bool dbl = s.LastClickWnd == target && s.LastClickMsg == m &&
                   static_cast<uint32_t>(now - s.LastClickTime) <= GetDoubleClickTime() &&
                   std::abs(screen.X - s.LastClickPt.X) <= cx && std::abs(screen.Y - s.LastClickPt.Y) <= cy;
        if (dbl && (!client || (w->Class->Info.style & CS_DBLCLKS))) {
            m += 2; // the button's double-click message
            s.LastClickWnd = nullptr;
        } else {
            s.LastClickWnd = target, s.LastClickMsg = m, s.LastClickTime = now, s.LastClickPt = screen;
        }
    }
    if (client) {
        TPoint p = screen;
        ScreenToClient(target, &p);
        PostMessage(target, m, MouseKeys(), MAKELPARAM(p.X, p.Y));
    } else {
        PostMessage(target, m, static_cast<WPARAM>(hit), MAKELPARAM(screen.X, screen.Y));
    }
}

struct TDrop {
    std::vector<std::string> Files;
    POINT Pt;
    HWND Wnd;
};
static std::map<uintptr_t, TDrop>& Drops() {
    static auto* d = new std::map<uintptr_t, TDrop>;
    return *d;
}
static uintptr_t gNextDrop = 0x5000;

void FreeDropsOf(HWND wnd) {
    std::lock_guard lock(State().Lock);
    for (auto it = Drops().begin(); it != Drops().end();)
        it = it->second.Wnd == wnd ? Drops().erase(it) : std::next(it);
}

} // namespace win

using namespace win;

void WinInjectMouseMove(int x, int y) {
    RouteMouse(TMouseKind::Move, TWinMouseButton::Left, {x, y});
}

void WinInjectPointerLeft(int x, int y) {
    int hit;
    HWND under = HitWindow({x, y}, hit);
    CheckLeave(under, hit);
}

void WinInjectMouseButton(TWinMouseButton button, bool down, int x, int y) {
    if (State().Cursor.load() != TPoint{x, y}) RouteMouse(TMouseKind::Move, button, {x, y});
    RouteMouse(down ? TMouseKind::Down : TMouseKind::Up, button, {x, y});
}

void WinInjectMouseButtonAt(TWinMouseButton button, bool down, int x, int y, uint32_t stampMs) {
    if (State().Cursor.load() != TPoint{x, y}) RouteMouse(TMouseKind::Move, button, {x, y});
    RouteMouse(down ? TMouseKind::Down : TMouseKind::Up, button, {x, y}, stampMs);
}

bool WinLastInputWasKey() {
    return State().LastInputWasKey;
}

void WinInjectMouseWheel(int delta, int x, int y) {
    TState& s = State();
    s.Cursor = {x, y};
    // As desktops do: the wheel goes to the window under the pointer (the one holding the mouse
    // while it does), which hands it to its parent when it has nothing to scroll.
    int hit = HTNOWHERE;
    HWND target = s.Capture ? s.Capture : HitWindow({x, y}, hit);
    if (!target) target = s.Focus ? s.Focus : s.Active;
    if (target && !s.Capture && RefusedByDisabledTop(target)) return;
    if (target)
        PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), delta),
                    MAKELPARAM(x, y));
}

void WinInjectKey(UINT vk, bool down, char32_t ch) {
    TState& s = State();
    vk &= 0xFF;
    bool wasDown = s.Keys[vk] & 0x80;
    auto set = [&](UINT k) {
        if (down)
            s.Keys[k] = static_cast<Byte>((wasDown ? s.Keys[k] : (s.Keys[k] ^ 1)) | 0x80);
        else
            s.Keys[k] &= 0x7F;
    };
    set(vk);
    if (down) s.LastInputWasKey = true;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL);
    if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU);
    HWND target = s.Focus ? s.Focus : s.Active;
    if (!target || RefusedByDisabledTop(target)) {
        s.KeySteps.clear(); // nothing queued to wait for: the state holds at once
        s.HandlingKey = false;
        return;
    }
    bool alt = (s.Keys[VK_MENU] & 0x80) && !(s.Keys[VK_CONTROL] & 0x80);
    bool sys = alt || vk == VK_F10 || !s.Focus;
    UINT m = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t l = 1 | ((vk & 0xFF) << 16);
    if (alt) l |= 1u << 29;
    if (wasDown) l |= 1u << 30;
    if (!down) l |= 0xC0000000u;
    if (TWnd* w = Find(target); w && down) w->Queue->KeyChars[vk] = ch;
    TState::TKeyStep step{target, m, vk, static_cast<LPARAM>(static_cast<int32_t>(l)), {}};
    std::memcpy(step.Keys.data(), s.Keys, sizeof s.Keys);
    s.KeySteps.push_back(step);
    PostMessage(target, m, vk, step.Flags);
}

void WinInjectKeysHeld(const std::vector<UINT>& held) {
    TState& s = State();
    bool down[256] = {};
    for (UINT vk : held)
        down[vk & 0xFF] = true;
    down[VK_SHIFT] = down[VK_SHIFT] || down[VK_LSHIFT] || down[VK_RSHIFT];
    down[VK_CONTROL] = down[VK_CONTROL] || down[VK_LCONTROL] || down[VK_RCONTROL];
    down[VK_MENU] = down[VK_MENU] || down[VK_LMENU] || down[VK_RMENU];
    for (UINT vk = 0; vk < 256; ++vk) {
        // The mouse's buttons (and its side buttons, 5 and 6) come with its own events.
        if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == 5 || vk == 6) continue;
        if (down[vk])
            s.Keys[vk] |= 0x80;
        else
            s.Keys[vk] &= 0x7F;
    }
}

void WinInjectKeyboardGone() {
    if (State().Capture) ReleaseCapture();
}

void WinInjectText(const std::u32string& text) {
    TState& s = State();
    HWND target = s.Focus ? s.Focus : s.Active;
    if (!target || RefusedByDisabledTop(target)) return;
    s.LastInputWasKey = true;
    for (char32_t c : text)
        PostMessage(target, s.Focus ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(c), 1);
}

void win::KeyMessageTaken(MSG& m, bool ToFocus) {
    TState& s = State();
    auto it = std::find_if(s.KeySteps.begin(), s.KeySteps.end(), [&](const TState::TKeyStep& k) {
        return k.Wnd == m.hwnd && k.Msg == m.message && k.Vk == m.wParam && k.Flags == m.lParam;
    });
    if (it == s.KeySteps.end()) return; // posted by the program, not typed
    s.HandledKeys = it->Keys;
    s.KeySteps.erase(s.KeySteps.begin(), it + 1);
    s.HandlingKey = !s.KeySteps.empty(); // else the newest state is this one
    // Keys typed ahead go where the keyboard is when they are handled, as the system hands them
    // out: the keys after one that moved the focus (a "/" that starts a path in a box, a dialog
    // that opened) follow it there.
    if (!ToFocus || !s.Focus || s.Focus == m.hwnd || !Find(s.Focus) || RefusedByDisabledTop(s.Focus)) return;
    m.hwnd = s.Focus;
    // A plain key reached a window without focus as a system key; it is a plain one again.
    const bool alt = m.lParam & (1 << 29);
    if (!alt && m.wParam != VK_F10 && (m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP))
        m.message = m.message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP;
}

// The state as of the key message taken last while later keys wait in the queue; before any
// was taken, the newest. Steps of windows gone (their messages went with them) no longer count.
static const Byte* MessageKeys() {
    TState& s = State();
    while (!s.KeySteps.empty() && !Find(s.KeySteps.front().Wnd))
        s.KeySteps.pop_front();
    return s.HandlingKey && !s.KeySteps.empty() ? s.HandledKeys.data() : s.Keys;
}

void WinInjectDrop(int x, int y, const std::vector<std::string>& files) {
    HWND t = WindowAt({x, y});
    while (t && !(GetWindowLongPtr(t, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        t = GetAncestor(t, GA_PARENT);
    if (!t || RefusedByDisabledTop(t)) return;
    TPoint p{x, y};
    ScreenToClient(t, &p);
    uintptr_t id;
    {
        std::lock_guard lock(State().Lock);
        id = gNextDrop++;
        Drops()[id] = TDrop{files, p, t};
    }
    PostMessage(t, WM_DROPFILES, id, 0);
}

extern "C" {

HWND SetCapture(HWND wnd) {
    TState& s = State();
    HWND old = s.Capture;
    if (wnd && !Find(wnd)) return old;
    s.Capture = wnd;
    if (old != wnd) TellCapture(wnd);
    if (old && old != wnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(wnd));
    return old;
}

BOOL ReleaseCapture() {
    TState& s = State();
    HWND old = s.Capture;
    s.Capture = nullptr;
    if (old) TellCapture(nullptr);
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return State().Capture;
}

HWND SetFocus(HWND wnd) {
    TState& s = State();
    HWND old = s.Focus;
    if (wnd == old) return old;
    if (wnd) {
        TWnd* w = Find(wnd);
        if (!w || w->MessageOnly) return nullptr;
        for (HWND p = wnd; p; p = GetAncestor(p, GA_PARENT))
            if (!IsWindowEnabled(p)) return nullptr;
        HWND top = TopLevelOf(wnd);
        if (s.Active != top) {
            ActivateWindow(top, WA_ACTIVE);
            if (s.Active != top) return nullptr;
        }
        old = s.Focus;
        if (old == wnd) return old;
    }
    s.Focus = wnd;
    if (HWND top = old ? TopLevelOf(old) : nullptr; top && (!wnd || TopLevelOf(wnd) != top))
        if (TWnd* t = Find(top)) t->LastFocus = old;
    if (old && Find(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(wnd), 0);
    if (wnd && s.Focus == wnd) SendMessage(wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    return State().Focus;
}

HWND SetActiveWindow(HWND wnd) {
    HWND old = State().Active;
    if (wnd && !Find(wnd)) return nullptr;
    ActivateWindow(wnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return State().Active;
}
BOOL SetForegroundWindow(HWND wnd) {
    return SetActiveWindow(wnd) || State().Active == TopLevelOf(wnd);
}
HWND GetForegroundWindow() {
    return State().Active;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme) return FALSE;
    TState& s = State();
    bool nc = tme->dwFlags & TME_NONCLIENT;
    HWND& slot = nc ? s.TrackNcWnd : s.TrackWnd;
    if (tme->dwFlags & TME_QUERY) {
        tme->hwndTrack = slot;
        tme->dwFlags = slot ? (TME_LEAVE | (nc ? TME_NONCLIENT : 0)) : 0;
        return TRUE;
    }
    if (tme->dwFlags & TME_CANCEL) {
        if (slot == tme->hwndTrack) slot = nullptr;
        return TRUE;
    }
    if (!(tme->dwFlags & TME_LEAVE) || !Find(tme->hwndTrack)) return FALSE;
    // Already outside: the leave comes at once.
    int hit;
    HWND under = HitWindow(s.Cursor, hit);
    bool inside = under == tme->hwndTrack && (nc ? hit != HTCLIENT : hit == HTCLIENT);
    if (!inside) {
        PostMessage(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    slot = tme->hwndTrack;
    return TRUE;
}

int16_t GetKeyState(int vk) {
    vk &= 0xFF;
    bool button = vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON; // mouse messages carry these
    Byte k = button ? State().Keys[vk] : MessageKeys()[vk];
    return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

int16_t GetAsyncKeyState(int vk) {
    Byte k = State().Keys[vk & 0xFF];
    return static_cast<int16_t>((k & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(Byte* state) {
    if (!state) return FALSE;
    std::memcpy(state, MessageKeys(), 256);
    return TRUE;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    *pt = State().Cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (Backend()) Backend()->WarpPointer(x, y);
    WinInjectMouseMove(x, y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    TState& s = State();
    HCURSOR old = s.CurrentCursor;
    s.CurrentCursor = cursor;
    if (old != cursor && Backend()) Backend()->SetCursorShape(cursor);
    return old;
}

HCURSOR GetCursor() {
    return State().CurrentCursor;
}

HCURSOR LoadCursor(HINSTANCE, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= IDC_ARROW && id <= IDC_HELP) return reinterpret_cast<HCURSOR>(id);
    if (id < 0x10000) return nullptr;
    return LoadNamedCursor(name); // the program's own cursors, from its resources
}

int ShowCursor(BOOL show) {
    static int count = 0;
    return show ? ++count : --count;
}

UINT GetDoubleClickTime() {
    IWinBackend* b = Backend();
    return b ? b->DoubleClick().TimeMs : IWinBackend::TDoubleClick{}.TimeMs;
}
BOOL MessageBeep(UINT) {
    return TRUE;
}

void DragAcceptFiles(HWND wnd, BOOL accept) {
    LONG_PTR ex = GetWindowLongPtr(wnd, GWL_EXSTYLE);
    SetWindowLongPtr(wnd, GWL_EXSTYLE,
                     accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    std::lock_guard lock(State().Lock);
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    if (it == Drops().end()) return 0;
    const auto& files = it->second.Files;
    if (index == 0xFFFFFFFF) return static_cast<UINT>(files.size());
    if (index >= files.size()) return 0;
    const std::string& f = files[index];
    if (!buffer) return static_cast<UINT>(f.size());
    if (size == 0) return 0;
    size_t n = std::min<size_t>(f.size(), size - 1);
    std::memcpy(buffer, f.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
    std::lock_guard lock(State().Lock);
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    if (it == Drops().end() || !pt) return FALSE;
    *pt = it->second.Pt;
    return TRUE;
}

void DragFinish(HDROP drop) {
    std::lock_guard lock(State().Lock);
    Drops().erase(reinterpret_cast<uintptr_t>(drop));
}

} // extern "C"
