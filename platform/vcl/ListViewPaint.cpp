// The list view's geometry (report rows under the header, icon cells, list columns), its
// scrolling through the window's scroll bars, and its painting with the custom-draw stages:
// prepaint, item prepaint, sub-item prepaint and the post-paints the owner asks for. Only the
// rows on the screen are visited, so a million owner-data rows paint like a hundred.
#include <algorithm>

#include "rtl/ScopeGuard.h"
#include "vcl/ImgList.h"
#include "vcl/ListViewCtl.h"

namespace comctl {
namespace {

constexpr int CheckSize = 16;

void DrawListImage(HDC DC, TCustomImageList* List, int Index, int X, int Y) {
    if (!List || Index < 0 || Index >= List->Count()) return;
    int saved = SaveDC(DC);
    {
        TCanvas canvas;
        TCanvasOnDC on(canvas, DC);
        List->Draw(&canvas, X, Y, Index);
    }
    RestoreDC(DC, saved);
}

bool Intersects(const RECT& A, const RECT& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

// ---- Geometry ---------------------------------------------------------------------------------

RECT TListViewCtl::ClientArea() const {
    RECT r;
    GetClientRect(Wnd, &r);
    return r;
}

int TListViewCtl::HeaderHeight() const {
    if (!Report() || !Header || (Style() & LVS_NOCOLUMNHEADER)) return 0;
    return HeaderH;
}

int TListViewCtl::RowHeight() const {
    if (RowH > 0) return RowH;
    int h = FontHeight(Font) + 4;
    if (Small) h = std::max(h, Small->Height() + 1);
    if (StateImages) h = std::max(h, StateImages->Height() + 1);
    if (ExStyle & LVS_EX_CHECKBOXES) h = std::max(h, CheckSize + 1);
    RowH = h;
    return h;
}

int TListViewCtl::TotalColumnsWidth() const {
    int w = 0;
    for (int c = 0; c < static_cast<int>(Columns.size()); ++c)
        w += ColumnWidth(c);
    return w;
}

const std::vector<int>& TListViewCtl::ReportRows() const {
    if (!Grouped()) {
        GroupRows.clear();
        GroupRowsValid = false;
        return GroupRows;
    }
    if (GroupRowsValid || BuildingRows) return GroupRows;
    TemporaryChange building(BuildingRows, true);
    // Each row into its group's bucket, then the groups in order: one pass over the rows. The
    // owner may answer anything while asked, so the result is built aside and kept at the end.
    int n = Count();
    std::vector<std::vector<int>> members(Groups.size());
    auto groupOf = [&](int Id) {
        for (size_t g = 0; g < Groups.size(); ++g)
            if (Groups[g].Id == Id) return static_cast<int>(g);
        return -1;
    };
    if (OwnerData() && (!OwnerGroupIdsValid || static_cast<int>(OwnerGroupIds.size()) != n)) {
        std::vector<int> ids(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ids[static_cast<size_t>(i)] = AskGroupId(i);
        OwnerGroupIds = std::move(ids);
        OwnerGroupIdsValid = true;
    }
    int lastId = I_GROUPIDNONE - 1, lastGroup = -1;
    for (int i = 0; i < n && i < Count(); ++i) {
        int id = OwnerData() ? OwnerGroupIds[static_cast<size_t>(i)] : Items[static_cast<size_t>(i)].Group;
        if (id != lastId) lastId = id, lastGroup = groupOf(id);
        if (lastGroup >= 0) members[lastGroup].push_back(i);
    }
    std::vector<int> rows, itemRows(static_cast<size_t>(n), -1);
    for (size_t g = 0; g < Groups.size(); ++g) {
        if (Groups[g].State & LVGS_HIDDEN) continue;
        if (!(Groups[g].State & LVGS_NOHEADER)) rows.push_back(-static_cast<int>(g) - 1);
        if (Groups[g].State & LVGS_COLLAPSED) continue;
        for (int i : members[g]) {
            itemRows[i] = static_cast<int>(rows.size());
            rows.push_back(i);
        }
    }
    GroupRows = std::move(rows);
    ItemRows = std::move(itemRows);
    GroupRowsValid = true;
    return GroupRows;
}

int TListViewCtl::AskGroupId(int I) const {
    NMLVDISPINFO di;
    di.item.mask = LVIF_GROUPID;
    di.item.iItem = I;
    di.item.iGroupId = I_GROUPIDNONE;
    Notify(Wnd, LVN_GETDISPINFO, &di.hdr);
    return di.item.iGroupId;
}

int TListViewCtl::RowOfItem(int I) const {
    if (!Grouped()) return I;
    ReportRows();
    return I >= 0 && I < static_cast<int>(ItemRows.size()) ? ItemRows[I] : -1;
}

int TListViewCtl::GroupTitleAt(POINT P) const {
    if (!Report() || !Grouped() || P.Y < HeaderHeight()) return -1;
    const std::vector<int>& rows = ReportRows();
    size_t row = static_cast<size_t>(TopRow + (P.Y - HeaderHeight()) / RowHeight());
    return row < rows.size() && rows[row] < 0 ? -rows[row] - 1 : -1;
}

void TListViewCtl::ToggleGroup(int G) {
    Groups[G].State ^= LVGS_COLLAPSED;
    GroupRowsValid = false;
    UpdateScrollBars();
    InvalidateRect(Wnd, nullptr, TRUE);
}

int TListViewCtl::VisibleRows() const {
    RECT c = ClientArea();
    return std::max(1, (c.Bottom - c.Top - HeaderHeight()) / RowHeight());
}

SIZE TListViewCtl::CellSize() const {
    int fh = FontHeight(Font);
    switch (View()) {
    case LVS_ICON:
        return SIZE{std::max(76, (Large ? Large->Width() : 32) + 44),
                    (Large ? Large->Height() : 32) + 2 * fh + 12};
    case LVS_SMALLICON:
        return SIZE{(Small ? Small->Width() : 16) + 124, RowHeight()};
    default:
        return SIZE{(Small ? Small->Width() : 0) + 140, RowHeight()};
    }
}

POINT TListViewCtl::ItemPosition(int I) const {
    if (!OwnerData() && Valid(I) && Items[I].Placed) return Items[I].Pos;
    SIZE cell = CellSize();
    RECT area = WorkAreas.empty() ? ClientArea() : WorkAreas.front();
    if (View() == LVS_LIST) {
        int perCol = std::max(1, static_cast<int>((area.Bottom - area.Top) / cell.cy));
        return POINT{area.Left + (I / perCol) * cell.cx, area.Top + (I % perCol) * cell.cy};
    }
    bool left = (Style() & LVS_ALIGNLEFT) != 0;
    if (left) {
        int perCol = std::max(1, static_cast<int>((area.Bottom - area.Top) / cell.cy));
        return POINT{area.Left + (I / perCol) * cell.cx, area.Top + (I % perCol) * cell.cy};
    }
    int perRow = std::max(1, static_cast<int>((area.Right - area.Left) / cell.cx));
    return POINT{area.Left + (I % perRow) * cell.cx, area.Top + (I / perRow) * cell.cy};
}

RECT TListViewCtl::ItemRect(int I, int Code) const {
    if (!Valid(I)) return RECT{};
    if (Report()) {
        int row = RowOfItem(I);
        if (row < 0) return RECT{};
        int y = HeaderHeight() + (row - TopRow) * RowHeight();
        RECT bounds{-Origin.X, y, -Origin.X + TotalColumnsWidth(), y + RowHeight()};
        if (Code == LVIR_BOUNDS) return bounds;
        RECT col0 = SubItemRect(I, 0, LVIR_BOUNDS);
        int x = col0.Left + (OwnerData() ? 0 : Items[I].Indent * (Small ? Small->Width() : 16));
        if ((ExStyle & LVS_EX_CHECKBOXES) || StateImages) x += StateImages ? StateImages->Width() : CheckSize;
        RECT icon{x, y, x + (Small ? Small->Width() : 0), y + RowHeight()};
        RECT label{icon.Right + 2, y, std::max(icon.Right + 2, col0.Right), y + RowHeight()};
        switch (Code) {
        case LVIR_ICON:
            return icon;
        case LVIR_LABEL:
            return label;
        default: // LVIR_SELECTBOUNDS
            if (ExStyle & LVS_EX_FULLROWSELECT) return RECT{icon.Left, y, bounds.Right, bounds.Bottom};
            return RECT{icon.Left, y, label.Right, label.Bottom};
        }
    }
    POINT p = ItemPosition(I);
    SIZE cell = CellSize();
    RECT bounds{p.X - Origin.X, p.Y - Origin.Y, p.X - Origin.X + cell.cx, p.Y - Origin.Y + cell.cy};
    RECT icon, label;
    if (View() == LVS_ICON) {
        int iw = Large ? Large->Width() : 32, ih = Large ? Large->Height() : 32;
        int ix = bounds.Left + (cell.cx - iw) / 2;
        icon = RECT{ix, bounds.Top + 2, ix + iw, bounds.Top + 2 + ih};
        label = RECT{bounds.Left + 2, icon.Bottom + 2, bounds.Right - 2, bounds.Bottom};
        // Hidden labels take no room: nothing is drawn or hit there.
        if (ExStyle & LVS_EX_HIDELABELS) label = RECT{icon.Left, icon.Bottom, icon.Left, icon.Bottom};
    } else {
        int x = bounds.Left;
        if ((ExStyle & LVS_EX_CHECKBOXES) || StateImages) x += StateImages ? StateImages->Width() : CheckSize;
        icon = RECT{x, bounds.Top, x + (Small ? Small->Width() : 0), bounds.Bottom};
        label = RECT{icon.Right + 2, bounds.Top, bounds.Right - 4, bounds.Bottom};
    }
    switch (Code) {
    case LVIR_ICON:
        return icon;
    case LVIR_LABEL:
        return label;
    case LVIR_SELECTBOUNDS:
        return RECT{std::min(icon.Left, label.Left), icon.Top, std::max(icon.Right, label.Right),
                    label.Bottom};
    default:
        return bounds;
    }
}

RECT TListViewCtl::SubItemRect(int I, int Sub, int Code) const {
    if (!Report() || !Valid(I) || Sub < 0 || Sub >= std::max(1, static_cast<int>(Columns.size())))
        return RECT{};
    int row = RowOfItem(I);
    if (row < 0) return RECT{};
    int y = HeaderHeight() + (row - TopRow) * RowHeight();
    RECT h{};
    if (Header && !Columns.empty())
        SendMessage(Header, HDM_GETITEMRECT, static_cast<WPARAM>(Sub), reinterpret_cast<LPARAM>(&h));
    RECT cell{h.Left - Origin.X, y, h.Right - Origin.X, y + RowHeight()};
    if (Sub == 0 && Code == LVIR_BOUNDS) return cell;
    if (Sub == 0) return ItemRect(I, Code);
    if (Code == LVIR_ICON)
        return RECT{cell.Left, y,
                    cell.Left + (Small && (ExStyle & LVS_EX_SUBITEMIMAGES) ? Small->Width() : 0),
                    cell.Bottom};
    return cell;
}

int TListViewCtl::HitTest(LVHITTESTINFO& H) const {
    H.flags = 0;
    H.iItem = -1;
    H.iSubItem = 0;
    RECT c = ClientArea();
    if (H.pt.Y < c.Top) H.flags |= LVHT_ABOVE;
    if (H.pt.Y >= c.Bottom) H.flags |= LVHT_BELOW;
    if (H.pt.X < c.Left) H.flags |= LVHT_TOLEFT;
    if (H.pt.X >= c.Right) H.flags |= LVHT_TORIGHT;
    if (H.flags) return -1;
    int hit = -1;
    if (Report()) {
        int y = H.pt.Y - HeaderHeight();
        if (y >= 0) {
            int row = TopRow + y / RowHeight();
            std::vector<int> rows = ReportRows();
            int n = !Grouped() ? Count() : static_cast<int>(rows.size());
            if (row < n) {
                int item = !Grouped() ? row : rows[row];
                if (item >= 0) hit = item;
            }
        }
        if (hit >= 0) {
            int x = H.pt.X;
            for (int s = 0; s < static_cast<int>(Columns.size()); ++s) {
                RECT r = SubItemRect(hit, s, LVIR_BOUNDS);
                if (x >= r.Left && x < r.Right) H.iSubItem = s;
            }
        }
    } else {
        // Cells are regular unless rows were placed by hand: check those one by one.
        if (!OwnerData())
            for (int i = 0; i < Count() && hit < 0; ++i)
                if (Items[i].Placed && PtIn(ItemRect(i, LVIR_BOUNDS), H.pt)) hit = i;
        if (hit < 0) {
            SIZE cell = CellSize();
            RECT area = WorkAreas.empty() ? ClientArea() : WorkAreas.front();
            int vx = H.pt.X + Origin.X - area.Left, vy = H.pt.Y + Origin.Y - area.Top;
            if (vx >= 0 && vy >= 0) {
                int col = vx / cell.cx, row = vy / cell.cy, i = -1;
                bool columns = View() == LVS_LIST || (Style() & LVS_ALIGNLEFT);
                if (columns) {
                    int perCol = std::max(1, static_cast<int>((area.Bottom - area.Top) / cell.cy));
                    if (row < perCol) i = col * perCol + row;
                } else {
                    int perRow = std::max(1, static_cast<int>((area.Right - area.Left) / cell.cx));
                    if (col < perRow) i = row * perRow + col;
                }
                if (Valid(i) && (OwnerData() || !Items[i].Placed)) hit = i;
            }
        }
    }
    if (hit < 0) {
        H.flags = LVHT_NOWHERE;
        return -1;
    }
    H.iItem = hit;
    RECT icon = ItemRect(hit, LVIR_ICON), label = ItemRect(hit, LVIR_LABEL);
    int stateW = StateImages ? StateImages->Width() : ((ExStyle & LVS_EX_CHECKBOXES) ? CheckSize : 0);
    if (stateW && H.pt.X >= icon.Left - stateW && H.pt.X < icon.Left && H.iSubItem == 0)
        H.flags = LVHT_ONITEMSTATEICON;
    else if (PtIn(icon, H.pt))
        H.flags = LVHT_ONITEMICON;
    else if (PtIn(label, H.pt) || (Report() && (ExStyle & LVS_EX_FULLROWSELECT)) ||
             (Report() && H.iSubItem > 0))
        H.flags = LVHT_ONITEMLABEL;
    else if (Report() && PtIn(ItemRect(hit, LVIR_BOUNDS), H.pt))
        H.flags = LVHT_ONITEMLABEL;
    else {
        H.flags = LVHT_NOWHERE;
        H.iItem = -1;
        return -1;
    }
    return hit;
}

// ---- Scrolling --------------------------------------------------------------------------------

void TListViewCtl::LayoutHeader() {
    if (!Header) return;
    if (!Report() || (Style() & LVS_NOCOLUMNHEADER)) {
        ShowWindow(Header, SW_HIDE);
        return;
    }
    RECT c = ClientArea();
    WINDOWPOS wp;
    HDLAYOUT l{&c, &wp};
    SendMessage(Header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    HeaderH = wp.cy;
    RECT place{wp.x - Origin.X, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    if (place == LastHeader && IsWindowVisible(Header)) return;
    LastHeader = place;
    SetWindowPos(Header, nullptr, place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TListViewCtl::UpdateScrollBars() {
    if (InScrollUpdate || !Redraw) return;
    if (Report() && Grouped() && OwnerData() && !GroupRowsValid) {
        // Laying out may ask the owner for every row's group, and rows change their groups one
        // by one in bursts: laid out once, at the next paint (or when a row's place is asked).
        LayoutPending = true;
        InvalidateRect(Wnd, nullptr, TRUE);
        return;
    }
    InScrollUpdate = true;
    LayoutHeader();
    RECT c = ClientArea();
    SCROLLINFO v, h;
    v.fMask = h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (Style() & LVS_NOSCROLL) {
        v.nMax = h.nMax = 0;
    } else if (Report()) {
        std::vector<int> rows = ReportRows();
        int n = !Grouped() ? Count() : static_cast<int>(rows.size());
        int page = VisibleRows();
        TopRow = std::clamp(TopRow, 0, std::max(0, n - page));
        v.nMax = n - 1;
        v.nPage = static_cast<UINT>(page);
        v.nPos = TopRow;
        int total = TotalColumnsWidth(), width = c.Right - c.Left;
        Origin.X = std::clamp(static_cast<int>(Origin.X), 0, std::max(0, total - width));
        h.nMax = total - 1;
        h.nPage = static_cast<UINT>(std::max(0, width));
        h.nPos = Origin.X;
    } else {
        // The extent of all cells in view coordinates.
        int right = 0, bottom = 0, n = Count();
        if (n > 0) {
            SIZE cell = CellSize();
            POINT last = ItemPosition(n - 1);
            bool columns = View() == LVS_LIST || (Style() & LVS_ALIGNLEFT);
            if (columns) {
                right = last.X + cell.cx;
                bottom = std::min(n, std::max(1, static_cast<int>((c.Bottom - c.Top) / cell.cy))) * cell.cy;
            } else {
                int perRow = std::max(1, static_cast<int>((c.Right - c.Left) / cell.cx));
                right = std::min(n, perRow) * cell.cx;
                bottom = last.Y + cell.cy;
            }
            if (!OwnerData())
                for (const TLvItem& it : Items)
                    if (it.Placed)
                        right = std::max(right, it.Pos.X + cell.cx),
                        bottom = std::max(bottom, it.Pos.Y + cell.cy);
        }
        int w = c.Right - c.Left, hh = c.Bottom - c.Top;
        Origin.X = std::clamp(static_cast<int>(Origin.X), 0, std::max(0, right - w));
        Origin.Y = std::clamp(static_cast<int>(Origin.Y), 0, std::max(0, bottom - hh));
        v.nMax = bottom - 1;
        v.nPage = static_cast<UINT>(std::max(0, hh));
        v.nPos = Origin.Y;
        h.nMax = right - 1;
        h.nPage = static_cast<UINT>(std::max(0, w));
        h.nPos = Origin.X;
    }
    // Only changes reach the bars, and they are redrawn with the next paint: a burst of
    // inserted rows costs one frame.
    bool changed = false;
    for (int bar : {SB_VERT, SB_HORZ}) {
        SCROLLINFO& si = bar == SB_VERT ? v : h;
        SCROLLINFO& last = LastScroll[bar];
        if (si.nMax == last.nMax && si.nPage == last.nPage && si.nPos == last.nPos && si.fMask == last.fMask)
            continue;
        last = si;
        SetScrollInfo(Wnd, bar, &si, FALSE);
        changed = true;
    }
    if (changed)
        RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
    LayoutHeader();
    InScrollUpdate = false;
}

void TListViewCtl::ScrollTo(int Row, int X, int Y) {
    int oldRow = TopRow;
    POINT old = Origin;
    TopRow = Row;
    Origin = POINT{X, Y};
    UpdateScrollBars();
    if (TopRow != oldRow || Origin.X != old.X || Origin.Y != old.Y) {
        EndEdit(false);
        InvalidateRect(Wnd, nullptr, TRUE);
    }
}

bool TListViewCtl::Scroll(int Dx, int Dy) {
    int oldRow = TopRow;
    POINT old = Origin;
    if (Report()) {
        int rows = Dy / RowHeight();
        if (Dy != 0 && rows == 0) rows = Dy > 0 ? 1 : -1;
        ScrollTo(TopRow + rows, Origin.X + Dx, 0);
    } else {
        ScrollTo(0, Origin.X + Dx, Origin.Y + Dy);
    }
    return TopRow != oldRow || Origin.X != old.X || Origin.Y != old.Y;
}

bool TListViewCtl::EnsureVisible(int I, bool Partial) {
    if (!Valid(I)) return false;
    RECT c = ClientArea();
    if (Report()) {
        int row = RowOfItem(I);
        if (row < 0) return false;
        int top = TopRow, page = VisibleRows();
        if (row < top)
            top = row;
        else if (row >= top + page && !(Partial && row == top + page))
            top = row - page + 1;
        ScrollTo(top, Origin.X, 0);
        return true;
    }
    RECT r = ItemRect(I, LVIR_BOUNDS);
    int dx = 0, dy = 0;
    if (r.Left < c.Left) dx = r.Left - c.Left;
    if (r.Right > c.Right && !Partial) dx = std::min(r.Right - c.Right, r.Left - c.Left);
    if (r.Top < c.Top) dy = r.Top - c.Top;
    if (r.Bottom > c.Bottom && !Partial) dy = std::min(r.Bottom - c.Bottom, r.Top - c.Top);
    ScrollTo(0, Origin.X + dx, Origin.Y + dy);
    return true;
}

void TListViewCtl::VScroll(int Code) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Wnd, SB_VERT, &si);
    int line = Report() ? 1 : CellSize().cy, page = Report() ? VisibleRows() : static_cast<int>(si.nPage);
    std::optional<int> pos = ScrolledPosition(Code, Report() ? TopRow : Origin.Y, line, page, si);
    if (!pos) return;
    if (Report())
        ScrollTo(*pos, Origin.X, 0);
    else
        ScrollTo(0, Origin.X, *pos);
}

void TListViewCtl::HScroll(int Code) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Wnd, SB_HORZ, &si);
    int line = View() == LVS_LIST ? CellSize().cx : 16;
    std::optional<int> pos = ScrolledPosition(Code, Origin.X, line, static_cast<int>(si.nPage), si);
    if (pos) ScrollTo(TopRow, *pos, Origin.Y);
}

void TListViewCtl::InvalidateItem(int I) {
    if (!Redraw || !Valid(I)) return;
    RECT c = ClientArea();
    RECT r;
    if (Report()) {
        // The row's band, found without asking the header.
        int row = RowOfItem(I);
        if (row < TopRow || row > TopRow + VisibleRows() + 1) return;
        int y = HeaderHeight() + (row - TopRow) * RowHeight();
        r = RECT{0, y, c.Right, y + RowHeight()};
    } else {
        r = ItemRect(I, LVIR_BOUNDS);
    }
    if (r.Bottom <= c.Top || r.Top >= c.Bottom || r.Right <= c.Left || r.Left >= c.Right) return;
    InvalidateRect(Wnd, &r, TRUE);
}

RECT TListViewCtl::InsertMarkRect() const {
    if (!Valid(InsertMarkItem)) return RECT{};
    RECT r = ItemRect(InsertMarkItem, LVIR_BOUNDS);
    if (Report() || View() == LVS_LIST || (Style() & LVS_ALIGNLEFT)) {
        int y = InsertMarkAfter ? r.Bottom - 1 : r.Top - 1;
        return RECT{r.Left, y, Report() ? ClientArea().Right : r.Right, y + 2};
    }
    int x = InsertMarkAfter ? r.Right - 1 : r.Left - 1;
    return RECT{x, r.Top, x + 2, r.Bottom};
}

int TListViewCtl::InsertMarkHitTest(POINT P, bool& After) const {
    After = false;
    int n = Count();
    if (n == 0) return -1;
    int best = -1;
    long long bestD = 0;
    // Rows near the point only: the one under it and its neighbours decide.
    LVHITTESTINFO h;
    h.pt = P;
    int hit = HitTest(h);
    int from = 0, to = n - 1;
    if (hit >= 0)
        from = std::max(0, hit - 1), to = std::min(n - 1, hit + 1);
    else if (OwnerData())
        from = Report() ? TopRow : 0, to = std::min(n - 1, from + VisibleRows() + 1);
    for (int i = from; i <= to; ++i) {
        RECT r = ItemRect(i, LVIR_BOUNDS);
        long long dx = (r.Left + r.Right) / 2 - P.X, dy = (r.Top + r.Bottom) / 2 - P.Y;
        if (Report()) dx = 0;
        long long d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    RECT r = ItemRect(best, LVIR_BOUNDS);
    bool vertical = Report() || View() == LVS_LIST || (Style() & LVS_ALIGNLEFT);
    After = vertical ? P.Y >= (r.Top + r.Bottom) / 2 : P.X >= (r.Left + r.Right) / 2;
    return best;
}

// ---- Painting ---------------------------------------------------------------------------------

void TListViewCtl::Paint(HDC DC, const RECT& Clip) {
    TSelect sf(DC, UsedFont(Font));
    SetBkMode(DC, TRANSPARENT);
    NMLVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = DC;
    cd.nmcd.rc = ClientArea();
    cd.clrText = TextColor;
    cd.clrTextBk = TextBk == CLR_DEFAULT ? Bk : TextBk;
    LRESULT r0 = Notify(Wnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (!(r0 & CDRF_SKIPDEFAULT)) {
        int n = Count();
        if (Report()) {
            std::vector<int> rows = ReportRows();
            int total = !Grouped() ? n : static_cast<int>(rows.size());
            int hh = HeaderHeight(), rh = RowHeight();
            int first = TopRow + std::max(0, static_cast<int>(Clip.Top) - hh) / rh;
            // The clip's bottom edge is exclusive: a row starting there is not painted.
            int last = std::min(total - 1, TopRow + std::max(0, static_cast<int>(Clip.Bottom) - 1 - hh) / rh);
            for (int row = first; row <= last; ++row) {
                int item = !Grouped() ? row : rows[row];
                if (item >= 0) {
                    PaintItem(DC, item, r0);
                } else {
                    int y = hh + (row - TopRow) * rh;
                    PaintGroupTitle(DC, -item - 1, RECT{-Origin.X, y, ClientArea().Right, y + rh});
                }
            }
            if (ExStyle & LVS_EX_GRIDLINES) {
                HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
                {
                    TSelect sp(DC, pen);
                    RECT c = ClientArea();
                    for (int y = hh + rh - 1; y < c.Bottom; y += rh) {
                        MoveToEx(DC, 0, y, nullptr);
                        LineTo(DC, c.Right, y);
                    }
                    for (int s = 0; s < static_cast<int>(Columns.size()); ++s) {
                        RECT h{};
                        SendMessage(Header, HDM_GETITEMRECT, static_cast<WPARAM>(s),
                                    reinterpret_cast<LPARAM>(&h));
                        MoveToEx(DC, h.Right - Origin.X - 1, hh, nullptr);
                        LineTo(DC, h.Right - Origin.X - 1, c.Bottom);
                    }
                }
                DeleteObject(pen);
            }
        } else {
            // Cells laid out in order: only those that meet the clip are visited.
            SIZE cell = CellSize();
            RECT area = WorkAreas.empty() ? ClientArea() : WorkAreas.front();
            bool columns = View() == LVS_LIST || (Style() & LVS_ALIGNLEFT);
            bool anyPlaced = false;
            if (!OwnerData())
                for (const TLvItem& it : Items)
                    anyPlaced |= it.Placed;
            int first = 0, last = n - 1;
            if (!anyPlaced && n > 0) {
                if (columns) {
                    int perCol = std::max(1, static_cast<int>((area.Bottom - area.Top) / cell.cy));
                    first =
                        std::max(0, (static_cast<int>(Clip.Left) + Origin.X - area.Left) / cell.cx) * perCol;
                    last = std::min(
                        n - 1,
                        ((static_cast<int>(Clip.Right) + Origin.X - area.Left) / cell.cx + 1) * perCol - 1);
                } else {
                    int perRow = std::max(1, static_cast<int>((area.Right - area.Left) / cell.cx));
                    first =
                        std::max(0, (static_cast<int>(Clip.Top) + Origin.Y - area.Top) / cell.cy) * perRow;
                    last = std::min(
                        n - 1,
                        ((static_cast<int>(Clip.Bottom) + Origin.Y - area.Top) / cell.cy + 1) * perRow - 1);
                }
            }
            for (int i = first; i <= last; ++i)
                if (Intersects(ItemRect(i, LVIR_BOUNDS), Clip)) PaintItem(DC, i, r0);
            if (!WorkAreas.empty() && (ExStyle & LVS_EX_MULTIWORKAREAS)) {
                HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
                {
                    TSelect sp(DC, pen), sb(DC, GetStockObject(NULL_BRUSH));
                    for (const RECT& w : WorkAreas)
                        Rectangle(DC, w.Left - Origin.X, w.Top - Origin.Y, w.Right - Origin.X,
                                  w.Bottom - Origin.Y);
                }
                DeleteObject(pen);
            }
        }
        if (Valid(InsertMarkItem)) FillSolid(DC, InsertMarkRect(), InsertMarkColor);
    }
    if (r0 & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(Wnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
}

void TListViewCtl::PaintGroupTitle(HDC DC, int G, const RECT& R) {
    if (G < 0 || G >= static_cast<int>(Groups.size())) return;
    const TLvGroup& g = Groups[G];
    COLORREF c = GetSysColor(COLOR_HOTLIGHT);
    SetTextColor(DC, c);
    RECT t{R.Left + 6, R.Top, R.Right - 6, R.Bottom};
    if (g.State & LVGS_COLLAPSIBLE) {
        // A chevron before the text: pointing down while open, right while collapsed.
        int cx = R.Left + 10, cy = (R.Top + R.Bottom) / 2;
        POINT v[3];
        if (g.State & LVGS_COLLAPSED)
            v[0] = {cx - 2, cy - 4}, v[1] = {cx + 2, cy}, v[2] = {cx - 2, cy + 4};
        else
            v[0] = {cx - 4, cy - 2}, v[1] = {cx, cy + 2}, v[2] = {cx + 4, cy - 2};
        HPEN pen = CreatePen(PS_SOLID, 1, c);
        {
            TSelect sp(DC, pen);
            Polyline(DC, v, 3);
        }
        DeleteObject(pen);
        t.Left = R.Left + 20;
    }
    UINT just = (g.Align & LVGA_HEADER_RIGHT)    ? DT_RIGHT
                : (g.Align & LVGA_HEADER_CENTER) ? DT_CENTER
                                                 : DT_LEFT;
    DrawText(DC, g.Header, &t, just | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    RECT line{R.Left + 4, R.Bottom - 2, R.Right - 4, R.Bottom - 1};
    FillSolid(DC, line, c);
}

void TListViewCtl::PaintItem(HDC DC, int I, LRESULT Stage0) {
    HWND focus = GetFocus();
    bool hasFocus = focus == Wnd || (Edit && focus == Edit);
    UINT state =
        CallbackState(I, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_CUT | LVIS_STATEIMAGEMASK);
    bool selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    bool showSel = selected && (hasFocus || (Style() & LVS_SHOWSELALWAYS) || (state & LVIS_DROPHILITED));
    RECT bounds = ItemRect(I, LVIR_BOUNDS);

    NMLVCUSTOMDRAW cd;
    cd.nmcd.hdc = DC;
    cd.nmcd.rc = bounds;
    cd.nmcd.dwItemSpec = static_cast<UINT_PTR>(I);
    cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) |
                         ((state & LVIS_FOCUSED) && hasFocus ? CDIS_FOCUS : 0) | (I == Hot ? CDIS_HOT : 0) |
                         ((state & LVIS_DROPHILITED) ? CDIS_DROPHILITED : 0);
    cd.nmcd.lItemlParam = OwnerData() ? 0 : Items[I].Param;
    COLORREF normalText = TextColor, normalBk = TextBk == CLR_DEFAULT ? Bk : TextBk;
    auto notify = [&](DWORD Stage, int Sub) {
        cd.nmcd.dwDrawStage = Stage;
        cd.iSubItem = Sub;
        return Notify(Wnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    };
    LRESULT r1 = CDRF_DODEFAULT;
    cd.clrText = normalText;
    cd.clrTextBk = normalBk;
    if (Stage0 & CDRF_NOTIFYITEMDRAW) r1 = notify(CDDS_ITEMPREPAINT, 0);
    if (r1 & CDRF_SKIPDEFAULT) return;
    // A font the owner selected for the row stays for its texts.
    HGDIOBJ ownFont = (r1 & CDRF_NEWFONT) ? nullptr : UsedFont(Font);
    TSelect sf(DC, ownFont);

    if (Report() && (Style() & LVS_OWNERDRAWFIXED)) {
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_LISTVIEW;
        d.CtlID = static_cast<UINT>(GetWindowLong(Wnd, GWL_ID));
        d.itemID = static_cast<UINT>(I);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = (selected ? ODS_SELECTED : 0) | ((state & LVIS_FOCUSED) && hasFocus ? ODS_FOCUS : 0);
        d.hwndItem = Wnd;
        d.hDC = DC;
        d.rcItem = bounds;
        d.itemData = static_cast<UINT_PTR>(cd.nmcd.lItemlParam);
        SendMessage(GetParent(Wnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    } else {
        COLORREF itemText = cd.clrText, itemBk = cd.clrTextBk;
        bool highlight = showSel && (cd.nmcd.uItemState & CDIS_SELECTED);
        COLORREF selBk = hasFocus || (state & LVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHT)
                                                                : GetSysColor(COLOR_BTNFACE);
        COLORREF selText = hasFocus || (state & LVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                  : GetSysColor(COLOR_WINDOWTEXT);
        bool fullRow = Report() && (ExStyle & LVS_EX_FULLROWSELECT);
        // Border selection marks the picture with a frame round it; the label stays as it is.
        const bool borderSelect = View() == LVS_ICON && (ExStyle & LVS_EX_BORDERSELECT);
        if (highlight && fullRow) FillSolid(DC, ItemRect(I, LVIR_SELECTBOUNDS), selBk);
        int subs = Report() ? std::max(1, static_cast<int>(Columns.size())) : 1;
        for (int s = 0; s < subs; ++s) {
            cd.clrText = itemText;
            cd.clrTextBk = itemBk;
            LRESULT r2 = CDRF_DODEFAULT;
            if (Report() && (r1 & CDRF_NOTIFYSUBITEMDRAW)) r2 = notify(CDDS_ITEMPREPAINT | CDDS_SUBITEM, s);
            if (r2 & CDRF_SKIPDEFAULT) continue;
            RECT cell = Report() ? SubItemRect(I, s, LVIR_BOUNDS) : bounds;
            int sub = Report() && s < static_cast<int>(Columns.size()) ? Columns[s].SubItem : 0;
            if (!fullRow && normalBk != cd.clrTextBk && cd.clrTextBk != CLR_NONE &&
                cd.clrTextBk != CLR_DEFAULT)
                FillSolid(DC, cell, cd.clrTextBk);
            else if (fullRow && !highlight && cd.clrTextBk != normalBk && cd.clrTextBk != CLR_NONE &&
                     cd.clrTextBk != CLR_DEFAULT)
                FillSolid(DC, cell, cd.clrTextBk);
            RECT label = cell;
            int fmt = Report() && s < static_cast<int>(Columns.size()) ? Columns[s].Fmt : LVCFMT_LEFT;
            if (s == 0) {
                // State image (check box), icon, then the label.
                RECT icon = ItemRect(I, LVIR_ICON);
                UINT stateImage = (state & LVIS_STATEIMAGEMASK) >> 12;
                if (StateImages && stateImage > 0) {
                    int w = StateImages->Width();
                    DrawListImage(DC, StateImages, static_cast<int>(stateImage) - 1, icon.Left - w,
                                  (icon.Top + icon.Bottom - StateImages->Height()) / 2);
                } else if ((ExStyle & LVS_EX_CHECKBOXES) && stateImage > 0) {
                    int cy = View() == LVS_ICON ? icon.Top : (icon.Top + icon.Bottom - 13) / 2;
                    RECT box{icon.Left - CheckSize + 1, cy, icon.Left - CheckSize + 14, cy + 13};
                    DrawFrameControl(DC, &box, DFC_BUTTON,
                                     DFCS_BUTTONCHECK |
                                         (stateImage == 2 ? static_cast<uint32_t>(DFCS_CHECKED) : 0u));
                }
                TCustomImageList* list = View() == LVS_ICON ? Large : Small;
                if (list) {
                    int img = ItemImage(I, 0);
                    DrawListImage(DC, list, img, icon.Left, (icon.Top + icon.Bottom - list->Height()) / 2);
                }
                if (borderSelect && highlight) {
                    // Dark enough to read round a picture, unlike the light fill behind a label.
                    const COLORREF frame = hasFocus || (state & LVIS_DROPHILITED)
                                               ? GetSysColor(COLOR_HOTLIGHT)
                                               : GetSysColor(COLOR_BTNSHADOW);
                    constexpr int Gap = 0, Thick = 2; // inside the item, which a repaint covers
                    RECT o{icon.Left - Gap - Thick, icon.Top - Gap - Thick, icon.Right + Gap + Thick,
                           icon.Bottom + Gap + Thick};
                    FillSolid(DC, RECT{o.Left, o.Top, o.Right, o.Top + Thick}, frame);
                    FillSolid(DC, RECT{o.Left, o.Bottom - Thick, o.Right, o.Bottom}, frame);
                    FillSolid(DC, RECT{o.Left, o.Top, o.Left + Thick, o.Bottom}, frame);
                    FillSolid(DC, RECT{o.Right - Thick, o.Top, o.Right, o.Bottom}, frame);
                }
                label = ItemRect(I, LVIR_LABEL);
                if (I == EditItem) label.Right = label.Left; // the editor stands there
            } else if (Small && (ExStyle & LVS_EX_SUBITEMIMAGES)) {
                int img = ItemImage(I, sub);
                if (img >= 0) {
                    DrawListImage(DC, Small, img, cell.Left + 2,
                                  (cell.Top + cell.Bottom - Small->Height()) / 2);
                    label.Left += Small->Width() + 2;
                }
            }
            std::string text = ItemText(I, sub);
            bool hl = highlight && (fullRow || s == 0) && !borderSelect;
            if (hl && !fullRow && label.Right > label.Left) {
                RECT sel = label;
                if (View() != LVS_ICON && !Report())
                    sel.Right = std::min(static_cast<int>(sel.Right), sel.Left + TextWidth(DC, text) + 6);
                FillSolid(DC, sel, selBk);
            }
            SetTextColor(DC, hl ? selText : (cd.clrText == CLR_DEFAULT ? normalText : cd.clrText));
            RECT t{label.Left + 2, label.Top, label.Right - 2, label.Bottom};
            if (s > 0) t.Left += 4;
            UINT flags = DT_NOPREFIX | DT_END_ELLIPSIS;
            if (View() == LVS_ICON)
                flags |= DT_CENTER | DT_WORDBREAK;
            else
                flags |= DT_SINGLELINE | DT_VCENTER |
                         ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                          : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                        : DT_LEFT);
            if (I == Hot &&
                (ExStyle & (LVS_EX_TRACKSELECT | LVS_EX_UNDERLINEHOT | LVS_EX_ONECLICKACTIVATE)) && !hl)
                SetTextColor(DC, GetSysColor(COLOR_HOTLIGHT));
            // The cell is filled already; an owner's drawing may have left the context opaque.
            SetBkMode(DC, TRANSPARENT);
            if (t.Right > t.Left) DrawText(DC, text, &t, flags);
            if (r2 & CDRF_NOTIFYPOSTPAINT) notify(CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, s);
        }
        DWORD ui = static_cast<DWORD>(SendMessage(Wnd, WM_QUERYUISTATE, 0, 0));
        if ((state & LVIS_FOCUSED) && hasFocus && !(ui & UISF_HIDEFOCUS)) {
            RECT f = ItemRect(I, LVIR_SELECTBOUNDS);
            DrawFocusRect(DC, &f);
        }
    }
    if (r1 & CDRF_NOTIFYPOSTPAINT) {
        cd.clrText = normalText;
        cd.clrTextBk = normalBk;
        notify(CDDS_ITEMPOSTPAINT, 0);
    }
}

} // namespace comctl
