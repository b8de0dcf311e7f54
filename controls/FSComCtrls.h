#pragma once
// Rows and columns of the skinned list views, apart from any window: the row (TFSListItem)
// with its sub-items, the row collection, the report columns and the "ItemData" row stream.
// Rows always live in the collection's own list; the view's window only knows the count and
// asks for each visible row when it paints it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Collection.h"
#include "rtl/StringList.h"
#include "rtl/Types.h"
#include "vcl/Controls.h"

class TFSCustomListView;
class TFSListItem;
class TFSListItems;
class TStream;

enum TFSColumnSortStyle { smsNone, smsAsc, smsDesc };
VC_DECLARE_ENUM(TFSColumnSortStyle)

// The images a row carries; numbered as the native item's image slots are.
enum class TItemImage { Image = 0, Overlay = 1, State = 2, List = 3 };

// Texts of columns 1 and up, with one image index per text kept parallel.
class TSubItems : public TStringList {
    VC_CLASS(TSubItems, TStringList)
public:
    explicit TSubItems(TFSListItem* Owner = nullptr) : FOwner(Owner) {}
    void Put(int32_t Index, const std::string& S) override;
    int32_t Add(const std::string& S) override;
    int32_t AddObject(const std::string& S, TObject* AObject) override;
    void Insert(int32_t Index, const std::string& S) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    int ImageIndex(int Index) const;
    void SetImageIndex(int Index, int Value);
    TFSListItem* Owner() const { return FOwner; }

protected:
    void SetUpdateState(bool Updating) override;

private:
    friend class TFSListItem;
    void Refresh();
    TFSListItem* FOwner;
    std::vector<int> FImages;
};

class TFSListItem : public TPersistent {
    VC_CLASS(TFSListItem, TPersistent)
public:
    explicit TFSListItem(TFSListItems* Owner = nullptr);
    ~TFSListItem() override;
    void Assign(TPersistent* Source) override;

    // The state image; Kind is always the state kind (2). Tree rows answer their own.
    virtual int GetStateIndex(int Kind = 2) const;
    virtual int GetIndex() const;
    // Rectangle of the row for LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS; empty
    // without a view.
    virtual TRect DisplayRect(int Code) const;

    // Frees the row (through its collection) unless it is already going.
    void Delete();
    void MakeVisible(bool PartialOK);
    void Update();
    // Starts editing a column in place; true when an editor window answered.
    bool EditSubItem(int Column, const std::string& Text = {});

    TFSListItems* Owner() const { return FOwner; }
    TFSCustomListView* ListView() const;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    TSubItems* SubItems() { return FSubItems.get(); }
    const TSubItems* SubItems() const { return FSubItems.get(); }
    intptr_t Data() const { return FData; }
    void SetData(intptr_t Value);
    int ImageIndex() const { return FImageIndex.load(std::memory_order_relaxed); }
    void SetImageIndex(int Value) { SetImage(TItemImage::Image, Value); }
    int ListImageIndex() const { return FListImageIndex; }
    int OverlayIndex() const { return FOverlayIndex; }
    int StateIndex() const { return FStateIndex; }
    void SetImage(TItemImage Kind, int Value);
    // May be called from another thread: replaces the image only; the next paint shows it.
    void SetImageIndexAtomic(int Value);
    // While the window asks for the row: no redraw is asked for.
    void SetListImageIndexQuiet(int Value) { FListImageIndex = Value; }
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    int GroupID() const { return FGroupID; }
    void SetGroupID(int Value);
    bool HasCheckBox() const { return FHasCheckBox; }
    void SetHasCheckBox(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    int ItemTag() const { return FItemTag; }
    void SetItemTag(int Value) { FItemTag = Value; }
    int SubItemImages(int Index) const { return FSubItems->ImageIndex(Index); }
    void SetSubItemImages(int Index, int Value) { FSubItems->SetImageIndex(Index, Value); }
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const;
    void SetFocused(bool Value);
    // One native state bit by number: 0 cut, 1 drop highlight, 2 focused, 3 selected, 4 activating.
    bool GetState(int N) const;
    void SetState(int N, bool On);
    bool Deleting() const { return FDeleting; }
    // Rows are equal for the stream when caption and data are.
    bool SameAs(const TFSListItem& Other) const { return FCaption == Other.FCaption && FData == Other.FData; }

protected:
    friend class TFSListItems;
    friend class TFSCustomListView;
    friend class TSubItems;
    mutable int FIndexCache = 0;

private:
    TFSListItems* FOwner;
    std::unique_ptr<TSubItems> FSubItems;
    intptr_t FData = 0;
    std::atomic<int> FImageIndex{-1};
    int FListImageIndex = -1;
    int FOverlayIndex = -1;
    int FStateIndex = -1;
    int FIndent = 0;
    std::string FCaption;
    bool FDeleting = false;
    bool FDeletionReported = false;
    bool FChecked = false;
    int FGroupID = 0;
    bool FHasCheckBox = true;
    int FItemTag = 0;
};

// Whether the rows taken out of the collection are freed by it.
enum class TOwnsRows { No, Yes };

class TFSListItems : public TPersistent {
    VC_CLASS(TFSListItems, TPersistent)
public:
    // The stream readers refuse more rows or deeper data than this.
    static constexpr int MaxStreamRows = 1'000'000;

