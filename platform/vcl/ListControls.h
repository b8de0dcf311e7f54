#pragma once
// List controls: the abstract list control and its multi-select form, the list box over the
// "LISTBOX" window, and the item strings that live in a list or combo window (kept aside while
// the window does not exist).
#include <functional>
#include <memory>
#include <string>

#include "rtl/StringList.h"
#include "vcl/CustomControl.h"
#include "vcl/WinControl.h"

enum TOwnerDrawStateFlag {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
TOwnerDrawState OwnerDrawStateOf(UINT ItemState);

class TWinControl;
using TDrawItemEvent = TEvent<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, int Index, int& Height)>;
// An owner-drawn item of a list or combo control: the canvas on the item's context with the
// control's font and brush (highlight colours when selected), Draw, then the focus rectangle.
void DrawOwnerDrawnItem(TWinControl* Control, TCanvas& Canvas, const DRAWITEMSTRUCT& Item,
                        const std::function<void(int, const TRect&, TOwnerDrawState)>& Draw);

// The messages a window of items answers to (the list box's or the combo box's).
struct TItemMessages {
    UINT Add, Insert, Delete, Reset, Count, GetText, GetTextLen, GetData, SetData, FindExact;
};
extern const TItemMessages ListBoxItemMessages;
extern const TItemMessages ComboBoxItemMessages;

// Strings kept in a control's window; objects ride as item data. Without a window they wait in
// a list of their own and move into the window when it is made (Restore) and back (Save).
class TWindowItems : public TStrings {
public:
    TWindowItems(TWinControl* Control, const TItemMessages& Messages) : FControl(Control), FMsg(Messages) {}
    int32_t Count() const override;
    std::string Get(int32_t Index) const override;
    TObject* GetObject(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;
    int32_t Add(const std::string& S) override;
    void Insert(int32_t Index, const std::string& S) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    int32_t IndexOf(std::string_view S) const override;
    void Save();    // window to the list aside (before the window goes)
    void Restore(); // list aside to the window (after it is made)
    bool Sorted = false;

private:
    HWND Wnd() const;
    TWinControl* FControl;
    const TItemMessages& FMsg;
    TStringList FSaved;
};

class TCustomListControl : public TWinControl {
    VC_CLASS(TCustomListControl, TWinControl)
public:
    using TWinControl::TWinControl;
    virtual int GetCount() = 0;
    virtual int ItemIndex() = 0;
    virtual void SetItemIndex(int Value) = 0;
    virtual void AddItem(const std::string& Item, TObject* AObject) = 0;
    virtual void Clear() = 0;
    virtual void ClearSelection() = 0;
    virtual void CopySelection(TCustomListControl* Destination) = 0;
    virtual void DeleteSelected() = 0;
    virtual void MoveSelection(TCustomListControl* Destination);
    virtual void SelectAll() = 0;
};

class TCustomMultiSelectListControl : public TCustomListControl {
    VC_CLASS(TCustomMultiSelectListControl, TCustomListControl)
public:
    using TCustomListControl::TCustomListControl;
    bool MultiSelect() const { return FMultiSelect; }
    virtual void SetMultiSelect(bool Value) = 0;
    virtual int SelCount() = 0;

protected:
    bool FMultiSelect = false;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
VC_DECLARE_ENUM(TListBoxStyle)
using TLBGetDataEvent = TEvent<void(TWinControl* Control, int Index, std::string& Data)>;

class TCustomListBox : public TCustomMultiSelectListControl {
    VC_CLASS(TCustomListBox, TCustomMultiSelectListControl)
public:
    explicit TCustomListBox(TComponent* AOwner);

    TStrings* Items() { return &FItems; }
    TStrings* GetItems() const { return const_cast<TWindowItems*>(&FItems); }
    void SetItems(TStrings* v) { FItems.Assign(v); }
    int GetCount() override;
    // Item count of a virtual list box.
    void SetCount(int Value);
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    // The index for the published property (a window is read, never made).
    int GetItemIndex() const { return const_cast<TCustomListBox*>(this)->ItemIndex(); }
    bool Selected(int Index);
    void SetSelected(int Index, bool Value);
    int TopIndex();
    void SetTopIndex(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int ItemAtPos(const TPoint& Pos, bool Existing);
    TRect ItemRect(int Index);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool Sorted() const { return FItems.Sorted; }
    void SetSorted(bool Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    void SetMultiSelect(bool Value) override;
    int SelCount() override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool IntegralHeight = false;
    TCanvas* Canvas() { return &FCanvas; }

    void AddItem(const std::string& Item, TObject* AObject) override;
    void Clear() override;
    void ClearSelection() override;
    void CopySelection(TCustomListControl* Destination) override;
    void DeleteSelected() override;
    void SelectAll() override;

    void WndProc(TMessage& Message) override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TLBGetDataEvent OnData;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    std::string ItemTextForDraw(int Index);

private:
    TWindowItems FItems{this, ListBoxItemMessages};
    TControlCanvas FCanvas{this};
    TListBoxStyle FStyle = lbStandard;
    bool FExtendedSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    int FItemHeight = 16;
    int FItemIndex = -1; // kept while there is no window
    int FCount = 0;      // virtual styles
};

class TListBox : public TCustomListBox {
    VC_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};
