// Window records: classes, creation and destruction, window longs, properties and atoms,
// the parent, owner and z-order links.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "win/Internal.h"

namespace win {

TState& State() {
    static TState* state = new TState; // outlives static destructors of other units
    return *state;
}

TWnd* Find(HWND wnd) {
    if (!wnd) return nullptr;
    TState& s = State();
    std::lock_guard lock(s.Lock);
    auto it = s.Windows.find(reinterpret_cast<uintptr_t>(wnd));
    return it == s.Windows.end() ? nullptr : it->second.get();
}

static std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

LRESULT CallProc(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->Proc) return 0;
    return w->Proc(w->Handle, msg, wParam, lParam);
}

HWND TopLevelOf(HWND wnd) {
    TWnd* w = Find(wnd);
    while (w && w->Parent)
        w = Find(w->Parent);
    return w ? w->Handle : nullptr;
}

static std::vector<HWND>& SiblingsOf(TWnd* w) {
    if (w->Parent) return Find(w->Parent)->Children;
    return State().TopLevels;
}

// Atoms: one table for properties, registered messages and clipboard formats.
struct TAtomTable {
    std::map<std::string, ATOM> ByName;
    std::map<ATOM, std::pair<std::string, int>> ByAtom;
    ATOM Next = 0xC000;
};
static TAtomTable& Atoms() {
    static TAtomTable* t = new TAtomTable;
    return *t;
}

} // namespace win

using namespace win;

