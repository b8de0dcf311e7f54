#pragma once
// The skinned list view over the system list view: rows kept in TFSListItems and asked for by
// the window at paint time (owner data), a header painted from the "Header" skin item with sort
// marks, a progress column drawn from a skin part, column lines, check boxes a row can hide,
// sorting and the skinned non-client scroll bars.
#include <memory>
#include <string>
#include <vector>

#include "controls/FSComCtrls.h"
#include "controls/FSListGroups.h"
#include "skin/ControlSkin.h"
#include "vcl/Canvas.h"
#include "vcl/CommCtrl.h"
#include "vcl/DragImageList.h"
#include "vcl/ListControls.h"
#include "vcl/ListView.h"

class TCustomImageList;
class TFSFindAnimation;
class TLabel;
class TSystemIcons;
struct THintInfo;
class TFSCustomListView;
class TNCScrollBar;
class TSkinItem;
class TSkinItemPart;

enum TSortType { stNone, stData, stText, stBoth };
VC_DECLARE_ENUM(TSortType)
enum TCustomDrawTarget { dtControl, dtItem, dtSubItem };
enum TListHotTrackStyle { htHandPoint, htUnderlineCold, htUnderlineHot };
VC_DECLARE_ENUM(TListHotTrackStyle)
using TListHotTrackStyles = TSet<TListHotTrackStyle>;
enum TItemFind { ifData, ifPartialString, ifExactString, ifNearest };
enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
enum TFSItemState { isNone, isCut, isDropHilited, isFocused, isSelected, isActivating, isChecked };
VC_DECLARE_ENUM(TFSItemState)
using TFSItemStates = TSet<TFSItemState>;

using TFSLVNotifyEvent = TEvent<void(TObject* Sender, TFSListItem* Item)>;
using TFSLVChangeEvent = TEvent<void(TObject* Sender, TFSListItem* Item, TItemChange Change)>;
using TFSLVChangingEvent =
    TEvent<void(TObject* Sender, TFSListItem* Item, TItemChange Change, bool& AllowChange)>;
using TFSLVColumnClickEvent = TEvent<void(TObject* Sender, TFSListColumn* Column)>;
// Makes a row of the class the owner chooses.
using TFSListItemClass = TFSListItem* (*)(TFSListItems* Owner);
using TFSLVCreateItemClassEvent = TEvent<void(TObject* Sender, TFSListItemClass& ItemClass)>;
using TFSLVCompareEvent =
    TEvent<void(TObject* Sender, TFSListItem* Item1, TFSListItem* Item2, int Data, int& Compare)>;
using TFSLVSelectItemEvent = TEvent<void(TObject* Sender, TFSListItem* Item, bool Selected)>;
using TFSLVCheckItemEvent = TEvent<void(TObject* Sender, TFSListItem* Item, bool AChecked)>;
using TFSLVSubItemImageEvent = TEvent<void(TObject* Sender, TFSListItem* Item, int SubItem, int& ImageIndex)>;
using TFSLVEditingEvent = TEvent<void(TObject* Sender, TFSListItem* Item, bool& AllowEdit)>;
using TFSLVEditedEvent = TEvent<void(TObject* Sender, TFSListItem* Item, std::string& S)>;
using TFSLVInfoTipEvent = TEvent<void(TObject* Sender, TFSListItem* Item, std::string& InfoTip)>;
using TFSLVColumnRClickEvent = TEvent<void(TObject* Sender, TFSListColumn* Column, TPoint Point)>;
using TFSLVOwnerDataFindEvent =
    TEvent<void(TObject* Sender, TItemFind Find, const std::string& FindString, const TPoint& FindPosition,
                void* FindData, int StartIndex, TSearchDirection Direction, bool Wrap, int& Index)>;
using TFSLVOwnerDataHintEvent = TEvent<void(TObject* Sender, int StartIndex, int EndIndex)>;
using TFSLVOwnerDataStateChangeEvent = TEvent<void(TObject* Sender, int StartIndex, int EndIndex,
                                                   TFSItemStates OldState, TFSItemStates NewState)>;
using TFSLVDrawItemEvent =
    TEvent<void(TFSCustomListView* Sender, TFSListItem* Item, TRect Rect, TOwnerDrawState State)>;
