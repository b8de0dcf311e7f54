// The list controls of the framework over the "LISTBOX" window, and the window item strings.
#include "vcl/ListControls.h"

#include <algorithm>
#include <vector>

#include "gdi/Gdi.h"
#include "vcl/Edits.h"
#include "vcl/StdWindows.h"

VC_DEFINE_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
               "lbVirtualOwnerDraw")

const TItemMessages ListBoxItemMessages{LB_ADDSTRING,   LB_INSERTSTRING,   LB_DELETESTRING, LB_RESETCONTENT,
                                        LB_GETCOUNT,    LB_GETTEXT,        LB_GETTEXTLEN,   LB_GETITEMDATA,
                                        LB_SETITEMDATA, LB_FINDSTRINGEXACT};
const TItemMessages ComboBoxItemMessages{CB_ADDSTRING,   CB_INSERTSTRING,   CB_DELETESTRING, CB_RESETCONTENT,
                                         CB_GETCOUNT,    CB_GETLBTEXT,      CB_GETLBTEXTLEN, CB_GETITEMDATA,
                                         CB_SETITEMDATA, CB_FINDSTRINGEXACT};

TOwnerDrawState OwnerDrawStateOf(UINT s) {
    TOwnerDrawState r;
    if (s & ODS_SELECTED) r.Include(odSelected);
    if (s & ODS_GRAYED) r.Include(odGrayed);
    if (s & ODS_DISABLED) r.Include(odDisabled);
    if (s & ODS_CHECKED) r.Include(odChecked);
    if (s & ODS_FOCUS) r.Include(odFocused);
    if (s & ODS_DEFAULT) r.Include(odDefault);
    if (s & ODS_HOTLIGHT) r.Include(odHotLight);
    if (s & ODS_INACTIVE) r.Include(odInactive);
    if (s & ODS_NOACCEL) r.Include(odNoAccel);
    if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
    if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
    return r;
}

void DrawOwnerDrawnItem(TWinControl* Control, TCanvas& Canvas, const DRAWITEMSTRUCT& Item,
                        const std::function<void(int, const TRect&, TOwnerDrawState)>& Draw) {
    TOwnerDrawState state = OwnerDrawStateOf(Item.itemState);
    TCanvasOnDC on(Canvas, Item.hDC);
    Canvas.Font()->Assign(Control->Font());
    Canvas.Brush()->Assign(Control->Brush());
    if (state.Contains(odSelected)) {
        Canvas.Brush()->SetColor(clHighlight);
        Canvas.Font()->SetColor(clHighlightText);
    }
    Draw(static_cast<int>(Item.itemID), Item.rcItem, state);
    if (state.Contains(odFocused)) DrawFocusRect(Item.hDC, &Item.rcItem);
}

// ---- Window item strings ----------------------------------------------------------------------

