#pragma once
// The tree-list view: a report list whose first column is a tree. The rows live in nested
// collections; the window only knows the visible rows (the expanded part, flattened depth
// first) and the view draws the tree column (lines, buttons, check boxes, icons, caption)
// after each row is painted.
#include <memory>

#include "controls/FSListView.h"

class TFSTreeListItem;
class TFSTreeListItems;

class TFSTreeListItems : public TFSListItems {
    VC_CLASS(TFSTreeListItems, TFSListItems)
public:
    explicit TFSTreeListItems(TFSCustomListView* View = nullptr, TFSTreeListItem* Parent = nullptr);

    // Visible rows under the collection (children, and theirs while expanded).
    int GetCount() const override;
    void CountChanged() override;
    // The row at a visible position of the depth-first walk over expanded rows.
    TFSListItem* GetItem(int Index) const override;
    void SetItem(int Index, TFSListItem* Value) override;

    // The direct children.
    int ChildCount() const { return static_cast<int>(FList.size()); }
    TFSTreeListItem* Items(int Index) const;
    TFSTreeListItem* Add();
    TFSTreeListItem* AddItem(TFSTreeListItem* Item, int Index = -1);
    // All rows under the collection, expanded or not, and the row at a position of that walk.
    int GetTotalCount() const;
    TFSTreeListItem* GetTotalItem(int Index) const;
    TFSTreeListItem* Parent() const { return FParent; }
    int Level() const;
    TFSTreeListItems* Root();
    // The visible index of Row under this collection, -1 when it is hidden or not here.
    int VisibleIndexOf(const TFSTreeListItem* Row) const;

private:
    TFSListItem* Walk(int& Index) const;
    TFSTreeListItem* WalkAll(int& Index) const;
    TFSTreeListItem* FParent;
};

class TFSTreeListItem : public TFSListItem {
    VC_CLASS(TFSTreeListItem, TFSListItem)
public:
    explicit TFSTreeListItem(TFSListItems* Owner = nullptr);
    ~TFSTreeListItem() override;
    void Assign(TPersistent* Source) override;
    int GetStateIndex(int Kind = 2) const override;
    int GetIndex() const override;
    TRect DisplayRect(int Code) const override;

    TFSTreeListItems* Items() const { return FItems.get(); }
    bool HasChildren() const { return FItems->ChildCount() > 0; }
    int Level() const;
    TFSTreeListItem* Parent() const;
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    // 0 the only top-level row, 1 a row with a following sibling, 2 the first of several
    // top-level rows, 3 the last of its siblings; set when the row is found by visible index.
    int PositionKind() const { return FPositionKind; }

private:
    friend class TFSTreeListItems;
    friend class TFSCustomTreeListView;
    std::unique_ptr<TFSTreeListItems> FItems;
    mutable int FPositionKind = 0;
    bool FExpanded = false;
};

// The rectangles of one row's tree cell, in client coordinates.
struct TTreeCellLayout {
    TRect Bounds, Button, Check, Icon, Label;
};

class TFSCustomTreeListView : public TFSCustomListView {
    VC_CLASS(TFSCustomTreeListView, TFSCustomListView)
public:
    explicit TFSCustomTreeListView(TComponent* AOwner);
    ~TFSCustomTreeListView() override;

    TFSTreeListItems* Items() const { return static_cast<TFSTreeListItems*>(TFSCustomListView::Items()); }
    TFSListItem* CreateListItem() override;
    std::unique_ptr<TFSListItems> CreateListItems() override;

    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value);
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    bool DblClickExpand() const { return FDblClickExpand; }
    void SetDblClickExpand(bool Value) { FDblClickExpand = Value; }
    bool CheckBoxAtFirst() const { return FCheckBoxAtFirst; }
    void SetCheckBoxAtFirst(bool Value);
    int CheckBoxSpacing() const { return FCheckBoxSpacing; }
    void SetCheckBoxSpacing(int Value);

    TTreeCellLayout CellLayout(TFSTreeListItem* Row);
    bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override;
    bool CustomDrawItem(TFSListItem* Item, TCustomDrawState State, TCustomDrawStage Stage) override;
    void GetDispInfo(TFSListItem* Item, LVITEM& It) override;
    bool CanEdit(TFSListItem* Item) override;
    LRESULT EditorMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    // Collapsing or expanding a row changes the visible indexes: the selection and focus follow
    // their rows, and a hidden row's go to the row that hid it.
    void ChangeExpansion(TFSTreeListItem* Row, bool Expand);

protected:
    void CreateWnd() override;
    bool HandleClick(TMessage& Message) override;

private:
    void DrawTreeCell(TFSTreeListItem* Row, bool Selected);
    bool FShowLines = true, FShowButtons = true, FShowRoot = true;
    int FIndent = 19;
    TColor FLineColor = static_cast<TColor>(0x919191);
    TColor FSignColor = static_cast<TColor>(0x724229);
    std::unique_ptr<TCustomImageList> FOwnImages;
    bool FDblClickExpand = false, FCheckBoxAtFirst = false;
    int FCheckBoxSpacing = 4;
};

class TFSTreeListView : public TFSCustomTreeListView {
    VC_CLASS(TFSTreeListView, TFSCustomTreeListView)
public:
    using TFSCustomTreeListView::TFSCustomTreeListView;
};