using TFSLVGetEditControlEvent = TEvent<HWND(TFSCustomListView* Sender)>;
using TFSLVCustomDrawEvent = TEvent<void(TFSCustomListView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TFSLVAdvancedCustomDrawEvent =
    TEvent<void(TFSCustomListView* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TFSLVCustomDrawItemEvent =
    TEvent<void(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TFSLVAdvancedCustomDrawItemEvent =
    TEvent<void(TFSCustomListView* Sender, TFSListItem* Item, TCustomDrawState State, TCustomDrawStage Stage,
                bool& DefaultDraw)>;
using TFSLVCustomDrawSubItemEvent = TEvent<void(TFSCustomListView* Sender, TFSListItem* Item, int SubItem,
                                                TCustomDrawState State, bool& DefaultDraw)>;
using TFSLVAdvancedCustomDrawSubItemEvent =
    TEvent<void(TFSCustomListView* Sender, TFSListItem* Item, int SubItem, TCustomDrawState State,
                TCustomDrawStage Stage, bool& DefaultDraw)>;

// The list views' drag cursors ("DragMultiIcon" and the four auto-scroll arrows of the program's
// resources), at free slots of the screen's cursor list while the program runs; crDefault before.
extern TCursor crDragMultiIcon, crAutoScrollUp, crAutoScrollDown, crAutoScrollLeft, crAutoScrollRight;
void InitListViewCursors();
void DoneListViewCursors();

class TFSCustomListView : public TCustomMultiSelectListControl {
    VC_CLASS(TFSCustomListView, TCustomMultiSelectListControl)
public:
    static constexpr const char* DefaultHeadSkin = "Header";

    explicit TFSCustomListView(TComponent* AOwner);
    ~TFSCustomListView() override;

    TFSListItems* Items() const { return FItems.get(); }
    TFSListColumns* Columns() const { return FColumns.get(); }
    TCanvas* Canvas() { return &FCanvas; }
    TFSListGroups* Groups() const { return FGroups.get(); }
    TFSWorkAreas* WorkAreas() const { return FWorkAreas.get(); }
    TFSIconOptions* IconOptions() const { return FIconOptions.get(); }
    bool GroupView() const { return FGroupView; }
    void SetGroupView(bool Value);

    virtual TFSListItem* CreateListItem();
    // Column widths scale with the control.
    void ChangeScale(int M, int D) override;
    virtual std::unique_ptr<TFSListItems> CreateListItems();

    TViewStyle ViewStyle() const { return FViewStyle; }
    virtual void SetViewStyle(TViewStyle Value);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    void SetMultiSelect(bool Value) override;
    // Rows the owner supplies through OnData until the first row is added to Items.
    bool OwnerData() const { return FOwnerData; }
    void SetOwnerData(bool Value);
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* Value);
    TCustomImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* Value);
    // Without image lists of its own the view shows the desktop's file icons (the photo view).
    bool UseSystemImages() const { return FUseSystemImages; }
    void SetUseSystemImages(bool Value);
    TSystemIcons* SystemIcons() const { return FSystemIcons.get(); }

    // Progress column: the sub-item number drawn as a bar; below 1 means none (-1).
    int ProgressColumn() const { return FProgressColumn; }
    void SetProgressColumn(int Value);
    TSkinName ProgressSkin() const { return MakeSkinName(FProgressItem, FProgressPartId); }
    void SetProgressSkin(const TSkinName& Value);
    TSkinItemPart* ProgressPart() const { return FProgressPart; }
    bool ProgLabelCenter() const { return FProgLabelCenter; }
    void SetProgLabelCenter(bool Value);
    bool ColLines() const { return FColLines; }
    void SetColLines(bool Value);
    bool RowLines() const { return FRowLines; }
    void SetRowLines(bool Value);
    TColor LinesColor() const { return FLinesColor; }
    void SetLinesColor(TColor Value);
    int LinesWidth() const { return FLinesWidth; }
    void SetLinesWidth(int Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    // A single border is the sunken client edge with Ctl3D, else a one-pixel BorderColor frame.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);

    // Header.
    const std::string& HeadSkinName() const { return FHeadSkinName; }
    void SetHeadSkinName(const std::string& Value);
    TSkinItem* HeadSkin() const { return FHeadSkin; }
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int Value);
    bool ShowSortMark() const { return FShowSortMark; }
    void SetShowSortMark(bool Value);
    bool OwnerDrawHeader() const { return FOwnerDrawHeader; }
    void SetOwnerDrawHeader(bool Value);
    bool AllowColumnResize() const { return FAllowColumnResize; }
    void SetAllowColumnResize(bool Value) { FAllowColumnResize = Value; }
    HWND HeaderHandle() const { return FHeader; }
    void InvalidateHeader();
    int HotColumn() const { return FHotColumn; }
    int PressedColumn() const { return FPressedColumn; }

    TNCScrollBar* ScrollBar() const { return FScrollBar.get(); }

    // The searching animation and the empty-list label a thumbnail view publishes
    // (FSListViewEmpty.cpp). The label shows its caption while the view has no rows.
    bool ShowAnimate() const { return FShowAnimate; }
    void SetShowAnimate(bool Value);
    TFSFindAnimation* Animation() const { return FAnimation.get(); }
    TLabel* EmptyLabel();
    TNotifyEvent OnEmptyLabelClick() const { return FOnEmptyLabelClick; }
    void SetOnEmptyLabelClick(TNotifyEvent Value);
    // The rows came or went: the empty-list label follows.
    void EmptyStateChanged();

    // Styles of the native window (FSListViewStyles.cpp).
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int Value);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool Value) { SetRecreating(FColumnClick, Value); }
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { SetRecreating(FOwnerDraw, Value); }
    bool NoScroll() const { return FNoScroll; }
    void SetNoScroll(bool Value);
    bool FlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool Value) { SetExStyle(FFlatScrollBars, Value); }
    bool FullDrag() const { return FFullDrag; }
    void SetFullDrag(bool Value) { SetExStyle(FFullDrag, Value); }
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool Value) { SetExStyle(FGridLines, Value); }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) { SetExStyle(FHotTrack, Value); }
    TListHotTrackStyles HotTrackStyles() const { return FHotTrackStyles; }
    void SetHotTrackStyles(TListHotTrackStyles Value);
    bool ShowWorkAreas() const { return FShowWorkAreas; }
    void SetShowWorkAreas(bool Value) { SetExStyle(FShowWorkAreas, Value); }
    bool BorderSelect() const { return FBorderSelect; }
    void SetBorderSelect(bool Value) { SetExStyle(FBorderSelect, Value); }
    bool SysDoubleBuffered() const { return FSysDoubleBuffered; }
    void SetSysDoubleBuffered(bool Value) { SetExStyle(FSysDoubleBuffered, Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Kept while there is no window and applied when it is made.
    int HoverTime() const;
    void SetHoverTime(int Value);
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* Value);
    TCustomImageList* GroupHeaderImages() const { return FGroupHeaderImages; }
    void SetGroupHeaderImages(TCustomImageList* Value);

    // The next row from Start (nullptr: from the top) in a direction with the given states.
    TFSListItem* GetNextItem(TFSListItem* Start, TSearchDirection Direction, TFSItemStates States);
    TFSListItem* GetNearestItem(TPoint Point, TSearchDirection Direction);
    // How many rows fit along a line of the icon styles (a page in the list and report styles).
    int ItemsPerLine(bool Invert, int ExtraWidth, bool Partial, int ExtraHeight);
    // The image list dragged rows show: one only while a single row is selected.
    TDragImageList* GetDragImages();

    // The redraw flag mirrors WM_SETREDRAW.
    bool RedrawFlag() const { return FRedraw; }
    void SetRedrawFlag(bool Value);
    // The row the current notification is about (owner data); null between notifications.
    TFSListItem* CurrentRow() const { return FCurrentRow; }

    // List-control operations.
    int GetCount() override { return FItems->Count(); }
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    int SelCount() override;
    void AddItem(const std::string& Item, TObject* AObject) override;
    void Clear() override;
    void ClearSelection() override;
    void CopySelection(TCustomListControl* Destination) override;
    void DeleteSelected() override;
    void SelectAll() override;

    // In-place editing of any column: with OnGetEditControl the owner's editor window is used
    // (and handed back hidden when the edit ends), otherwise the native one for column 0.
    bool EditSubItem(TFSListItem* Item, int Column, const std::string& Text);
    void EndSubItemEdit(bool Accept);
    bool IsEditing();
    int EditedIndex() const { return FEditIndex; }
    int EditedColumn() const { return FEditColumn; }

    // Drag and drop: where a drop at (X, Y) inserts, and the insertion mark shown there.
    int InsertPosition(int X, int Y, bool& After);
    void SetInsertMark(int Index, bool After);
    int InsertMarkIndex() const { return FInsertMark; }
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DoStartDrag(TObject*& DragObject) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    // The row highlighted as the drop target while rows are dragged over the view.
    TFSListItem* DropTarget();
    // The row whose drag the window reported (-1 when none).
    int DragIndex() const { return FDragIndex; }
    // The auto-scroll step while a drag is in the 40-pixel zone at an edge; (0, 0) outside.
    TPoint AutoScrollStep() const { return FScrollStep; }
    bool AutoScrolling() const { return FScrollTimer; }
    static constexpr UINT_PTR AutoScrollTimerId = 11;

    TFSListItem* Selected();
    TFSListItem* ItemFocused();
    TFSListItem* GetItemAt(int X, int Y);
    // The first row from Start on (past it unless Inclusive; round to the top when Wrap) whose
    // data is Value; nullptr when none.
    TFSListItem* FindData(int Start, intptr_t Value, bool Inclusive, bool Wrap);
    // Gives the keyboard focus mark to the row at a visible index.
    void SetFocusedIndex(int Index);
    TFSListItem* TopItem();
    // Sorts the rows with OnCompare, or by caption.
    bool AlphaSort();
    // The rows changed their order: repainted, and laid out again under their groups.
    void RowsReordered();
    void UpdateColumns();
    void UpdateColumn(int Index);
    void UpdateCols();
    // Native sub-item rectangle for LVIR_BOUNDS or LVIR_LABEL.
    TRect SubItemRect(int Row, int SubItem, int Code);

    void WndProc(TMessage& Message) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Overridable steps (the events they fire are below).
    virtual bool CanChange(TFSListItem* Item, UINT Change);
    virtual void Change(TFSListItem* Item, UINT Change);
    virtual void InsertItem(TFSListItem* Item);
    virtual void Delete(TFSListItem* Item);
    virtual void ColClick(TFSListColumn* Column);
    virtual bool CanEdit(TFSListItem* Item);
    virtual void Edit(int Index, int Column, const std::string& Text);
    virtual bool OwnerDataFetch(TFSListItem* Item);
    virtual void GetImageIndex(TFSListItem* Item);
    virtual void GetDispInfo(TFSListItem* Item, LVITEM& Item2);
    virtual bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage);
    virtual bool CustomDraw(const TRect& ARect, TCustomDrawStage Stage);
    virtual bool CustomDrawItem(TFSListItem* Item, TCustomDrawState State, TCustomDrawStage Stage);
    virtual bool CustomDrawSubItem(TFSListItem* Item, int SubItem, TCustomDrawState State,
                                   TCustomDrawStage Stage);
    virtual void SortMarkChanged(TFSListColumn* Column);
    virtual void ColRightClick(TFSListColumn* Column, TPoint Point);
    virtual void DrawItem(TFSListItem* Item, const TRect& Rect, TOwnerDrawState State);
    virtual int OwnerDataFind(TItemFind Find, const std::string& FindString, const TPoint& FindPosition,
                              void* FindData, int StartIndex, TSearchDirection Direction, bool Wrap);
    virtual bool OwnerDataHint(int StartIndex, int EndIndex);
    virtual bool OwnerDataStateChange(int StartIndex, int EndIndex, TFSItemStates OldState,
                                      TFSItemStates NewState);
    // The tip of a row under the mouse: Text starts as its caption.
    virtual void DoInfoTip(TFSListItem* Item, std::string& Text);
    // Toggles a row's check from the mouse or keyboard and reports it.
    void ToggleChecked(TFSListItem* Item);
    // Every message of the editor window while it edits a cell.
    virtual LRESULT EditorMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    TFSListItem* EditedRow() const { return FEditRow; }
    HWND EditorWindow() const { return FEditor; }
    bool OwnersEditor() const { return FOwnEditor; }

    TFSLVChangeEvent OnChange;
    TFSLVChangingEvent OnChanging;
    TFSLVColumnClickEvent OnColumnClick;
    TFSLVCompareEvent OnCompare;
    TFSLVNotifyEvent OnData, OnDeletion, OnInsert, OnGetImageIndex;
    TFSLVSelectItemEvent OnSelectItem;
    TFSLVEditingEvent OnEditing;
    TFSLVEditedEvent OnEdited;
    TFSLVGetEditControlEvent OnGetEditControl;
    TFSLVCheckItemEvent OnCheckItem;
    TFSLVInfoTipEvent OnInfoTip;
    TFSLVSubItemImageEvent OnGetSubItemImage;
    TNotifyEvent OnSortMarkChange;
    TFSLVColumnRClickEvent OnColumnRightClick;
    TNotifyEvent OnColumnDragged;
    // Chooses the class of the rows made from now on (not published).
    TFSLVCreateItemClassEvent OnCreateItemClass;
    TFSLVOwnerDataFindEvent OnDataFind;
    TFSLVOwnerDataHintEvent OnDataHint;
    TFSLVOwnerDataStateChangeEvent OnDataStateChange;
    TFSLVDrawItemEvent OnDrawItem;
    TFSLVCustomDrawEvent OnCustomDraw;
    TFSLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TFSLVCustomDrawItemEvent OnCustomDrawItem;
    TFSLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TFSLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TFSLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