extern "C" {

ATOM GlobalAddAtom(const char* name) {
    if (!name) return 0;
    if (IS_INTATOM(name)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard lock(State().Lock);
    TAtomTable& t = Atoms();
    std::string key = Lower(name);
    if (key.empty() || key.size() > 255) return 0;
    if (auto it = t.ByName.find(key); it != t.ByName.end()) {
        t.ByAtom[it->second].second++;
        return it->second;
    }
    if (t.Next == 0) return 0; // table full
    ATOM a = t.Next++;
    t.ByName[key] = a;
    t.ByAtom[a] = {name, 1};
    return a;
}

ATOM GlobalFindAtom(const char* name) {
    if (!name) return 0;
    if (IS_INTATOM(name)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard lock(State().Lock);
    auto it = Atoms().ByName.find(Lower(name));
    return it == Atoms().ByName.end() ? 0 : it->second;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    std::lock_guard lock(State().Lock);
    TAtomTable& t = Atoms();
    auto it = t.ByAtom.find(atom);
    if (it == t.ByAtom.end()) return atom < 0xC000 ? 0 : atom;
    if (--it->second.second <= 0) {
        t.ByName.erase(Lower(it->second.first));
        t.ByAtom.erase(it);
    }
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    std::lock_guard lock(State().Lock);
    auto it = Atoms().ByAtom.find(atom);
    if (it == Atoms().ByAtom.end() || !buffer || size <= 0) return 0;
    const std::string& n = it->second.first;
    size_t len = std::min<size_t>(n.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, n.data(), len);
    buffer[len] = 0;
    return static_cast<UINT>(len);
}

UINT RegisterWindowMessage(const char* name) {
    if (!name || IS_INTATOM(name) || !*name) return 0;
    return GlobalAddAtom(name);
}

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    TState& s = State();
    std::lock_guard lock(s.Lock);
    std::string key = Lower(wc->lpszClassName);
    if (s.Classes.count(key)) return 0; // already registered
    auto rec = std::make_shared<TWndClassRec>();
    rec->Info = *wc;
    rec->Name = wc->lpszClassName;
    rec->Info.lpszClassName = nullptr; // the caller's text need not outlive the call
    s.Classes[key] = rec;
    return GlobalAddAtom(wc->lpszClassName);
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    if (!className) return FALSE;
    std::lock_guard lock(State().Lock);
    return State().Classes.erase(Lower(className)) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* wc) {
    if (!className) return FALSE;
    std::lock_guard lock(State().Lock);
    auto it = State().Classes.find(Lower(className));
    if (it == State().Classes.end()) return FALSE;
    if (wc) {
        *wc = it->second->Info;
        wc->lpszClassName = it->second->Name.c_str();
    }
    return TRUE;
}

// Only the class style is kept per class; it changes for every window of the class.
UINT_PTR GetClassLongPtr(HWND wnd, int index) {
    TWnd* w = Find(wnd);
    if (!w || index != GCL_STYLE) return 0;
    std::lock_guard lock(State().Lock);
    return w->Class->Info.style;
}

UINT_PTR SetClassLongPtr(HWND wnd, int index, LONG_PTR value) {
    TWnd* w = Find(wnd);
    if (!w || index != GCL_STYLE) return 0;
    std::lock_guard lock(State().Lock);
    UINT_PTR old = w->Class->Info.style;
    w->Class->Info.style = static_cast<UINT>(value);
    return old;
}

int GetClassName(HWND wnd, char* buffer, int size) {
    TWnd* w = Find(wnd);
    if (!w || !buffer || size <= 0) return 0;
    const std::string& n = w->Class->Name;
    size_t len = std::min<size_t>(n.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, n.data(), len);
    buffer[len] = 0;
    return static_cast<int>(len);
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    TState& s = State();
    std::shared_ptr<TWndClassRec> cls;
    {
        std::lock_guard lock(s.Lock);
        if (!className) return nullptr;
        auto it = s.Classes.find(Lower(className));
        if (it == s.Classes.end()) return nullptr;
        cls = it->second;
    }
    bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly) parent = nullptr;
    if (parent && !Find(parent)) return nullptr;
    if ((style & WS_CHILD) && !parent && !messageOnly) return nullptr;

    auto rec = std::make_unique<TWnd>();
    TWnd* w = rec.get();
    w->Queue = &CurrentQueue();
    w->ThreadId = ThisThreadId();
    w->Class = cls;
    w->Proc = cls->Info.lpfnWndProc;
    w->Style = style & ~WS_VISIBLE;
    w->ExStyle = exStyle;
    w->Instance = instance;
    w->MessageOnly = messageOnly;
    if (style & WS_CHILD) {
        w->Parent = parent;
        w->Id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parent) {
        w->Owner = TopLevelOf(parent);
    }
    constexpr int kUseDefault = static_cast<int>(0x80000000);
    if (x == kUseDefault) x = y = 100 + static_cast<int>(s.TopLevels.size() % 8) * 24;
    if (width == kUseDefault) width = 480, height = 360;
    w->Rect = Bounds(x, y, std::max(width, 0), std::max(height, 0));
    w->Client = {0, 0, w->Rect.Width(), w->Rect.Height()};
    for (SCROLLINFO& si : w->Scroll)
        si = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    HWND h;
    {
        std::lock_guard lock(s.Lock);
        h = HwndFromValue(s.NextHandle);
        s.NextHandle += 4; // handles are never given out twice while the program runs
        w->Handle = h;
        s.Windows[reinterpret_cast<uintptr_t>(h)] = std::move(rec);
        if (!messageOnly) {
            std::vector<HWND>& sib = SiblingsOf(w);
            sib.insert(sib.begin(), h);
        }
    }
    if (!w->Parent && !messageOnly) {
        w->Surface = std::make_unique<TSurface>(w->Rect.Width(), w->Rect.Height());
        if (Backend()) Backend()->CreateNative(*w);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = messageOnly ? HWND_MESSAGE : parent;
    cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    if (!w->Parent && !messageOnly && (style & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    RecalcClient(w, nullptr);
    w->Created = true;
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
    if (w->Parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->Id)),
                    reinterpret_cast<LPARAM>(h));
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return Find(h) ? h : nullptr;
}

} // extern "C"

namespace win {

static void SendDestroy(HWND h) {
    TWnd* w = Find(h);
    if (!w) return;
    SendMessage(h, WM_DESTROY, 0, 0);
    w = Find(h);
    if (!w) return;
    std::vector<HWND> children = w->Children;
    for (HWND c : children) {
        if (TWnd* cw = Find(c)) cw->Destroying = true;
        SendDestroy(c);
    }
    SendMessage(h, WM_NCDESTROY, 0, 0);
}

static void FreeRecord(HWND h) {
    TState& s = State();
    TWnd* w = Find(h);
    if (!w) return;
    for (HWND c : std::vector<HWND>(w->Children))
        FreeRecord(c);
    KillWindowTimers(h);
    DropPaint(h);
    RemoveWindowMessages(w->Queue, h);
    InputWindowGone(h);
    FreeDropsOf(h);
    if (w->Native && Backend()) Backend()->DestroyNative(*w);
    std::unique_ptr<TWnd> keep;
    {
        std::lock_guard lock(s.Lock);
        if (!w->MessageOnly) {
            std::vector<HWND>& sib = SiblingsOf(w);
            sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
        }
        for (auto& [k, other] : s.Windows)
            if (other->Owner == h) other->Owner = nullptr;
        auto it = s.Windows.find(reinterpret_cast<uintptr_t>(h));
        keep = std::move(it->second);
        s.Windows.erase(it);
    }
}

} // namespace win

extern "C" {

BOOL DestroyWindow(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    if (w->ThreadId != ThisThreadId()) return FALSE;
    if (w->Destroying) return TRUE;
    w->Destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(State().Lock);
        for (auto& [k, other] : State().Windows)
            if (other->Owner == wnd) owned.push_back(other->Handle);
    }
    for (HWND o : owned)
        DestroyWindow(o);
    if (w->Parent && !(w->ExStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->Id)),
                    reinterpret_cast<LPARAM>(wnd));
    if (w->Style & WS_VISIBLE)
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Focus, capture and activation leave the window before it learns it is destroyed.
    for (HWND f = State().Focus; f; f = GetParent(f))
        if (f == wnd) {
            SetFocus(nullptr);
            break;
        }
    if (State().Capture && (State().Capture == wnd || IsChild(wnd, State().Capture))) ReleaseCapture();
    if (State().Active == wnd) {
        HWND next = w->Owner && IsWindowVisible(w->Owner) ? w->Owner : nullptr;
        ActivateWindow(next, WA_ACTIVE);
    }
    SendDestroy(wnd);
    FreeRecord(wnd);
    return TRUE;
}

