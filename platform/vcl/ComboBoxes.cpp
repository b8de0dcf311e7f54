// The combo boxes of the framework over the "COMBOBOX" window.
#include "vcl/ComboBoxes.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Forms.h"
#include "vcl/StdWindows.h"

VC_DEFINE_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
               "csOwnerDrawVariable")

namespace {
const char* const EditControlProp = "vc.combo.control";
}

// The edit child's messages pass the control first (its key events and type-ahead).
LRESULT ComboEditHook(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* c = static_cast<TCustomCombo*>(GetProp(Wnd, EditControlProp));
    if (!c) return DefWindowProc(Wnd, Msg, WParam, LParam);
    WNDPROC old = c->FEditOldProc;
    TMessage m{Msg, WParam, LParam, 0};
    bool answered = false;
    try {
        answered = c->EditMessage(m);
    } catch (...) {
        HandleControlException(c);
        return 0;
    }
    if (answered) return m.Result;
    return CallWindowProc(old, Wnd, m.Msg, m.WParam, m.LParam);
}

// ---- Items -------------------------------------------------------------------------------------

TCustomComboBoxStrings::TCustomComboBoxStrings(TCustomCombo* Combo)
    : TWindowItems(Combo, ComboBoxItemMessages), FCombo(Combo) {}

std::string TCustomComboBoxStrings::Get(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return {};
    return TWindowItems::Get(Index);
}

void TCustomComboBoxStrings::Clear() {
    if (!FCombo->HandleAllocated()) return TWindowItems::Clear();
    // The window empties its edit with its list: what the user typed is put back.
    const std::string text = FCombo->GetText();
    TWindowItems::Clear();
    SetWindowText(FCombo->Handle(), text.c_str());
    FCombo->Repaint();
}

void TCustomComboBoxStrings::SetUpdateState(bool Updating) {
    if (!FCombo->HandleAllocated()) return;
    if (Updating) {
        FSavedIndex = FCombo->ItemIndex();
        SendMessage(FCombo->Handle(), WM_SETREDRAW, FALSE, 0);
        return;
    }
    SendMessage(FCombo->Handle(), WM_SETREDRAW, TRUE, 0);
    // An index the new items do not have would only empty the text.
    if (FSavedIndex >= 0 && FSavedIndex < Count()) FCombo->SetItemIndex(FSavedIndex);
    FCombo->Refresh();
}

// ---- TCustomCombo -------------------------------------------------------------------------------

VC_PUBLISH(TCustomCombo) {}

TCustomCombo::TCustomCombo(TComponent* AOwner) : TCustomListControl(AOwner) {
    ControlStyle = {csCaptureMouse, csSetCaption, csOpaque, csDoubleClicks, csFixedHeight, csReflector};
    FWidth = 145;
    FHeight = 25;
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomCombo::~TCustomCombo() {
    // The edit gets its own procedure back, so it still frees what it holds when the window goes.
    if (FEditHandle && IsWindow(FEditHandle)) {
        SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditOldProc));
        RemoveProp(FEditHandle, EditControlProp);
    }
}

void TCustomCombo::CreateWnd() {
    TCustomListControl::CreateWnd();
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    SendMessage(FHandle, CB_SETEXTENDEDUI, FExtendedUI ? TRUE : FALSE, 0);
    COMBOBOXINFO info{};
    SendMessage(FHandle, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    FListHandle = info.hwndList;
    FEditHandle = info.hwndItem != FHandle ? info.hwndItem : nullptr;
    if (FEditHandle) {
        SetProp(FEditHandle, EditControlProp, this);
        FEditOldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditHook)));
    }
    FItems.Restore();
    if (FItemIndex >= 0) SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TCustomCombo::DestroyWnd() {
    FItemIndex = ItemIndex();
    FText = GetText();
    FItems.Save();
    if (FEditHandle) {
        SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditOldProc));
        RemoveProp(FEditHandle, EditControlProp);
    }
    FEditHandle = FListHandle = nullptr;
    TCustomListControl::DestroyWnd();
}