protected:
    bool HeadSkinNameStored() const { return FHeadSkinName != DefaultHeadSkin; }
    bool GroupsStored() const;
    bool ItemsStored() const { return !FOwnerData; }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // A row of the class the owner's OnCreateItemClass chooses, else of Default.
    TFSListItem* NewRowOf(TFSListItemClass Default);
    void PaintWindow(HDC DC) override;
    void ContextMenuPlace(TMessage& M);
    // Swaps in the row collection of a derived view (from its constructor).
    void ReplaceItems(std::unique_ptr<TFSListItems> Items);
    TFSListItem* RowOfIndex(int Index);
    void DrawColumnLines(bool Final = true);
    void InvalidateColumnArea(int HeaderItem);
    LRESULT HandleCustomDraw(NMLVCUSTOMDRAW& CD);
    // The font made for the window while a row or cell is drawn in a font a handler chose.
    HFONT FCellFont = nullptr;
    HDC FCellFontDC = nullptr;
    HGDIOBJ FReplacedFont = nullptr;
    bool FCellFontIsSub = false;
    static bool SameFont(const TFont& A, const TFont& B);
    void DropCellFont();
    // Mouse clicks on a check box; true when the click was used.
    virtual bool HandleClick(TMessage& Message);
    bool FFontChanged = false;
    // The image lists to the window: the view's own, else the system lists when asked for.
    void SendImageLists();
    // The window's extended styles from the properties.
    virtual void UpdateExStyles();
    // The dotted frames and names of the work areas, over a painted icon view.
    void PaintWorkAreas(HDC DC);
    // Notifications the window layer gives for the styles of FSListViewStyles.cpp; true when used.
    bool StyleNotify(TMessage& Message);

