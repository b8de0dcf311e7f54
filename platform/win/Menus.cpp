// Menus of the window core: menu handles with items, a pop-up window that tracks a menu with
// the mouse and the keyboard until an item is chosen or the tracking is cancelled, and each
// window's system menu (restore, move, size, minimize, maximize, close), its items grayed by
// the window's state when it opens.
#include <algorithm>
#include <map>
#include <memory>

#include "win/Internal.h"

namespace win {
namespace {
constexpr uintptr_t FirstMenu = 0x6D000000;
constexpr int ItemHeight = 20, SeparatorHeight = 8, Border = 2, CharWidth = 7;
// A flat, light face: white with a soft grey frame and faint separators.
constexpr COLORREF MenuFace = 0xFFFFFF, MenuFrame = 0xDDD5D0, MenuLine = 0xECE7E4, MenuText = 0x28231F,
                   MenuDisabled = 0xB1A7A0;
constexpr size_t MaxItems = 4096;
constexpr const char* PopupClass = "#32768";

struct TItem {
    UINT Id = 0;
    UINT Flags = 0;
    std::string Text;
    HMENU Sub = nullptr;
};
struct TMenuRec {
    std::vector<TItem> Items;
    int Default = -1; // position
};

struct TMenus {
    std::map<uintptr_t, std::unique_ptr<TMenuRec>> Items;
    uintptr_t Next = FirstMenu;
    std::map<HWND, HMENU> SystemMenus;
    bool Tracking = false;
    bool EndRequested = false;
};
TMenus& Menus() {
    static auto* m = new TMenus;
    return *m;
}
TMenuRec* FindMenu(HMENU h) {
    auto it = Menus().Items.find(reinterpret_cast<uintptr_t>(h));
    return it == Menus().Items.end() ? nullptr : it->second.get();
}
HMENU NewMenu() {
    TMenus& m = Menus();
    uintptr_t id = m.Next++;
    m.Items[id] = std::make_unique<TMenuRec>();
    return reinterpret_cast<HMENU>(id);
}
// The position of an item given by command or by position; -1 when absent.
int Locate(TMenuRec* m, UINT item, UINT flags) {
    if (!m) return -1;
    if (flags & MF_BYPOSITION) return item < m->Items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < m->Items.size(); ++i)
        if (!(m->Items[i].Flags & MF_POPUP) && m->Items[i].Id == item) return static_cast<int>(i);
    return -1;
}
bool Selectable(const TItem& i) {
    return !(i.Flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// ---- Tracking ------------------------------------------------------------------------------

struct TTrack {
    HMENU Menu = nullptr;
    HWND Popup = nullptr;
    int Hot = -1;
};
TTrack* GTrack = nullptr;

std::string Label(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') break;
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        if (text[i] == '&') ++i;
        out += text[i];
    }
    return out;
}
std::vector<TRect> Layout(TMenuRec* m, int& width, int& height) {
    std::vector<TRect> r;
    width = 120;
    for (const TItem& i : m->Items)
        width = std::max(width, static_cast<int>(Label(i.Text).size()) * CharWidth + 48);
    int y = Border;
    for (const TItem& i : m->Items) {
        int h = (i.Flags & MF_SEPARATOR) ? SeparatorHeight : ItemHeight;
        r.push_back(TRect(Border, y, width - Border, y + h));
        y += h;
    }
    height = y + Border;
    return r;
}

LRESULT PopupProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(wnd, &ps);
        TMenuRec* m = GTrack ? FindMenu(GTrack->Menu) : nullptr;
        TWinDCHooks& h = WinDCHooks();
        if (m && dc && h.FillDCRect) {
            int w = 0, ht = 0;
            auto rects = Layout(m, w, ht);
            h.FillDCRect(dc, TRect(0, 0, w, ht), MenuFrame);
            h.FillDCRect(dc, TRect(1, 1, w - 1, ht - 1), MenuFace);
            for (size_t i = 0; i < rects.size(); ++i) {
                const TItem& it = m->Items[i];
                TRect r = rects[i];
                if (it.Flags & MF_SEPARATOR) {
                    int y = (r.Top + r.Bottom) / 2;
                    h.FillDCRect(dc, TRect(r.Left + 6, y, r.Right - 6, y + 1), MenuLine);
                    continue;
                }
                bool hot = GTrack && static_cast<int>(i) == GTrack->Hot && Selectable(it);
                if (hot) h.FillDCRect(dc, r, GetSysColor(COLOR_HIGHLIGHT));
                COLORREF text = !Selectable(it) ? MenuDisabled
                                : hot           ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                : MenuText;
                if (h.DrawCaptionText)
                    h.DrawCaptionText(wnd, dc, TRect(r.Left + 20, r.Top + 2, r.Right - 4, r.Bottom - 2),
                                      Label(it.Text).c_str(), text);
                if (it.Flags & MF_CHECKED)
                    h.FillDCRect(dc, TRect(r.Left + 6, r.Top + 7, r.Left + 12, r.Top + 13), text);
            }
        }
        EndPaint(wnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(wnd, msg, wParam, lParam);
    }
}

void RegisterPopupClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, PopupClass, &wc)) return;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = PopupClass;
    RegisterClass(&wc);
}