std::string TCustomCombo::GetText() const {
    if (!FHandle) return FText;
    int n = GetWindowTextLength(FHandle);
    std::string t(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    int got = GetWindowText(FHandle, t.data(), n + 1);
    t.resize(static_cast<size_t>(std::max(0, got)));
    return t;
}

int TCustomCombo::ItemIndex() {
    if (!HandleAllocated()) return FItemIndex;
    return static_cast<int>(SendMessage(FHandle, CB_GETCURSEL, 0, 0));
}
void TCustomCombo::SetItemIndex(int Value) {
    if (!HandleAllocated()) {
        FItemIndex = Value;
        return;
    }
    if (ItemIndex() != Value) SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}
void TCustomCombo::SetDropDownCount(int Value) {
    FDropDownCount = Value;
}
void TCustomCombo::SetExtendedUI(bool Value) {
    FExtendedUI = Value;
    if (HandleAllocated()) SendMessage(FHandle, CB_SETEXTENDEDUI, Value ? TRUE : FALSE, 0);
}
void TCustomCombo::AdjustDropDown() {
    if (!HandleAllocated()) return;
    // The list's room is what the window is asked to be beyond the field.
    int rows = std::max(std::min(FDropDownCount, FItems.Count()), 1);
    int ih = static_cast<int>(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
    if (ih <= 0) ih = FItemHeight;
    RECT wr{};
    GetWindowRect(FHandle, &wr); // the field's height as the window has it
    SetWindowPos(FHandle, nullptr, 0, 0, Width(), ih * rows + (wr.Bottom - wr.Top) + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}
void TCustomCombo::SetMaxLength(int Value) {
    FMaxLength = std::max(0, Value);
    if (HandleAllocated()) SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}
void TCustomCombo::SetItemHeight(int Value) {
    if (Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    if (HandleAllocated()) RecreateWnd();
}
bool TCustomCombo::DroppedDown() {
    return HandleAllocated() && SendMessage(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}
void TCustomCombo::SetDroppedDown(bool Value) {
    SendMessage(Handle(), CB_SHOWDROPDOWN, Value ? TRUE : FALSE, 0);
}
int TCustomCombo::SelStart() {
    DWORD s = 0, e = 0;
    SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(s);
}
void TCustomCombo::SetSelStart(int Value) {
    SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(Value, Value));
}
int TCustomCombo::SelLength() {
    DWORD s = 0, e = 0;
    SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(e - s);
}
void TCustomCombo::SetSelLength(int Value) {
    int s = SelStart();
    SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(s, s + std::max(0, Value)));
}
void TCustomCombo::Clear() {
    FItems.Clear();
    SetText("");
}
void TCustomCombo::CopySelection(TCustomListControl* Destination) {
    int i = ItemIndex();
    if (Destination && i >= 0) Destination->AddItem(FItems.Get(i), FItems.GetObject(i));
}
void TCustomCombo::DeleteSelected() {
    int i = ItemIndex();
    if (i >= 0) FItems.Delete(i);
}
void TCustomCombo::SelectAll() {
    SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

LRESULT TCustomCombo::CallEditDefault(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!FEditHandle || !FEditOldProc) return 0;
    return CallWindowProc(FEditOldProc, FEditHandle, Msg, WParam, LParam);
}

void TCustomCombo::Change() {
    FireChange(this, OnChange, this);
}
void TCustomCombo::Select() {
    if (OnSelect)
        FireChange(this, OnSelect, this);
    else
        Change();
}
void TCustomCombo::DropDown() {
    if (OnDropDown) OnDropDown(this);
}
void TCustomCombo::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

bool TCustomCombo::EditMessage(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS:
        return !FormTakesFocus();
    case WM_KEYDOWN: {
        Word key = static_cast<Word>(M.WParam);
        if (DoKeyDown(key, M.LParam)) return true;
        M.WParam = key;
        return false;
    }
    case WM_KEYUP: {
        Word key = static_cast<Word>(M.WParam);
        if (DoKeyUp(key, M.LParam)) return true;
        M.WParam = key;
        return false;
    }
    case WM_CHAR: {
        auto key = static_cast<char32_t>(M.WParam);
        if (DoKeyPress(key)) return true;
        M.WParam = key;
        return false;
    }
    case WM_MOUSEMOVE:
        // The edit covers most of the combo: the control sees the moves over it as well (at
        // the edit's coordinates), so that what follows the mouse, the drop-down button's look
        // among them, follows it there too.
        if (!ControlStyle.Contains(csNoStdEvents))
            MouseMove(KeysToShiftState(static_cast<Word>(M.WParam)), GET_X_LPARAM(M.LParam),
                      GET_Y_LPARAM(M.LParam));
        return false;
    default:
        return false;
    }
}

// A form whose exit or enter handlers sent the keyboard elsewhere does not take the combo as its
// focused control; the window then leaves the focus alone.
bool TCustomCombo::FormTakesFocus() {
    TCustomForm* f = GetParentForm();
    return !f || f->SetFocusedControl(this);
}

void TCustomCombo::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS:
        if (!FormTakesFocus()) return;
        break;
    case CM_CANCELMODE:
        if (reinterpret_cast<TControl*>(M.LParam) != this && FHandle && DroppedDown())
            SendMessage(FHandle, CB_SHOWDROPDOWN, FALSE, 0);
        return;
    case CN_COMMAND:
        switch (HIWORD(M.WParam)) {
        case CBN_SELCHANGE:
            FText = GetText();
            Click();
            Select();
            break;
        case CBN_DBLCLK:
            DblClick();
            break;
        case CBN_SETFOCUS:
            FIsFocused = FFocusChanged = true;
            // The edit child has the focus: for the form the combo is the focused control.
            if (TCustomForm* f = GetParentForm(); f && GetFocus() != FHandle) f->SetFocusedControl(this);
            break;
        case CBN_EDITCHANGE:
            FText = GetText();
            Change();
            break;
        case CBN_KILLFOCUS:
            FIsFocused = false;
            FFocusChanged = true;
            break;
        case CBN_DROPDOWN:
            FFocusChanged = false;
            DropDown();
            AdjustDropDown();
            // The drop-down handler moved the focus: the list is not left open behind it. Nor
            // does a list stay open under a combo without the keyboard.
            if (FFocusChanged && FHandle) PostMessage(FHandle, WM_CANCELMODE, 0, 0);
            if (!FIsFocused && FHandle) PostMessage(FHandle, CB_SHOWDROPDOWN, FALSE, 0);
            break;
        case CBN_CLOSEUP:
            CloseUp();
            Invalidate();
            break;
        default:
            break;
        }
        return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORLISTBOX:
        M.Result = ControlColorAnswer(this, reinterpret_cast<HDC>(M.WParam));
        return;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The combo's own edit and list take the combo's colours.
        if (HWND from = reinterpret_cast<HWND>(M.LParam);
            from && (from == FEditHandle || from == FListHandle)) {
            M.Result = ControlColorAnswer(this, reinterpret_cast<HDC>(M.WParam));
            return;
        }
        break;
    case CM_FONTCHANGED:
        TCustomListControl::WndProc(M);
        if (HandleAllocated())
            SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 1);
        return;
    default:
        break;
    }
    TCustomListControl::WndProc(M);
}

