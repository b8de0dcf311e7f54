// The list view under the mouse and the keyboard: selection (single, with Ctrl, with Shift),
// check boxes, hot tracking, drags, keyboard navigation, and the in-place label editor (a real
// child window, subclassed so that Enter, Escape and a lost focus end the edit).
#include <algorithm>

#include "vcl/ListViewCtl.h"
#include "vcl/StdWindows.h"

namespace comctl {

void ListViewDropPendingEdit(TListViewCtl& Lv);

namespace {

const char* const EditOwnerProp = "ListViewOfEditor";
constexpr UINT_PTR EditTimer = 42;
constexpr UINT_PTR TipTimer = 43;

struct TPress {
    HWND Wnd = nullptr;
    int Item = -1;
    POINT At;
    bool Right = false;
    bool ReplaceOnUp = false; // a click on a selected row of several selects it alone on release
};
TPress GPress;

} // namespace

void TListViewCtl::ToggleCheck(int I) {
    if (!Valid(I) || OwnerData()) return;
    UINT img = (Items[I].State & LVIS_STATEIMAGEMASK) >> 12;
    ChangeState(I, INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

void TListViewCtl::ButtonDown(POINT P, WPARAM Keys, bool Double, bool Right) {
    if (GetFocus() != Wnd) SetFocus(Wnd);
    ListViewDropPendingEdit(*this);
    LVHITTESTINFO h;
    h.pt = P;
    int hit = HitTest(h);
    bool multi = !(Style() & LVS_SINGLESEL);
    if (Double) {
        NMITEMACTIVATE nm;
        nm.iItem = hit;
        nm.iSubItem = h.iSubItem;
        nm.ptAction = P;
        Notify(Wnd, Right ? NM_RDBLCLK : NM_DBLCLK, &nm.hdr);
        if (hit >= 0 && !Right) {
            NMITEMACTIVATE act = nm;
            Notify(Wnd, LVN_ITEMACTIVATE, &act.hdr);
        }
        return;
    }
    if (int g = hit < 0 && !Right ? GroupTitleAt(P) : -1; g >= 0 && (Groups[g].State & LVGS_COLLAPSIBLE)) {
        ToggleGroup(g);
        return;
    }
    if (hit >= 0 && h.flags == LVHT_ONITEMSTATEICON && (ExStyle & LVS_EX_CHECKBOXES) && !Right) {
        ToggleCheck(hit);
        return;
    }
    GPress = TPress{Wnd, hit, P, Right, false};
    if (hit < 0) {
        if (!(Keys & (MK_CONTROL | MK_SHIFT))) ChangeAll(0, LVIS_SELECTED);
    } else if (multi && (Keys & MK_SHIFT) && !Right) {
        SelectRow(hit, TSelectHow::Extend);
    } else if (multi && (Keys & MK_CONTROL) && !Right) {
        SelectRow(hit, TSelectHow::Toggle);
    } else if (State(hit, LVIS_SELECTED)) {
        bool wasFocused = State(hit, LVIS_FOCUSED) != 0;
        if (!Right && wasFocused && (Style() & LVS_EDITLABELS) && h.flags == LVHT_ONITEMLABEL &&
            SelectedCount() == 1) {
            // A second click on the label: the edit starts unless a double click follows.
            PendingEdit = hit;
            SetTimer(Wnd, EditTimer, GetDoubleClickTime(), nullptr);
        }
        SetFocusRow(hit);
        // A click on a row already selected (the program may select one itself) still anchors
        // the range of a following shift-click.
        if (!Right) Mark = hit;
        GPress.ReplaceOnUp = !Right && SelectedCount() > 1;
    } else {
        SelectRow(hit, TSelectHow::Replace);
    }
    SetCapture(Wnd);
}

void TListViewCtl::MouseMove(POINT P) {
    if (!Tracking) Tracking = AskMouseLeave(Wnd);
    if (GPress.Wnd == Wnd && GPress.Item >= 0 && GetCapture() == Wnd) {
        if (std::abs(P.X - GPress.At.X) > GetSystemMetrics(SM_CXDRAG) ||
            std::abs(P.Y - GPress.At.Y) > GetSystemMetrics(SM_CYDRAG)) {
            int item = GPress.Item;
            bool right = GPress.Right;
            GPress = TPress{};
            ReleaseCapture();
            ListViewDropPendingEdit(*this);
            NotifyItem(right ? LVN_BEGINRDRAG : LVN_BEGINDRAG, item, 0, 0, 0, 0, P);
        }
        return;
    }
    LVHITTESTINFO h;
    h.pt = P;
    int hit = HitTest(h);
    if (ExStyle & LVS_EX_INFOTIP) {
        // A pause over a row asks the owner for its tip.
        TipItem = hit;
        TipSub = h.iSubItem;
        if (hit >= 0) SetTimer(Wnd, TipTimer, HoverTime > 0 ? static_cast<UINT>(HoverTime) : 400, nullptr);
    }
    if (hit != Hot) {
        NMLISTVIEW nm;
        nm.iItem = hit;
        nm.iSubItem = h.iSubItem;
        nm.ptAction = P;
        if (Notify(Wnd, LVN_HOTTRACK, &nm.hdr) != 0) return; // the owner keeps the hot row
        int old = Hot;
        Hot = hit;
        InvalidateItem(old);
        InvalidateItem(Hot);
    }
}

void TListViewCtl::KeyDown(UINT Vk) {
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<Word>(Vk);
    Notify(Wnd, LVN_KEYDOWN, &kd.hdr);
    int n = Count();
    if (n == 0) return;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int cur = Valid(Focus) ? Focus : -1;
    int target = -1;
    bool grouped = Report() && Grouped();
    std::vector<int> rows = grouped ? ReportRows() : std::vector<int>();
    // With groups, the first and last rows shown; no row to move to when every group is collapsed.
    auto firstShown = std::find_if(rows.begin(), rows.end(), [](int r) { return r >= 0; });
    auto lastShown = std::find_if(rows.rbegin(), rows.rend(), [](int r) { return r >= 0; });
    if (grouped && firstShown == rows.end()) return;
    auto step = [&](int From, int By) {
        if (grouped) {
            int r = RowOfItem(From);
            if (r < 0) return *firstShown;
            for (int k = r + By; k >= 0 && k < static_cast<int>(rows.size()); k += (By > 0 ? 1 : -1))
                if (rows[k] >= 0) return rows[k];
            return From;
        }
        return std::clamp(From + By, 0, n - 1);
    };
    SIZE cell = CellSize();
    RECT c = ClientArea();
    int perRow = std::max(1, static_cast<int>((c.Right - c.Left) / cell.cx));
    int perCol = std::max(1, static_cast<int>((c.Bottom - c.Top) / cell.cy));
    bool columns = View() == LVS_LIST || (!Report() && (Style() & LVS_ALIGNLEFT));
    switch (Vk) {
    case VK_UP:
        target = cur < 0 && !grouped ? 0 : step(cur, Report() || columns ? -1 : -perRow);
        break;
    case VK_DOWN:
        target = cur < 0 && !grouped ? 0 : step(cur, Report() || columns ? 1 : perRow);
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        int dir = Vk == VK_LEFT ? -1 : 1;
        if (Report()) {
            HScroll(dir < 0 ? SB_LINELEFT : SB_LINERIGHT);
            return;
        }
        target = cur < 0 && !grouped ? 0 : step(cur, columns ? dir * perCol : dir);
        break;
    }
    case VK_HOME:
        target = grouped ? *firstShown : 0;
        break;
    case VK_END:
        target = grouped ? *lastShown : n - 1;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        int page = Report() ? std::max(1, VisibleRows() - 1) : (columns ? perCol * perRow : perRow * perCol);
        target = cur < 0 && !grouped ? 0 : step(cur, Vk == VK_PRIOR ? -page : page);
        break;
    }
    case VK_SPACE:
        if (cur < 0) return;
        if ((ExStyle & LVS_EX_CHECKBOXES) && !ctrl) {
            ToggleCheck(cur);
            return;
        }
        SelectRow(cur, ctrl ? TSelectHow::Toggle : TSelectHow::Replace);
        return;
    case VK_F1 + 1: // F2
        if (cur >= 0 && (Style() & LVS_EDITLABELS)) BeginEdit(cur);
        return;
    case VK_RETURN: {
        Notify(Wnd, NM_RETURN);
        NMITEMACTIVATE act;
        act.iItem = cur;
        Notify(Wnd, LVN_ITEMACTIVATE, &act.hdr);
        return;
    }
    default:
        return;
    }
    if (!Valid(target)) return;
    bool multi = !(Style() & LVS_SINGLESEL);
    if (multi && shift)
        SelectRow(target, TSelectHow::Extend);
    else if (multi && ctrl)
        SelectRow(target, TSelectHow::FocusOnly);
    else
        SelectRow(target, TSelectHow::Replace);
    EnsureVisible(target, false);
}

// ---- Label editing ------------------------------------------------------------------------------

HWND TListViewCtl::BeginEdit(int I) {
    EndEdit(false);
    if (!Valid(I)) return nullptr;
    ListViewDropPendingEdit(*this);
    EnsureVisible(I, false);
    std::string text = ItemText(I, 0);
    RECT r = ItemRect(I, LVIR_LABEL);
    int h = FontHeight(Font) + 6;
    if (View() != LVS_ICON) r.Top = (r.Top + r.Bottom - h) / 2;
    r.Bottom = r.Top + h;
    r.Right = std::max(r.Right, r.Left + 60);
    Edit = CreateWindowEx(0, EditClassName, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.Left,
                          r.Top, r.Right - r.Left, r.Bottom - r.Top, Wnd, nullptr, nullptr, nullptr);
    if (!Edit) return nullptr;
    EditItem = I;
    SendMessage(Edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font), 0);
    SetProp(Edit, EditOwnerProp, this);
    EditOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(Edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_EditProc)));
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = I;
    di.item.pszText = const_cast<char*>(text.c_str());
    di.item.lParam = OwnerData() ? 0 : Items[I].Param;
    if (Notify(Wnd, LVN_BEGINLABELEDIT, &di.hdr) != 0 || !IsWindow(Edit)) {
        // Refused: the editor goes without a word.
        HWND e = Edit;
        Edit = nullptr;
        EditItem = -1;
        if (IsWindow(e)) DestroyWindow(e);
        return nullptr;
    }
    SendMessage(Edit, EM_SETSEL, 0, -1);
    ShowWindow(Edit, SW_SHOW);
    SetFocus(Edit);
    InvalidateItem(I);
    return Edit;
}

