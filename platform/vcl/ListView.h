#pragma once
// The framework's list view over the system list view (header and all): columns, rows with
// sub-items (kept here and shown by the system control) or owner data asked for through OnData,
// the change events with their vetoes, label editing, column clicks (the sort is the owner's)
// and custom drawing through the control's canvas.
#include <memory>
#include <vector>

#include "rtl/Collection.h"
#include "rtl/StringList.h"
#include "vcl/CommCtrl.h"
#include "vcl/CustomDraw.h"
#include "vcl/ListControls.h"
#include "vcl/WinControl.h"

class TCustomImageList;
class TCustomListView;
class TListItems;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
VC_DECLARE_ENUM(TViewStyle)
enum TItemChange { ctText, ctImage, ctState };
VC_DECLARE_ENUM(TItemChange)
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
VC_DECLARE_ENUM(TCustomDrawStage)

class TListColumn : public TCollectionItem {
    VC_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* Collection);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    int Width() const;
    void SetWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    std::string DisplayName() const override { return FCaption; }

private:
    friend class TCustomListView;
    TCustomListView* View() const;
    std::string FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    int FImageIndex = -1;
};

class TListColumns : public TCollection {
    VC_CLASS(TListColumns, TCollection)
public:
    explicit TListColumns(TCustomListView* View = nullptr);
    TListColumn* Add();
    TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
    TCustomListView* View() const { return FView; }
    TPersistent* GetOwner() override;

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TCustomListView* FView;
    bool FAdding = false; // a column is being made: it is shown once made
};

class TListItem : public TPersistent {
    VC_CLASS(TListItem, TPersistent)
public:
    explicit TListItem(TListItems* Owner = nullptr);
    ~TListItem() override;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    TStrings* SubItems() { return FSubItems.get(); }
    void* Data = nullptr;
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    bool Checked() const;
    void SetChecked(bool v);
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const;
    void SetFocused(bool v);
    int Index() const;
    TListItems* Owner() const { return FOwner; }
    TRect DisplayRect(int Code) const;
    void MakeVisible(bool PartialOK);
    bool EditCaption();
    void Delete();

private:
    friend class TListItems;
    friend class TCustomListView;
    void SubItemsChanged(TObject* Sender);
    bool State(UINT Bit) const;
    void SetState(UINT Bit, bool On);
    TListItems* FOwner;
    std::string FCaption;
    std::unique_ptr<TStringList> FSubItems;
    int FImageIndex = -1;
    bool FChecked = false;
    int FIndex = -1;             // owner data: the row this object stands for
    mutable int FIndexHint = -1; // where the row stood when last looked for
};

class TListItems : public TPersistent {
    VC_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TCustomListView* View = nullptr) : FView(View) {}
    ~TListItems() override;
    // The row count; with owner data it is set, not made by adding rows.
    int Count() const;
    void SetCount(int v);
    TListItem* Add();
    TListItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    // With owner data, the row object refilled by OnData for that index.
    TListItem* Item(int Index);
    TListItem* operator[](int Index) { return Item(Index); }
    int IndexOf(const TListItem* Item) const;
    void BeginUpdate();
    void EndUpdate();
    TCustomListView* Owner() const { return FView; }

private:
    friend class TCustomListView;
    friend class TListItem;
    void InsertNative(int Index);
    TCustomListView* FView;
    std::vector<std::unique_ptr<TListItem>> FItems;
    int FOwnerCount = 0;
    int FUpdateCount = 0;
};

using TLVChangeEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent =
    TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, TListColumn* Column)>;
using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVEditingEvent = TEvent<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TEvent<void(TObject* Sender, TListItem* Item, std::string& S)>;
using TLVDeletedEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVOwnerDataEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVOwnerDataHintEvent = TEvent<void(TObject* Sender, int StartIndex, int EndIndex)>;
using TLVCustomDrawEvent = TEvent<void(TCustomListView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TLVCustomDrawItemEvent =
    TEvent<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = TEvent<void(TCustomListView* Sender, TListItem* Item, int SubItem,
                                              TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawEvent =
    TEvent<void(TCustomListView* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVCompareEvent =
    TEvent<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;

class TCustomListView : public TCustomMultiSelectListControl {
    VC_CLASS(TCustomListView, TCustomMultiSelectListControl)
public:
    explicit TCustomListView(TComponent* AOwner);
    ~TCustomListView() override;

    TListColumns* Columns() { return FColumns.get(); }
    TListColumns* GetColumns() const { return FColumns.get(); }
    TListItems* Items() const { return FItems.get(); }
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle v);
    void SetMultiSelect(bool v) override;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool v);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool v);
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool v);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool v);
    bool OwnerData() const { return FOwnerData; }
    void SetOwnerData(bool v);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool v);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* v);
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* v);
    TCustomImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* v);
    TCanvas* Canvas() { return &FCanvas; }

    TListItem* Selected();
    TListItem* ItemFocused();
    // The list control's operations: rows by index, the caption as the text.
    int GetCount() override { return FItems->Count(); }
    int SelCount() override;
    int ItemIndex() override;
    void SetItemIndex(int v) override;
    void AddItem(const std::string& Item, TObject* AObject) override;
    void Clear() override;
    void ClearSelection() override;
    void CopySelection(TCustomListControl* Destination) override;
    void DeleteSelected() override;
    void SelectAll() override;
    TListItem* GetItemAt(int X, int Y);
    TListItem* TopItem();
    bool IsEditing();
    // Sorts the rows with OnCompare (captions when unassigned).
    bool AlphaSort();
    HWND HeaderHandle();

    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TLVChangeEvent OnChange;
    TLVChangingEvent OnChanging;
    TLVColumnClickEvent OnColumnClick;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVDeletedEvent OnDeletion, OnInsert;
    TLVOwnerDataEvent OnData;
    TLVOwnerDataHintEvent OnDataHint;
    TLVCustomDrawEvent OnCustomDraw;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TLVCompareEvent OnCompare;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual bool CanChange(TListItem* Item, UINT Changed);
    virtual void Change(TListItem* Item, UINT Changed);
    virtual bool CanEdit(TListItem* Item);
    virtual void ColClick(TListColumn* Column);
    LRESULT CustomDraw(NMLVCUSTOMDRAW& CD);

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    friend class TListColumns;
    TListItem* ItemOfRow(int Index, LPARAM Param);
    void UpdateColumns();
    void UpdateExStyles();
    void SendImages();
    void SetImageList(TCustomImageList*& Field, TCustomImageList* v, int Which);
    void RecreateKeepingRows();
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    std::unique_ptr<TListItem> FTempItem; // the owner-data row
    TViewStyle FViewStyle = vsIcon;
    bool FReadOnly = false, FRowSelect = false, FCheckboxes = false, FGridLines = false, FHotTrack = false,
         FOwnerData = false, FOwnerDraw = false, FShowColumnHeaders = true, FHideSelection = true,
         FColumnClick = true;
    TBorderStyle FBorderStyle = bsSingle;
    TCustomImageList* FLargeImages = nullptr;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    std::vector<int> FSavedSelection;
    bool FRecreating = false; // the window goes and comes back: its rows are not deleted
    TCanvas FCanvas;
    std::string FDispText;
};

class TListView : public TCustomListView {
    VC_CLASS(TListView, TCustomListView)
public:
    using TCustomListView::TCustomListView;
};