int ItemAt(TMenuRec* m, POINT screen) {
    if (!GTrack || !GTrack->Popup) return -1;
    POINT p = screen;
    ScreenToClient(GTrack->Popup, &p);
    int w = 0, h = 0;
    auto rects = Layout(m, w, h);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(p)) return static_cast<int>(i);
    return -1;
}

void SetHot(int i) {
    if (!GTrack || GTrack->Hot == i) return;
    GTrack->Hot = i;
    InvalidateRect(GTrack->Popup, nullptr, FALSE);
}

int Step(TMenuRec* m, int from, int dir) {
    int n = static_cast<int>(m->Items.size());
    int i = from < 0 ? (dir > 0 ? n - 1 : 0) : from;
    for (int k = 0; k < n; ++k) {
        i = (i + dir + n) % n;
        if (Selectable(m->Items[i])) return i;
    }
    return -1;
}

// The item whose "&" letter is ch, -1 when none.
int Mnemonic(TMenuRec* m, char32_t ch) {
    if (ch >= 0x80) return -1;
    char c = static_cast<char>(std::tolower(static_cast<int>(ch)));
    for (size_t i = 0; i < m->Items.size(); ++i) {
        const std::string& t = m->Items[i].Text;
        for (size_t k = 0; k + 1 < t.size(); ++k)
            if (t[k] == '&' && t[k + 1] != '&' && std::tolower(static_cast<unsigned char>(t[k + 1])) == c &&
                Selectable(m->Items[i]))
                return static_cast<int>(i);
    }
    return -1;
}

// Runs the menu; answers the chosen command, 0 when cancelled.
UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner) {
    TMenuRec* m = FindMenu(menu);
    TMenus& all = Menus();
    if (!m || all.Tracking || m->Items.empty()) return 0;
    RegisterPopupClass();
    int w = 0, h = 0;
    Layout(m, w, h);
    if (flags & TPM_CENTERALIGN)
        x -= w / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= w;
    if (flags & TPM_VCENTERALIGN)
        y -= h / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= h;
    TRect screen = State().WorkArea;
    x = std::clamp(x, screen.Left, std::max(screen.Left, screen.Right - w));
    y = std::clamp(y, screen.Top, std::max(screen.Top, screen.Bottom - h));
    TTrack track;
    track.Menu = menu;
    GTrack = &track;
    all.Tracking = true;
    all.EndRequested = false;
    track.Popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, PopupClass, "",
                                 WS_POPUP, x, y, w, h, owner, nullptr, nullptr, nullptr);
    ShowWindow(track.Popup, SW_SHOWNA);
    UpdateWindow(track.Popup);
    SetCapture(track.Popup);
    UINT chosen = 0;
    bool done = false;
    bool pressedInside = false;
    while (!done && !all.EndRequested) {
        if (owner && !IsWindow(owner)) break;
        if (!(m = FindMenu(menu))) break;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsMouseMessage(msg.message)) {
            int i = ItemAt(m, msg.pt);
            switch (msg.message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                if (i >= 0) SetHot(i);
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
                if (i < 0)
                    done = true; // a press outside ends the menu
                else
                    pressedInside = true, SetHot(i);
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_NCLBUTTONUP:
                if (i >= 0 && (pressedInside || msg.message != WM_RBUTTONUP || (flags & TPM_RIGHTBUTTON)) &&
                    Selectable(m->Items[i]) && !(m->Items[i].Flags & MF_POPUP)) {
                    chosen = m->Items[i].Id;
                    done = true;
                }
                break;
            default:
                break;
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
            case VK_UP:
                SetHot(Step(m, track.Hot, -1));
                break;
            case VK_DOWN:
                SetHot(Step(m, track.Hot, 1));
                break;
            case VK_HOME:
                SetHot(Step(m, -1, 1));
                break;
            case VK_END:
                SetHot(Step(m, -1, -1));
                break;
            case VK_RETURN:
                if (track.Hot >= 0 && Selectable(m->Items[track.Hot]))
                    chosen = m->Items[track.Hot].Id, done = true;
                break;
            case VK_ESCAPE:
            case VK_MENU:
                done = true;
                break;
            default:
                TranslateMessage(&msg);
                break;
            }
            continue;
        }
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            if (int i = Mnemonic(m, static_cast<char32_t>(msg.wParam)); i >= 0)
                chosen = m->Items[i].Id, done = true;
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (GetCapture() == track.Popup) ReleaseCapture();
    DestroyWindow(track.Popup);
    GTrack = nullptr;
    all.Tracking = false;
    return chosen;
}

