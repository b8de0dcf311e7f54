// The list view's rows, columns and groups, the notifications that report their changes, and
// the state of rows with owner data (only selection, focus, cut and drop marks are kept; the
// owner answers everything else through LVN_GETDISPINFO).
#include <algorithm>
#include <cstring>

#include "vcl/ListViewCtl.h"

namespace comctl {

LRESULT TListViewCtl::NotifyItem(UINT Code, int I, int Sub, UINT NewState, UINT OldState, UINT Changed,
                                 POINT Pt) {
    NMLISTVIEW nm;
    nm.iItem = I;
    nm.iSubItem = Sub;
    nm.uNewState = NewState;
    nm.uOldState = OldState;
    nm.uChanged = Changed;
    nm.ptAction = Pt;
    if (!OwnerData() && I >= 0 && I < static_cast<int>(Items.size())) nm.lParam = Items[I].Param;
    return Notify(Wnd, Code, &nm.hdr);
}

// ---- State ------------------------------------------------------------------------------------

UINT TListViewCtl::State(int I, UINT Mask) const {
    if (!Valid(I)) return 0;
    if (!OwnerData()) return Items[I].State & Mask;
    UINT s = 0;
    if (OdSelected.Contains(I)) s |= LVIS_SELECTED;
    if (OdCut.Contains(I)) s |= LVIS_CUT;
    if (OdDrop.Contains(I)) s |= LVIS_DROPHILITED;
    if (I == Focus) s |= LVIS_FOCUSED;
    return s & Mask;
}

bool TListViewCtl::ChangeState(int I, UINT NewBits, UINT Mask) {
    if (!Valid(I)) return false;
    if (OwnerData()) Mask &= LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED;
    if ((Style() & LVS_SINGLESEL) && (Mask & NewBits & LVIS_SELECTED) && !Replacing) {
        // One selected row at most: the others lose it first.
        for (int j = NextItem(-1, LVNI_SELECTED); j >= 0; j = NextItem(j, LVNI_SELECTED))
            if (j != I) ChangeState(j, 0, LVIS_SELECTED);
    }
    UINT old = OwnerData() ? State(I, ~0u) : Items[I].State;
    UINT now = (old & ~Mask) | (NewBits & Mask);
    if (now == old) return false;
    if (!OwnerData() && NotifyItem(LVN_ITEMCHANGING, I, 0, now, old, LVIF_STATE) != 0) return false;
    if ((Mask & LVIS_FOCUSED) && (now & LVIS_FOCUSED) && Focus != I && Valid(Focus)) {
        int was = Focus;
        Focus = -1;
        if (!OwnerData()) {
            UINT o = Items[was].State;
            Items[was].State &= ~LVIS_FOCUSED;
            NotifyItem(LVN_ITEMCHANGED, was, 0, Items[was].State, o, LVIF_STATE);
        }
        InvalidateItem(was);
    }
    if (OwnerData()) {
        auto put = [&](TIndexRanges& r, UINT bit) {
            if (!(Mask & bit)) return;
            if (now & bit)
                r.Add(I, I);
            else
                r.Remove(I, I);
        };
        put(OdSelected, LVIS_SELECTED);
        put(OdCut, LVIS_CUT);
        put(OdDrop, LVIS_DROPHILITED);
    } else {
        Items[I].State = now;
    }
    if (Mask & LVIS_FOCUSED) {
        if (now & LVIS_FOCUSED)
            Focus = I;
        else if (Focus == I)
            Focus = -1;
    }
    InvalidateItem(I);
    NotifyItem(LVN_ITEMCHANGED, I, 0, now, old, LVIF_STATE);
    return true;
}

void TListViewCtl::ChangeAll(UINT NewBits, UINT Mask, int Except) {
    if (!OwnerData()) {
        for (int i = 0; i < Count(); ++i)
            if (i != Except) ChangeState(i, NewBits, Mask);
        return;
    }
    // Owner data: one notification for all rows.
    bool changed = false;
    auto put = [&](TIndexRanges& r, UINT bit) {
        if (!(Mask & bit)) return;
        TIndexRanges before = r;
        if (NewBits & bit) {
            if (OwnerCount > 0) r.Add(0, OwnerCount - 1);
        } else {
            r.Clear();
        }
        if (Except >= 0 && before.Contains(Except))
            r.Add(Except, Except);
        else if (Except >= 0)
            r.Remove(Except, Except);
        changed |= before.Ranges().size() != r.Ranges().size() || before.Count() != r.Count();
    };
    put(OdSelected, LVIS_SELECTED);
    put(OdCut, LVIS_CUT);
    put(OdDrop, LVIS_DROPHILITED);
    if ((Mask & LVIS_FOCUSED) && !(NewBits & LVIS_FOCUSED) && Focus != Except && Focus >= 0) {
        Focus = -1;
        changed = true;
    }
    if (!changed) return;
    InvalidateRect(Wnd, nullptr, TRUE);
    NotifyItem(LVN_ITEMCHANGED, -1, 0, NewBits & Mask, ~NewBits & Mask, LVIF_STATE);
}

void TListViewCtl::SetFocusRow(int I) {
    if (!Valid(I) || I == Focus) return;
    ChangeState(I, LVIS_FOCUSED, LVIS_FOCUSED);
}

void TListViewCtl::SelectRow(int I, TSelectHow How) {
    if (!Valid(I)) return;
    bool single = (Style() & LVS_SINGLESEL) != 0;
    if (single && How != TSelectHow::FocusOnly) How = TSelectHow::Replace;
    switch (How) {
    case TSelectHow::Replace:
        if (OwnerData()) {
            ChangeAll(0, LVIS_SELECTED, I);
        } else {
            // Each other selected row loses its selection (and the focus with it, in one change).
            for (int j = NextItem(-1, LVNI_SELECTED); j >= 0; j = NextItem(j, LVNI_SELECTED))
                if (j != I) ChangeState(j, 0, LVIS_SELECTED | (j == Focus ? LVIS_FOCUSED : 0));
        }
        Replacing = true;
        ChangeState(I, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Replacing = false;
        Mark = I;
        break;
    case TSelectHow::Toggle:
        ChangeState(I, (State(I, LVIS_SELECTED) ^ LVIS_SELECTED) | LVIS_FOCUSED,
                    LVIS_SELECTED | LVIS_FOCUSED);
        Mark = I;
        break;
    case TSelectHow::Extend: {
        // Without an anchor the range starts at the focused row, which the user sees.
        int from = Valid(Mark) ? Mark : Valid(Focus) ? Focus : I;
        int lo = std::min(from, I), hi = std::max(from, I);
        if (OwnerData()) {
            TIndexRanges before = OdSelected;
            OdSelected.Clear();
            OdSelected.Add(lo, hi);
            InvalidateRect(Wnd, nullptr, TRUE);
            NMLVODSTATECHANGE nm;
            nm.iFrom = lo;
            nm.iTo = hi;
            nm.uNewState = LVIS_SELECTED;
            nm.uOldState = 0;
            Notify(Wnd, LVN_ODSTATECHANGED, &nm.hdr);
            SetFocusRow(I);
        } else {
            for (int j = NextItem(-1, LVNI_SELECTED); j >= 0; j = NextItem(j, LVNI_SELECTED))
                if (j < lo || j > hi) ChangeState(j, 0, LVIS_SELECTED);
            for (int j = lo; j <= hi; ++j)
                if (j != I) ChangeState(j, LVIS_SELECTED, LVIS_SELECTED);
            ChangeState(I, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        break;
    }
    case TSelectHow::FocusOnly:
        SetFocusRow(I);
        break;
    }
}

int TListViewCtl::SelectedCount() const {
    if (OwnerData()) return static_cast<int>(std::min<long long>(OdSelected.Count(), OwnerCount));
    int n = 0;
    for (const TLvItem& it : Items)
        n += (it.State & LVIS_SELECTED) ? 1 : 0;
    return n;
}

int TListViewCtl::NextItem(int Start, UINT Flags) const {
    UINT want = 0;
    if (Flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
    if (Flags & LVNI_SELECTED) want |= LVIS_SELECTED;
    if (Flags & LVNI_CUT) want |= LVIS_CUT;
    if (Flags & LVNI_DROPHILITED) want |= LVIS_DROPHILITED;
    int n = Count();
    if (Flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
        // Geometric neighbours: the next row in that direction having the states.
        if (!Valid(Start)) return -1;
        int step = 1;
        if (Report() || View() == LVS_LIST) {
            bool back = (Flags & LVNI_ABOVE) || (View() == LVS_LIST && (Flags & LVNI_TOLEFT));
            step = back ? -1 : 1;
            if (View() == LVS_LIST && (Flags & (LVNI_TOLEFT | LVNI_TORIGHT)))
                step *= std::max(1, (ClientArea().Bottom - ClientArea().Top) / RowHeight());
            if (Report() && (Flags & (LVNI_TOLEFT | LVNI_TORIGHT))) return -1;
        } else {
            int perRow =
                std::max(1, static_cast<int>((ClientArea().Right - ClientArea().Left) / CellSize().cx));
            if (Flags & LVNI_ABOVE) step = -perRow;
            if (Flags & LVNI_BELOW) step = perRow;
            if (Flags & LVNI_TOLEFT) step = -1;
            if (Flags & LVNI_TORIGHT) step = 1;
        }
        for (int i = Start + step; i >= 0 && i < n; i += step)
            if ((State(i, want) & want) == want) return i;
        return -1;
    }
    if (want == LVIS_FOCUSED)
        return Valid(Focus) && Focus > Start ? Focus : (Start < 0 && Valid(Focus) ? Focus : -1);
    if (OwnerData() && want == LVIS_SELECTED) {
        int i = OdSelected.Next(Start);
        return i >= 0 && i < n ? i : -1;
    }
    for (int i = std::max(0, Start + 1); i < n; ++i)
        if ((State(i, want) & want) == want) return i;
    return -1;
}

// ---- Texts and images asked of the owner ------------------------------------------------------

std::string TListViewCtl::ItemText(int I, int Sub) {
    if (!Valid(I) || Sub < 0) return {};
    if (!OwnerData()) {
        const TLvItem& it = Items[I];
        if (Sub == 0 && !it.Callback) return it.Text;
        if (Sub > 0 && (Sub - 1 >= static_cast<int>(it.Subs.size()) || !it.Subs[Sub - 1].Callback))
            return Sub - 1 < static_cast<int>(it.Subs.size()) ? it.Subs[Sub - 1].Text : std::string();
    }
    char buf[260] = {};
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT;
    di.item.iItem = I;
    di.item.iSubItem = Sub;
    di.item.pszText = buf;
    di.item.cchTextMax = sizeof buf;
    if (!OwnerData()) di.item.lParam = Items[I].Param;
    Notify(Wnd, LVN_GETDISPINFO, &di.hdr);
    if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return {};
    // The owner may point at a text of its own instead of filling the buffer.
    if (di.item.pszText == buf) return std::string(buf, strnlen(buf, sizeof buf));
    return di.item.pszText;
}

int TListViewCtl::ItemImage(int I, int Sub) {
    if (!Valid(I)) return I_IMAGENONE;
    if (!OwnerData()) {
        const TLvItem& it = Items[I];
        int img = Sub == 0
                      ? it.Image
                      : (Sub - 1 < static_cast<int>(it.Subs.size()) ? it.Subs[Sub - 1].Image : I_IMAGENONE);
        if (img != I_IMAGECALLBACK) return img;
    }
    NMLVDISPINFO di;
    di.item.mask = LVIF_IMAGE;
    di.item.iItem = I;
    di.item.iSubItem = Sub;
    di.item.iImage = I_IMAGENONE;
    if (!OwnerData()) di.item.lParam = Items[I].Param;
    Notify(Wnd, LVN_GETDISPINFO, &di.hdr);
    return di.item.iImage;
}

UINT TListViewCtl::CallbackState(int I, UINT Mask) {
    if (!Valid(I)) return 0;
    if (!OwnerData()) return Items[I].State & Mask;
    UINT own = State(I, Mask);
    UINT ask = Mask & (CallbackMask | LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK);
    if (!ask) return own;
    NMLVDISPINFO di;
    di.item.mask = LVIF_STATE;
    di.item.iItem = I;
    di.item.stateMask = ask;
    Notify(Wnd, LVN_GETDISPINFO, &di.hdr);
    return own | (di.item.state & ask);
}

bool TListViewCtl::GetItem(LVITEM& It) {
    if (!Valid(It.iItem)) return false;
    int sub = It.iSubItem;
    if (sub < 0 || (sub > 0 && !OwnerData() && Columns.empty())) return false;
    if (It.mask & LVIF_TEXT) {
        if (It.pszText && It.pszText != LPSTR_TEXTCALLBACK)
            CopyText(ItemText(It.iItem, sub), It.pszText, It.cchTextMax);
    }
    if (It.mask & LVIF_IMAGE) It.iImage = ItemImage(It.iItem, sub);
    if (It.mask & LVIF_STATE) It.state = CallbackState(It.iItem, It.stateMask);
    if (!OwnerData()) {
        const TLvItem& it = Items[It.iItem];
        if (It.mask & LVIF_PARAM) It.lParam = it.Param;
        if (It.mask & LVIF_INDENT) It.iIndent = it.Indent;
        if (It.mask & LVIF_GROUPID) It.iGroupId = it.Group;
    }
    return true;
}

namespace {
// The fields of a row a caller's record gives (everything but the state).
void PutFields(TLvItem& Row, const LVITEM& It) {
    if (It.mask & LVIF_TEXT) {
        Row.Callback = It.pszText == LPSTR_TEXTCALLBACK;
        Row.Text = TextOf(It.pszText);
    }
    if (It.mask & LVIF_IMAGE) Row.Image = It.iImage;
    if (It.mask & LVIF_PARAM) Row.Param = It.lParam;
    if (It.mask & LVIF_INDENT) Row.Indent = It.iIndent;
    if (It.mask & LVIF_GROUPID) Row.Group = It.iGroupId;
}
} // namespace

bool TListViewCtl::SetItem(const LVITEM& It) {
    if (!Valid(It.iItem) || It.iSubItem < 0) return false;
    if (OwnerData()) {
        if (It.mask & LVIF_STATE) ChangeState(It.iItem, It.state, It.stateMask);
        return true;
    }
    TLvItem& it = Items[It.iItem];
    if (It.iSubItem > 0) {
        if (It.iSubItem > 1000) return false; // far past any column: a caller's mistake
        if (It.mask & (LVIF_TEXT | LVIF_IMAGE)) {
            if (static_cast<int>(it.Subs.size()) < It.iSubItem) it.Subs.resize(It.iSubItem);
            TLvSubItem& s = it.Subs[It.iSubItem - 1];
            if (It.mask & LVIF_TEXT) {
                s.Callback = It.pszText == LPSTR_TEXTCALLBACK;
                s.Text = TextOf(It.pszText);
            }
            if (It.mask & LVIF_IMAGE) s.Image = It.iImage;
        }
        InvalidateItem(It.iItem);
        return true;
    }
    // Changes other than the state are asked for and told as one.
    UINT changed = It.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT | LVIF_GROUPID);
    if (changed) {
        if (NotifyItem(LVN_ITEMCHANGING, It.iItem, 0, 0, 0, changed) != 0) return false;
        PutFields(it, It);
        NotifyItem(LVN_ITEMCHANGED, It.iItem, 0, 0, 0, changed);
        if (It.mask & LVIF_GROUPID) {
            GroupRowsValid = false;
            UpdateScrollBars();
            InvalidateRect(Wnd, nullptr, TRUE);
        }
    }
    if (It.mask & LVIF_STATE) ChangeState(It.iItem, It.state, It.stateMask);
    InvalidateItem(It.iItem);
    return true;
}

int TListViewCtl::InsertItem(const LVITEM& It) {
    if (It.iSubItem != 0) return -1;
    int n = Count();
    int at = std::clamp(It.iItem, 0, n);
    if (OwnerData()) {
        // The owner keeps the rows; the marks of the rows from the new one on move down.
        ++OwnerCount;
        OdSelected.InsertAt(at);
        OdCut.InsertAt(at);
        OdDrop.InsertAt(at);
    } else {
        TLvItem it;
        PutFields(it, It);
        if (It.mask & LVIF_STATE) it.State = It.state & It.stateMask & ~LVIS_FOCUSED;
        DWORD st = Style();
        if ((st & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.Callback) {
            bool desc = (st & LVS_SORTDESCENDING) != 0;
            auto pos =
                std::upper_bound(Items.begin(), Items.end(), it, [&](const TLvItem& a, const TLvItem& b) {
                    int c = strcasecmp(a.Text.c_str(), b.Text.c_str());
                    return desc ? c > 0 : c < 0;
                });
            at = static_cast<int>(pos - Items.begin());
        }
        Items.insert(Items.begin() + at, std::move(it));
    }
    for (int* p : {&Focus, &Mark, &Hot, &EditItem, &InsertMarkItem})
        if (*p >= at) ++*p;
    GroupRowsValid = OwnerGroupIdsValid = false;
    if (Redraw) {
        UpdateScrollBars();
        // Rows below the screen change nothing that shows but the scroll bar.
        bool below = Report() && !Grouped() && at > TopRow + VisibleRows() + 1;
        if (!below) InvalidateRect(Wnd, nullptr, TRUE);
    }
    if (!OwnerData()) {
        NotifyItem(LVN_INSERTITEM, at);
        if ((It.mask & LVIF_STATE) && (It.stateMask & It.state & LVIS_FOCUSED))
            ChangeState(at, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    return at;
}

bool TListViewCtl::DeleteItem(int I) {
    if (!Valid(I)) return false;
    if (EditItem == I) EndEdit(false);
    if (OwnerData()) {
        --OwnerCount;
        OdSelected.DeleteAt(I);
        OdCut.DeleteAt(I);
        OdDrop.DeleteAt(I);
    } else {
        NotifyItem(LVN_DELETEITEM, I);
        if (!Valid(I)) return false; // the owner changed the rows while told
        Items.erase(Items.begin() + I);
    }
    for (int* p : {&Focus, &Mark, &Hot, &EditItem, &InsertMarkItem}) {
        if (*p == I)
            *p = -1;
        else if (*p > I)
            --*p;
    }
    GroupRowsValid = OwnerGroupIdsValid = false;
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

bool TListViewCtl::DeleteAll() {
    EndEdit(false);
    if (OwnerData()) {
        OwnerCount = 0;
        OdSelected.Clear();
        OdCut.Clear();
        OdDrop.Clear();
    } else if (!Items.empty()) {
        // The owner may decline the notification of every single row.
        bool quiet = NotifyItem(LVN_DELETEALLITEMS, -1) != 0;
        if (!quiet)
            for (int i = static_cast<int>(Items.size()) - 1; i >= 0; --i)
                if (i < static_cast<int>(Items.size())) NotifyItem(LVN_DELETEITEM, i);
        Items.clear();
    }
    Focus = Mark = Hot = InsertMarkItem = -1;
    GroupRowsValid = OwnerGroupIdsValid = false;
    TopRow = 0;
    Origin = {};
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

void TListViewCtl::SetItemCount(int N, LPARAM Flags) {
    N = std::max(0, N);
    if (!OwnerData()) {
        Items.reserve(static_cast<size_t>(N)); // only a hint without owner data
        return;
    }
    OwnerCount = N;
    OdSelected.Truncate(N);
    OdCut.Truncate(N);
    OdDrop.Truncate(N);
    for (int* p : {&Focus, &Mark, &Hot, &InsertMarkItem})
        if (*p >= N) *p = -1;
    GroupRowsValid = OwnerGroupIdsValid = false; // the owner's rows are asked for again
    if (!(Flags & LVSICF_NOSCROLL)) TopRow = std::min(TopRow, std::max(0, N - 1));
    UpdateScrollBars();
    if (!(Flags & LVSICF_NOINVALIDATEALL) || N == 0) InvalidateRect(Wnd, nullptr, TRUE);
}

int TListViewCtl::FindItem(int Start, const LVFINDINFO& F) {
    int n = Count();
    if (n == 0) return -1;
    if (OwnerData()) {
        NMLVFINDITEM nm;
        nm.iStart = Start + 1;
        nm.lvfi = F;
        LRESULT r = Notify(Wnd, LVN_ODFINDITEM, &nm.hdr);
        return r >= 0 && r < n ? static_cast<int>(r) : -1;
    }
    if (F.flags & LVFI_NEARESTXY) {
        int best = -1;
        long long bestD = -1;
        for (int i = 0; i < n; ++i) {
            RECT r = ItemRect(i, LVIR_BOUNDS);
            long long dx = (r.Left + r.Right) / 2 - F.pt.X, dy = (r.Top + r.Bottom) / 2 - F.pt.Y;
            long long d = dx * dx + dy * dy;
            if (best < 0 || d < bestD) best = i, bestD = d;
        }
        return best;
    }
    std::string want = TextOf(F.psz);
    bool wrap = (F.flags & LVFI_WRAP) != 0;
    for (int k = 0; k < n; ++k) {
        int i = Start + 1 + k;
        if (i >= n) {
            if (!wrap) break;
            i -= n;
        }
        if (F.flags & LVFI_PARAM) {
            if (Items[i].Param == F.lParam) return i;
            continue;
        }
        if (F.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) {
            std::string t = ItemText(i, 0);
            bool partial = (F.flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
            if (partial ? strncasecmp(t.c_str(), want.c_str(), want.size()) == 0
                        : strcasecmp(t.c_str(), want.c_str()) == 0)
                return i;
        }
    }
    return -1;
}

bool TListViewCtl::SortItems(LPARAM Param, WPARAM Compare, bool ByIndex) {
    using TCompare = int (*)(LPARAM, LPARAM, LPARAM);
    auto cmp = reinterpret_cast<TCompare>(Compare);
    if (!cmp || OwnerData()) return false;
    EndEdit(false);
    std::vector<int> order(Items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ByIndex ? cmp(a, b, Param) < 0 : cmp(Items[a].Param, Items[b].Param, Param) < 0;
    });
    std::vector<TLvItem> sorted;
    sorted.reserve(Items.size());
    int focus = -1, mark = -1;
    for (size_t k = 0; k < order.size(); ++k) {
        if (order[k] == Focus) focus = static_cast<int>(k);
        if (order[k] == Mark) mark = static_cast<int>(k);
        sorted.push_back(std::move(Items[order[k]]));
    }
    Items.swap(sorted);
    Focus = focus;
    Mark = mark;
    GroupRowsValid = false;
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

// ---- Columns ----------------------------------------------------------------------------------

int TListViewCtl::InsertColumn(int I, const LVCOLUMN& C) {
    int at = std::clamp(I, 0, static_cast<int>(Columns.size()));
    TLvColumn col;
    if (C.mask & LVCF_TEXT) col.Text = TextOf(C.pszText);
    if (C.mask & LVCF_FMT) col.Fmt = C.fmt;
    col.SubItem = (C.mask & LVCF_SUBITEM) ? C.iSubItem : at;
    if (C.mask & LVCF_IMAGE) col.Image = C.iImage;
    Columns.insert(Columns.begin() + at, col);
    if (Header) {
        HDITEM h;
        h.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
        h.pszText = const_cast<char*>(col.Text.c_str());
        h.fmt = (col.Fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
        h.cxy = (C.mask & LVCF_WIDTH) ? std::max(0, C.cx) : 50;
        if (C.mask & LVCF_ORDER) {
            h.mask |= HDI_ORDER;
            h.iOrder = C.iOrder;
        }
        SendMessage(Header, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&h));
    }
    if ((C.mask & LVCF_WIDTH) && C.cx < 0) SetColumnWidth(at, C.cx);
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return at;
}

bool TListViewCtl::SetColumn(int I, const LVCOLUMN& C) {
    if (I < 0 || I >= static_cast<int>(Columns.size())) return false;
    TLvColumn& col = Columns[I];
    HDITEM h;
    if (C.mask & LVCF_TEXT) {
        col.Text = TextOf(C.pszText);
        h.mask |= HDI_TEXT;
        h.pszText = const_cast<char*>(col.Text.c_str());
    }
    if (C.mask & LVCF_FMT) {
        col.Fmt = C.fmt;
        h.mask |= HDI_FORMAT;
        h.fmt = (col.Fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    }
    if (C.mask & LVCF_SUBITEM) col.SubItem = C.iSubItem;
    if (C.mask & LVCF_IMAGE) col.Image = C.iImage;
    if (C.mask & LVCF_ORDER) {
        h.mask |= HDI_ORDER;
        h.iOrder = C.iOrder;
    }
    if (Header && h.mask)
        SendMessage(Header, HDM_SETITEM, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&h));
    if (C.mask & LVCF_WIDTH) SetColumnWidth(I, C.cx);
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

bool TListViewCtl::GetColumn(int I, LVCOLUMN& C) {
    if (I < 0 || I >= static_cast<int>(Columns.size())) return false;
    const TLvColumn& col = Columns[I];
    if (C.mask & LVCF_TEXT) CopyText(col.Text, C.pszText, C.cchTextMax);
    if (C.mask & LVCF_FMT) C.fmt = col.Fmt;
    if (C.mask & LVCF_WIDTH) C.cx = ColumnWidth(I);
    if (C.mask & LVCF_SUBITEM) C.iSubItem = col.SubItem;
    if (C.mask & LVCF_IMAGE) C.iImage = col.Image;
    if ((C.mask & LVCF_ORDER) && Header) {
        HDITEM h;
        h.mask = HDI_ORDER;
        SendMessage(Header, HDM_GETITEM, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&h));
        C.iOrder = h.iOrder;
    }
    return true;
}

bool TListViewCtl::DeleteColumn(int I) {
    if (I < 0 || I >= static_cast<int>(Columns.size())) return false;
    Columns.erase(Columns.begin() + I);
    if (Header) SendMessage(Header, HDM_DELETEITEM, static_cast<WPARAM>(I), 0);
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

int TListViewCtl::ColumnWidth(int I) const {
    if (!Report()) return View() == LVS_LIST ? CellSize().cx : 0;
    if (!Header || I < 0 || I >= static_cast<int>(Columns.size())) return 0;
    HDITEM h;
    h.mask = HDI_WIDTH;
    SendMessage(Header, HDM_GETITEM, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&h));
    return h.cxy;
}

bool TListViewCtl::SetColumnWidth(int I, int Width) {
    if (!Header || I < 0 || I >= static_cast<int>(Columns.size())) return false;
    if (Width == LVSCW_AUTOSIZE || Width == LVSCW_AUTOSIZE_USEHEADER) {
        bool useHeader = Width == LVSCW_AUTOSIZE_USEHEADER;
        // The widest text of the column (rows on the screen are enough with owner data).
        HDC dc = GetDC(Wnd);
        int w = 0;
        if (dc) {
            TSelect sf(dc, UsedFont(Font));
            int n = OwnerData() ? std::min(Count(), TopRow + VisibleRows() + 1) : Count();
            for (int r = OwnerData() ? TopRow : 0; r < n; ++r)
                w = std::max(w, TextWidth(dc, ItemText(r, Columns[I].SubItem)));
            if (useHeader) w = std::max(w, TextWidth(dc, Columns[I].Text) + 8);
            ReleaseDC(Wnd, dc);
        }
        Width = w + 12;
        if (useHeader && I == static_cast<int>(Columns.size()) - 1) {
            // The last column fills what is left of the client width.
            RECT c = ClientArea();
            int rest = c.Right - (TotalColumnsWidth() - ColumnWidth(I));
            Width = std::max(Width, rest);
        }
    }
    HDITEM h;
    h.mask = HDI_WIDTH;
    h.cxy = std::max(0, Width);
    SendMessage(Header, HDM_SETITEM, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&h));
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

// ---- Groups -----------------------------------------------------------------------------------

int TListViewCtl::GroupIndex(int Id) const {
    for (size_t i = 0; i < Groups.size(); ++i)
        if (Groups[i].Id == Id) return static_cast<int>(i);
    return -1;
}

int TListViewCtl::InsertGroup(int I, const LVGROUP& G) {
    if (!(G.mask & LVGF_GROUPID) || GroupIndex(G.iGroupId) >= 0) return -1;
    TLvGroup g;
    g.Id = G.iGroupId;
    if (G.mask & LVGF_HEADER) g.Header = TextOf(G.pszHeader);
    if (G.mask & LVGF_FOOTER) g.Footer = TextOf(G.pszFooter);
    if (G.mask & LVGF_STATE) g.State = G.state;
    if (G.mask & LVGF_ALIGN) g.Align = G.uAlign;
    int at = I < 0 || I > static_cast<int>(Groups.size()) ? static_cast<int>(Groups.size()) : I;
    Groups.insert(Groups.begin() + at, g);
    GroupRowsValid = false;
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return at;
}

bool TListViewCtl::RemoveGroup(int Id) {
    int g = GroupIndex(Id);
    if (g < 0) return false;
    Groups.erase(Groups.begin() + g);
    GroupRowsValid = false;
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
    return true;
}

} // namespace comctl