// ---- TCustomComboBox --------------------------------------------------------------------------

// Published here so every combo box built on this class reads the same properties from forms.
VC_PUBLISH(TCustomComboBox) {
    P.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    P.Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
    P.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
    P.Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
    P.Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
    P.Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    P.Prop("Items", &TCustomComboBox::GetItems, &TCustomComboBox::SetItems);
    P.Prop("ItemIndex", &TCustomComboBox::GetItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    P.Prop("Text", &TCustomComboBox::GetText, &TCustomComboBox::SetText);
    P.Prop("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::AutoComplete).Default(1);
    P.Prop("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::AutoDropDown).Default(0);
    P.Prop("AutoCompleteDelay", &TCustomComboBox::AutoCompleteDelay, &TCustomComboBox::AutoCompleteDelay)
        .Default(500);
    P.Prop("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::OnChange);
    P.Prop("OnSelect", &TCustomComboBox::OnSelect, &TCustomComboBox::OnSelect);
    P.Prop("OnDropDown", &TCustomComboBox::OnDropDown, &TCustomComboBox::OnDropDown);
    P.Prop("OnCloseUp", &TCustomComboBox::OnCloseUp, &TCustomComboBox::OnCloseUp);
    P.Prop("OnDrawItem", &TCustomComboBox::OnDrawItem, &TCustomComboBox::OnDrawItem);
    P.Prop("OnMeasureItem", &TCustomComboBox::OnMeasureItem, &TCustomComboBox::OnMeasureItem);
}
VC_PUBLISH(TComboBox) {}

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomCombo(AOwner) {}

void TCustomComboBox::CreateParams(TCreateParams& P) {
    TCustomCombo::CreateParams(P);
    RegisterStdWindowClasses();
    CreateSubClass(P, ComboBoxClassName);
    P.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    switch (FStyle) {
    case csDropDown:
        P.Style |= CBS_DROPDOWN;
        break;
    case csSimple:
        P.Style |= CBS_SIMPLE;
        break;
    case csDropDownList:
        P.Style |= CBS_DROPDOWNLIST;
        break;
    case csOwnerDrawFixed:
        P.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
        break;
    case csOwnerDrawVariable:
        P.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
        break;
    }
    if (FItems.Sorted) P.Style |= CBS_SORT;
    if (FCharCase == ecUpperCase) P.Style |= CBS_UPPERCASE;
    if (FCharCase == ecLowerCase) P.Style |= CBS_LOWERCASE;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    if (Value == csSimple)
        ControlStyle.Exclude(csFixedHeight);
    else
        ControlStyle.Include(csFixedHeight);
    if (HandleAllocated()) RecreateWnd();
}
void TCustomComboBox::SetSorted(bool Value) {
    if (Value == FItems.Sorted) return;
    FItems.Sorted = Value;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomComboBox::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase) return;
    FCharCase = Value;
    if (HandleAllocated()) RecreateWnd();
}

// Type-ahead: in the list styles typed characters within the delay build a prefix that picks
// the first matching item; in the edit styles the text is completed from the first item that
// starts with it, the added part selected.
void TCustomComboBox::KeyPress(char32_t& Key) {
    TCustomCombo::KeyPress(Key);
    if (!AutoComplete || Key == 0 || !HandleAllocated()) return;
    if (Key == 27 || Key == '\t' || Key == '\r') return;
    bool listStyle = FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
    if (listStyle) {
        DWORD now = GetTickCount();
        if (now - FLastKeyTime >= AutoCompleteDelay) FFilter.clear();
        FLastKeyTime = now;
        if (Key == 8) {
            std::u16string f = Utf8ToUtf16(FFilter);
            if (!f.empty()) f.pop_back();
            if (!f.empty() && f.back() >= 0xD800 && f.back() < 0xDC00) f.pop_back();
            FFilter = Utf16ToUtf8(f);
        } else {
            FFilter += CharText(Key);
        }
        LRESULT i = SendMessage(FHandle, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(FFilter.c_str()));
        if (i >= 0 && i != ItemIndex()) {
            SetItemIndex(static_cast<int>(i));
            FText = GetText();
            Click();
            Select();
        }
        Key = 0;
        return;
    }
    if (Key < 0x20 || !EditHandle()) return;
    // Let the edit take the character, then complete what it holds.
    CallEditDefault(WM_CHAR, Key, 0);
    Key = 0;
    std::string typed = GetText();
    DWORD s = 0, e = 0;
    SendMessage(EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    LRESULT i =
        SendMessage(FHandle, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.c_str()));
    if (i < 0 || typed.empty() || static_cast<size_t>(e) != Utf8ToUtf16(typed).size()) return;
    std::string full = FItems.Get(static_cast<int>(i));
    if (full.size() <= typed.size()) return;
    std::string completed = full;
    SetWindowText(EditHandle(), completed.c_str());
    SendMessage(EditHandle(), EM_SETSEL, Utf8ToUtf16(typed).size(),
                static_cast<LPARAM>(Utf8ToUtf16(completed).size()));
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas.FillRect(Rect);
    if (Index < 0) return;
    const std::string text = FItems.Get(Index);
    FCanvas.TextOut(Rect.Left + 2, Rect.Top + (Rect.Height() - FCanvas.TextHeight(text)) / 2, text);
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        int h = FItemHeight;
        if (FStyle == csOwnerDrawVariable && static_cast<int>(mi->itemID) >= 0)
            MeasureItem(static_cast<int>(mi->itemID), h);
        mi->itemHeight = static_cast<UINT>(std::max(1, h));
        M.Result = 1;
        return;
    }
    case CN_DRAWITEM:
        DrawOwnerDrawnItem(
            this, FCanvas, *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam),
            [this](int Index, const TRect& R, TOwnerDrawState State) { DrawItem(Index, R, State); });
        M.Result = 1;
        return;
    default:
        break;
    }
    TCustomCombo::WndProc(M);
}