void TListViewCtl::EndEdit(bool Accept) {
    if (EditItem < 0 || !Edit) return;
    int item = EditItem;
    HWND e = Edit;
    EditItem = -1; // an end during the notification (the focus moving) is not a second end
    char buf[1024] = {};
    GetWindowText(e, buf, sizeof buf);
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = item;
    di.item.pszText = Accept ? buf : nullptr;
    di.item.cchTextMax = sizeof buf;
    di.item.lParam = Valid(item) && !OwnerData() ? Items[item].Param : 0;
    LRESULT keep = Notify(Wnd, LVN_ENDLABELEDIT, &di.hdr);
    if (Accept && keep && Valid(item) && !OwnerData() && !Items[item].Callback) Items[item].Text = buf;
    Edit = nullptr;
    bool hadFocus = GetFocus() == e;
    if (IsWindow(e)) DestroyWindow(e);
    if (hadFocus && IsWindow(Wnd)) SetFocus(Wnd);
    InvalidateItem(item);
}

LRESULT TListViewCtl::CALLBACK_EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* lv = static_cast<TListViewCtl*>(GetProp(Wnd, EditOwnerProp));
    WNDPROC old = lv ? lv->EditOldProc : DefWindowProc;
    if (!lv || lv->Edit != Wnd) return CallWindowProc(old ? old : DefWindowProc, Wnd, Msg, WParam, LParam);
    switch (Msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (WParam == VK_RETURN || WParam == VK_ESCAPE) {
            lv->EndEdit(WParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        if (WParam == '\r' || WParam == 27) return 0;
        break;
    case WM_KILLFOCUS:
        CallWindowProc(old, Wnd, Msg, WParam, LParam);
        if (lv->Edit == Wnd && lv->EditItem >= 0) lv->EndEdit(true);
        return 0;
    case WM_NCDESTROY:
        RemoveProp(Wnd, EditOwnerProp);
        SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        return CallWindowProc(old, Wnd, Msg, WParam, LParam);
    default:
        break;
    }
    return CallWindowProc(old, Wnd, Msg, WParam, LParam);
}

// Press state is per mouse; these finish what ButtonDown began.
void ListViewButtonUp(TListViewCtl& Lv, POINT P, WPARAM Keys, bool Right) {
    bool pressed = GPress.Wnd == Lv.Wnd;
    TPress press = GPress;
    GPress = TPress{};
    if (GetCapture() == Lv.Wnd) ReleaseCapture();
    if (!pressed) return;
    if (press.ReplaceOnUp && Lv.Valid(press.Item)) Lv.SelectRow(press.Item, TSelectHow::Replace);
    LVHITTESTINFO h;
    h.pt = P;
    int hit = Lv.HitTest(h);
    NMITEMACTIVATE nm;
    nm.iItem = hit;
    nm.iSubItem = h.iSubItem;
    nm.ptAction = P;
    nm.uKeyFlags = ((Keys & MK_CONTROL) ? LVKF_CONTROL : 0) | ((Keys & MK_SHIFT) ? LVKF_SHIFT : 0);
    Notify(Lv.Wnd, Right ? NM_RCLICK : NM_CLICK, &nm.hdr);
    if (!Right && hit >= 0 && (Lv.ExStyle & LVS_EX_ONECLICKACTIVATE)) {
        NMITEMACTIVATE act = nm;
        Notify(Lv.Wnd, LVN_ITEMACTIVATE, &act.hdr);
    }
    if (Right) {
        POINT s = P;
        ClientToScreen(Lv.Wnd, &s);
        SendMessage(Lv.Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Lv.Wnd), MAKELPARAM(s.X, s.Y));
    }
}

