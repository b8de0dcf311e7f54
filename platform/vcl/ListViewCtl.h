#pragma once
// The list-view control's state and the pieces of its window procedure: rows with sub-items
// (or only a row count with owner data), columns shown by a header child, groups, work areas,
// selection and focus, layout of the four views, painting with custom draw, mouse and keys,
// and in-place label editing.
#include <string>
#include <vector>

#include "vcl/ComCtlImpl.h"
#include "vcl/IndexRanges.h"

class TCustomImageList;

namespace comctl {

struct TLvSubItem {
    std::string Text;
    bool Callback = false;
    int Image = I_IMAGENONE;
};

struct TLvItem {
    std::string Text;
    bool Callback = false;
    int Image = 0;
    LPARAM Param = 0;
    UINT State = 0;
    int Indent = 0;
    int Group = I_GROUPIDNONE;
    std::vector<TLvSubItem> Subs;
    bool Placed = false; // an icon position set by LVM_SETITEMPOSITION
    POINT Pos;
};

struct TLvColumn {
    std::string Text;
    int Fmt = LVCFMT_LEFT;
    int SubItem = 0;
    int Image = -1;
};

struct TLvGroup {
    int Id = 0;
    std::string Header, Footer;
    UINT State = 0, Align = 0;
};

enum class TSelectHow { Replace, Toggle, Extend, FocusOnly };

class TListViewCtl {
public:
    explicit TListViewCtl(HWND Wnd) : Wnd(Wnd) {}
    LRESULT Proc(UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND Wnd;
    HWND Header = nullptr;
    HWND Edit = nullptr;
    HFONT Font = nullptr;
    DWORD ExStyle = 0;
    COLORREF Bk = GetSysColor(COLOR_WINDOW), TextColor = GetSysColor(COLOR_WINDOWTEXT), TextBk = CLR_DEFAULT;
    COLORREF InsertMarkColor = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF OutlineColor = GetSysColor(COLOR_WINDOW); // kept for the owner's border select
    TCustomImageList* Large = nullptr;
    TCustomImageList* Small = nullptr;
    TCustomImageList* StateImages = nullptr;
    TCustomImageList* GroupImages = nullptr;

    std::vector<TLvItem> Items; // without owner data
    int OwnerCount = 0;         // with owner data
    TIndexRanges OdSelected, OdCut, OdDrop;
    std::vector<TLvColumn> Columns;
    std::vector<TLvGroup> Groups;
    bool GroupView = false;
    mutable std::vector<int> GroupRows, ItemRows; // display row -> item; item -> display row
    mutable bool GroupRowsValid = false;
    // Owner data: each row's group as the owner last answered, asked again after LVM_SETITEMCOUNT
    // and kept up to date row by row by LVM_UPDATE.
    mutable std::vector<int> OwnerGroupIds;
    mutable bool OwnerGroupIdsValid = false;
    mutable bool BuildingRows = false; // the owner is being asked: the layout before stands
    int AskGroupId(int I) const;
    bool LayoutPending = false; // a row changed its group: the bars follow at the next paint
    std::vector<RECT> WorkAreas;
    UINT CallbackMask = 0;
    int HoverTime = -1;

    int Focus = -1, Mark = -1, Hot = -1;
    int TopRow = 0; // report view: first row shown
    POINT Origin;   // other views, and the report's horizontal scroll in x
    int InsertMarkItem = -1;
    bool InsertMarkAfter = false;
    int EditItem = -1;
    int PendingEdit = -1;         // a click on the focused row's label starts an edit after a pause
    int TipItem = -1, TipSub = 0; // the row under the mouse, whose tip is asked for after a pause
    bool Tracking = false;        // mouse leave asked for
    bool InScrollUpdate = false;
    bool Redraw = true;
    bool Replacing = false;
    SCROLLINFO LastScroll[2];
    RECT LastHeader{-1, -1, -1, -1};
    mutable int RowH = 0; // 0: to be measured again
    int HeaderH =
        0; // the header's height at the last layout // a new single selection: the others were asked already
    int SelectedColumn = -1;

    // ---- Rows (ListViewData.cpp) ----
    // The window style, kept from creation and every style change (asked for on every row).
    DWORD Style() const { return CachedStyle; }
    DWORD CachedStyle = 0;
    DWORD View() const { return Style() & LVS_TYPEMASK; }
    bool OwnerData() const { return (Style() & LVS_OWNERDATA) != 0; }
    bool Report() const { return View() == LVS_REPORT; }
    int Count() const { return OwnerData() ? OwnerCount : static_cast<int>(Items.size()); }
    bool Valid(int I) const { return I >= 0 && I < Count(); }
    UINT State(int I, UINT Mask) const;
    // Changes state bits of one row: without owner data LVN_ITEMCHANGING may refuse; then
    // LVN_ITEMCHANGED. False when refused or nothing changed.
    bool ChangeState(int I, UINT State, UINT Mask);
    // Changes the bits of every row (LVM_SETITEMSTATE with -1).
    void ChangeAll(UINT State, UINT Mask, int Except = -1);
    void SetFocusRow(int I);
    void SelectRow(int I, TSelectHow How);
    int SelectedCount() const;
    int NextItem(int Start, UINT Flags) const;
    std::string ItemText(int I, int Sub);
    int ItemImage(int I, int Sub);
    UINT CallbackState(int I, UINT Mask);
    bool GetItem(LVITEM& It);
    bool SetItem(const LVITEM& It);
    int InsertItem(const LVITEM& It);
    bool DeleteItem(int I);
    bool DeleteAll();
    void SetItemCount(int N, LPARAM Flags);
    int FindItem(int Start, const LVFINDINFO& F);
    bool SortItems(LPARAM Param, WPARAM Compare, bool ByIndex);
    int InsertColumn(int I, const LVCOLUMN& C);
    bool SetColumn(int I, const LVCOLUMN& C);
    bool GetColumn(int I, LVCOLUMN& C);
    bool DeleteColumn(int I);
    int ColumnWidth(int I) const;
    bool SetColumnWidth(int I, int Width);
    int InsertGroup(int I, const LVGROUP& G);
    bool RemoveGroup(int Id);
    int GroupIndex(int Id) const;
    LRESULT NotifyItem(UINT Code, int I, int Sub = 0, UINT NewState = 0, UINT OldState = 0, UINT Changed = 0,
                       POINT Pt = {});

    // ---- Layout and painting (ListViewPaint.cpp) ----
    RECT ClientArea() const;
    int HeaderHeight() const;
    int RowHeight() const;
    int TotalColumnsWidth() const;
    // Rows shown in the report view with groups: a row is an item index, or -(g + 1) for group
    // g's title; empty without groups. Built when first asked after a change of rows or groups
    // (with owner data each row's group is asked for with LVN_GETDISPINFO).
    const std::vector<int>& ReportRows() const;
    bool Grouped() const { return GroupView && !Groups.empty(); }
    // The display row of an item, -1 when its group hides it.
    int RowOfItem(int I) const;
    // A group's title under the point (its index), -1 elsewhere.
    int GroupTitleAt(POINT P) const;
    void ToggleGroup(int G);
    int VisibleRows() const;
    SIZE CellSize() const;
    POINT ItemPosition(int I) const; // view coordinates of the item's top-left
    RECT ItemRect(int I, int Code) const;
    RECT SubItemRect(int I, int Sub, int Code) const;
    int HitTest(LVHITTESTINFO& H) const;
    void LayoutHeader();
    void UpdateScrollBars();
    void ScrollTo(int Row, int X, int Y);
    bool Scroll(int Dx, int Dy);
    bool EnsureVisible(int I, bool Partial);
    void InvalidateItem(int I);
    void Paint(HDC DC, const RECT& Clip);
    void PaintItem(HDC DC, int I, LRESULT Stage0);
    void PaintGroupTitle(HDC DC, int G, const RECT& R);
    void VScroll(int Code);
    void HScroll(int Code);
    RECT InsertMarkRect() const;
    int InsertMarkHitTest(POINT P, bool& After) const;

    // ---- Input and editing (ListViewInput.cpp) ----
    void ButtonDown(POINT P, WPARAM Keys, bool Double, bool Right);
    void KeyDown(UINT Vk);
    void MouseMove(POINT P);
    void ToggleCheck(int I);
    HWND BeginEdit(int I);
    void EndEdit(bool Accept);
    static LRESULT CALLBACK_EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    WNDPROC EditOldProc = nullptr;
};

} // namespace comctl