HWND TWindowItems::Wnd() const {
    return FControl->HandleAllocated() ? FControl->Handle() : nullptr;
}
int32_t TWindowItems::Count() const {
    HWND w = Wnd();
    return w ? static_cast<int32_t>(std::max<LRESULT>(0, SendMessage(w, FMsg.Count, 0, 0))) : FSaved.Count();
}
std::string TWindowItems::Get(int32_t Index) const {
    HWND w = Wnd();
    if (!w) return FSaved.Get(Index);
    LRESULT n = SendMessage(w, FMsg.GetTextLen, static_cast<WPARAM>(Index), 0);
    if (n < 0) Error("List index out of bounds (%d)", Index);
    std::string t(static_cast<size_t>(n) + 1, '\0');
    SendMessage(w, FMsg.GetText, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(n));
    return t;
}
TObject* TWindowItems::GetObject(int32_t Index) const {
    HWND w = Wnd();
    if (!w) return FSaved.GetObject(Index);
    if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
    return reinterpret_cast<TObject*>(SendMessage(w, FMsg.GetData, static_cast<WPARAM>(Index), 0));
}
void TWindowItems::PutObject(int32_t Index, TObject* AObject) {
    HWND w = Wnd();
    if (!w) return FSaved.PutObject(Index, AObject);
    if (SendMessage(w, FMsg.SetData, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject)) < 0)
        Error("List index out of bounds (%d)", Index);
}
int32_t TWindowItems::Add(const std::string& S) {
    HWND w = Wnd();
    if (!w) {
        if (!Sorted) return FSaved.Add(S);
        int32_t at = 0;
        while (at < FSaved.Count() && WideCompareText(FSaved.Get(at), S) <= 0)
            ++at;
        FSaved.Insert(at, S);
        return at;
    }
    LRESULT r = SendMessage(w, FMsg.Add, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (r < 0) throw EOutOfResources("Unable to insert a line");
    return static_cast<int32_t>(r);
}
void TWindowItems::Insert(int32_t Index, const std::string& S) {
    HWND w = Wnd();
    if (!w) return FSaved.Insert(Index, S);
    if (SendMessage(w, FMsg.Insert, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
        throw EOutOfResources("Unable to insert a line");
}
void TWindowItems::Delete(int32_t Index) {
    HWND w = Wnd();
    if (!w) return FSaved.Delete(Index);
    if (SendMessage(w, FMsg.Delete, static_cast<WPARAM>(Index), 0) < 0)
        Error("List index out of bounds (%d)", Index);
}
void TWindowItems::Clear() {
    HWND w = Wnd();
    if (!w) return FSaved.Clear();
    SendMessage(w, FMsg.Reset, 0, 0);
}
int32_t TWindowItems::IndexOf(std::string_view S) const {
    HWND w = Wnd();
    if (!w) return FSaved.IndexOf(S);
    std::string t(S);
    LRESULT r = SendMessage(w, FMsg.FindExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
    return r < 0 ? -1 : static_cast<int32_t>(r);
}
void TWindowItems::Save() {
    HWND w = Wnd();
    if (!w) return;
    FSaved.Clear();
    int n = Count();
    for (int i = 0; i < n; ++i)
        FSaved.AddObject(Get(i),
                         reinterpret_cast<TObject*>(SendMessage(w, FMsg.GetData, static_cast<WPARAM>(i), 0)));
}
void TWindowItems::Restore() {
    HWND w = Wnd();
    if (!w) return;
    for (int i = 0; i < FSaved.Count(); ++i) {
        LRESULT at = SendMessage(w, FMsg.Add, 0, reinterpret_cast<LPARAM>(FSaved.Get(i).c_str()));
        if (at >= 0)
            SendMessage(w, FMsg.SetData, static_cast<WPARAM>(at),
                        reinterpret_cast<LPARAM>(FSaved.GetObject(i)));
    }
    FSaved.Clear();
}

// ---- List controls ---------------------------------------------------------------------------

VC_PUBLISH(TCustomListControl) {}
VC_PUBLISH(TCustomMultiSelectListControl) {}

void TCustomListControl::MoveSelection(TCustomListControl* Destination) {
    CopySelection(Destination);
    DeleteSelected();
}

VC_PUBLISH(TCustomListBox) {}
VC_PUBLISH(TListBox) {
    P.Prop("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
    P.Prop("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(1);
    P.Prop("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Default(16);
    P.Prop("Items", &TListBox::GetItems, &TListBox::SetItems);
    P.Prop("ItemIndex", &TListBox::GetItemIndex, &TListBox::SetItemIndex).Default(-1);
    P.Prop("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(0);
    P.Prop("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(0);
    P.Prop("Style", &TListBox::Style, &TListBox::SetStyle).Default(lbStandard);
    P.Prop("OnDrawItem", &TListBox::OnDrawItem, &TListBox::OnDrawItem);
    P.Prop("OnMeasureItem", &TListBox::OnMeasureItem, &TListBox::OnMeasureItem);
    P.Prop("OnData", &TListBox::OnData, &TListBox::OnData);
}

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomMultiSelectListControl(AOwner) {
    ControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csClickEvents};
    FWidth = 121;
    FHeight = 97;
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

void TCustomListBox::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    RegisterStdWindowClasses();
    CreateSubClass(P, ListBoxClassName);
    P.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
    if (!IntegralHeight) P.Style |= LBS_NOINTEGRALHEIGHT;
    if (FItems.Sorted) P.Style |= LBS_SORT;
    if (FMultiSelect) P.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    switch (FStyle) {
    case lbOwnerDrawFixed:
        P.Style |= LBS_OWNERDRAWFIXED;
        break;
    case lbOwnerDrawVariable:
        P.Style |= LBS_OWNERDRAWVARIABLE;
        break;
    case lbVirtual:
    case lbVirtualOwnerDraw:
        P.Style |= LBS_NODATA | LBS_OWNERDRAWFIXED;
        P.Style &= ~LBS_HASSTRINGS;
        break;
    default:
        break;
    }
    if (FBorderStyle == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    if (FStyle != lbStandard) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(FItemHeight, 0));
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw)
        SendMessage(FHandle, LB_SETCOUNT, FCount, 0);
    else
        FItems.Restore();
    if (FItemIndex >= 0) SetItemIndex(FItemIndex);
}

void TCustomListBox::DestroyWnd() {
    FItemIndex = ItemIndex();
    if (FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw) FItems.Save();
    TWinControl::DestroyWnd();
}

int TCustomListBox::GetCount() {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) return FCount;
    return FItems.Count();
}
void TCustomListBox::SetCount(int Value) {
    if (FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw) return;
    if (HandleAllocated() && SendMessage(FHandle, LB_SETCOUNT, static_cast<WPARAM>(Value), 0) < 0)
        throw EOutOfResources("Unable to set the count of a list");
    FCount = std::max(0, Value);
    Invalidate();
}
int TCustomListBox::ItemIndex() {
    if (!HandleAllocated()) return FItemIndex;
    if (FMultiSelect) return static_cast<int>(SendMessage(FHandle, LB_GETCARETINDEX, 0, 0));
    return static_cast<int>(SendMessage(FHandle, LB_GETCURSEL, 0, 0));
}
void TCustomListBox::SetItemIndex(int Value) {
    if (!HandleAllocated()) {
        FItemIndex = Value;
        return;
    }
    if (ItemIndex() == Value) return;
    if (FMultiSelect)
        SendMessage(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(Value), 0);
    else
        SendMessage(FHandle, LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}
bool TCustomListBox::Selected(int Index) {
    LRESULT r = SendMessage(Handle(), LB_GETSEL, static_cast<WPARAM>(Index), 0);
    if (r < 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return r != 0;
}
void TCustomListBox::SetSelected(int Index, bool Value) {
    if (FMultiSelect) {
        if (SendMessage(Handle(), LB_SETSEL, Value ? TRUE : FALSE, Index) < 0)
            throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    } else if (Value) {
        if (SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(Index), 0) < 0)
            throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    } else if (ItemIndex() == Index) {
        SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}
int TCustomListBox::TopIndex() {
    return static_cast<int>(SendMessage(Handle(), LB_GETTOPINDEX, 0, 0));
}
void TCustomListBox::SetTopIndex(int Value) {
    SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(Value), 0);
}
void TCustomListBox::SetItemHeight(int Value) {
    if (Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    if (HandleAllocated() && FStyle != lbStandard) RecreateWnd();
}
int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
    LRESULT r = SendMessage(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.X, Pos.Y));
    if (HIWORD(r) && Existing) return -1;
    int i = LOWORD(r);
    if (HIWORD(r) && i == GetCount() - 1 && !Existing) return GetCount();
    return i;
}
TRect TCustomListBox::ItemRect(int Index) {
    RECT r{};
    SendMessage(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}
void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (Value == FStyle) return;
    if (HandleAllocated() && FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw) FItems.Save();
    FStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetSorted(bool Value) {
    if (Value == FItems.Sorted) return;
    FItems.Sorted = Value;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetExtendedSelect(bool Value) {
    if (Value == FExtendedSelect) return;
    FExtendedSelect = Value;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect) return;
    FMultiSelect = Value;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}
int TCustomListBox::SelCount() {
    if (!FMultiSelect) return ItemIndex() >= 0 ? 1 : 0;
    return static_cast<int>(std::max<LRESULT>(0, SendMessage(Handle(), LB_GETSELCOUNT, 0, 0)));
}

void TCustomListBox::AddItem(const std::string& Item, TObject* AObject) {
    FItems.AddObject(Item, AObject);
}
void TCustomListBox::Clear() {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw)
        SetCount(0);
    else
        FItems.Clear();
}
void TCustomListBox::ClearSelection() {
    if (FMultiSelect)
        SendMessage(Handle(), LB_SETSEL, FALSE, -1);
    else
        SetItemIndex(-1);
}
void TCustomListBox::CopySelection(TCustomListControl* Destination) {
    if (!Destination) return;
    for (int i = 0; i < GetCount(); ++i)
        if (FMultiSelect ? Selected(i) : i == ItemIndex())
            Destination->AddItem(FItems.Get(i), FItems.GetObject(i));
}
void TCustomListBox::DeleteSelected() {
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FMultiSelect ? Selected(i) : i == ItemIndex()) FItems.Delete(i);
}
void TCustomListBox::SelectAll() {
    if (FMultiSelect) SendMessage(Handle(), LB_SETSEL, TRUE, -1);
}

std::string TCustomListBox::ItemTextForDraw(int Index) {
    std::string t;
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        if (OnData) OnData(this, Index, t);
    } else if (Index >= 0 && Index < GetCount()) {
        t = FItems.Get(Index);
    }
    return t;
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem && FStyle != lbVirtual) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas.FillRect(Rect);
    if (Index < 0) return;
    std::string t = ItemTextForDraw(Index);
    FCanvas.TextOut(Rect.Left + 2, Rect.Top, t);
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        switch (HIWORD(M.WParam)) {
        case LBN_SELCHANGE:
            Click();
            break;
        case LBN_DBLCLK:
            DblClick();
            break;
        default:
            break;
        }
        return;
    case CN_CTLCOLORLISTBOX:
        M.Result = ControlColorAnswer(this, reinterpret_cast<HDC>(M.WParam));
        return;
    case CN_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        int h = FItemHeight;
        if (FStyle == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mi->itemID), h);
        mi->itemHeight = static_cast<UINT>(std::max(1, h));
        M.Result = 1;
        return;
    }
    case CN_DRAWITEM:
        DrawOwnerDrawnItem(this, FCanvas, *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam),
                           [this](int Index, const TRect& R, TOwnerDrawState State) {
                               if (Index >= 0)
                                   DrawItem(Index, R, State);
                               else
                                   FCanvas.FillRect(R);
                           });
        M.Result = 1;
        return;
    default:
        break;
    }
    TCustomMultiSelectListControl::WndProc(M);
}
