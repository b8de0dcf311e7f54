// The combo box window: simple (a list always shown under the edit), drop-down (an edit and a
// pop-up list) and drop-down list (a selection field and a pop-up list). The pop-up list is a
// real top-level window that holds the mouse while it shows, so a press anywhere else closes
// it. Notifications reach the parent in the order programs rely on: CBN_DROPDOWN before the
// list shows; picking sends CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE; cancelling sends
// CBN_SELENDCANCEL, then CBN_CLOSEUP.
#include <algorithm>
#include <memory>

#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "vcl/ControlMessages.h"
#include "vcl/StdWindows.h"
#include "vcl/StdWindowsInternal.h"

namespace {
const char* const ComboStateProp = "vc.combo";
const char* const ComboOfEditProp = "vc.combo.edit";
const char* const EditOldProcProp = "vc.combo.editproc";
constexpr int EditId = 1001, ListId = 1000;

struct TComboState {
    HWND Wnd = nullptr;
    HWND Edit = nullptr;
    HWND List = nullptr;
    bool Dropped = false;
    bool Closing = false;
    int SelAtDrop = -1;
    int FieldHeight = 0; // the selection field's item height
    HFONT Font = nullptr;
    int DroppedWidth = 0;
    int MinVisible = 8;
    bool MinVisibleSet = false; // CB_SETMINVISIBLE given: the list shows at least that many rows
    bool ExtendedUI = false;
    bool Focused = false;
    bool ButtonDown = false;
    bool SettingEdit = false; // the combo itself writes the edit's text
    int AskedRoom = 0;        // pixels a window height was asked beyond the field: the dropped list's
};

TComboState* StateOf(HWND w) {
    return static_cast<TComboState*>(GetProp(w, ComboStateProp));
}
DWORD StyleOf(HWND w) {
    return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}
DWORD Kind(HWND w) {
    return StyleOf(w) & 0x3;
}
bool OwnerDraw(HWND w) {
    return StyleOf(w) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

void Notify(TComboState& S, UINT code) {
    NotifyParent(S.Wnd, code);
}

LRESULT ToList(TComboState& S, UINT msg, WPARAM w, LPARAM l) {
    return S.List ? SendMessage(S.List, msg, w, l) : CB_ERR;
}
int CurSel(TComboState& S) {
    return static_cast<int>(ToList(S, LB_GETCURSEL, 0, 0));
}
std::string ItemText(TComboState& S, int i) {
    LRESULT n = ToList(S, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return {};
    std::string t(static_cast<size_t>(n) + 1, '\0');
    ToList(S, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(n));
    return t;
}

int ButtonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}
TRect ClientR(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r;
}
// The selection field (edit or drawn item) and the button, in client coordinates.
TRect FieldRect(TComboState& S) {
    TRect c = ClientR(S.Wnd);
    int h = Kind(S.Wnd) == CBS_SIMPLE ? S.FieldHeight + 6 : c.Bottom;
    int right = Kind(S.Wnd) == CBS_SIMPLE ? c.Right - 2 : c.Right - 2 - ButtonWidth();
    return TRect(2, 2, std::max(2, right), std::max(2, h - 2));
}
TRect ButtonRect(TComboState& S) {
    TRect c = ClientR(S.Wnd);
    if (Kind(S.Wnd) == CBS_SIMPLE) return TRect();
    return TRect(c.Right - 2 - ButtonWidth(), 2, c.Right - 2, std::max(2, c.Bottom - 2));
}

// The height of a drop-down combo's own window: the field and its frame.
int FixedHeight(const TComboState& S) {
    return S.FieldHeight + 6;
}

void Layout(TComboState& S) {
    TRect f = FieldRect(S);
    if (S.Edit) MoveWindow(S.Edit, f.Left + 1, f.Top + 1, f.Width() - 2, f.Height() - 2, TRUE);
    if (Kind(S.Wnd) == CBS_SIMPLE && S.List) {
        TRect c = ClientR(S.Wnd);
        MoveWindow(S.List, 0, f.Bottom + 2, c.Right, std::max(0, c.Bottom - f.Bottom - 2), TRUE);
    }
}

void SetEditText(TComboState& S, const std::string& t) {
    if (!S.Edit) {
        InvalidateRect(S.Wnd, nullptr, TRUE);
        return;
    }
    S.SettingEdit = true;
    SetWindowText(S.Edit, t.c_str());
    S.SettingEdit = false;
    SendMessage(S.Edit, EM_SETSEL, 0, -1);
}

void ShowSelection(TComboState& S) {
    int i = CurSel(S);
    if (S.Edit) SetEditText(S, i >= 0 ? ItemText(S, i) : std::string());
    InvalidateRect(S.Wnd, nullptr, TRUE);
}

void Drop(TComboState& S) {
    if (S.Dropped || Kind(S.Wnd) == CBS_SIMPLE || !S.List) return;
    Notify(S, CBN_DROPDOWN);
    if (!StateOf(S.Wnd) || S.Dropped) return;
    S.SelAtDrop = CurSel(S);
    RECT wr{};
    GetWindowRect(S.Wnd, &wr);
    int count = static_cast<int>(ToList(S, LB_GETCOUNT, 0, 0));
    int ih = static_cast<int>(ToList(S, LB_GETITEMHEIGHT, 0, 0));
    // At least the visible minimum of rows, more when the window was given a taller height.
    int asked = S.AskedRoom > 0 ? S.AskedRoom / std::max(1, ih) : 0;
    int least = S.MinVisibleSet ? S.MinVisible : 1;
    int rows = std::clamp(asked > 0 ? std::max(asked, least) : S.MinVisible, 1, std::max(1, count));
    int height = rows * std::max(1, ih) + 2;
    int width = std::max(static_cast<int>(wr.Right - wr.Left), S.DroppedWidth);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int y = wr.Bottom;
    if (y + height > work.Bottom && wr.Top - height >= work.Top) y = wr.Top - height;
    // The list's scroll bar shows by itself when the rows do not fit.
    SetWindowPos(S.List, HWND_TOPMOST, wr.Left, y, width, height, SWP_NOACTIVATE);
    if (S.SelAtDrop >= 0) ToList(S, LB_SETTOPINDEX, static_cast<WPARAM>(S.SelAtDrop), 0);
    S.Dropped = true;
    ShowWindow(S.List, SW_SHOWNA);
    SetCapture(S.List);
    InvalidateRect(S.Wnd, nullptr, TRUE);
}

enum class TCloseUp { Ok, Cancel };
void CloseUp(TComboState& S, TCloseUp how) {
    if (!S.Dropped || S.Closing) return;
    S.Closing = true;
    HWND self = S.Wnd;
    Notify(S, how == TCloseUp::Ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    TComboState* st = StateOf(self);
    if (!st) return;
    if (how == TCloseUp::Cancel && CurSel(*st) != st->SelAtDrop)
        ToList(*st, LB_SETCURSEL, static_cast<WPARAM>(st->SelAtDrop), 0);
    st->Dropped = false;
    if (GetCapture() == st->List) ReleaseCapture();
    ShowWindow(st->List, SW_HIDE);
    Notify(*st, CBN_CLOSEUP);
    if (!(st = StateOf(self))) return;
    st->Closing = false;
    if (how == TCloseUp::Ok && CurSel(*st) != st->SelAtDrop) {
        ShowSelection(*st);
        Notify(*st, CBN_SELCHANGE);
        if (!(st = StateOf(self))) return;
    } else if (st->Edit && how == TCloseUp::Ok) {
        SendMessage(st->Edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(self, nullptr, TRUE);
}

// A keyboard change of the selection while closed (or while the list shows).
void Step(TComboState& S, WPARAM vk) {
    int n = static_cast<int>(ToList(S, LB_GETCOUNT, 0, 0));
    int cur = CurSel(S);
    int to = NavigatedIndex(vk, cur, n, std::max(1, S.MinVisible - 1));
    if (to < 0) return;
    if (to == cur) return;
    ToList(S, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    ShowSelection(S);
    Notify(S, CBN_SELCHANGE);
}

// Keys the combo takes before its edit; true when used.
bool ComboKey(TComboState& S, WPARAM vk) {
    bool alt = GetKeyState(VK_MENU) < 0;
    // The extended interface opens with Down instead of F4.
    bool f4 = vk == VK_F1 + 3 && !S.ExtendedUI;
    if (Kind(S.Wnd) != CBS_SIMPLE &&
        (f4 || (alt && (vk == VK_DOWN || vk == VK_UP)) || (S.ExtendedUI && vk == VK_DOWN && !S.Dropped))) {
        if (S.Dropped)
            CloseUp(S, TCloseUp::Ok);
        else
            Drop(S);
        return true;
    }
    if (S.Dropped && vk == VK_RETURN) {
        CloseUp(S, TCloseUp::Ok);
        return true;
    }
    if (S.Dropped && vk == VK_ESCAPE) {
        CloseUp(S, TCloseUp::Cancel);
        return true;
    }
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        Step(S, vk);
        return true;
    case VK_HOME:
    case VK_END:
        if (S.Edit && !S.Dropped) return false;
        Step(S, vk);
        return true;
    default:
        return false;
    }
}

LRESULT ComboEditProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetProp(e, EditOldProcProp));
    auto combo = static_cast<HWND>(GetProp(e, ComboOfEditProp));
    TComboState* S = combo ? StateOf(combo) : nullptr;
    if (S) {
        switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (ComboKey(*S, wParam)) return 0;
            break;
        case WM_CHAR:
            if ((wParam == '\r' || wParam == 27) && !IsWindow(combo)) return 0;
            break;
        case WM_GETDLGCODE: {
            LRESULT r = CallWindowProc(old ? old : EditWindowProc, e, msg, wParam, lParam);
            if (S->Dropped) r |= DLGC_WANTALLKEYS;
            return r;
        }
        case WM_SETFOCUS:
            if (!S->Focused) {
                S->Focused = true;
                Notify(*S, CBN_SETFOCUS);
            }
            break;
        case WM_KILLFOCUS:
            if (reinterpret_cast<HWND>(wParam) != combo && S->Focused) {
                CloseUp(*S, TCloseUp::Cancel);
                S->Focused = false;
                Notify(*S, CBN_KILLFOCUS);
            }
            break;
        default:
            break;
        }
    }
    return CallWindowProc(old ? old : EditWindowProc, e, msg, wParam, lParam);
}

void PaintCombo(TComboState& S, HDC dc) {
    HWND w = S.Wnd;
    TRect c = ClientR(w);
    HGDIOBJ oldFont =
        SelectObject(dc, S.Font ? static_cast<HGDIOBJ>(S.Font) : GetStockObject(DEFAULT_GUI_FONT));
    TRect f = FieldRect(S);
    RECT frame{0, 0, c.Right, Kind(w) == CBS_SIMPLE ? f.Bottom + 2 : c.Bottom};
    HWND parent = GetParent(w);
    HBRUSH bg = nullptr;
    bool statik = Kind(w) == CBS_DROPDOWNLIST || !IsWindowEnabled(w);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    if (parent)
        bg = reinterpret_cast<HBRUSH>(SendMessage(parent, statik ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                  reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    FillRect(dc, &frame, bg ? bg : GdiSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    if (Kind(w) != CBS_SIMPLE) {
        RECT b = ButtonRect(S);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | ((S.ButtonDown || S.Dropped) ? uint32_t{DFCS_PUSHED} : 0u) |
                             (IsWindowEnabled(w) ? 0u : uint32_t{DFCS_INACTIVE}));
    }
    if (Kind(w) == CBS_DROPDOWNLIST) {
        RECT item{f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1};
        int sel = CurSel(S);
        bool focus = S.Focused && !S.Dropped;
        if (OwnerDraw(w)) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_COMBOBOX;
            di.CtlID = static_cast<UINT>(GetWindowLong(w, GWL_ID));
            di.itemID = static_cast<UINT>(sel);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = ODS_COMBOBOXEDIT | (focus ? ODS_SELECTED | ODS_FOCUS : 0) |
                           (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
            di.hwndItem = w;
            di.hDC = dc;
            di.rcItem = item;
            di.itemData =
                sel >= 0 ? static_cast<UINT_PTR>(ToList(S, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
            if (parent) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        } else {
            if (focus) FillRect(dc, &item, GdiSysColorBrush(COLOR_HIGHLIGHT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(!IsWindowEnabled(w) ? COLOR_GRAYTEXT
                                         : focus             ? COLOR_HIGHLIGHTTEXT
                                                             : COLOR_WINDOWTEXT));
            std::string t = sel >= 0 ? ItemText(S, sel) : std::string();
            RECT tr{item.Left + 2, item.Top, item.Right - 2, item.Bottom};
            DrawText(dc, DrawnPart(t).data(), static_cast<int>(DrawnPart(t).size()), &tr,
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            if (focus) DrawFocusRect(dc, &item);
        }
    }
    SelectObject(dc, oldFont);
}

int MeasureField(HWND w, int itemId, int dflt) {
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ODT_COMBOBOX;
    mi.CtlID = static_cast<UINT>(GetWindowLong(w, GWL_ID));
    mi.itemID = static_cast<UINT>(itemId);
    mi.itemHeight = static_cast<UINT>(dflt);
    if (HWND p = GetParent(w)) SendMessage(p, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    return std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
}

void Create(TComboState& S) {
    HWND w = S.Wnd;
    DWORD st = StyleOf(w);
    DWORD ls = LBS_NOTIFY | LBS_COMBOBOX | WS_BORDER;
    if (st & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
    if (st & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
    if (st & CBS_SORT) ls |= LBS_SORT;
    if (st & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
    if (st & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
    if (Kind(w) == CBS_SIMPLE) {
        S.List = CreateWindowEx(0, ListBoxClassName, "", ls | WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 0, 0,
                                w, reinterpret_cast<HMENU>(static_cast<uintptr_t>(ListId)), nullptr, nullptr);
    } else {
        S.List = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, ComboListClassName, "",
                                ls | WS_POPUP | WS_VSCROLL, 0, 0, 0, 0, w, nullptr, nullptr, nullptr);
    }
    ListSetCombo(S.List, w);
    if (Kind(w) != CBS_SIMPLE && S.List) {
        // The pop-up list is no child, yet the combo hears of it as of its child list (programs
        // take the list's handle from this notice).
        SetWindowLong(S.List, GWL_ID, ListId);
        SendMessage(w, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, ListId), reinterpret_cast<LPARAM>(S.List));
    }
    int ih = static_cast<int>(SendMessage(S.List, LB_GETITEMHEIGHT, 0, 0));
    S.FieldHeight = ih;
    if (OwnerDraw(w)) {
        S.FieldHeight = MeasureField(w, -1, ih);
        if (st & CBS_OWNERDRAWFIXED) SendMessage(S.List, LB_SETITEMHEIGHT, 0, MeasureField(w, 0, ih));
    }
    if (Kind(w) != CBS_DROPDOWNLIST) {
        // The edit shows its selection only while it has the focus.
        DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
        S.Edit = CreateWindowEx(0, EditClassName, "", es, 0, 0, 0, 0, w,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(EditId)), nullptr, nullptr);
        SetProp(S.Edit, ComboOfEditProp, w);
        SetProp(S.Edit, EditOldProcProp,
                reinterpret_cast<HANDLE>(
                    SetWindowLongPtr(S.Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc))));
    }
    if (Kind(w) != CBS_SIMPLE) {
        // The height asked at creation sizes the dropped list; the window keeps the field's.
        RECT r{};
        GetWindowRect(w, &r);
        S.AskedRoom = r.Bottom - r.Top - FixedHeight(S) - 2;
        SetWindowPos(w, nullptr, 0, 0, r.Right - r.Left, FixedHeight(S),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Layout(S);
}

std::string WindowTextOf(HWND w) {
    int n = GetWindowTextLength(w);
    std::string t(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    int got = GetWindowText(w, t.data(), n + 1);
    t.resize(static_cast<size_t>(std::max(0, got)));
    return t;
}
} // namespace

LRESULT ComboBoxWindowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    TComboState* S = StateOf(w);
    if (msg == WM_NCCREATE) {
        auto* st = new TComboState;
        st->Wnd = w;
        SetProp(w, ComboStateProp, st);
        // Scroll-bar styles belong to the list, not to the combo's own frame.
        SetWindowLong(w, GWL_STYLE, static_cast<LONG>(StyleOf(w) & ~(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProc(w, msg, wParam, lParam);
    }
    if (!S) return DefWindowProc(w, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        Create(*S);
        return 0;
    case WM_DESTROY:
        if (S->List && Kind(w) != CBS_SIMPLE) {
            HWND l = S->List;
            S->List = nullptr;
            S->Dropped = false;
            DestroyWindow(l);
        }
        return DefWindowProc(w, msg, wParam, lParam);
    case WM_NCDESTROY: {
        std::unique_ptr<TComboState> gone(S);
        RemoveProp(w, ComboStateProp);
        return DefWindowProc(w, msg, wParam, lParam);
    }
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp && Kind(w) != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE) && S->FieldHeight > 0) {
            if (wp->cy != FixedHeight(*S)) {
                // Beyond the window's height as it stands.
                RECT r{};
                GetWindowRect(w, &r);
                S->AskedRoom = wp->cy - static_cast<int>(r.Bottom - r.Top) - 2;
            }
            wp->cy = FixedHeight(*S);
        }
        return DefWindowProc(w, msg, wParam, lParam);
    }
    case WM_SIZE:
        Layout(*S);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        S->Font = reinterpret_cast<HFONT>(wParam);
        if (S->Edit) SendMessage(S->Edit, WM_SETFONT, wParam, lParam);
        if (S->List) SendMessage(S->List, WM_SETFONT, wParam, lParam);
        if (!OwnerDraw(w) && S->List) S->FieldHeight = static_cast<int>(ToList(*S, LB_GETITEMHEIGHT, 0, 0));
        Layout(*S);
        if (LOWORD(lParam)) InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(S->Font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (S->Dropped ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: // always with a context
        return PaintControlWindow(w, wParam, [&](HDC dc) { PaintCombo(*S, dc); });
    case WM_SETFOCUS:
        if (S->Edit) {
            SetFocus(S->Edit);
            return 0;
        }
        if (!S->Focused) {
            S->Focused = true;
            InvalidateRect(w, nullptr, TRUE);
            Notify(*S, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (S->Edit && reinterpret_cast<HWND>(wParam) == S->Edit) return 0;
        if (S->Focused) {
            CloseUp(*S, TCloseUp::Cancel);
            if (!(S = StateOf(w))) return 0;
            S->Focused = false;
            InvalidateRect(w, nullptr, TRUE);
            Notify(*S, CBN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (S->Edit) EnableWindow(S->Edit, wParam ? TRUE : FALSE);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (GetFocus() != w && GetFocus() != S->Edit) SetFocus(w);
        if (!(S = StateOf(w))) return 0;
        if (Kind(w) == CBS_SIMPLE) return 0;
        if (ButtonRect(*S).Contains(p) || Kind(w) == CBS_DROPDOWNLIST) {
            if (S->Dropped)
                CloseUp(*S, TCloseUp::Cancel);
            else
                Drop(*S);
        }
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The colours of the combo's parts are its parent's to choose.
        if (HWND p = GetParent(w)) return SendMessage(p, msg, wParam, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Whoever took the mouse from the combo while its list shows gives it back to the list.
        if (S->Dropped && !S->Closing && !GetCapture()) SetCapture(S->List);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(*S, wParam)) return 0;
        return DefWindowProc(w, msg, wParam, lParam);
    case WM_CHAR:
        if (Kind(w) == CBS_DROPDOWNLIST && wParam >= 0x20) {
            int before = CurSel(*S);
            SendMessage(S->List, WM_CHAR, wParam, lParam);
            if (CurSel(*S) != before) {
                ShowSelection(*S);
                Notify(*S, CBN_SELCHANGE);
            }
        }
        return 0;
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        UINT code = HIWORD(wParam);
        if (from && from == S->List) {
            if (code == ComboListPicked)
                CloseUp(*S, TCloseUp::Ok);
            else if (code == ComboListOutside || code == ComboListCaptureLost)
                CloseUp(*S, TCloseUp::Cancel);
            else if (code == LBN_SELCHANGE && Kind(w) == CBS_SIMPLE) {
                ShowSelection(*S);
                Notify(*S, CBN_SELCHANGE);
            } else if (code == LBN_DBLCLK) {
                Notify(*S, CBN_DBLCLK);
            }
            return 0;
        }
        if (from && from == S->Edit && !S->SettingEdit) {
            if (code == EN_UPDATE)
                Notify(*S, CBN_EDITUPDATE);
            else if (code == EN_CHANGE)
                Notify(*S, CBN_EDITCHANGE);
        }
        return 0;
    }
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        if (S->Edit) {
            SetEditText(*S, t ? t : "");
            return TRUE;
        }
        int i = static_cast<int>(ToList(*S, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
        if (i < 0) return CB_ERR;
        ToList(*S, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        InvalidateRect(w, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        std::string t;
        if (S->Edit)
            t = WindowTextOf(S->Edit);
        else if (CurSel(*S) >= 0)
            t = ItemText(*S, CurSel(*S));
        if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
        if (!lParam || wParam == 0) return 0;
        size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(t.data(), n, reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }

    case CB_ADDSTRING:
        return ToList(*S, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(*S, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = ToList(*S, LB_DELETESTRING, wParam, lParam);
        if (r >= 0) InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case CB_RESETCONTENT:
        ToList(*S, LB_RESETCONTENT, 0, 0);
        if (S->Edit) SetEditText(*S, "");
        InvalidateRect(w, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return ToList(*S, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(*S, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        LRESULT r = ToList(*S, LB_SETCURSEL, wParam, 0);
        ShowSelection(*S);
        return r;
    }
    case CB_GETLBTEXT:
        return ToList(*S, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(*S, LB_GETTEXTLEN, wParam, 0);
    case CB_GETITEMDATA:
        return ToList(*S, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
        return ToList(*S, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING:
        return ToList(*S, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(*S, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        int i = static_cast<int>(ToList(*S, LB_FINDSTRING, wParam, lParam));
        if (i < 0) return CB_ERR;
        ToList(*S, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ShowSelection(*S);
        return i;
    }
    case CB_GETTOPINDEX:
        return ToList(*S, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return ToList(*S, LB_SETTOPINDEX, wParam, 0) < 0 ? CB_ERR : CB_OKAY;
    case CB_INITSTORAGE:
        return ToList(*S, LB_INITSTORAGE, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(*S);
        else
            CloseUp(*S, TCloseUp::Cancel);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return S->Dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT r{};
        if (S->Dropped)
            GetWindowRect(S->List, &r);
        else {
            GetWindowRect(w, &r);
            int ih = static_cast<int>(ToList(*S, LB_GETITEMHEIGHT, 0, 0));
            r.Bottom += S->MinVisible * ih + 2;
        }
        *reinterpret_cast<RECT*>(lParam) = r;
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        int h = static_cast<int>(lParam);
        if (h <= 0 || h > 255) return CB_ERR;
        if (static_cast<intptr_t>(wParam) == -1) {
            S->FieldHeight = h;
            Layout(*S);
            InvalidateRect(w, nullptr, TRUE);
            return CB_OKAY;
        }
        return ToList(*S, LB_SETITEMHEIGHT, wParam, MAKELPARAM(h, 0));
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<intptr_t>(wParam) == -1) return S->FieldHeight;
        return ToList(*S, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETEXTENDEDUI:
        S->ExtendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return S->ExtendedUI ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH:
        return std::max(S->DroppedWidth, static_cast<int>(ClientR(w).Right));
    case CB_SETDROPPEDWIDTH:
        if (static_cast<intptr_t>(wParam) < 0 || wParam > 32767) return CB_ERR;
        S->DroppedWidth = static_cast<int>(wParam);
        return S->DroppedWidth;
    case CB_SETMINVISIBLE:
        if (static_cast<intptr_t>(wParam) <= 0 || wParam > 1000) return FALSE;
        S->MinVisible = static_cast<int>(wParam);
        S->MinVisibleSet = true;
        return TRUE;
    case CB_GETMINVISIBLE:
        return S->MinVisible;
    case CB_LIMITTEXT:
        if (!S->Edit) return CB_ERR;
        SendMessage(S->Edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!S->Edit) return CB_ERR;
        return SendMessage(S->Edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!S->Edit) return CB_ERR;
        SendMessage(S->Edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                    static_cast<int16_t>(HIWORD(lParam)));
        return TRUE;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
        if (!info) return FALSE;
        info->rcItem = FieldRect(*S);
        info->rcButton = ButtonRect(*S);
        info->stateButton = S->Dropped ? 0x8 : 0;
        info->hwndCombo = w;
        info->hwndItem = S->Edit ? S->Edit : w;
        info->hwndList = S->List;
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProc(w, msg, wParam, lParam);
}
