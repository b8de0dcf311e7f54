// The list view's window procedure: every LVM_ message goes to the matching operation; the
// header child's notifications go on to the list view's parent (whose answer is the veto) and
// a header click becomes LVN_COLUMNCLICK, the sort being left to the owner.
#include <algorithm>
#include <cstring>

#include "vcl/ImgList.h"
#include "vcl/ListViewCtl.h"

namespace comctl {

void ListViewButtonUp(TListViewCtl& Lv, POINT P, WPARAM Keys, bool Right);
void ListViewEditTimer(TListViewCtl& Lv);
void ListViewDropPendingEdit(TListViewCtl& Lv);
void ListViewTipTimer(TListViewCtl& Lv);
bool GPressOwnerIs(HWND Wnd);
void ClearPress();

namespace {

template <typename T> T* Ptr(LPARAM L) {
    return reinterpret_cast<T*>(L);
}

} // namespace

LRESULT TListViewCtl::Proc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    POINT pt{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    int i = static_cast<int>(WParam);
    switch (Msg) {
    case WM_NCCREATE:
        if (auto* cs = Ptr<CREATESTRUCT>(LParam)) CachedStyle = static_cast<DWORD>(cs->style);
        break;
    case WM_CREATE: {
        DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((Style() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
        Header = CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, 0, 0, Wnd, nullptr, nullptr, nullptr);
        UpdateScrollBars();
        break;
    }
    case WM_DESTROY:
        EndEdit(false);
        // The owner hears of every row going, as when they are deleted.
        if (!OwnerData() && !Items.empty()) {
            Redraw = false;
            DeleteAll();
        }
        if (GPressOwnerIs(Wnd)) ReleaseCapture();
        break;
    case WM_SETFONT:
        Font = reinterpret_cast<HFONT>(WParam);
        RowH = 0;
        if (Header) SendMessage(Header, WM_SETFONT, WParam, LParam);
        UpdateScrollBars();
        if (LParam) InvalidateRect(Wnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Font);
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return 0;
    case WM_STYLECHANGED:
        if (WParam == static_cast<WPARAM>(GWL_STYLE)) {
            auto* s = Ptr<STYLESTRUCT>(LParam);
            if (s) CachedStyle = s->styleNew;
            GroupRowsValid = OwnerGroupIdsValid = false;
            if (s && ((s->styleOld ^ s->styleNew) & (LVS_TYPEMASK | LVS_NOCOLUMNHEADER | LVS_OWNERDATA))) {
                EndEdit(false);
                TopRow = 0;
                Origin = {};
            }
            UpdateScrollBars();
            InvalidateRect(Wnd, nullptr, TRUE);
        }
        return 0;
    case WM_SETREDRAW:
        Redraw = WParam != 0;
        DefWindowProc(Wnd, Msg, WParam, LParam);
        if (Redraw) {
            UpdateScrollBars();
            InvalidateRect(Wnd, nullptr, TRUE);
        }
        return 0;
    case WM_ERASEBKGND:
        if (Bk != CLR_NONE) {
            RECT c = ClientArea();
            FillSolid(reinterpret_cast<HDC>(WParam), c, Bk);
        }
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        if (LayoutPending) {
            // Rows moved between groups since the last paint: the bars follow once.
            LayoutPending = false;
            ReportRows();
            UpdateScrollBars();
        }
        TPaintDC dc(Wnd, WParam);
        if (!dc.DC()) return 0;
        RECT clip;
        if (GetClipBox(dc.DC(), &clip) == ERROR_REGION || clip.Right <= clip.Left) clip = ClientArea();
        if (Msg == WM_PRINTCLIENT && Bk != CLR_NONE) FillSolid(dc.DC(), ClientArea(), Bk);
        Paint(dc.DC(), clip);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Notify(Wnd, Msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        InvalidateRect(Wnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        ButtonDown(pt, WParam, Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK,
                   Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ListViewButtonUp(*this, pt, WParam, Msg == WM_RBUTTONUP);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(pt);
        return 0;
    case WM_MOUSELEAVE:
        Tracking = false;
        TipItem = -1;
        KillTimer(Wnd, 43);
        if (Hot >= 0) {
            int old = Hot;
            Hot = -1;
            InvalidateItem(old);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(LParam) != Wnd && GPressOwnerIs(Wnd)) ClearPress();
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(WParam));
        return 0;
    case WM_CHAR:
        // Space selects or ticks (its key-down did that); it finds nothing.
        if (WParam > 0x20 && WParam != 0x7F) {
            // Typing finds the next row whose text starts with the letter.
            char s[2] = {static_cast<char>(WParam), 0};
            LVFINDINFO f;
            f.flags = LVFI_PARTIAL | LVFI_WRAP | LVFI_STRING;
            f.psz = s;
            int found = FindItem(Focus, f);
            if (found >= 0) {
                SelectRow(found, TSelectHow::Replace);
                EnsureVisible(found, false);
            }
        }
        return 0;
    case WM_VSCROLL:
        VScroll(LOWORD(WParam));
        return 0;
    case WM_HSCROLL:
        HScroll(LOWORD(WParam));
        return 0;
    case WM_MOUSEWHEEL: {
        int notches = GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
        if (Report())
            ScrollTo(TopRow - notches * 3, Origin.X, 0);
        else if (View() == LVS_LIST)
            ScrollTo(0, Origin.X - notches * CellSize().cx, 0);
        else
            ScrollTo(0, Origin.X, Origin.Y - notches * CellSize().cy);
        return 0;
    }
    case WM_TIMER:
        if (WParam == 42) {
            ListViewEditTimer(*this);
            return 0;
        }
        if (WParam == 43) {
            ListViewTipTimer(*this);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* nm = Ptr<NMHDR>(LParam);
        if (!nm || !Header || nm->hwndFrom != Header) break;
        auto* hn = reinterpret_cast<NMHEADER*>(nm);
        if (nm->code == HDN_BEGINTRACK || nm->code == HDN_TRACK || nm->code == HDN_ITEMCLICK ||
            nm->code == HDN_DIVIDERDBLCLICK || nm->code == HDN_BEGINDRAG)
            EndEdit(false);
        // The parent hears the header first; its answer is the header's veto.
        HWND parent = GetParent(Wnd);
        LRESULT r = parent ? SendMessage(parent, WM_NOTIFY, WParam, LParam) : 0;
        switch (nm->code) {
        case HDN_ITEMCHANGED:
            // Only a column that moves or changes width moves the cells under the edit box.
            if (hn->pitem && (hn->pitem->mask & (HDI_WIDTH | HDI_ORDER))) EndEdit(false);
            UpdateScrollBars();
            InvalidateRect(Wnd, nullptr, TRUE);
            break;
        case HDN_ITEMCLICK:
            NotifyItem(LVN_COLUMNCLICK, -1, hn->iItem);
            break;
        case HDN_DIVIDERDBLCLICK:
            if (r == 0) SetColumnWidth(hn->iItem, LVSCW_AUTOSIZE);
            break;
        case HDN_ENDDRAG:
            InvalidateRect(Wnd, nullptr, TRUE);
            break;
        default:
            break;
        }
        return r;
    }

    // ---- Rows ----
    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_GETITEM:
        return LParam && GetItem(*Ptr<LVITEM>(LParam));
    case LVM_SETITEM:
        return LParam && SetItem(*Ptr<LVITEM>(LParam));
    case LVM_INSERTITEM: {
        if (!LParam) return -1;
        LVITEM it = *Ptr<LVITEM>(LParam);
        if ((ExStyle & LVS_EX_CHECKBOXES) &&
            !(it.mask & LVIF_STATE && (it.stateMask & LVIS_STATEIMAGEMASK))) {
            it.mask |= LVIF_STATE;
            it.state = (it.state & it.stateMask) | INDEXTOSTATEIMAGEMASK(1);
            it.stateMask |= LVIS_STATEIMAGEMASK;
        }
        return InsertItem(it);
    }
    case LVM_DELETEITEM:
        return DeleteItem(i);
    case LVM_DELETEALLITEMS:
        return DeleteAll();
    case LVM_SETITEMSTATE: {
        if (!LParam) return FALSE;
        auto* it = Ptr<LVITEM>(LParam);
        if (static_cast<int>(WParam) == -1) {
            ChangeAll(it->state, it->stateMask);
            return TRUE;
        }
        if (!Valid(i)) return FALSE;
        ChangeState(i, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return CallbackState(i, static_cast<UINT>(LParam));
    case LVM_GETITEMTEXT: {
        auto* it = Ptr<LVITEM>(LParam);
        if (!it || !Valid(i) || !it->pszText || it->cchTextMax <= 0) return 0;
        CopyText(ItemText(i, it->iSubItem), it->pszText, it->cchTextMax);
        return static_cast<LRESULT>(strlen(it->pszText));
    }
    case LVM_SETITEMTEXT: {
        if (!LParam || !Valid(i)) return FALSE;
        LVITEM it = *Ptr<LVITEM>(LParam);
        it.iItem = i;
        it.mask = LVIF_TEXT;
        return SetItem(it);
    }
    case LVM_SETITEMCOUNT:
        SetItemCount(static_cast<int>(WParam), LParam);
        return TRUE;
    case LVM_GETNEXTITEM:
        return NextItem(i, static_cast<UINT>(LParam));
    case LVM_FINDITEM:
        return LParam ? FindItem(i, *Ptr<LVFINDINFO>(LParam)) : -1;
    case LVM_SORTITEMS:
        return SortItems(static_cast<LPARAM>(WParam), static_cast<WPARAM>(LParam), false);
    case LVM_SORTITEMSEX:
        return SortItems(static_cast<LPARAM>(WParam), static_cast<WPARAM>(LParam), true);
    case LVM_GETSELECTEDCOUNT:
        return SelectedCount();
    case LVM_GETSELECTIONMARK:
        return Mark;
    case LVM_SETSELECTIONMARK: {
        int old = Mark;
        Mark = Valid(static_cast<int>(LParam)) ? static_cast<int>(LParam) : -1;
        return old;
    }
    case LVM_SETCALLBACKMASK:
        CallbackMask = static_cast<UINT>(WParam);
        return TRUE;
    case LVM_GETCALLBACKMASK:
        return CallbackMask;
    case LVM_GETHOTITEM:
        return Hot;
    case LVM_SETHOTITEM: {
        int old = Hot;
        Hot = Valid(i) ? i : -1;
        InvalidateItem(old);
        InvalidateItem(Hot);
        return old;
    }
    case LVM_SETHOVERTIME: {
        int old = HoverTime;
        HoverTime = static_cast<int>(LParam);
        return old;
    }
    case LVM_GETHOVERTIME:
        return HoverTime;

    // ---- Geometry ----
    case LVM_GETITEMRECT: {
        auto* r = Ptr<RECT>(LParam);
        if (!r || !Valid(i)) return FALSE;
        *r = ItemRect(i, r->Left);
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = Ptr<RECT>(LParam);
        if (!r || !Valid(i) || !Report()) return FALSE;
        int sub = r->Top, code = r->Left;
        if (sub < 0 || sub >= std::max(1, static_cast<int>(Columns.size()))) return FALSE;
        *r = SubItemRect(i, sub, code);
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* p = Ptr<POINT>(LParam);
        if (!p || !Valid(i)) return FALSE;
        RECT r = ItemRect(i, LVIR_BOUNDS);
        *p = POINT{r.Left, r.Top};
        return TRUE;
    }
    case LVM_SETITEMPOSITION:
        if (!Valid(i) || OwnerData() || Report()) return FALSE;
        Items[i].Placed = true;
        Items[i].Pos = POINT{GET_X_LPARAM(LParam) + Origin.X, GET_Y_LPARAM(LParam) + Origin.Y};
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    case LVM_ARRANGE:
        if (!OwnerData())
            for (TLvItem& it : Items)
                it.Placed = false;
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETORIGIN:
        if (!LParam || Report()) return FALSE;
        *Ptr<POINT>(LParam) = Origin;
        return TRUE;
    case LVM_GETVIEWRECT: {
        auto* r = Ptr<RECT>(LParam);
        if (!r) return FALSE;
        *r = RECT{};
        if (Count() > 0) {
            *r = ItemRect(0, LVIR_BOUNDS);
            RECT last = ItemRect(Count() - 1, LVIR_BOUNDS);
            r->Right = std::max(r->Right, last.Right);
            r->Bottom = std::max(r->Bottom, last.Bottom);
        }
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        if (Report()) {
            std::vector<int> rows = ReportRows();
            if (!Grouped()) return Count() ? TopRow : 0;
            for (size_t r = TopRow; r < rows.size(); ++r)
                if (rows[r] >= 0) return rows[r];
            return 0;
        }
        if (View() == LVS_LIST) {
            int perCol =
                std::max(1, static_cast<int>((ClientArea().Bottom - ClientArea().Top) / CellSize().cy));
            return std::min(Count(), Origin.X / CellSize().cx * perCol);
        }
        return 0;
    case LVM_GETCOUNTPERPAGE: {
        if (Report()) return VisibleRows();
        RECT c = ClientArea();
        SIZE cell = CellSize();
        if (View() == LVS_LIST)
            return std::max(1, static_cast<int>((c.Bottom - c.Top) / cell.cy)) *
                   std::max(1, static_cast<int>((c.Right - c.Left) / cell.cx));
        return Count();
    }
    case LVM_GETSTRINGWIDTH: {
        HDC dc = GetDC(Wnd);
        if (!dc) return 0;
        int w;
        {
            TSelect sf(dc, UsedFont(Font));
            w = TextWidth(dc, TextOf(Ptr<const char>(LParam)));
        }
        ReleaseDC(Wnd, dc);
        return w;
    }
    case LVM_GETITEMSPACING: {
        SIZE s = CellSize();
        return MAKELPARAM(s.cx, s.cy);
    }
    case LVM_SETICONSPACING:
        return MAKELPARAM(CellSize().cx, CellSize().cy);
    case LVM_UPDATE:
    case LVM_REDRAWITEMS: {
        int last = Msg == LVM_UPDATE ? i : static_cast<int>(LParam);
        if (Msg == LVM_UPDATE && OwnerData() && Grouped()) {
            // The owner's row may have changed its group: that row is asked again, and the rows
            // are laid out again when it did.
            if (OwnerGroupIdsValid && Valid(i) && static_cast<int>(OwnerGroupIds.size()) == Count()) {
                int id = AskGroupId(i);
                if (id == OwnerGroupIds[static_cast<size_t>(i)]) {
                    InvalidateItem(i);
                    return TRUE;
                }
                OwnerGroupIds[static_cast<size_t>(i)] = id;
            } else {
                OwnerGroupIdsValid = false;
            }
            GroupRowsValid = false;
            UpdateScrollBars();
            InvalidateRect(Wnd, nullptr, TRUE);
            return TRUE;
        }
        if (Count() > 0) {
            int from = std::max(0, i), to = std::min(Count() - 1, last);
            if (Report() && !Grouped()) {
                from = std::max(from, TopRow);
                to = std::min(to, TopRow + VisibleRows());
                if (from <= to) {
                    RECT a = ItemRect(from, LVIR_BOUNDS), b = ItemRect(to, LVIR_BOUNDS);
                    RECT r{0, a.Top, ClientArea().Right, b.Bottom};
                    InvalidateRect(Wnd, &r, TRUE);
                }
            } else {
                for (int k = from; k <= to && k - from < 10000; ++k)
                    InvalidateItem(k);
            }
        }
        return TRUE;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(i, LParam != 0);
    case LVM_SCROLL:
        return Scroll(static_cast<int>(WParam), static_cast<int>(LParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return LParam ? HitTest(*Ptr<LVHITTESTINFO>(LParam)) : -1;

    // ---- Columns ----
    case LVM_INSERTCOLUMN:
        return LParam ? InsertColumn(i, *Ptr<LVCOLUMN>(LParam)) : -1;
    case LVM_SETCOLUMN:
        return LParam && SetColumn(i, *Ptr<LVCOLUMN>(LParam));
    case LVM_GETCOLUMN:
        return LParam && GetColumn(i, *Ptr<LVCOLUMN>(LParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(i);
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(i);
    case LVM_SETCOLUMNWIDTH:
        return SetColumnWidth(i, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(LParam))));
    case LVM_GETCOLUMNORDERARRAY:
        return Header ? SendMessage(Header, HDM_GETORDERARRAY, WParam, LParam) : FALSE;
    case LVM_SETCOLUMNORDERARRAY: {
        LRESULT r = Header ? SendMessage(Header, HDM_SETORDERARRAY, WParam, LParam) : FALSE;
        InvalidateRect(Wnd, nullptr, TRUE);
        return r;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(Header);

    // ---- Look ----
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = ExStyle;
        DWORD mask = WParam ? static_cast<DWORD>(WParam) : ~0u;
        ExStyle = (ExStyle & ~mask) | (static_cast<DWORD>(LParam) & mask);
        RowH = 0;
        if ((ExStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (TLvItem& it : Items)
                if (!(it.State & LVIS_STATEIMAGEMASK)) it.State |= INDEXTOSTATEIMAGEMASK(1);
        if (Header) {
            DWORD hs = static_cast<DWORD>(GetWindowLong(Header, GWL_STYLE));
            hs = (ExStyle & LVS_EX_HEADERDRAGDROP) ? hs | HDS_DRAGDROP : hs & ~HDS_DRAGDROP;
            SetWindowLong(Header, GWL_STYLE, static_cast<LONG>(hs));
        }
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return ExStyle;
    case LVM_SETBKCOLOR:
        Bk = static_cast<COLORREF>(LParam);
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETBKCOLOR:
        return Bk;
    case LVM_SETTEXTCOLOR:
        TextColor = static_cast<COLORREF>(LParam);
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return TextColor;
    case LVM_SETTEXTBKCOLOR:
        TextBk = static_cast<COLORREF>(LParam);
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return TextBk;
    case LVM_SETIMAGELIST: {
        TCustomImageList** slot = WParam == LVSIL_NORMAL        ? &Large
                                  : WParam == LVSIL_SMALL       ? &Small
                                  : WParam == LVSIL_STATE       ? &StateImages
                                  : WParam == LVSIL_GROUPHEADER ? &GroupImages
                                                                : nullptr;
        if (!slot) return 0;
        TCustomImageList* old = *slot;
        *slot = Ptr<TCustomImageList>(LParam);
        RowH = 0;
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(WParam == LVSIL_NORMAL        ? Large
                                         : WParam == LVSIL_SMALL       ? Small
                                         : WParam == LVSIL_STATE       ? StateImages
                                         : WParam == LVSIL_GROUPHEADER ? GroupImages
                                                                       : nullptr);
    case LVM_CREATEDRAGIMAGE:
        return 0;

    // ---- Editing ----
    case LVM_EDITLABEL:
        if (i < 0) {
            EndEdit(false);
            return 0;
        }
        if (GetFocus() != Wnd) SetFocus(Wnd);
        return reinterpret_cast<LRESULT>(BeginEdit(i));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(EditItem >= 0 ? Edit : nullptr);
    case LVM_CANCELEDITLABEL:
        ListViewDropPendingEdit(*this); // the edit a second click has armed goes too
        EndEdit(false);
        return 0;

    // ---- Groups and work areas ----
    case LVM_INSERTGROUP:
        return LParam ? InsertGroup(i, *Ptr<LVGROUP>(LParam)) : -1;
    case LVM_REMOVEGROUP: {
        int g = GroupIndex(i);
        return RemoveGroup(i) ? g : -1;
    }
    case LVM_REMOVEALLGROUPS:
        Groups.clear();
        GroupRowsValid = false;
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return 0;
    case LVM_ENABLEGROUPVIEW: {
        bool on = WParam != 0;
        if (on == GroupView) return 0;
        GroupView = on;
        GroupRowsValid = false;
        TopRow = 0;
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return 1;
    }
    case LVM_ISGROUPVIEWENABLED:
        return GroupView;
    case LVM_GETGROUPCOUNT:
        return static_cast<LRESULT>(Groups.size());
    case LVM_HASGROUP:
        return GroupIndex(i) >= 0;
    case LVM_GETGROUPSTATE: {
        int g = GroupIndex(i);
        return g < 0 ? 0 : static_cast<LRESULT>(Groups[g].State & static_cast<UINT>(LParam));
    }
    case LVM_SETGROUPINFO:
    case LVM_GETGROUPINFO: {
        int g = GroupIndex(i);
        auto* info = Ptr<LVGROUP>(LParam);
        if (g < 0 || !info) return -1;
        TLvGroup& grp = Groups[g];
        if (Msg == LVM_GETGROUPINFO) {
            if (info->mask & LVGF_HEADER) info->pszHeader = grp.Header.c_str();
            if (info->mask & LVGF_FOOTER) info->pszFooter = grp.Footer.c_str();
            if (info->mask & LVGF_STATE) info->state = grp.State & info->stateMask;
            if (info->mask & LVGF_ALIGN) info->uAlign = grp.Align;
            if (info->mask & LVGF_GROUPID) info->iGroupId = grp.Id;
            return grp.Id;
        }
        if (info->mask & LVGF_HEADER) grp.Header = TextOf(info->pszHeader);
        if (info->mask & LVGF_FOOTER) grp.Footer = TextOf(info->pszFooter);
        if (info->mask & LVGF_STATE)
            grp.State = (grp.State & ~info->stateMask) | (info->state & info->stateMask);
        if (info->mask & LVGF_ALIGN) grp.Align = info->uAlign;
        if ((info->mask & LVGF_GROUPID) && GroupIndex(info->iGroupId) < 0) grp.Id = info->iGroupId;
        GroupRowsValid = false;
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return grp.Id;
    }
    case LVM_SETWORKAREAS: {
        int n = std::clamp(i, 0, 16);
        auto* r = Ptr<const RECT>(LParam);
        WorkAreas.assign(r && n ? r : nullptr, r && n ? r + n : nullptr);
        UpdateScrollBars();
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETWORKAREAS: {
        auto* r = Ptr<RECT>(LParam);
        if (!r) return FALSE;
        std::copy_n(WorkAreas.begin(), std::min(WorkAreas.size(), static_cast<size_t>(std::max(0, i))), r);
        return TRUE;
    }
    case LVM_GETNUMBEROFWORKAREAS:
        if (LParam) *Ptr<UINT>(LParam) = static_cast<UINT>(WorkAreas.size());
        return TRUE;

    // ---- Insert mark ----
    case LVM_SETINSERTMARK: {
        auto* m = Ptr<const LVINSERTMARK>(LParam);
        if (!m) return FALSE;
        RECT old = InsertMarkRect();
        InvalidateRect(Wnd, &old, TRUE);
        InsertMarkItem = Valid(m->iItem) ? m->iItem : -1;
        InsertMarkAfter = (m->dwFlags & LVIM_AFTER) != 0;
        RECT now = InsertMarkRect();
        InvalidateRect(Wnd, &now, TRUE);
        return TRUE;
    }
    case LVM_GETINSERTMARK: {
        auto* m = Ptr<LVINSERTMARK>(LParam);
        if (!m) return FALSE;
        m->iItem = InsertMarkItem;
        m->dwFlags = InsertMarkAfter ? LVIM_AFTER : 0;
        return TRUE;
    }
    case LVM_INSERTMARKHITTEST: {
        auto* p = Ptr<const POINT>(WParam);
        auto* m = Ptr<LVINSERTMARK>(LParam);
        if (!p || !m) return FALSE;
        bool after = false;
        m->iItem = InsertMarkHitTest(*p, after);
        m->dwFlags = after ? LVIM_AFTER : 0;
        return TRUE;
    }
    case LVM_GETINSERTMARKRECT:
        if (!LParam) return 0;
        *Ptr<RECT>(LParam) = InsertMarkRect();
        return Valid(InsertMarkItem) ? 1 : 0;
    case LVM_SETINSERTMARKCOLOR: {
        COLORREF old = InsertMarkColor;
        InsertMarkColor = static_cast<COLORREF>(LParam);
        return old;
    }
    case LVM_GETINSERTMARKCOLOR:
        return InsertMarkColor;
    case LVM_SETOUTLINECOLOR:
        return static_cast<LRESULT>(std::exchange(OutlineColor, static_cast<COLORREF>(LParam)));
    case LVM_GETOUTLINECOLOR:
        return OutlineColor;
    default:
        break;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

void RegisterListViewClass() {
    RegisterControlClass(WC_LISTVIEW, CALLBACK_ControlProc<TListViewCtl>, 0);
}

} // namespace comctl