HMENU MakeSystemMenu() {
    HMENU m = NewMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    SetMenuDefaultItem(m, SC_CLOSE, FALSE);
    return m;
}
} // namespace

void MenuWindowGone(HWND wnd) {
    TMenus& m = Menus();
    auto it = m.SystemMenus.find(wnd);
    if (it == m.SystemMenus.end()) return;
    HMENU h = it->second;
    m.SystemMenus.erase(it);
    DestroyMenu(h);
}

// Grays the system menu's items by the window's state, then tracks it; the choice arrives as
// WM_SYSCOMMAND.
void ShowSystemMenu(HWND wnd, POINT at) {
    TWnd* w = Find(wnd);
    HMENU m = GetSystemMenu(wnd, FALSE);
    if (!w || !m) return;
    DWORD st = w->Style;
    bool min = st & WS_MINIMIZE, max = st & WS_MAXIMIZE;
    auto gray = [&](UINT id, bool off) {
        EnableMenuItem(m, id, MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED));
    };
    gray(SC_RESTORE, !min && !max);
    gray(SC_MOVE, max);
    gray(SC_SIZE, !(st & WS_THICKFRAME) || min || max);
    gray(SC_MINIMIZE, min || !(st & WS_MINIMIZEBOX));
    gray(SC_MAXIMIZE, max || !(st & WS_MAXIMIZEBOX));
    gray(SC_CLOSE, w->Class && (w->Class->Info.style & CS_NOCLOSE));
    SendMessage(wnd, WM_INITMENU, reinterpret_cast<WPARAM>(m), 0);
    SendMessage(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), MAKELPARAM(0, 1));
    if (!IsWindow(wnd)) return;
    UINT id = TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.X, at.Y, wnd, nullptr);
    if (id && IsWindow(wnd)) PostMessage(wnd, WM_SYSCOMMAND, id, MAKELPARAM(at.X, at.Y));
}
} // namespace win

using namespace win;