BOOL IsWindow(HWND wnd) {
    return Find(wnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND wnd) {
    return IsReallyVisible(wnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND wnd) {
    TWnd* w = Find(wnd);
    return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND wnd) {
    TWnd* w = Find(wnd);
    return w && (w->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND wnd) {
    TWnd* w = Find(wnd);
    return w && (w->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND wnd) {
    TWnd* w = Find(wnd);
    while (w && w->Parent) {
        if (w->Parent == parent) return TRUE;
        w = Find(w->Parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND wnd, BOOL enable) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->Style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->Style &= ~WS_DISABLED;
        SendMessage(wnd, WM_ENABLE, TRUE, 0);
        ReturnFocus(wnd);
    } else if (!enable && !wasDisabled) {
        SendMessage(wnd, WM_CANCELMODE, 0, 0);
        w = Find(wnd);
        if (!w) return wasDisabled;
        w->Style |= WS_DISABLED;
        HWND f = State().Focus;
        if (f && (f == wnd || IsChild(wnd, f))) SetFocus(nullptr);
        if (State().Capture == wnd) ReleaseCapture();
        SendMessage(wnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

LONG_PTR GetWindowLongPtr(HWND wnd, int index) {
    TWnd* w = Find(wnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->Proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->Parent ? w->Parent : w->Owner);
    case GWL_ID:
        return w->Id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->Style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->ExStyle));
    case GWL_USERDATA:
        return w->UserData;
    default:
        return 0;
    }
}

static LONG_PTR ChangeStyle(TWnd* w, int index, DWORD value) {
    HWND h = w->Handle;
    DWORD& field = index == GWL_STYLE ? w->Style : w->ExStyle;
    STYLESTRUCT ss{field, value};
    SendMessage(h, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    w = Find(h);
    if (!w) return 0;
    DWORD& f = index == GWL_STYLE ? w->Style : w->ExStyle;
    DWORD old = f;
    f = ss.styleNew;
    if (index == GWL_EXSTYLE && ((old ^ f) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW)) && w->Native && Backend())
        Backend()->TitleNative(*w);
    SendMessage(h, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

LONG_PTR SetWindowLongPtr(HWND wnd, int index, LONG_PTR value) {
    TWnd* w = Find(wnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(wnd, index);
    switch (index) {
    case GWL_WNDPROC:
        w->Proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE:
        w->Instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_ID:
        w->Id = value;
        break;
    case GWL_USERDATA:
        w->UserData = value;
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE:
        return ChangeStyle(w, index, static_cast<DWORD>(value));
    case GWL_HWNDPARENT:
        if (!w->Parent) {
            HWND owner = reinterpret_cast<HWND>(value);
            w->Owner = owner ? TopLevelOf(owner) : nullptr;
            if (w->Owner == wnd) w->Owner = nullptr;
            if (w->Native && Backend()) Backend()->TitleNative(*w);
        }
        break;
    default:
        return 0;
    }
    return old;
}

LONG GetWindowLong(HWND wnd, int index) {
    return static_cast<LONG>(GetWindowLongPtr(wnd, index));
}
LONG SetWindowLong(HWND wnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtr(wnd, index, value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(wnd, msg, wParam, lParam) : 0;
}

BOOL SetWindowText(HWND wnd, const char* text) {
    return SendMessage(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND wnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    return static_cast<int>(
        SendMessage(wnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND wnd) {
    return static_cast<int>(SendMessage(wnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND wnd) {
    TWnd* w = Find(wnd);
    if (!w) return nullptr;
    if (w->Style & WS_CHILD) return w->Parent;
    return w->Owner;
}

HWND GetAncestor(HWND wnd, UINT flags) {
    TWnd* w = Find(wnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->Parent;
    case GA_ROOT:
        return TopLevelOf(wnd);
    case GA_ROOTOWNER: {
        HWND r = TopLevelOf(wnd);
        while (TWnd* rw = Find(r)) {
            if (!rw->Owner) break;
            r = TopLevelOf(rw->Owner);
        }
        return r;
    }
    default:
        return nullptr;
    }
}

HWND SetParent(HWND wnd, HWND newParent) {
    TWnd* w = Find(wnd);
    if (!w || wnd == newParent || IsChild(wnd, newParent)) return nullptr;
    if (newParent && !Find(newParent)) return nullptr;
    HWND old = w->Parent;
    bool visible = w->Style & WS_VISIBLE;
    if (visible) ShowWindow(wnd, SW_HIDE);
    w = Find(wnd);
    if (!w) return nullptr;
    {
        std::lock_guard lock(State().Lock);
        std::vector<HWND>& sib = SiblingsOf(w);
        sib.erase(std::remove(sib.begin(), sib.end(), wnd), sib.end());
        w->Parent = newParent;
        std::vector<HWND>& nsib = SiblingsOf(w);
        nsib.insert(nsib.begin(), wnd);
    }
    if (!newParent) {
        w->Style &= ~WS_CHILD;
        if (!w->Surface) {
            w->Surface = std::make_unique<TSurface>(w->Rect.Width(), w->Rect.Height());
            if (Backend()) Backend()->CreateNative(*w);
        }
    } else {
        w->Style |= WS_CHILD;
        if (w->Native && Backend()) Backend()->DestroyNative(*w);
        w->Native = nullptr;
        w->Surface.reset();
    }
    if (visible) ShowWindow(wnd, SW_SHOWNA);
    return old;
}

HWND GetWindow(HWND wnd, UINT cmd) {
    TWnd* w = Find(wnd);
    if (!w) return nullptr;
    std::lock_guard lock(State().Lock);
    if (cmd == GW_OWNER) return w->Owner;
    if (cmd == GW_CHILD) return w->Children.empty() ? nullptr : w->Children.front();
    if (cmd == GW_ENABLEDPOPUP) return nullptr;
    if (w->MessageOnly) return nullptr;
    const std::vector<HWND>& sib = SiblingsOf(w);
    auto it = std::find(sib.begin(), sib.end(), wnd);
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front();
    case GW_HWNDLAST:
        return sib.back();
    case GW_HWNDNEXT:
        return it + 1 < sib.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it > sib.begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND wnd) {
    if (!wnd) {
        std::lock_guard lock(State().Lock);
        return State().TopLevels.empty() ? nullptr : State().TopLevels.front();
    }
    return GetWindow(wnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND wnd, DWORD* processId) {
    TWnd* w = Find(wnd);
    if (processId) *processId = w ? static_cast<DWORD>(getpid()) : 0;
    return w ? w->ThreadId : 0;
}

enum class TAtomLookup { Find, Add };

static ATOM PropAtom(const char* name, TAtomLookup lookup) {
    if (!name) return 0;
    if (IS_INTATOM(name)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return lookup == TAtomLookup::Add ? GlobalAddAtom(name) : GlobalFindAtom(name);
}

BOOL SetProp(HWND wnd, const char* name, HANDLE data) {
    TWnd* w = Find(wnd);
    ATOM a = w ? PropAtom(name, TAtomLookup::Add) : 0;
    if (!a) return FALSE;
    std::lock_guard lock(State().Lock);
    w->Props[a] = data;
    return TRUE;
}

HANDLE GetProp(HWND wnd, const char* name) {
    TWnd* w = Find(wnd);
    ATOM a = w ? PropAtom(name, TAtomLookup::Find) : 0;
    if (!a) return nullptr;
    std::lock_guard lock(State().Lock);
    auto it = w->Props.find(a);
    return it == w->Props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND wnd, const char* name) {
    TWnd* w = Find(wnd);
    ATOM a = w ? PropAtom(name, TAtomLookup::Find) : 0;
    if (!a) return nullptr;
    std::lock_guard lock(State().Lock);
    auto it = w->Props.find(a);
    if (it == w->Props.end()) return nullptr;
    HANDLE h = it->second;
    w->Props.erase(it);
    return h;
}

} // extern "C"

// Hidden message windows for objects.
static LRESULT CALLBACK_MethodWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWnd* w = Find(wnd);
    if (!w || !w->Method) return DefWindowProc(wnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    TWndMethod method = w->Method;
    method(m);
    return m.Result;
}

HWND AllocateHWnd(TWndMethod method) {
    static const char* const kClass = "TPUtilWindow";
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, kClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = CALLBACK_MethodWindowProc;
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
    }
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, kClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            nullptr, nullptr);
    if (TWnd* w = Find(h)) w->Method = method;
    return h;
}

void DeallocateHWnd(HWND wnd) {
    if (TWnd* w = Find(wnd)) w->Method = nullptr;
    DestroyWindow(wnd);
}
