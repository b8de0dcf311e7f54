#pragma once
// The combo boxes of the framework over the "COMBOBOX" window: TCustomCombo (items, index,
// drop-down, the edit child's keys routed to the control's key events), TCustomComboBox (style,
// sorting, owner drawing, type-ahead) and TComboBox, which publishes it.
#include <string>

#include "vcl/Edits.h"
#include "vcl/ListControls.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
VC_DECLARE_ENUM(TComboBoxStyle)

class TCustomCombo;

// The items of a combo box: a string past the end reads as empty, clearing them leaves the
// typed text alone, and an update keeps the chosen item.
class TCustomComboBoxStrings : public TWindowItems {
public:
    explicit TCustomComboBoxStrings(TCustomCombo* Combo);
    std::string Get(int32_t Index) const override;
    void Clear() override;

protected:
    void SetUpdateState(bool Updating) override;

private:
    TCustomCombo* FCombo;
    int FSavedIndex = -1;
};

class TCustomCombo : public TCustomListControl {
    VC_CLASS(TCustomCombo, TCustomListControl)
public:
    explicit TCustomCombo(TComponent* AOwner);
    ~TCustomCombo() override;

    TStrings* Items() { return &FItems; }
    TStrings* GetItems() const { return const_cast<TCustomComboBoxStrings*>(&FItems); }
    void SetItems(TStrings* v) { FItems.Assign(v); }
    int GetCount() override { return FItems.Count(); }
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    // The index for the published property (a window is read, never made).
    int GetItemIndex() const { return const_cast<TCustomCombo*>(this)->ItemIndex(); }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    bool DroppedDown();
    void SetDroppedDown(bool Value);
    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    std::string GetText() const override;
    // The extended keyboard interface: Down opens the list and F4 does not.
    bool ExtendedUI() const { return FExtendedUI; }
    void SetExtendedUI(bool Value);
    HWND EditHandle() const { return FEditHandle; }
    HWND ListHandle() const { return FListHandle; }

    void AddItem(const std::string& Item, TObject* AObject) override { FItems.AddObject(Item, AObject); }
    void Clear() override;
    void ClearSelection() override { SetItemIndex(-1); }
    void CopySelection(TCustomListControl* Destination) override;
    void DeleteSelected() override;
    void SelectAll() override;

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // Sizes the combo's window so the list that drops shows DropDownCount rows at most.
    virtual void AdjustDropDown();
    // A message to the edit child; true when the control answered it (Result is the answer).
    virtual bool EditMessage(TMessage& Message);
    bool FormTakesFocus();
    // The edit child's own handling, below the control's hook.
    LRESULT CallEditDefault(UINT Msg, WPARAM WParam, LPARAM LParam);
    TCustomComboBoxStrings FItems{this};
    int FItemHeight = 16;

private:
    friend LRESULT ComboEditHook(HWND, UINT, WPARAM, LPARAM);
    int FDropDownCount = 8;
    int FMaxLength = 0;
    bool FExtendedUI = false;
    bool FFocusChanged = false, FIsFocused = false; // between a drop-down and its handler
    int FItemIndex = -1;                            // kept while there is no window
    HWND FEditHandle = nullptr, FListHandle = nullptr;
    WNDPROC FEditOldProc = nullptr;
};

class TCustomComboBox : public TCustomCombo {
    VC_CLASS(TCustomComboBox, TCustomCombo)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    TComboBoxStyle Style() const { return FStyle; }
    virtual void SetStyle(TComboBoxStyle Value);
    bool Sorted() const { return FItems.Sorted; }
    void SetSorted(bool Value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool AutoComplete = true;
    bool AutoDropDown = false;
    unsigned AutoCompleteDelay = 500;
    TCanvas* Canvas() { return &FCanvas; }

    void WndProc(TMessage& Message) override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(char32_t& Key) override;
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);

private:
    TComboBoxStyle FStyle = csDropDown;
    TEditCharCase FCharCase = ecNormal;
    TControlCanvas FCanvas{this};
    std::string FFilter;
    DWORD FLastKeyTime = 0;
};

class TComboBox : public TCustomComboBox {
    VC_CLASS(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};
