// The framework's list view: columns and rows kept here, shown by the system list view, whose
// notifications come back as CN_NOTIFY and become the events.
#include "vcl/ListView.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "rtl/ScopeGuard.h"
#include "vcl/ComCtlImpl.h"
#include "vcl/ImgList.h"

VC_DEFINE_ENUM(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport")
VC_DEFINE_ENUM(TItemChange, "ctText", "ctImage", "ctState")
VC_DEFINE_ENUM(TCustomDrawStage, "cdPrePaint", "cdPostPaint", "cdPreErase", "cdPostErase")

namespace {
TItemChange ChangeOf(UINT Changed) {
    return (Changed & LVIF_TEXT) ? ctText : (Changed & LVIF_IMAGE) ? ctImage : ctState;
}
} // namespace

// ---- Columns ------------------------------------------------------------------------------------

VC_PUBLISH(TListColumn) {
    P.Prop("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    P.Prop("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
    P.Prop("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
    P.Prop("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1);
}

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}

TCustomListView* TListColumn::View() const {
    auto* c = dynamic_cast<TListColumns*>(Collection());
    return c ? c->View() : nullptr;
}

void TListColumn::SetCaption(const std::string& v) {
    FCaption = v;
    Changed(false);
}

int TListColumn::Width() const {
    TCustomListView* v = View();
    if (v && v->HandleAllocated() && v->FViewStyle == vsReport)
        return static_cast<int>(
            SendMessage(v->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
    return FWidth;
}

void TListColumn::SetWidth(int v) {
    FWidth = v;
    TCustomListView* lv = View();
    if (lv && lv->HandleAllocated())
        SendMessage(lv->Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(Index()), MAKELPARAM(v, 0));
}

void TListColumn::SetAlignment(TAlignment v) {
    FAlignment = v;
    Changed(false);
}

void TListColumn::SetImageIndex(int v) {
    FImageIndex = v;
    Changed(false);
}

VC_PUBLISH(TListColumns) {}

TListColumns::TListColumns(TCustomListView* View)
    : TCollection(TListColumn::StaticClassInfo()), FView(View) {}

TPersistent* TListColumns::GetOwner() {
    return FView;
}

TListColumn* TListColumns::Add() {
    auto* c = static_cast<TListColumn*>(TCollection::Add());
    FAdding = false;
    if (FView) FView->UpdateColumns();
    return c;
}

void TListColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    // An added item is still being made when it is told; it is shown later.
    if (Action == cnAdded) FAdding = true;
    TCollection::Notify(Item, Action);
}

void TListColumns::Update(TCollectionItem* Item) {
    if (FAdding && !Item) return;
    FAdding = false;
    if (FView) FView->UpdateColumns();
}

// ---- Rows ---------------------------------------------------------------------------------------

VC_PUBLISH(TListItem) {}

TListItem::TListItem(TListItems* Owner) : FOwner(Owner), FSubItems(new TStringList) {
    FSubItems->OnChange = MakeEvent<&TListItem::SubItemsChanged>(this);
}

TListItem::~TListItem() {
    FSubItems->OnChange = {};
}

static HWND ViewHandle(const TListItems* Items) {
    TCustomListView* v = Items ? Items->Owner() : nullptr;
    return v && v->HandleAllocated() ? v->Handle() : nullptr;
}

void TListItem::SetCaption(const std::string& v) {
    FCaption = v;
    HWND h = ViewHandle(FOwner);
    if (!h || FOwner->Owner()->OwnerData()) return;
    LVITEM it;
    it.pszText = FCaption.data();
    SendMessage(h, LVM_SETITEMTEXT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

void TListItem::SubItemsChanged(TObject*) {
    HWND h = ViewHandle(FOwner);
    if (!h || FOwner->Owner()->OwnerData() || (FOwner && FOwner->FUpdateCount > 0)) return;
    int index = Index();
    if (index < 0) return;
    for (int s = 0; s < FSubItems->Count(); ++s) {
        std::string t = FSubItems->Get(s);
        LVITEM it;
        it.iSubItem = s + 1;
        it.pszText = t.data();
        SendMessage(h, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    }
}

void TListItem::SetImageIndex(int v) {
    FImageIndex = v;
    HWND h = ViewHandle(FOwner);
    if (!h || FOwner->Owner()->OwnerData()) return;
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iItem = Index();
    it.iImage = v;
    SendMessage(h, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}

bool TListItem::State(UINT Bit) const {
    HWND h = ViewHandle(FOwner);
    return h && (SendMessage(h, LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), Bit) & Bit) != 0;
}

void TListItem::SetState(UINT Bit, bool On) {
    HWND h = ViewHandle(FOwner);
    if (!h) return;
    LVITEM it;
    it.stateMask = Bit;
    it.state = On ? Bit : 0;
    SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

bool TListItem::Checked() const {
    HWND h = ViewHandle(FOwner);
    if (!h || !FOwner->Owner()->Checkboxes() || FOwner->Owner()->OwnerData()) return FChecked;
    return (SendMessage(h, LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void TListItem::SetChecked(bool v) {
    FChecked = v;
    HWND h = ViewHandle(FOwner);
    if (!h || !FOwner->Owner()->Checkboxes() || FOwner->Owner()->OwnerData()) return;
    LVITEM it;
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(v ? 2 : 1);
    SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

bool TListItem::Selected() const {
    return State(LVIS_SELECTED);
}
void TListItem::SetSelected(bool v) {
    SetState(LVIS_SELECTED, v);
}
bool TListItem::Focused() const {
    return State(LVIS_FOCUSED);
}
void TListItem::SetFocused(bool v) {
    SetState(LVIS_FOCUSED, v);
}

int TListItem::Index() const {
    if (FIndex >= 0 || !FOwner) return FIndex;
    return FOwner->IndexOf(this);
}

TRect TListItem::DisplayRect(int Code) const {
    TRect r;
    HWND h = ViewHandle(FOwner);
    r.Left = Code;
    if (!h || !SendMessage(h, LVM_GETITEMRECT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&r)))
        return TRect();
    return r;
}

void TListItem::MakeVisible(bool PartialOK) {
    if (HWND h = ViewHandle(FOwner))
        SendMessage(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Index()), PartialOK);
}

bool TListItem::EditCaption() {
    HWND h = ViewHandle(FOwner);
    if (!h) return false;
    SetFocus(h);
    return SendMessage(h, LVM_EDITLABEL, static_cast<WPARAM>(Index()), 0) != 0;
}

void TListItem::Delete() {
    if (FOwner && FIndex < 0) FOwner->Delete(Index());
}

VC_PUBLISH(TListItems) {}

TListItems::~TListItems() = default;

int TListItems::Count() const {
    if (FView && FView->OwnerData()) return FOwnerCount;
    return static_cast<int>(FItems.size());
}

void TListItems::SetCount(int v) {
    FOwnerCount = std::max(0, v);
    if (HWND h = ViewHandle(this)) SendMessage(h, LVM_SETITEMCOUNT, static_cast<WPARAM>(FOwnerCount), 0);
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

void TListItems::InsertNative(int Index) {
    HWND h = ViewHandle(this);
    if (!h || FView->OwnerData()) return;
    TListItem* item = FItems[static_cast<size_t>(Index)].get();
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    it.iItem = Index;
    it.pszText = item->FCaption.data();
    it.lParam = reinterpret_cast<LPARAM>(item);
    it.iImage = item->FImageIndex;
    SendMessage(h, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    item->SubItemsChanged(nullptr);
    if (item->FChecked && FView->Checkboxes()) item->SetChecked(true);
}

TListItem* TListItems::Insert(int Index) {
    if (FView && FView->OwnerData()) return nullptr;
    Index = std::clamp(Index, 0, static_cast<int>(FItems.size()));
    FItems.insert(FItems.begin() + Index, std::make_unique<TListItem>(this));
    FItems[static_cast<size_t>(Index)]->FIndexHint = Index;
    InsertNative(Index);
    return FItems[static_cast<size_t>(Index)].get();
}

void TListItems::Delete(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FItems.size())) return;
    if (HWND h = ViewHandle(this)) SendMessage(h, LVM_DELETEITEM, static_cast<WPARAM>(Index), 0);
    FItems.erase(FItems.begin() + Index);
}

void TListItems::Clear() {
    if (HWND h = ViewHandle(this)) SendMessage(h, LVM_DELETEALLITEMS, 0, 0);
    FItems.clear();
    if (FView && FView->OwnerData()) SetCount(0);
}

TListItem* TListItems::Item(int Index) {
    if (Index < 0 || Index >= Count()) return nullptr;
    if (FView && FView->OwnerData()) {
        TListItem* t = FView->FTempItem.get();
        t->FIndex = Index;
        t->FCaption.clear();
        t->FSubItems->OnChange = {};
        t->FSubItems->Clear();
        t->FImageIndex = -1;
        t->Data = nullptr;
        if (FView->OnData) FView->OnData(FView, t);
        return t;
    }
    return FItems[static_cast<size_t>(Index)].get();
}

int TListItems::IndexOf(const TListItem* Item) const {
    if (!Item) return -1;
    int hint = Item->FIndexHint;
    if (hint >= 0 && hint < static_cast<int>(FItems.size()) &&
        FItems[static_cast<size_t>(hint)].get() == Item)
        return hint;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item) {
            Item->FIndexHint = static_cast<int>(i);
            return static_cast<int>(i);
        }
    return -1;
}

void TListItems::BeginUpdate() {
    if (FUpdateCount++ == 0)
        if (HWND h = ViewHandle(this)) SendMessage(h, WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    if (HWND h = ViewHandle(this)) SendMessage(h, WM_SETREDRAW, TRUE, 0);
}

// ---- The view -----------------------------------------------------------------------------------

VC_PUBLISH(TCustomListView) {
    P.Prop("Columns", &TCustomListView::GetColumns);
    P.Prop("Items", &TCustomListView::Items);
    P.Prop("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle).Default(vsIcon);
    P.Prop("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(0);
    P.Prop("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(0);
    P.Prop("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).Default(0);
    P.Prop("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).Default(0);
    P.Prop("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).Default(0);
    P.Prop("HotTrack", &TCustomListView::HotTrack, &TCustomListView::SetHotTrack).Default(0);
    P.Prop("OwnerData", &TCustomListView::OwnerData, &TCustomListView::SetOwnerData).Default(0);
    P.Prop("OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw).Default(0);
    P.Prop("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
        .Default(1);
    P.Prop("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection).Default(1);
    P.Prop("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick).Default(1);
    P.Prop("BorderStyle", &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle).Default(bsSingle);
    P.Prop("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
    P.Prop("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
    P.Prop("StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages);
}
VC_PUBLISH(TListView) {}

TCustomListView::TCustomListView(TComponent* AOwner)
    : TCustomMultiSelectListControl(AOwner), FColumns(new TListColumns(this)), FItems(new TListItems(this)),
      FTempItem(new TListItem(nullptr)) {
    ControlStyle = {csClickEvents, csDoubleClicks, csDisplayDragImage, csReflector};
    FWidth = 250;
    FHeight = 150;
    FColor = clWindow;
    FBrush.SetColor(FColor);
    SetParentColor(false);
    SetTabStop(true);
    InitCommonControls();
}

TCustomListView::~TCustomListView() {
    SetLargeImages(nullptr);
    SetSmallImages(nullptr);
    SetStateImages(nullptr);
    DestroyHandle();
}

void TCustomListView::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_LISTVIEW);
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    Params.Style |= views[FViewStyle] | LVS_SHAREIMAGELISTS;
    if (!FMultiSelect) Params.Style |= LVS_SINGLESEL;
    if (!FReadOnly) Params.Style |= LVS_EDITLABELS;
    if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
    if (FOwnerData) Params.Style |= LVS_OWNERDATA;
    if (FOwnerDraw) Params.Style |= LVS_OWNERDRAWFIXED;
    if (!FShowColumnHeaders) Params.Style |= LVS_NOCOLUMNHEADER;
    if (!FColumnClick) Params.Style |= LVS_NOSORTHEADER;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::CreateWnd() {
    inherited::CreateWnd();
    HWND h = FHandle;
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    SendMessage(h, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
    SendMessage(h, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
    UpdateExStyles();
    SendImages();
    UpdateColumns();
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    if (FOwnerData) {
        SendMessage(h, LVM_SETITEMCOUNT, static_cast<WPARAM>(FItems->FOwnerCount), 0);
    } else {
        for (int i = 0; i < static_cast<int>(FItems->FItems.size()); ++i)
            FItems->InsertNative(i);
    }
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    for (int i : FSavedSelection) {
        LVITEM it;
        it.stateMask = it.state = LVIS_SELECTED;
        SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    FSavedSelection.clear();
}

void TCustomListView::DestroyWnd() {
    FSavedSelection.clear();
    TemporaryChange recreating(FRecreating, true);
    if (FHandle) {
        for (int i = -1; (i = static_cast<int>(SendMessage(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                           LVNI_SELECTED))) >= 0;)
            FSavedSelection.push_back(i);
        if (!FOwnerData)
            for (auto& it : FItems->FItems)
                it->FChecked = it->Checked();
    }
    inherited::DestroyWnd();
}

void TCustomListView::RecreateKeepingRows() {
    RecreateWnd();
}

void TCustomListView::UpdateColumns() {
    if (!HandleAllocated()) return;
    HWND h = FHandle;
    while (SendMessage(h, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int i = 0; i < FColumns->Count(); ++i) {
        TListColumn* c = FColumns->Items(i);
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_IMAGE;
        col.pszText = c->FCaption.data();
        col.cx = c->FWidth;
        col.fmt = c->FAlignment == taRightJustify ? LVCFMT_RIGHT
                  : c->FAlignment == taCenter     ? LVCFMT_CENTER
                                                  : LVCFMT_LEFT;
        col.iImage = c->FImageIndex;
        SendMessage(h, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
}

void TCustomListView::UpdateExStyles() {
    if (!HandleAllocated()) return;
    DWORD ex = (FRowSelect ? LVS_EX_FULLROWSELECT : 0) | (FGridLines ? LVS_EX_GRIDLINES : 0) |
               (FCheckboxes ? LVS_EX_CHECKBOXES : 0) | (FHotTrack ? LVS_EX_TRACKSELECT : 0);
    SendMessage(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
}

void TCustomListView::SendImages() {
    if (!HandleAllocated()) return;
    SendMessage(FHandle, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FLargeImages));
    SendMessage(FHandle, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FSmallImages));
    SendMessage(FHandle, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(FStateImages));
}

void TCustomListView::SetImageList(TCustomImageList*& Field, TCustomImageList* v, int Which) {
    if (Field) Field->RemoveFreeNotification(this);
    Field = v;
    if (v) v->FreeNotification(this);
    if (HandleAllocated())
        SendMessage(FHandle, LVM_SETIMAGELIST, static_cast<WPARAM>(Which), reinterpret_cast<LPARAM>(v));
}
void TCustomListView::SetLargeImages(TCustomImageList* v) {
    SetImageList(FLargeImages, v, LVSIL_NORMAL);
}
void TCustomListView::SetSmallImages(TCustomImageList* v) {
    SetImageList(FSmallImages, v, LVSIL_SMALL);
}
void TCustomListView::SetStateImages(TCustomImageList* v) {
    SetImageList(FStateImages, v, LVSIL_STATE);
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FLargeImages) SetLargeImages(nullptr);
    if (AComponent == FSmallImages) SetSmallImages(nullptr);
    if (AComponent == FStateImages) SetStateImages(nullptr);
}

void TCustomListView::SetViewStyle(TViewStyle v) {
    if (FViewStyle == v) return;
    FViewStyle = v;
    if (!HandleAllocated()) return;
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    DWORD style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>((style & ~LVS_TYPEMASK) | views[v]));
}

#define VC_LISTVIEW_SETTER(Name, Field, Then)                                                                \
    void TCustomListView::Set##Name(decltype(Field) v) {                                                     \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        Then();                                                                                              \
    }
VC_LISTVIEW_SETTER(MultiSelect, FMultiSelect, RecreateKeepingRows)
VC_LISTVIEW_SETTER(ReadOnly, FReadOnly, RecreateKeepingRows)
VC_LISTVIEW_SETTER(OwnerDraw, FOwnerDraw, RecreateKeepingRows)
VC_LISTVIEW_SETTER(ShowColumnHeaders, FShowColumnHeaders, RecreateKeepingRows)
VC_LISTVIEW_SETTER(HideSelection, FHideSelection, RecreateKeepingRows)
VC_LISTVIEW_SETTER(ColumnClick, FColumnClick, RecreateKeepingRows)
VC_LISTVIEW_SETTER(BorderStyle, FBorderStyle, RecreateKeepingRows)
VC_LISTVIEW_SETTER(RowSelect, FRowSelect, UpdateExStyles)
VC_LISTVIEW_SETTER(GridLines, FGridLines, UpdateExStyles)
VC_LISTVIEW_SETTER(HotTrack, FHotTrack, UpdateExStyles)
#undef VC_LISTVIEW_SETTER

void TCustomListView::SetCheckboxes(bool v) {
    if (FCheckboxes == v) return;
    if (!v && HandleAllocated())
        for (auto& it : FItems->FItems)
            it->FChecked = it->Checked();
    FCheckboxes = v;
    UpdateExStyles();
    if (v)
        for (auto& it : FItems->FItems)
            if (it->FChecked) it->SetChecked(true);
}

void TCustomListView::SetOwnerData(bool v) {
    if (FOwnerData == v) return;
    FItems->Clear();
    FOwnerData = v;
    RecreateKeepingRows();
}

TListItem* TCustomListView::ItemOfRow(int Index, LPARAM Param) {
    if (FOwnerData) return FItems->Item(Index);
    if (Param) return reinterpret_cast<TListItem*>(Param);
    return Index >= 0 && Index < static_cast<int>(FItems->FItems.size())
               ? FItems->FItems[static_cast<size_t>(Index)].get()
               : nullptr;
}

TListItem* TCustomListView::Selected() {
    if (!HandleAllocated()) return nullptr;
    int i = static_cast<int>(SendMessage(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return i >= 0 ? FItems->Item(i) : nullptr;
}

TListItem* TCustomListView::ItemFocused() {
    if (!HandleAllocated()) return nullptr;
    int i = static_cast<int>(SendMessage(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    return i >= 0 ? FItems->Item(i) : nullptr;
}

int TCustomListView::SelCount() {
    return HandleAllocated() ? static_cast<int>(SendMessage(FHandle, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

int TCustomListView::ItemIndex() {
    return HandleAllocated() ? static_cast<int>(SendMessage(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                            LVNI_SELECTED))
                             : -1;
}

void TCustomListView::SetItemIndex(int v) {
    if (!HandleAllocated()) return;
    LVITEM it;
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (v < 0) {
        it.state = 0;
        SendMessage(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
        return;
    }
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(v), reinterpret_cast<LPARAM>(&it));
}

void TCustomListView::ClearSelection() {
    if (!HandleAllocated()) return;
    LVITEM it;
    it.stateMask = LVIS_SELECTED;
    SendMessage(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

void TCustomListView::AddItem(const std::string& Item, TObject* AObject) {
    if (TListItem* it = FItems->Add()) {
        it->SetCaption(Item);
        it->Data = AObject;
    }
}

void TCustomListView::Clear() {
    FItems->BeginUpdate();
    FItems->Clear();
    FItems->EndUpdate();
}

void TCustomListView::CopySelection(TCustomListControl* Destination) {
    if (!Destination || !HandleAllocated()) return;
    for (int i = -1; (i = static_cast<int>(SendMessage(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(i),
                                                       LVNI_SELECTED))) >= 0;)
        if (TListItem* it = FItems->Item(i))
            Destination->AddItem(it->Caption(), static_cast<TObject*>(it->Data));
}

void TCustomListView::DeleteSelected() {
    if (!HandleAllocated() || FOwnerData) return;
    FItems->BeginUpdate();
    for (int i = FItems->Count() - 1; i >= 0; --i)
        if (FItems->Item(i)->Selected()) FItems->Delete(i);
    FItems->EndUpdate();
}

void TCustomListView::SelectAll() {
    if (!HandleAllocated() || !FMultiSelect) return;
    LVITEM it;
    it.stateMask = it.state = LVIS_SELECTED;
    SendMessage(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

TListItem* TCustomListView::GetItemAt(int X, int Y) {
    if (!HandleAllocated()) return nullptr;
    LVHITTESTINFO h;
    h.pt = TPoint{X, Y};
    int i = static_cast<int>(SendMessage(FHandle, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h)));
    return i >= 0 ? FItems->Item(i) : nullptr;
}

TListItem* TCustomListView::TopItem() {
    if (!HandleAllocated() || FItems->Count() == 0) return nullptr;
    return FItems->Item(static_cast<int>(SendMessage(FHandle, LVM_GETTOPINDEX, 0, 0)));
}

bool TCustomListView::IsEditing() {
    if (!HandleAllocated()) return false;
    HWND e = reinterpret_cast<HWND>(SendMessage(FHandle, LVM_GETEDITCONTROL, 0, 0));
    return e && IsWindowVisible(e);
}

HWND TCustomListView::HeaderHandle() {
    return HandleAllocated() ? reinterpret_cast<HWND>(SendMessage(FHandle, LVM_GETHEADER, 0, 0)) : nullptr;
}

namespace {
TCustomListView* GSortView = nullptr;
int SortCompare(LPARAM A, LPARAM B, LPARAM Data) {
    auto* a = reinterpret_cast<TListItem*>(A);
    auto* b = reinterpret_cast<TListItem*>(B);
    int r = 0;
    if (GSortView && GSortView->OnCompare)
        GSortView->OnCompare(GSortView, a, b, static_cast<int>(Data), r);
    else
        r = lstrcmpA(a->Caption().c_str(), b->Caption().c_str());
    return r;
}
} // namespace

bool TCustomListView::AlphaSort() {
    if (!HandleAllocated() || FOwnerData) return false;
    GSortView = this;
    bool ok = SendMessage(FHandle, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&SortCompare)) != 0;
    GSortView = nullptr;
    // Our rows follow the order the control now has.
    std::vector<std::unique_ptr<TListItem>> sorted;
    for (int i = 0; i < static_cast<int>(FItems->FItems.size()); ++i) {
        LVITEM it;
        it.mask = LVIF_PARAM;
        it.iItem = i;
        SendMessage(FHandle, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        for (auto& p : FItems->FItems)
            if (p && p.get() == reinterpret_cast<TListItem*>(it.lParam)) sorted.push_back(std::move(p));
    }
    if (sorted.size() == FItems->FItems.size()) FItems->FItems.swap(sorted);
    return ok;
}

bool TCustomListView::CanChange(TListItem* Item, UINT Changed) {
    bool allow = true;
    if (OnChanging && (Changed & (LVIF_TEXT | LVIF_IMAGE | LVIF_STATE)))
        OnChanging(this, Item, ChangeOf(Changed), allow);
    return allow;
}

void TCustomListView::Change(TListItem* Item, UINT Changed) {
    if (OnChange && (Changed & (LVIF_TEXT | LVIF_IMAGE | LVIF_STATE)))
        OnChange(this, Item, ChangeOf(Changed));
}

bool TCustomListView::CanEdit(TListItem* Item) {
    bool allow = !FReadOnly;
    if (allow && OnEditing) OnEditing(this, Item, allow);
    return allow;
}

void TCustomListView::ColClick(TListColumn* Column) {
    if (OnColumnClick) OnColumnClick(this, Column);
}

LRESULT TCustomListView::CustomDraw(NMLVCUSTOMDRAW& CD) {
    DWORD stage = CD.nmcd.dwDrawStage;
    auto state = [&] {
        TCustomDrawState s;
        if (CD.nmcd.uItemState & CDIS_SELECTED) s.Include(cdsSelected);
        if (CD.nmcd.uItemState & CDIS_FOCUS) s.Include(cdsFocused);
        if (CD.nmcd.uItemState & CDIS_HOT) s.Include(cdsHot);
        return s;
    };
    bool def = true;
    TCanvasOnDC on(FCanvas, CD.nmcd.hdc);
    if (stage == CDDS_PREPAINT || stage == CDDS_POSTPAINT) {
        if (stage == CDDS_PREPAINT && OnCustomDraw) OnCustomDraw(this, CD.nmcd.rc, def);
        if (OnAdvancedCustomDraw)
            OnAdvancedCustomDraw(this, CD.nmcd.rc, stage == CDDS_PREPAINT ? cdPrePaint : cdPostPaint, def);
        if (!def) return CDRF_SKIPDEFAULT;
        if (stage == CDDS_POSTPAINT) return CDRF_DODEFAULT;
        LRESULT r = OnAdvancedCustomDraw ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
        if (OnCustomDrawItem || OnCustomDrawSubItem) r |= CDRF_NOTIFYITEMDRAW;
        return r;
    }
    if (stage != CDDS_ITEMPREPAINT && stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
    TListItem* item = ItemOfRow(static_cast<int>(CD.nmcd.dwItemSpec), CD.nmcd.lItemlParam);
    FCanvas.Font()->Assign(Font());
    FCanvas.Brush()->SetColor(Color());
    if (stage == CDDS_ITEMPREPAINT && OnCustomDrawItem) OnCustomDrawItem(this, item, state(), def);
    if (stage != CDDS_ITEMPREPAINT && OnCustomDrawSubItem)
        OnCustomDrawSubItem(this, item, CD.iSubItem, state(), def);
    if (!def) return CDRF_SKIPDEFAULT;
    CD.clrText = ColorToRGB(FCanvas.Font()->Color());
    CD.clrTextBk = ColorToRGB(FCanvas.Brush()->Color());
    return stage == CDDS_ITEMPREPAINT && OnCustomDrawSubItem ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
}

void TCustomListView::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        switch (nm->code) {
        case LVN_ITEMCHANGING:
            M.Result = CanChange(ItemOfRow(lv->iItem, lv->lParam), lv->uChanged) ? 0 : 1;
            return;
        case LVN_ITEMCHANGED: {
            TListItem* item = lv->iItem >= 0 ? ItemOfRow(lv->iItem, lv->lParam) : nullptr;
            Change(item, lv->uChanged);
            if ((lv->uChanged & LVIF_STATE) && OnSelectItem &&
                ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED))
                OnSelectItem(this, item, (lv->uNewState & LVIS_SELECTED) != 0);
            return;
        }
        case LVN_INSERTITEM:
            if (OnInsert) OnInsert(this, ItemOfRow(lv->iItem, lv->lParam));
            return;
        case LVN_DELETEALLITEMS:
            M.Result = FRecreating ? 1 : 0; // rows that come back are not reported one by one
            return;
        case LVN_DELETEITEM:
            if (OnDeletion && !FRecreating) OnDeletion(this, ItemOfRow(lv->iItem, lv->lParam));
            return;
        case LVN_BEGINLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            M.Result = CanEdit(ItemOfRow(di->item.iItem, di->item.lParam)) ? 0 : 1;
            return;
        }
        case LVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            M.Result = 0;
            if (!di->item.pszText) return;
            TListItem* item = ItemOfRow(di->item.iItem, di->item.lParam);
            std::string s = di->item.pszText;
            if (OnEdited) OnEdited(this, item, s);
            if (item && !FOwnerData) {
                item->FCaption = s;
                comctl::CopyText(s, di->item.pszText, di->item.cchTextMax);
            }
            M.Result = 1;
            return;
        }
        case LVN_COLUMNCLICK:
            if (lv->iSubItem >= 0 && lv->iSubItem < FColumns->Count())
                ColClick(FColumns->Items(lv->iSubItem));
            return;
        case LVN_GETDISPINFO: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            if (!FOwnerData) return;
            TListItem* item = FItems->Item(di->item.iItem);
            if (!item) return;
            if (di->item.mask & LVIF_TEXT) {
                int sub = di->item.iSubItem;
                FDispText = sub == 0
                                ? item->Caption()
                                : (sub - 1 < item->SubItems()->Count() ? item->SubItems()->Get(sub - 1) : "");
                comctl::CopyText(FDispText, di->item.pszText, di->item.cchTextMax);
            }
            if (di->item.mask & LVIF_IMAGE) di->item.iImage = item->ImageIndex();
            return;
        }
        case LVN_ODCACHEHINT: {
            auto* ch = reinterpret_cast<NMLVCACHEHINT*>(nm);
            if (OnDataHint) OnDataHint(this, ch->iFrom, ch->iTo);
            return;
        }
        case NM_CUSTOMDRAW:
            M.Result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(nm));
            return;
        default:
            break;
        }
        break;
    }
    case CM_FONTCHANGED:
        inherited::WndProc(M);
        if (HandleAllocated()) {
            SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), TRUE);
            SendMessage(FHandle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
        }
        return;
    case CM_COLORCHANGED:
        inherited::WndProc(M);
        if (HandleAllocated())
            SendMessage(FHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
        return;
    case WM_ERASEBKGND:
        // The system list view erases with its own colour.
        DefaultHandler(M);
        return;
    case WM_GETDLGCODE:
        DefaultHandler(M);
        return;
    default:
        break;
    }
    inherited::WndProc(M);
}