    explicit TFSListItems(TFSCustomListView* View = nullptr, TOwnsRows Owns = TOwnsRows::Yes);
    ~TFSListItems() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    virtual int GetCount() const;
    virtual void CountChanged();
    virtual TFSListItem* GetItem(int Index) const;
    virtual void SetItem(int Index, TFSListItem* Value);
    int Count() const { return GetCount(); }
    TFSListItem* operator[](int Index) const { return GetItem(Index); }
    int IndexOf(const TFSListItem* Item) const;

    TFSListItem* AddItem(TFSListItem* Item, int Index = -1);
    TFSListItem* Add() { return AddItem(nullptr, -1); }
    int Append(TFSListItem* Item);
    TFSListItem* Remove(TFSListItem* Item);
    void Delete(int Index);
    virtual void Clear();
    void Move(int From, int To);
    void MoveSelected(int To);
    void BeginUpdate();
    void EndUpdate();
    // An update that only switches the view's redrawing off and back on.
    void BeginRedrawUpdate();
    void EndRedrawUpdate();
    int UpdateCount() const { return FUpdateCount; }
    bool Reconstructing() const { return FReconstructing; }
    bool Moving() const { return FMoving; }
    TFSCustomListView* Owner() const { return FView; }
    bool OwnsRows() const { return FOwnsRows; }

    // The "ItemData" stream (version 1). Reading raises EReadError on damaged data and then
    // leaves the collection empty.
    void WriteItemData(TStream& Stream) const;
    void ReadItemData(TStream& Stream);
    // The older 8-bit "Data" stream, read only.
    void ReadOldData(TStream& Stream);

    struct TEnumerator {
        const TFSListItems* Items;
        int Position = -1;
        bool MoveNext() {
            if (Position >= Items->Count() - 1) return false;
            ++Position;
            return true;
        }
        TFSListItem* Current() const { return Items->GetItem(Position); }
    };
    TEnumerator GetEnumerator() const { return {this}; }
    // Range-for over the rows (by index).
    struct TIterator {
        const TFSListItems* Items;
        int Index;
        TFSListItem* operator*() const { return Items->GetItem(Index); }
        TIterator& operator++() {
            ++Index;
            return *this;
        }
        bool operator!=(const TIterator& O) const { return Index != O.Index; }
    };
    TIterator begin() const { return {this, 0}; }
    TIterator end() const { return {this, Count()}; }

protected:
    friend class TFSListItem;
    friend class TFSCustomListView;
    friend class TSubItems;
    friend class TFSTreeListItem;
    // Takes the row out of the own list without freeing it; false when it was not there.
    bool Detach(TFSListItem* Item);
    virtual void SetUpdateState(bool Updating);
    void ReadItemDataProc(TStream* Stream) { ReadItemData(*Stream); }
    void WriteItemDataProc(TStream* Stream) { WriteItemData(*Stream); }
    void ReadOldDataProc(TStream* Stream) { ReadOldData(*Stream); }
    std::vector<TFSListItem*> FList; // the own list
    bool FOwnsRows;
    TFSCustomListView* FView;
    int FUpdateCount = 0;
    bool FReconstructing = false;
    bool FMoving = false;
    // The own list holds the rows: always, except for an owner-data view before its first row.
    bool FOwnList = true;

private:
    void ReadRows(TStream& Stream, bool Wide);
    void ClearRows();
};

class TFSListColumn : public TCollectionItem {
    VC_CLASS(TFSListColumn, TCollectionItem)
public:
    explicit TFSListColumn(TCollection* Collection);
    ~TFSListColumn() override;
    void Assign(TPersistent* Source) override;
    std::string DisplayName() const override;
    void SetIndex(int32_t Value) override;
    void DefineProperties(TFiler* Filer) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    int Width() const;
    void SetWidth(int Value);
    TFSColumnSortStyle SortMark() const { return FSortMark; }
    void SetSortMark(TFSColumnSortStyle Value);
    void CycleSortMark();
    int OrderTag() const { return FOrderTag; }
    TFSCustomListView* ListView() const;

private:
    friend class TFSListColumns;
    friend class TFSListItems;
    friend class TFSCustomListView;
    bool WidthStored() const { return !FAutoSize && FWidth >= 0; }
    void ReadWidthType(TReader* Reader);
    void WriteWidthType(TWriter* Writer);
    void ChangeStep();
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = false;
    std::string FCaption;
    int FImageIndex = -1;
    int FMaxWidth = 0;
    int FMinWidth = 0;
    int FTag = 0;
    mutable int FWidth = 50;
    TFSColumnSortStyle FSortMark = smsNone;
    int FOrderTag = 0;
    int FSavedWidth = 0; // a negative width kept while the rows are updated
};

class TFSListColumns : public TCollection {
    VC_CLASS(TFSListColumns, TCollection)
public:
    explicit TFSListColumns(TFSCustomListView* View = nullptr);
    TFSListColumn* Add();
    TFSListColumn* Items(int Index) const { return static_cast<TFSListColumn*>(TCollection::Items(Index)); }
    TFSCustomListView* Owner() const { return FView; }
    TPersistent* GetOwner() override;
    void ClearSortMarksExcept(TFSListColumn* Column);
    // The column whose native order tag is Tag, or null.
    TFSListColumn* ByOrderTag(int Tag) const;
    // Shares the client width among the AutoSize columns.
    void DistributeWidth(int ClientWidth);

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
    TFSCustomListView* FView;
    bool FAdding = false; // a column is being made: it is applied once made
};