bool GPressOwnerIs(HWND Wnd) {
    return GPress.Wnd == Wnd;
}

void ClearPress() {
    GPress = TPress{};
}

void ListViewTipTimer(TListViewCtl& Lv) {
    KillTimer(Lv.Wnd, TipTimer);
    if (!Lv.Valid(Lv.TipItem) || GetCapture() == Lv.Wnd) return;
    char buf[1024] = {};
    NMLVGETINFOTIP tip;
    tip.pszText = buf;
    tip.cchTextMax = sizeof buf;
    tip.iItem = Lv.TipItem;
    tip.iSubItem = Lv.TipSub;
    tip.lParam = Lv.OwnerData() ? 0 : Lv.Items[static_cast<size_t>(Lv.TipItem)].Param;
    Notify(Lv.Wnd, LVN_GETINFOTIP, &tip.hdr);
}

void ListViewDropPendingEdit(TListViewCtl& Lv) {
    if (Lv.PendingEdit < 0) return;
    KillTimer(Lv.Wnd, EditTimer);
    Lv.PendingEdit = -1;
}

void ListViewEditTimer(TListViewCtl& Lv) {
    KillTimer(Lv.Wnd, EditTimer);
    int item = Lv.PendingEdit;
    Lv.PendingEdit = -1;
    // As the system list does: the delayed edit starts only while the list keeps the focus and
    // the row its selection (an editor of the owner's own may have opened meanwhile).
    if (Lv.Valid(item) && GetCapture() != Lv.Wnd && GetFocus() == Lv.Wnd && Lv.State(item, LVIS_SELECTED))
        Lv.BeginEdit(item);
}

} // namespace comctl