extern "C" {

HMENU CreateMenu() {
    return NewMenu();
}
HMENU CreatePopupMenu() {
    return NewMenu();
}
BOOL DestroyMenu(HMENU menu) {
    TMenus& all = Menus();
    auto it = all.Items.find(reinterpret_cast<uintptr_t>(menu));
    if (it == all.Items.end()) return FALSE;
    std::unique_ptr<TMenuRec> gone = std::move(it->second);
    all.Items.erase(it);
    for (const TItem& i : gone->Items)
        if (i.Sub) DestroyMenu(i.Sub);
    return TRUE;
}
BOOL IsMenu(HMENU menu) {
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const char* text) {
    TMenuRec* m = FindMenu(menu);
    if (!m || m->Items.size() >= MaxItems) return FALSE;
    TItem it;
    it.Flags = flags & ~(MF_BYPOSITION);
    if (flags & MF_POPUP) {
        it.Sub = reinterpret_cast<HMENU>(idOrSub);
        if (!FindMenu(it.Sub)) return FALSE;
    } else {
        it.Id = static_cast<UINT>(idOrSub);
    }
    if (text && !(flags & MF_SEPARATOR)) it.Text = text;
    int at = position == static_cast<UINT>(-1) ? -1 : Locate(m, position, flags);
    if (at < 0)
        m->Items.push_back(std::move(it));
    else
        m->Items.insert(m->Items.begin() + at, std::move(it));
    return TRUE;
}
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSub, const char* text) {
    return InsertMenu(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrSub, text);
}
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, const char* text) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, position, flags);
    if (at < 0) return FALSE;
    TItem& it = m->Items[at];
    it.Flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.Sub = reinterpret_cast<HMENU>(idOrSub);
    else
        it.Id = static_cast<UINT>(idOrSub);
    it.Text = text && !(flags & MF_SEPARATOR) ? text : "";
    return TRUE;
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, position, flags);
    if (at < 0) return FALSE;
    m->Items.erase(m->Items.begin() + at);
    if (m->Default == at)
        m->Default = -1;
    else if (m->Default > at)
        --m->Default;
    return TRUE;
}
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, position, flags);
    if (at < 0) return FALSE;
    HMENU sub = m->Items[at].Sub;
    RemoveMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
    if (sub) DestroyMenu(sub);
    return TRUE;
}
int GetMenuItemCount(HMENU menu) {
    TMenuRec* m = FindMenu(menu);
    return m ? static_cast<int>(m->Items.size()) : -1;
}
UINT GetMenuItemID(HMENU menu, int position) {
    TMenuRec* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return static_cast<UINT>(-1);
    return (m->Items[position].Flags & MF_POPUP) ? static_cast<UINT>(-1) : m->Items[position].Id;
}
HMENU GetSubMenu(HMENU menu, int position) {
    TMenuRec* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return nullptr;
    return m->Items[position].Sub;
}
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, item, flags);
    if (at < 0) return static_cast<UINT>(-1);
    UINT f =
        m->Items[at].Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_HILITE);
    if (m->Default == at) f |= MF_DEFAULT;
    return f;
}
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, item, flags);
    if (at < 0) return 0;
    const std::string& t = m->Items[at].Text;
    if (!buffer || size <= 0) return static_cast<int>(t.size());
    size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::copy_n(t.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, item, flags);
    if (at < 0) return static_cast<DWORD>(-1);
    UINT& f = m->Items[at].Flags;
    DWORD old = f & (MF_GRAYED | MF_DISABLED);
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    TMenuRec* m = FindMenu(menu);
    int at = Locate(m, item, flags);
    if (at < 0) return static_cast<DWORD>(-1);
    UINT& f = m->Items[at].Flags;
    DWORD old = f & MF_CHECKED;
    f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    TMenuRec* m = FindMenu(menu);
    if (!m) return FALSE;
    if (item == static_cast<UINT>(-1)) {
        m->Default = -1;
        return TRUE;
    }
    int at = Locate(m, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (at < 0) return FALSE;
    m->Default = at;
    return TRUE;
}
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
    TMenuRec* m = FindMenu(menu);
    if (!m || m->Default < 0) return static_cast<UINT>(-1);
    return byPosition ? static_cast<UINT>(m->Default) : m->Items[m->Default].Id;
}

HMENU GetSystemMenu(HWND wnd, BOOL revert) {
    if (!Find(wnd)) return nullptr;
    TMenus& all = Menus();
    auto it = all.SystemMenus.find(wnd);
    if (revert) {
        if (it != all.SystemMenus.end()) {
            DestroyMenu(it->second);
            all.SystemMenus.erase(it);
        }
        return nullptr;
    }
    if (it != all.SystemMenus.end() && FindMenu(it->second)) return it->second;
    return all.SystemMenus[wnd] = MakeSystemMenu();
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND wnd, void*) {
    if (!FindMenu(menu)) return FALSE;
    bool notify = !(flags & TPM_NONOTIFY) && wnd;
    if (notify) {
        SendMessage(wnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    UINT id = Track(menu, flags, x, y, wnd);
    if (notify && IsWindow(wnd)) {
        SendMessage(wnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        SendMessage(wnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id && wnd && IsWindow(wnd)) PostMessage(wnd, WM_COMMAND, id, 0);
    return TRUE;
}
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND wnd, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, wnd, nullptr);
}
BOOL EndMenu() {
    if (!Menus().Tracking) return FALSE;
    Menus().EndRequested = true;
    return TRUE;
}

} // extern "C"