private:
    void SetRecreating(bool& Field, bool Value);
    // The native item spacing as the skinned scroll bar's line steps (1 and 1 outside icons).
    void ApplyLineSteps();
    // The columns take the order the header was dragged into.
    void ColumnsDragged();
    bool FColumnDragged = false;
    void SetExStyle(bool& Field, bool Value);
    int FAllocBy = 0;
    bool FShowAnimate = false;
    std::unique_ptr<TFSFindAnimation> FAnimation;
    std::unique_ptr<TLabel> FEmptyLabel;
    TNotifyEvent FOnEmptyLabelClick;
    void PlaceEmptyPieces();
    bool EmptyLabelMouse(TMessage& M);
    bool FColumnClick = true, FOwnerDraw = false, FNoScroll = false, FFlatScrollBars = false,
         FFullDrag = false, FGridLines = false, FHotTrack = false, FShowWorkAreas = false,
         FBorderSelect = false, FSysDoubleBuffered = true, FTransparent = false;
    TListHotTrackStyles FHotTrackStyles;
    int FHoverTime = -1;
    TCustomImageList* FLargeImages = nullptr;
    TCustomImageList* FGroupHeaderImages = nullptr;
    std::unique_ptr<TDragImageList> FDragImages;
    friend class TFSListItem;
    friend class TFSListItems;
    friend class TFSListColumn;
    void ResolveHeadSkin();
    void ResolveProgressSkin();
    void HookHeader();
    static LRESULT HeaderProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT HeaderMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    void PaintHeader(HDC DC);
    void DrawHeaderItem(TCanvas& C, int Position, const TRect& R, bool Last, bool First);
    int ColumnAtX(int X);
    void HeaderNotify(TMessage& Message);
    bool DrawProgressCell(TFSListItem* Item, int SubItem, int Row);
    void InfoTipNotify(NMLVGETINFOTIP& Tip);
    bool HintShow(THintInfo& Info);

    std::unique_ptr<TFSListColumns> FColumns;
    std::unique_ptr<TFSListGroups> FGroups;
    std::unique_ptr<TFSWorkAreas> FWorkAreas;
    std::unique_ptr<TFSIconOptions> FIconOptions;
    bool FGroupView = false;
    std::unique_ptr<TFSListItems> FItems;
    TCanvas FCanvas;
    TViewStyle FViewStyle = vsIcon;
    bool FCheckboxes = false, FRowSelect = false, FReadOnly = false, FHideSelection = true,
         FShowColumnHeaders = true;
    TSortType FSortType = stNone;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    bool FUseSystemImages = false;
    std::unique_ptr<TSystemIcons> FSystemIcons;
    int FProgressColumn = -1;
    std::string FProgressItem;
    int FProgressPartId = 0;
    TSkinItemPart* FProgressPart = nullptr;
    bool FProgLabelCenter = true;
    bool FColLines = false, FRowLines = false;
    TColor FLinesColor = static_cast<TColor>(0xEDEDED);
    int FLinesWidth = 1;
    TColor FBorderColor = clWindowFrame;
    TBorderStyle FBorderStyle = bsSingle;
    bool FCtl3D = true;
    bool FlatBorder() const { return FBorderStyle == bsSingle && !FCtl3D; }
    void Print(TMessage& Message);
    std::string FHeadSkinName = DefaultHeadSkin;
    TSkinItem* FHeadSkin = nullptr;
    int FHeaderHeight = -1;
    bool FShowSortMark = false, FOwnerDrawHeader = true, FAllowColumnResize = true;
    HWND FHeader = nullptr;
    WNDPROC FHeaderPrevProc = nullptr;
    int FHotColumn = -1, FPressedColumn = -1;
    std::unique_ptr<TNCScrollBar> FScrollBar;
    bool FRedraw = true;
    TFSListItem* FCurrentRow = nullptr;
    TSortType FSavedSortType = stNone;
    // What a re-created window gets back: the rows are the collection's, but the owner's row
    // count, the selection, the focus and the top row live in the window.
    struct TSavedWindowState {
        int OwnerCount = -1;
        std::vector<int> Selected;
        int Focused = -1, Top = -1;
    };
    std::unique_ptr<TSavedWindowState> FSaved;
    bool FFreeing = false;
    void SaveWindowState();
    void RestoreWindowState();
    bool FOwnerData = false;
    std::unique_ptr<TFSListItem> FTransientRow; // the row refilled for each OnData request
    int FInsertMark = -1;
    TPoint FScrollStep;
    bool FScrollTimer = false;
    void StopAutoScroll();
    int FDragIndex = -1, FDropIndex = -1;
    TCursor FKeptDragCursor = crDrag; // the drag cursor while an auto-scroll arrow stands in
    bool FZoneCursor = false;
    void DragMessage(TMessage& Message);
    void SetDropTarget(int Index);
    // The edit in progress.
    void BeginEditNotify(int Index);
    bool LabelEditNotify(TMessage& Message);
    static LRESULT EditorProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void ReleaseEditor();
    TFSListItem* FEditRow = nullptr;
    int FEditIndex = -1, FEditColumn = 0;
    std::string FEditText;
    HWND FEditor = nullptr;
    bool FOwnEditor = false;
    WNDPROC FEditorPrevProc = nullptr;
};

class TFSListView : public TFSCustomListView {
    VC_CLASS(TFSListView, TFSCustomListView)
public:
    using TFSCustomListView::TFSCustomListView;
};
