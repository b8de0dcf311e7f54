// The list box window: strings with item data, sorted or not, single, multiple and extended
// selection, a caret item, owner-drawn items of fixed or variable height, data-less lists that
// hold only a count, keyboard and mouse, and the vertical scroll bar through the exported
// scroll-bar calls. The same procedure serves the combo box's list, which tracks the mouse
// and tells its combo what was picked.
#include <algorithm>
#include <memory>
#include <vector>

#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "vcl/ControlMessages.h"
#include "vcl/StdWindows.h"
#include "vcl/StdWindowsInternal.h"

namespace {
const char* const ListStateProp = "vc.listbox";
constexpr int MaxItems = 16 * 1024 * 1024; // a bound on what one list holds

struct TItem {
    std::string Text;
    LPARAM Data = 0;
    bool Selected = false;
    int Height = 0; // owner draw variable
};

struct TListState {
    HWND Wnd = nullptr;
    std::vector<TItem> Items;
    int NoDataCount = 0;         // LBS_NODATA: only a count
    std::vector<bool> NoDataSel; // LBS_NODATA with multiple selection
    int Cur = -1;                // caret item (single selection: the selected item)
    int Anchor = -1;
    int Top = 0;
    int ItemHeight = 0;
    HFONT Font = nullptr;
    bool Focused = false;
    bool Tracking = false; // a button is held on the list
    HWND Combo = nullptr;  // the combo box a pop-up list belongs to
    bool VScroll = false;  // made with a vertical scroll bar (SetScrollInfo hides it when not needed)
};

TListState* StateOf(HWND Wnd) {
    return static_cast<TListState*>(GetProp(Wnd, ListStateProp));
}
DWORD StyleOf(HWND Wnd) {
    return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE));
}
bool NoData(const TListState& S) {
    return StyleOf(S.Wnd) & LBS_NODATA;
}
int Count(const TListState& S) {
    return NoData(S) ? S.NoDataCount : static_cast<int>(S.Items.size());
}
bool Multi(const TListState& S) {
    return StyleOf(S.Wnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}
bool OwnerDraw(const TListState& S) {
    return StyleOf(S.Wnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
bool HasStrings(const TListState& S) {
    return !OwnerDraw(S) || (StyleOf(S.Wnd) & LBS_HASSTRINGS);
}
// The drop-down list of a combo: tracks the mouse and tells its combo what was picked.
bool Popup(const TListState& S) {
    return S.Combo && (StyleOf(S.Wnd) & WS_POPUP);
}
bool Valid(const TListState& S, intptr_t i) {
    return i >= 0 && i < Count(S);
}
int Arg(WPARAM w) {
    auto v = static_cast<intptr_t>(w);
    if (v < INT32_MIN || v > INT32_MAX) return -2;
    return static_cast<int>(v);
}

bool IsSel(const TListState& S, int i) {
    if (!Valid(S, i)) return false;
    if (!Multi(S)) return i == S.Cur;
    if (NoData(S)) return i < static_cast<int>(S.NoDataSel.size()) && S.NoDataSel[i];
    return S.Items[i].Selected;
}
void SetSel(TListState& S, int i, bool v) {
    if (!Valid(S, i) || !Multi(S)) return;
    if (NoData(S)) {
        if (S.NoDataSel.size() < static_cast<size_t>(Count(S))) S.NoDataSel.resize(Count(S));
        S.NoDataSel[i] = v;
    } else {
        S.Items[i].Selected = v;
    }
}

int DefaultItemHeight(const TListState& S) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, S.Font ? static_cast<HGDIOBJ>(S.Font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::max(1, static_cast<int>(tm.tmHeight));
}

int HeightOf(const TListState& S, int i) {
    if ((StyleOf(S.Wnd) & LBS_OWNERDRAWVARIABLE) && !NoData(S) && Valid(S, i) && S.Items[i].Height > 0)
        return S.Items[i].Height;
    return S.ItemHeight;
}

int ClientHeight(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r.Bottom - r.Top;
}

// Items that fit from the top item down (at least one).
int PageCount(const TListState& S) {
    int h = ClientHeight(S.Wnd), n = 0, y = 0;
    for (int i = S.Top; i < Count(S); ++i) {
        y += HeightOf(S, i);
        if (y > h) break;
        ++n;
    }
    if ((StyleOf(S.Wnd) & LBS_OWNERDRAWVARIABLE) == 0) n = std::max(n, h / std::max(1, S.ItemHeight));
    return std::max(1, n);
}

bool ItemRect(const TListState& S, int i, RECT& r) {
    if (!Valid(S, i) && !(i == 0 && Count(S) == 0)) return false;
    RECT c{};
    GetClientRect(S.Wnd, &c);
    int y = 0;
    if (i >= S.Top) {
        for (int k = S.Top; k < i; ++k)
            y += HeightOf(S, k);
    } else {
        for (int k = i; k < S.Top; ++k)
            y -= HeightOf(S, k);
    }
    r = RECT{c.Left, y, c.Right, y + HeightOf(S, i)};
    return true;
}

int ItemAt(const TListState& S, int y) {
    if (y < 0) return -1;
    int top = 0;
    for (int i = S.Top; i < Count(S); ++i) {
        int h = HeightOf(S, i);
        if (y < top + h) return i;
        top += h;
    }
    return -1;
}

void UpdateScroll(TListState& S) {
    if (!S.VScroll) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL | ((StyleOf(S.Wnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = std::max(0, Count(S) - 1);
    si.nPage = static_cast<UINT>(PageCount(S));
    si.nPos = S.Top;
    SetScrollInfo(S.Wnd, SB_VERT, &si, TRUE);
}

void SetTop(TListState& S, int top) {
    top = std::clamp(top, 0, std::max(0, Count(S) - PageCount(S)));
    if (top == S.Top) return;
    S.Top = top;
    UpdateScroll(S);
    InvalidateRect(S.Wnd, nullptr, TRUE);
}

void EnsureVisible(TListState& S, int i) {
    if (!Valid(S, i)) return;
    if (i < S.Top)
        SetTop(S, i);
    else if (i >= S.Top + PageCount(S))
        SetTop(S, i - PageCount(S) + 1);
}

void Notify(TListState& S, UINT code) {
    if (S.Combo) {
        SendMessage(S.Combo, WM_COMMAND, MAKEWPARAM(GetWindowLong(S.Wnd, GWL_ID), code),
                    reinterpret_cast<LPARAM>(S.Wnd));
        return;
    }
    if (StyleOf(S.Wnd) & LBS_NOTIFY) NotifyParent(S.Wnd, code);
}

void Invalidate(TListState& S, int i) {
    RECT r;
    if (ItemRect(S, i, r)) InvalidateRect(S.Wnd, &r, TRUE);
}

void SetCur(TListState& S, int i) {
    if (i == S.Cur) return;
    Invalidate(S, S.Cur);
    S.Cur = i;
    Invalidate(S, S.Cur);
}

void Relayout(TListState& S) {
    if (S.Top > 0 && S.Top >= Count(S)) S.Top = std::max(0, Count(S) - 1);
    UpdateScroll(S);
    InvalidateRect(S.Wnd, nullptr, TRUE);
}

void MeasureItem(TListState& S, int i) {
    if (!(StyleOf(S.Wnd) & LBS_OWNERDRAWVARIABLE) || NoData(S) || !Valid(S, i)) return;
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = S.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mi.CtlID = static_cast<UINT>(GetWindowLong(S.Combo ? S.Combo : S.Wnd, GWL_ID));
    mi.itemID = static_cast<UINT>(i);
    mi.itemHeight = static_cast<UINT>(S.ItemHeight);
    mi.itemData = static_cast<UINT_PTR>(S.Items[i].Data);
    HWND owner = S.Combo ? GetParent(S.Combo) : GetParent(S.Wnd);
    if (owner) SendMessage(owner, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    S.Items[i].Height = std::clamp(static_cast<int>(mi.itemHeight), 1, 32767);
}

int Insert(TListState& S, int at, const char* text, bool sorted) {
    if (NoData(S)) return LB_ERR;
    if (Count(S) >= MaxItems) {
        Notify(S, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    TItem it;
    if (HasStrings(S))
        it.Text = text ? text : "";
    else
        it.Data = reinterpret_cast<LPARAM>(text);
    if (sorted && (StyleOf(S.Wnd) & LBS_SORT) && HasStrings(S)) {
        at = static_cast<int>(std::upper_bound(S.Items.begin(), S.Items.end(), it.Text,
                                               [](const std::string& t, const TItem& x) {
                                                   return WideCompareText(t, x.Text) < 0;
                                               }) -
                              S.Items.begin());
    } else if (at < 0 || at > Count(S)) {
        at = Count(S);
    }
    S.Items.insert(S.Items.begin() + at, std::move(it));
    if (S.Cur >= at) ++S.Cur;
    if (S.Anchor >= at) ++S.Anchor;
    MeasureItem(S, at);
    Relayout(S);
    return at;
}

int Find(const TListState& S, int after, const char* text, bool exact) {
    int n = Count(S);
    if (n == 0 || !text || !HasStrings(S)) return LB_ERR;
    std::string t = text;
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& s = S.Items[i].Text;
        if (exact ? WideSameText(s, t) : (s.size() >= t.size() && WideSameText(s.substr(0, t.size()), t)))
            return i;
    }
    return LB_ERR;
}

// Moves the caret (and in single or extended mode the selection) to an item.
void SelectTo(TListState& S, int i, bool extend, bool toggle, bool notify) {
    if (Count(S) == 0 || (StyleOf(S.Wnd) & LBS_NOSEL)) return;
    i = std::clamp(i, 0, Count(S) - 1);
    DWORD st = StyleOf(S.Wnd);
    if (st & LBS_EXTENDEDSEL) {
        if (!toggle) {
            if (!extend || S.Anchor < 0) S.Anchor = i;
            int a = std::min(S.Anchor, i), b = std::max(S.Anchor, i);
            for (int k = 0; k < Count(S); ++k)
                SetSel(S, k, k >= a && k <= b);
        } else {
            S.Anchor = i;
            SetSel(S, i, !IsSel(S, i));
        }
        InvalidateRect(S.Wnd, nullptr, TRUE);
        SetCur(S, i);
    } else if (st & LBS_MULTIPLESEL) {
        SetCur(S, i);
        if (toggle) {
            SetSel(S, i, !IsSel(S, i));
            Invalidate(S, i);
        }
    } else {
        if (i == S.Cur) {
            EnsureVisible(S, i);
            return;
        }
        SetCur(S, i);
    }
    EnsureVisible(S, i);
    if (notify) Notify(S, LBN_SELCHANGE);
}

void DrawItem(TListState& S, HDC dc, int i, const RECT& r) {
    bool sel = IsSel(S, i);
    bool focus = S.Focused && i == S.Cur && !S.Combo;
    if (OwnerDraw(S)) {
        DRAWITEMSTRUCT di{};
        di.CtlType = S.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
        di.CtlID = static_cast<UINT>(GetWindowLong(S.Combo ? S.Combo : S.Wnd, GWL_ID));
        di.itemID = static_cast<UINT>(i);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState =
            (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(S.Wnd) ? 0 : ODS_DISABLED);
        di.hwndItem = S.Combo ? S.Combo : S.Wnd;
        di.hDC = dc;
        di.rcItem = r;
        di.itemData = NoData(S) ? 0 : static_cast<UINT_PTR>(S.Items[i].Data);
        HWND owner = S.Combo ? GetParent(S.Combo) : GetParent(S.Wnd);
        if (owner) SendMessage(owner, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    FillRect(dc, &r, GdiSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!IsWindowEnabled(S.Wnd) ? COLOR_GRAYTEXT
                                 : sel                   ? COLOR_HIGHLIGHTTEXT
                                                         : COLOR_WINDOWTEXT));
    RECT t{r.Left + 2, r.Top, r.Right - 2, r.Bottom};
    std::string_view s = DrawnPart(S.Items[i].Text);
    DrawText(dc, s.data(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (focus) DrawFocusRect(dc, &r);
}

void Paint(TListState& S, HDC dc) {
    RECT c{};
    GetClientRect(S.Wnd, &c);
    HGDIOBJ old = SelectObject(dc, S.Font ? static_cast<HGDIOBJ>(S.Font) : GetStockObject(DEFAULT_GUI_FONT));
    HWND parent = S.Combo ? S.Combo : GetParent(S.Wnd); // a combo's list asks its combo
    HBRUSH b = nullptr;
    if (parent)
        b = reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                 reinterpret_cast<LPARAM>(S.Wnd)));
    FillRect(dc, &c, b ? b : GdiSysColorBrush(COLOR_WINDOW));
    int y = 0;
    for (int i = S.Top; i < Count(S) && y < c.Bottom; ++i) {
        int h = HeightOf(S, i);
        RECT r{c.Left, y, c.Right, y + h};
        DrawItem(S, dc, i, r);
        y += h;
    }
    if (Count(S) == 0 && S.Focused && !S.Combo) {
        RECT r{c.Left, 0, c.Right, S.ItemHeight};
        DrawFocusRect(dc, &r);
    }
    SelectObject(dc, old);
}

void KeyDown(TListState& S, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = Count(S);
    if (n == 0) return;
    if (vk == VK_SPACE) {
        if (StyleOf(S.Wnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
            SelectTo(S, S.Cur < 0 ? 0 : S.Cur, false, true, true);
        return;
    }
    int to = NavigatedIndex(vk, S.Cur, n, PageCount(S) - 1);
    if (to < 0) return;
    if ((StyleOf(S.Wnd) & LBS_MULTIPLESEL) || ((StyleOf(S.Wnd) & LBS_EXTENDEDSEL) && ctrl && !shift)) {
        SetCur(S, to);
        EnsureVisible(S, to);
        return;
    }
    SelectTo(S, to, shift, false, true);
}

void CharSearch(TListState& S, char32_t ch) {
    if (!HasStrings(S) || Count(S) == 0 || ch < 0x20) return;
    std::u16string one;
    one += static_cast<char16_t>(ch < 0x10000 ? ch : 0xFFFD);
    int i = Find(S, S.Cur, Utf16ToUtf8(one).c_str(), false);
    if (i >= 0) SelectTo(S, i, false, false, true);
}

LRESULT GetText(const TListState& S, int i, char* out) {
    if (!Valid(S, i) || NoData(S)) return LB_ERR;
    if (!HasStrings(S)) {
        if (out) std::copy_n(reinterpret_cast<const char*>(&S.Items[i].Data), sizeof(LPARAM), out);
        return sizeof(LPARAM);
    }
    const std::string& t = S.Items[i].Text;
    if (out) {
        std::copy(t.begin(), t.end(), out);
        out[t.size()] = 0;
    }
    return static_cast<LRESULT>(t.size());
}
} // namespace

void ListSetCombo(HWND List, HWND Combo) {
    if (TListState* S = StateOf(List)) S->Combo = Combo;
}

LRESULT ListBoxWindowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    TListState* S = StateOf(w);
    if (msg == WM_NCCREATE) {
        auto* st = new TListState;
        st->Wnd = w;
        SetProp(w, ListStateProp, st);
        st->ItemHeight = DefaultItemHeight(*st);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        st->VScroll = cs && (static_cast<DWORD>(cs->style) & WS_VSCROLL);
        return DefWindowProc(w, msg, wParam, lParam);
    }
    if (!S) return DefWindowProc(w, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY: {
        std::unique_ptr<TListState> gone(S);
        RemoveProp(w, ListStateProp);
        return DefWindowProc(w, msg, wParam, lParam);
    }
    case WM_CREATE:
        if (StyleOf(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            MEASUREITEMSTRUCT mi{};
            mi.CtlType = ODT_LISTBOX;
            mi.CtlID = static_cast<UINT>(GetWindowLong(w, GWL_ID));
            mi.itemHeight = static_cast<UINT>(S->ItemHeight);
            if (HWND p = GetParent(w))
                SendMessage(p, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
            S->ItemHeight = std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
        }
        UpdateScroll(*S);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        // A combo's pop-up list never takes the activation (the combo keeps the focus).
        if (Popup(*S)) return MA_NOACTIVATE;
        break;
    case WM_SETFONT:
        S->Font = reinterpret_cast<HFONT>(wParam);
        if (!OwnerDraw(*S)) S->ItemHeight = DefaultItemHeight(*S);
        Relayout(*S);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(S->Font);
    case WM_SIZE:
        SetTop(*S, S->Top);
        UpdateScroll(*S);
        return 0;
    case WM_SETFOCUS:
        S->Focused = true;
        Invalidate(*S, S->Cur < 0 ? 0 : S->Cur);
        Notify(*S, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        S->Focused = false;
        Invalidate(*S, S->Cur < 0 ? 0 : S->Cur);
        Notify(*S, LBN_KILLFOCUS);
        return 0;
    case WM_NCPAINT:
        return PaintClientEdge(w, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: // always with a context
        return PaintControlWindow(w, wParam, [&](HDC dc) { Paint(*S, dc); });
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (Popup(*S)) {
            // The pop-up list holds the mouse: a press outside it ends the drop-down.
            RECT c{};
            GetClientRect(w, &c);
            if (!c.Contains(TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
                SendMessage(S->Combo, WM_COMMAND, MAKEWPARAM(0, ComboListOutside),
                            reinterpret_cast<LPARAM>(w));
            else
                S->Tracking = true;
            return 0;
        }
        if (GetFocus() != w) SetFocus(w);
        int i = ItemAt(*S, GET_Y_LPARAM(lParam));
        if (msg == WM_LBUTTONDBLCLK) {
            if (i >= 0) Notify(*S, LBN_DBLCLK);
            return 0;
        }
        if (i < 0) return 0;
        bool shift = wParam & MK_SHIFT, ctrl = wParam & MK_CONTROL;
        DWORD st = StyleOf(w);
        SelectTo(*S, i, shift && (st & LBS_EXTENDEDSEL),
                 (st & LBS_MULTIPLESEL) || (ctrl && (st & LBS_EXTENDEDSEL)), true);
        S->Tracking = true;
        SetCapture(w);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int i = ItemAt(*S, GET_Y_LPARAM(lParam));
        RECT c{};
        GetClientRect(w, &c);
        bool inside = GET_X_LPARAM(lParam) >= c.Left && GET_X_LPARAM(lParam) < c.Right;
        if (Popup(*S)) {
            // The pop-up list follows the mouse while it is over the list.
            if (inside && i >= 0) SetCur(*S, i);
            return 0;
        }
        if (S->Tracking && i >= 0 && !(StyleOf(w) & LBS_MULTIPLESEL))
            SelectTo(*S, i, (StyleOf(w) & LBS_EXTENDEDSEL) != 0, false, true);
        return 0;
    }
    case WM_LBUTTONUP:
        if (Popup(*S)) {
            RECT c{};
            GetClientRect(w, &c);
            TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            int i = c.Contains(p) ? ItemAt(*S, p.Y) : -1;
            S->Tracking = false;
            if (i >= 0) {
                SetCur(*S, i);
                SendMessage(S->Combo, WM_COMMAND, MAKEWPARAM(0, ComboListPicked),
                            reinterpret_cast<LPARAM>(w));
            }
            return 0;
        }
        S->Tracking = false;
        if (GetCapture() == w) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        S->Tracking = false;
        // The combo itself may hold the mouse for a moment (its framework class does).
        if (Popup(*S) && reinterpret_cast<HWND>(lParam) != w && reinterpret_cast<HWND>(lParam) != S->Combo)
            SendMessage(S->Combo, WM_COMMAND, MAKEWPARAM(0, ComboListCaptureLost),
                        reinterpret_cast<LPARAM>(w));
        return 0;
    case WM_MOUSEWHEEL:
        SetTop(*S, S->Top - GET_WHEEL_DELTA_WPARAM(wParam) / 120 * 3);
        return 0;
    case WM_VSCROLL: {
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            SetTop(*S, S->Top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(*S, S->Top + 1);
            break;
        case SB_PAGEUP:
            SetTop(*S, S->Top - PageCount(*S));
            break;
        case SB_PAGEDOWN:
            SetTop(*S, S->Top + PageCount(*S));
            break;
        case SB_TOP:
            SetTop(*S, 0);
            break;
        case SB_BOTTOM:
            SetTop(*S, Count(*S));
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(w, SB_VERT, &si);
            SetTop(*S, si.nTrackPos);
            break;
        }
        default:
            break;
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (StyleOf(w) & LBS_WANTKEYBOARDINPUT) {
            HWND p = GetParent(w);
            LRESULT r = p ? SendMessage(p, WM_VKEYTOITEM, MAKEWPARAM(static_cast<int>(wParam), S->Cur),
                                        reinterpret_cast<LPARAM>(w))
                          : -1;
            if (r == -2) return 0;
        }
        KeyDown(*S, wParam);
        return 0;
    case WM_CHAR:
        CharSearch(*S, static_cast<char32_t>(wParam));
        return 0;

    case LB_ADDSTRING:
        return Insert(*S, -1, reinterpret_cast<const char*>(lParam), true);
    case LB_INSERTSTRING: {
        int at = Arg(wParam);
        if (at == -1) at = Count(*S);
        if (at < 0 || at > Count(*S)) return LB_ERR;
        return Insert(*S, at, reinterpret_cast<const char*>(lParam), false);
    }
    case LB_DELETESTRING: {
        int i = Arg(wParam);
        if (!Valid(*S, i) || NoData(*S)) return LB_ERR;
        HWND owner = S->Combo ? GetParent(S->Combo) : GetParent(w);
        if (OwnerDraw(*S) && owner) {
            DELETEITEMSTRUCT d{};
            d.CtlType = S->Combo ? ODT_COMBOBOX : ODT_LISTBOX;
            d.CtlID = static_cast<UINT>(GetWindowLong(S->Combo ? S->Combo : w, GWL_ID));
            d.itemID = static_cast<UINT>(i);
            d.hwndItem = S->Combo ? S->Combo : w;
            d.itemData = static_cast<UINT_PTR>(S->Items[i].Data);
            SendMessage(owner, WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
            if (!(S = StateOf(w)) || !Valid(*S, i)) return LB_ERR;
        }
        S->Items.erase(S->Items.begin() + i);
        if (S->Cur == i)
            S->Cur = Multi(*S) ? std::min(i, Count(*S) - 1) : -1;
        else if (S->Cur > i)
            --S->Cur;
        if (S->Anchor > i)
            --S->Anchor;
        else if (S->Anchor == i)
            S->Anchor = -1;
        Relayout(*S);
        return Count(*S);
    }
    case LB_RESETCONTENT:
        S->Items.clear();
        S->NoDataCount = 0;
        S->NoDataSel.clear();
        S->Cur = S->Anchor = -1;
        S->Top = 0;
        Relayout(*S);
        return 0;
    case LB_SETCOUNT: {
        if (!NoData(*S)) return LB_ERR;
        int n = Arg(wParam);
        if (n < 0 || n > MaxItems) return LB_ERRSPACE;
        S->NoDataCount = n;
        S->NoDataSel.assign(Multi(*S) ? n : 0, false);
        if (S->Cur >= n) S->Cur = -1;
        Relayout(*S);
        return 0;
    }
    case LB_INITSTORAGE:
        if (!NoData(*S) && Arg(wParam) > 0) S->Items.reserve(std::min(MaxItems, Count(*S) + Arg(wParam)));
        return Count(*S);
    case LB_GETCOUNT:
        return Count(*S);
    case LB_GETTEXT:
        return GetText(*S, Arg(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
        return GetText(*S, Arg(wParam), nullptr);
    case LB_GETITEMDATA:
        if (!Valid(*S, Arg(wParam)) || NoData(*S)) return LB_ERR;
        return S->Items[Arg(wParam)].Data;
    case LB_SETITEMDATA:
        if (!Valid(*S, Arg(wParam)) || NoData(*S)) return LB_ERR;
        S->Items[Arg(wParam)].Data = lParam;
        return 0;
    case LB_GETCURSEL:
        if (Multi(*S)) return S->Cur;
        return Valid(*S, S->Cur) ? S->Cur : LB_ERR;
    case LB_SETCURSEL: {
        if (Multi(*S)) return LB_ERR;
        int i = Arg(wParam);
        if (!Valid(*S, i)) {
            SetCur(*S, -1);
            return i == -1 ? LB_ERR : LB_ERR;
        }
        SetCur(*S, i);
        EnsureVisible(*S, i);
        return i;
    }
    case LB_GETSEL:
        if (!Valid(*S, Arg(wParam))) return LB_ERR;
        return IsSel(*S, Arg(wParam)) ? 1 : 0;
    case LB_SETSEL: {
        if (!Multi(*S)) return LB_ERR;
        int i = static_cast<int>(lParam);
        if (i == -1) {
            for (int k = 0; k < Count(*S); ++k)
                SetSel(*S, k, wParam != 0);
            InvalidateRect(w, nullptr, TRUE);
            return 0;
        }
        if (!Valid(*S, i)) return LB_ERR;
        SetSel(*S, i, wParam != 0);
        SetCur(*S, i);
        Invalidate(*S, i);
        return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!Multi(*S) || Count(*S) == 0) return LB_ERR;
        int a, b;
        bool on = true;
        if (msg == LB_SELITEMRANGE) {
            a = LOWORD(lParam), b = HIWORD(lParam), on = wParam != 0;
        } else {
            a = Arg(wParam), b = static_cast<int>(lParam);
            if (a > b) std::swap(a, b), on = false;
        }
        a = std::clamp(a, 0, Count(*S) - 1);
        b = std::clamp(b, 0, Count(*S) - 1);
        for (int k = std::min(a, b); k <= std::max(a, b); ++k)
            SetSel(*S, k, on);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!Multi(*S)) return LB_ERR;
        int n = 0;
        for (int k = 0; k < Count(*S); ++k)
            n += IsSel(*S, k) ? 1 : 0;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!Multi(*S)) return LB_ERR;
        int max = Arg(wParam), n = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out || max <= 0) return 0;
        for (int k = 0; k < Count(*S) && n < max; ++k)
            if (IsSel(*S, k)) out[n++] = k;
        return n;
    }
    case LB_GETTOPINDEX:
        return S->Top;
    case LB_SETTOPINDEX:
        if (!Valid(*S, Arg(wParam)) && !(Arg(wParam) == 0 && Count(*S) == 0)) return LB_ERR;
        SetTop(*S, Arg(wParam));
        return 0;
    case LB_GETCARETINDEX:
        return S->Cur < 0 ? 0 : S->Cur;
    case LB_SETCARETINDEX:
        if (!Valid(*S, Arg(wParam))) return LB_ERR;
        SetCur(*S, Arg(wParam));
        EnsureVisible(*S, Arg(wParam));
        return 0;
    case LB_GETANCHORINDEX:
        return S->Anchor;
    case LB_SETANCHORINDEX:
        if (!Valid(*S, Arg(wParam))) return LB_ERR;
        S->Anchor = Arg(wParam);
        return 0;
    case LB_GETITEMRECT: {
        RECT r;
        if (!lParam || !ItemRect(*S, Arg(wParam), r)) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = r;
        return 1;
    }
    case LB_GETITEMHEIGHT:
        if (Count(*S) > 0 && Arg(wParam) != 0 && !Valid(*S, Arg(wParam))) return LB_ERR;
        return HeightOf(*S, Arg(wParam));
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(lParam);
        if (h <= 0 || h > 255) return LB_ERR;
        if ((StyleOf(w) & LBS_OWNERDRAWVARIABLE) && !NoData(*S)) {
            if (!Valid(*S, Arg(wParam))) return LB_ERR;
            S->Items[Arg(wParam)].Height = h;
        } else {
            S->ItemHeight = h;
        }
        Relayout(*S);
        return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return Find(*S, Arg(wParam), reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (Multi(*S)) return LB_ERR;
        int i = Find(*S, Arg(wParam), reinterpret_cast<const char*>(lParam), false);
        if (i >= 0) {
            SetCur(*S, i);
            EnsureVisible(*S, i);
        }
        return i;
    }
    case LB_ITEMFROMPOINT: {
        int i = ItemAt(*S, GET_Y_LPARAM(lParam));
        RECT c{};
        GetClientRect(w, &c);
        bool outside = i < 0 || !c.Contains(TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (i < 0) i = std::max(0, Count(*S) - 1);
        return MAKELPARAM(i, outside ? 1 : 0);
    }
    default:
        break;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}
