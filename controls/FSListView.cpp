#include "controls/FSListView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/FSFindAnimation.h"
#include "controls/FSListGroups.h"
#include "controls/SystemIcons.h"

#include "gdi/Gdi.h"
#include "rtl/ScopeGuard.h"
#include "skin/CommonFuncs.h"
#include "skin/NCScrollBar.h"
#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"
#include "skin/SkinItem.h"
#include "vcl/Application.h"
#include "vcl/ComCtlImpl.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Label.h"

VC_DEFINE_ENUM(TSortType, "stNone", "stData", "stText", "stBoth")

namespace {
constexpr const char* ViewProp = "FSListViewHeader";

TItemChange ChangeKind(UINT Change, bool& Known) {
    Known = (Change & (LVIF_TEXT | LVIF_IMAGE | LVIF_STATE)) != 0;
    return (Change & LVIF_TEXT) ? ctText : (Change & LVIF_IMAGE) ? ctImage : ctState;
}

} // namespace

VC_PUBLISH(TFSCustomListView) {
    PublishWindowedLook(P);
    using T = TFSCustomListView;
    P.Prop("Checkboxes", &TFSCustomListView::Checkboxes, &TFSCustomListView::SetCheckboxes).Default(0);
    P.Prop("RowSelect", &TFSCustomListView::RowSelect, &TFSCustomListView::SetRowSelect).Default(0);
    P.Prop("ReadOnly", &TFSCustomListView::ReadOnly, &TFSCustomListView::SetReadOnly).Default(0);
    P.Prop("ViewStyle", &TFSCustomListView::ViewStyle, &TFSCustomListView::SetViewStyle).Default(vsIcon);
    P.Prop("SortType", &TFSCustomListView::SortType, &TFSCustomListView::SetSortType).Default(stNone);
    P.Prop("ProgressColumn", &TFSCustomListView::ProgressColumn, &TFSCustomListView::SetProgressColumn)
        .Default(-1);
    P.Prop("ProgressSkin", &TFSCustomListView::ProgressSkin, &TFSCustomListView::SetProgressSkin);
    P.Prop("ProgLabelCenter", &TFSCustomListView::ProgLabelCenter, &TFSCustomListView::SetProgLabelCenter)
        .Default(1);
    P.Prop("ColLines", &TFSCustomListView::ColLines, &TFSCustomListView::SetColLines).Default(0);
    P.Prop("RowLines", &TFSCustomListView::RowLines, &TFSCustomListView::SetRowLines).Default(0);
    P.Prop("LinesWidth", &TFSCustomListView::LinesWidth, &TFSCustomListView::SetLinesWidth).Default(1);
    P.Prop("HeaderHeight", &TFSCustomListView::HeaderHeight, &TFSCustomListView::SetHeaderHeight).Default(-1);
    P.Prop("ShowSortMark", &TFSCustomListView::ShowSortMark, &TFSCustomListView::SetShowSortMark).Default(0);
    P.Prop("OwnerDrawHeader", &TFSCustomListView::OwnerDrawHeader, &TFSCustomListView::SetOwnerDrawHeader)
        .Default(1);
    P.Prop("GroupView", &TFSCustomListView::GroupView, &TFSCustomListView::SetGroupView).Default(0);
    P.Prop("BorderStyle", &TFSCustomListView::BorderStyle, &TFSCustomListView::SetBorderStyle)
        .Default(bsSingle);
    P.Prop("Ctl3D", &TFSCustomListView::Ctl3D, &TFSCustomListView::SetCtl3D).Default(1);
    P.Prop("BorderColor", &TFSCustomListView::BorderColor, &TFSCustomListView::SetBorderColor)
        .Default(clWindowFrame);
    P.Prop("AllowColumnResize", &TFSCustomListView::AllowColumnResize,
           &TFSCustomListView::SetAllowColumnResize)
        .Default(1);
    P.Prop("HeadSkinName", &T::HeadSkinName, &T::SetHeadSkinName).Stored(&T::HeadSkinNameStored);
    P.Prop("Columns", &T::Columns);
    P.Prop("Groups", &T::Groups).Stored(&T::GroupsStored);
    P.Prop("IconOptions", &T::IconOptions);
    P.Prop("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(1);
    P.Prop("MultiSelect", &T::MultiSelect, &T::SetMultiSelect).Default(0);
    P.Prop("OwnerData", &T::OwnerData, &T::SetOwnerData).Default(0);
    P.Prop("ShowColumnHeaders", &T::ShowColumnHeaders, &T::SetShowColumnHeaders).Default(1);
    P.Prop("SmallImages", &T::SmallImages, &T::SetSmallImages);
    P.Prop("StateImages", &T::StateImages, &T::SetStateImages);
    P.Prop("LinesColor", &T::LinesColor, &T::SetLinesColor).Type(ColorTypeInfo()).Default(0xEDEDED);
    // Rows come after the columns and the view style they are shown in.
    P.Prop("Items", &T::Items).Stored(&T::ItemsStored);
    P.Prop("OnAdvancedCustomDraw", &T::OnAdvancedCustomDraw, &T::OnAdvancedCustomDraw);
    P.Prop("OnAdvancedCustomDrawItem", &T::OnAdvancedCustomDrawItem, &T::OnAdvancedCustomDrawItem);
    P.Prop("OnAdvancedCustomDrawSubItem", &T::OnAdvancedCustomDrawSubItem, &T::OnAdvancedCustomDrawSubItem);
    P.Prop("OnCustomDraw", &T::OnCustomDraw, &T::OnCustomDraw);
    P.Prop("OnCustomDrawItem", &T::OnCustomDrawItem, &T::OnCustomDrawItem);
    P.Prop("OnCustomDrawSubItem", &T::OnCustomDrawSubItem, &T::OnCustomDrawSubItem);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnChanging", &T::OnChanging, &T::OnChanging);
    P.Prop("OnColumnClick", &T::OnColumnClick, &T::OnColumnClick);
    P.Prop("OnCompare", &T::OnCompare, &T::OnCompare);
    P.Prop("OnData", &T::OnData, &T::OnData);
    P.Prop("OnDeletion", &T::OnDeletion, &T::OnDeletion);
    P.Prop("OnInsert", &T::OnInsert, &T::OnInsert);
    P.Prop("OnEdited", &T::OnEdited, &T::OnEdited);
    P.Prop("OnEditing", &T::OnEditing, &T::OnEditing);
    P.Prop("OnGetImageIndex", &T::OnGetImageIndex, &T::OnGetImageIndex);
    P.Prop("OnGetSubItemImage", &T::OnGetSubItemImage, &T::OnGetSubItemImage);
    P.Prop("OnGetEditControl", &T::OnGetEditControl, &T::OnGetEditControl);
    P.Prop("OnInfoTip", &T::OnInfoTip, &T::OnInfoTip);
    P.Prop("OnSelectItem", &T::OnSelectItem, &T::OnSelectItem);
    P.Prop("OnCheckItem", &T::OnCheckItem, &T::OnCheckItem);
    P.Prop("OnSortMarkChange", &T::OnSortMarkChange, &T::OnSortMarkChange);
    P.Prop("AllocBy", &T::AllocBy, &T::SetAllocBy).Default(0);
    P.Prop("ColumnClick", &T::ColumnClick, &T::SetColumnClick).Default(1);
    P.Prop("FlatScrollBars", &T::FlatScrollBars, &T::SetFlatScrollBars).Default(0);
    P.Prop("FullDrag", &T::FullDrag, &T::SetFullDrag).Default(0);
    P.Prop("GridLines", &T::GridLines, &T::SetGridLines).Default(0);
    P.Prop("GroupHeaderImages", &T::GroupHeaderImages, &T::SetGroupHeaderImages);
    P.Prop("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(0);
    P.Prop("HotTrackStyles", &T::HotTrackStyles, &T::SetHotTrackStyles).Default(0);
    P.Prop("HoverTime", &T::HoverTime, &T::SetHoverTime).Default(-1);
    P.Prop("LargeImages", &T::LargeImages, &T::SetLargeImages);
    P.Prop("OwnerDraw", &T::OwnerDraw, &T::SetOwnerDraw).Default(0);
    P.Prop("ShowWorkAreas", &T::ShowWorkAreas, &T::SetShowWorkAreas).Default(0);
    P.Prop("SysDoubleBuffered", &T::SysDoubleBuffered, &T::SetSysDoubleBuffered).Default(1);
    P.Prop("NoScroll", &T::NoScroll, &T::SetNoScroll).Default(0);
    P.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
    P.Prop("BorderSelect", &T::BorderSelect, &T::SetBorderSelect).Default(0);
    P.Prop("OnColumnRightClick", &T::OnColumnRightClick, &T::OnColumnRightClick);
    P.Prop("OnColumnDragged", &T::OnColumnDragged, &T::OnColumnDragged);
    P.Prop("OnDataFind", &T::OnDataFind, &T::OnDataFind);
    P.Prop("OnDataHint", &T::OnDataHint, &T::OnDataHint);
    P.Prop("OnDataStateChange", &T::OnDataStateChange, &T::OnDataStateChange);
    P.Prop("OnDrawItem", &T::OnDrawItem, &T::OnDrawItem);
}
VC_PUBLISH(TFSListView) {}

bool TFSCustomListView::GroupsStored() const {
    return FGroups && FGroups->Count() > 0;
}

TFSCustomListView::TFSCustomListView(TComponent* AOwner) : TCustomMultiSelectListControl(AOwner) {
    InitCommonControls();
    ControlStyle.Exclude(csCaptureMouse);
    SetBounds(Left(), Top(), 250, 150);
    SetTabStop(true);
    FColumns = std::make_unique<TFSListColumns>(this);
    FGroups = std::make_unique<TFSListGroups>(this);
    FWorkAreas = std::make_unique<TFSWorkAreas>(this);
    FIconOptions = std::make_unique<TFSIconOptions>(this);
    FItems = TFSCustomListView::CreateListItems();
    if (SkinEngine) FScrollBar = std::make_unique<TNCScrollBar>(this, SkinEngine);
    ResolveHeadSkin();
}

TFSCustomListView::~TFSCustomListView() {
    FFreeing = true;
    FAnimation.reset();
    FEmptyLabel.reset();
    DropCellFont();
    FScrollBar.reset();
    DestroyHandle();
    // Rows freed now report to nobody.
    if (FItems) FItems->FView = nullptr;
    FItems.reset();
    FGroups.reset();
    FColumns.reset();
}

void TFSCustomListView::ReplaceItems(std::unique_ptr<TFSListItems> Items) {
    FItems = std::move(Items);
}

TFSListItem* TFSCustomListView::NewRowOf(TFSListItemClass Default) {
    TFSListItemClass make = Default;
    if (OnCreateItemClass) OnCreateItemClass(this, make);
    return (make ? make : Default)(FItems.get());
}

TFSListItem* TFSCustomListView::CreateListItem() {
    return NewRowOf([](TFSListItems* Owner) { return new TFSListItem(Owner); });
}

void TFSCustomListView::ChangeScale(int M, int D) {
    if (M != D)
        for (int i = 0; i < FColumns->Count(); ++i)
            FColumns->Items(i)->SetWidth(MulDiv(FColumns->Items(i)->Width(), M, D));
    inherited::ChangeScale(M, D);
}

std::unique_ptr<TFSListItems> TFSCustomListView::CreateListItems() {
    return std::make_unique<TFSListItems>(this, TOwnsRows::Yes);
}

// ---- Window -------------------------------------------------------------------------------------

void TFSCustomListView::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_LISTVIEW);
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    if (FIconOptions->Arrangement() == iaLeft) Params.Style |= LVS_ALIGNLEFT;
    if (FIconOptions->AutoArrange()) Params.Style |= LVS_AUTOARRANGE;
    if (!FIconOptions->WrapText()) Params.Style |= LVS_NOLABELWRAP;
    // The rows are ours: the window only counts them and asks for each at paint time.
    Params.Style |= views[FViewStyle] | LVS_SHAREIMAGELISTS | LVS_OWNERDATA;
    if (!FMultiSelect) Params.Style |= LVS_SINGLESEL;
    if (!FReadOnly) Params.Style |= LVS_EDITLABELS;
    if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
    if (!FShowColumnHeaders) Params.Style |= LVS_NOCOLUMNHEADER;
    if (!FColumnClick) Params.Style |= LVS_NOSORTHEADER;
    if (FOwnerDraw) Params.Style |= LVS_OWNERDRAWFIXED;
    if (FNoScroll) Params.Style |= LVS_NOSCROLL;
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

void TFSCustomListView::CreateWnd() {
    inherited::CreateWnd();
    HWND h = Handle();
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    COLORREF bk = FTransparent ? CLR_NONE : ColorToRGB(Color());
    SendMessage(h, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(bk));
    SendMessage(h, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(bk));
    SendMessage(h, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
    if (FHoverTime != -1) SendMessage(h, LVM_SETHOVERTIME, 0, FHoverTime);
    UpdateExStyles();
    UpdateCols();
    SendImageLists();
    SendMessage(h, LVM_ENABLEGROUPVIEW, FGroupView, 0);
    FGroups->InsertAll();
    // The work areas to the new window.
    FWorkAreas->BeginUpdate();
    FWorkAreas->EndUpdate();
    FItems->CountChanged();
    RestoreWindowState();
    FColumns->DistributeWidth(ClientWidth());
    if (FScrollBar) FScrollBar->Attach(this, TTrackThumb::Yes);
    ApplyLineSteps();
    HookHeader();
}

void TFSCustomListView::ApplyLineSteps() {
    if (!FScrollBar || !HandleAllocated()) return;
    int h = 1, v = 1;
    if (FViewStyle == vsIcon || FViewStyle == vsSmallIcon) {
        DWORD spacing = static_cast<DWORD>(
            SendMessage(Handle(), LVM_GETITEMSPACING, FViewStyle == vsSmallIcon ? TRUE : FALSE, 0));
        h = std::max(1, static_cast<int>(LOWORD(spacing)));
        v = std::max(1, static_cast<int>(HIWORD(spacing)));
    }
    FScrollBar->SetHorzLineStep(h);
    FScrollBar->SetVertLineStep(v);
}

void TFSCustomListView::DestroyWnd() {
    if (!FFreeing) SaveWindowState();
    if (FHeader) {
        SetWindowLongPtr(FHeader, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FHeaderPrevProc));
        RemoveProp(FHeader, ViewProp);
        FHeader = nullptr;
    }
    inherited::DestroyWnd();
}

void TFSCustomListView::SaveWindowState() {
    HWND h = Handle();
    auto s = std::make_unique<TSavedWindowState>();
    if (!FItems->FOwnList) s->OwnerCount = static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0));
    for (int i = -1; (i = static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
        if (s->Selected.push_back(i); !FMultiSelect) break; // a single-selection window keeps one
    s->Focused = static_cast<int>(SendMessage(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    s->Top = static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0));
    FSaved = std::move(s);
}

void TFSCustomListView::RestoreWindowState() {
    if (!FSaved) return;
    std::unique_ptr<TSavedWindowState> s = std::move(FSaved);
    HWND h = Handle();
    if (s->OwnerCount >= 0 && !FItems->FOwnList) SendMessage(h, LVM_SETITEMCOUNT, s->OwnerCount, 0);
    int count = static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0));
    LVITEM it;
    it.stateMask = it.state = LVIS_SELECTED;
    for (int i : s->Selected)
        if (i < count) SendMessage(h, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
    if (s->Focused >= 0 && s->Focused < count) {
        it.stateMask = it.state = LVIS_FOCUSED;
        SendMessage(h, LVM_SETITEMSTATE, s->Focused, reinterpret_cast<LPARAM>(&it));
    }
    // The rows that were on top come back there, and the first selected row is in sight.
    if (s->Top > 0 && s->Top < count) {
        SendMessage(h, LVM_ENSUREVISIBLE, count - 1, FALSE);
        SendMessage(h, LVM_ENSUREVISIBLE, s->Top, FALSE);
    }
    if (!s->Selected.empty() && s->Selected.front() < count)
        SendMessage(h, LVM_ENSUREVISIBLE, s->Selected.front(), FALSE);
}

void TFSCustomListView::SetUseSystemImages(bool Value) {
    if (Value == FUseSystemImages) return;
    FUseSystemImages = Value;
    if (Value && !FSystemIcons) FSystemIcons = std::make_unique<TSystemIcons>();
    if (!Value) {
        if (HandleAllocated()) SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
        FSystemIcons.reset();
    }
    SendImageLists();
    Invalidate();
}

void TFSCustomListView::SetRedrawFlag(bool Value) {
    if (FRedraw == Value) return;
    FRedraw = Value;
    if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, Value, 0);
}

void TFSCustomListView::SetViewStyle(TViewStyle Value) {
    if (Value == FViewStyle) return;
    FViewStyle = Value;
    if (!HandleAllocated()) return;
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    LONG_PTR style = GetWindowLongPtr(Handle(), GWL_STYLE);
    SetWindowLongPtr(Handle(), GWL_STYLE, (style & ~LONG_PTR(LVS_TYPEMASK)) | views[Value]);
    UpdateColumns();
    HookHeader();
    // The icons take their places in the new style.
    if (Value == vsIcon || Value == vsSmallIcon)
        SendMessage(Handle(), LVM_ARRANGE,
                    FIconOptions->Arrangement() == iaLeft ? LVA_ALIGNLEFT : LVA_ALIGNTOP, 0);
}

void TFSCustomListView::SetCheckboxes(bool Value) {
    if (Value == FCheckboxes) return;
    FCheckboxes = Value;
    UpdateExStyles();
    Invalidate();
}

void TFSCustomListView::SetRowSelect(bool Value) {
    if (Value == FRowSelect) return;
    FRowSelect = Value;
    UpdateExStyles();
}

void TFSCustomListView::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    RecreateWnd();
}

void TFSCustomListView::SetHideSelection(bool Value) {
    if (Value == FHideSelection) return;
    FHideSelection = Value;
    RecreateWnd();
}

void TFSCustomListView::SetShowColumnHeaders(bool Value) {
    if (Value == FShowColumnHeaders) return;
    FShowColumnHeaders = Value;
    RecreateWnd();
}

void TFSCustomListView::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect) return;
    FMultiSelect = Value;
    RecreateWnd();
}

void TFSCustomListView::SetGroupView(bool Value) {
    FGroupView = Value;
    if (HandleAllocated()) SendMessage(Handle(), LVM_ENABLEGROUPVIEW, Value, 0);
}

void TFSCustomListView::SetOwnerData(bool Value) {
    if (Value == FOwnerData) return;
    FOwnerData = Value;
    // Until the first row is added the owner sets the count and supplies each row.
    if (Value && FItems->Count() == 0) {
        FItems->FOwnList = false;
        if (!FTransientRow) FTransientRow = std::make_unique<TFSListItem>(nullptr);
    } else {
        FItems->FOwnList = true;
        FItems->CountChanged();
    }
}

void TFSCustomListView::SetSmallImages(TCustomImageList* Value) {
    if (Value == FSmallImages) return;
    if (FSmallImages) FSmallImages->RemoveFreeNotification(this);
    FSmallImages = Value;
    if (Value) Value->FreeNotification(this);
    SendImageLists();
    Invalidate();
}

void TFSCustomListView::SetStateImages(TCustomImageList* Value) {
    if (Value == FStateImages) return;
    // The rows hold their own checks, so a new state list loses none of them.
    if (FStateImages) FStateImages->RemoveFreeNotification(this);
    FStateImages = Value;
    if (Value) Value->FreeNotification(this);
    SendImageLists();
    Invalidate();
}

void TFSCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FSmallImages) SetSmallImages(nullptr);
    if (AComponent == FStateImages) SetStateImages(nullptr);
    if (AComponent == FLargeImages) SetLargeImages(nullptr);
    if (AComponent == FGroupHeaderImages) SetGroupHeaderImages(nullptr);
}

void TFSCustomListView::Loaded() {
    inherited::Loaded();
    ResolveHeadSkin();
    if (!FProgressPart) ResolveProgressSkin();
}

// ---- Rows and selection -------------------------------------------------------------------------

TFSListItem* TFSCustomListView::RowOfIndex(int Index) {
    TFSListItem* it = nullptr;
    if (Index < 0) return nullptr;
    if (!FItems->FOwnList && FTransientRow) {
        // Owner data: the transient row is refilled by the owner for this index.
        it = FTransientRow.get();
        it->FIndexCache = Index;
        it->SetData(0);
        it->SubItems()->Clear();
        it->FCaption.clear();
        FCurrentRow = it;
        OwnerDataFetch(it);
        return it;
    }
    it = FItems->GetItem(Index);
    if (it) it->FIndexCache = Index;
    return it;
}

int TFSCustomListView::ItemIndex() {
    if (!HandleAllocated()) return -1;
    return static_cast<int>(SendMessage(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TFSCustomListView::SetItemIndex(int Value) {
    if (!HandleAllocated()) return;
    int index = Value;
    if (Value < 0 && (index = ItemIndex()) < 0) return;
    LVITEM it;
    it.stateMask = LVIS_SELECTED;
    it.state = Value >= 0 ? LVIS_SELECTED : 0;
    SendMessage(Handle(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&it));
}

int TFSCustomListView::SelCount() {
    return HandleAllocated() ? static_cast<int>(SendMessage(Handle(), LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

void TFSCustomListView::AddItem(const std::string& Item, TObject* AObject) {
    TFSListItem* it = FItems->Add();
    it->SetCaption(Item);
    it->SetData(reinterpret_cast<intptr_t>(AObject));
}

void TFSCustomListView::Clear() {
    FItems->BeginUpdate();
    ScopeGuard end([&] { FItems->EndUpdate(); });
    FItems->Clear();
}

void TFSCustomListView::ClearSelection() {
    if (!HandleAllocated()) return;
    LVITEM it;
    it.stateMask = LVIS_SELECTED;
    it.state = 0;
    SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

void TFSCustomListView::SelectAll() {
    if (!HandleAllocated()) return;
    LVITEM it;
    it.stateMask = it.state = LVIS_SELECTED;
    SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

void TFSCustomListView::CopySelection(TCustomListControl* Destination) {
    for (TFSListItem* it : *FItems)
        if (it->Selected()) Destination->AddItem(it->Caption(), reinterpret_cast<TObject*>(it->Data()));
}

void TFSCustomListView::DeleteSelected() {
    FItems->BeginUpdate();
    ScopeGuard end([&] { FItems->EndUpdate(); });
    for (int i = FItems->Count() - 1; i >= 0; --i)
        if (TFSListItem* it = FItems->GetItem(i); it && it->Selected()) it->Delete();
}

TFSListItem* TFSCustomListView::Selected() {
    return RowOfIndex(ItemIndex());
}

TFSListItem* TFSCustomListView::ItemFocused() {
    if (!HandleAllocated()) return nullptr;
    return RowOfIndex(
        static_cast<int>(SendMessage(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
}

TFSListItem* TFSCustomListView::FindData(int Start, intptr_t Value, bool Inclusive, bool Wrap) {
    const int count = FItems->Count();
    if (count == 0) return nullptr;
    int first = std::clamp(Start, 0, count - 1);
    if (!Inclusive) ++first;
    for (int i = first; i < count; ++i)
        if (TFSListItem* row = FItems->GetItem(i); row && row->Data() == Value) return row;
    if (Wrap)
        for (int i = 0; i < std::min(first, count); ++i)
            if (TFSListItem* row = FItems->GetItem(i); row && row->Data() == Value) return row;
    return nullptr;
}

void TFSCustomListView::SetFocusedIndex(int Index) {
    if (TFSListItem* row = Index >= 0 && Index < FItems->Count() ? FItems->GetItem(Index) : nullptr)
        row->SetFocused(true);
}

TFSListItem* TFSCustomListView::GetItemAt(int X, int Y) {
    if (!HandleAllocated()) return nullptr;
    LVHITTESTINFO hi;
    hi.pt = {X, Y};
    int i = static_cast<int>(SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    return RowOfIndex(i);
}

TFSListItem* TFSCustomListView::TopItem() {
    if (!HandleAllocated()) return nullptr;
    return RowOfIndex(static_cast<int>(SendMessage(Handle(), LVM_GETTOPINDEX, 0, 0)));
}

TRect TFSCustomListView::SubItemRect(int Row, int SubItem, int Code) {
    TRect r;
    if (!HandleAllocated()) return r;
    r.Top = SubItem;
    r.Left = Code;
    if (!SendMessage(Handle(), LVM_GETSUBITEMRECT, Row, reinterpret_cast<LPARAM>(&r))) return TRect();
    return r;
}

void TFSCustomListView::SetSortType(TSortType Value) {
    if (Value == FSortType) return;
    FSortType = Value;
    if (((Value == stData || Value == stBoth) && OnCompare) || Value == stText || Value == stBoth)
        AlphaSort();
}

bool TFSCustomListView::AlphaSort() {
    if (!HandleAllocated()) return false;
    auto& list = FItems->FList;
    std::stable_sort(list.begin(), list.end(), [this](TFSListItem* A, TFSListItem* B) {
        int c = 0;
        if (OnCompare)
            OnCompare(this, A, B, 0, c);
        else
            c = lstrcmpA(A->Caption().c_str(), B->Caption().c_str());
        return c < 0;
    });
    RowsReordered();
    return true;
}

void TFSCustomListView::RowsReordered() {
    // The rows' groups by index changed with their order: the window asks for them again.
    if (HandleAllocated() && FGroupView && FItems->FOwnList)
        SendMessage(Handle(), LVM_SETITEMCOUNT, FItems->Count(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    Invalidate();
}

void TFSCustomListView::ToggleChecked(TFSListItem* Item) {
    if (!Item || !Item->HasCheckBox()) return;
    Item->SetChecked(!Item->Checked());
    if (OnCheckItem) OnCheckItem(this, Item, Item->Checked());
}

// ---- Columns ------------------------------------------------------------------------------------

void TFSCustomListView::UpdateColumn(int Index) {
    if (!HandleAllocated() || Index < 0 || Index >= FColumns->Count()) return;
    TFSListColumn* c = FColumns->Items(Index);
    static const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    LVCOLUMN lc;
    std::string caption = c->Caption();
    lc.mask = LVCF_FMT | LVCF_TEXT | LVCF_IMAGE;
    lc.fmt = Index == 0 ? LVCFMT_LEFT : formats[c->Alignment()];
    lc.pszText = caption.data();
    if (c->ImageIndex() >= 0) {
        lc.fmt |= LVCFMT_IMAGE | LVCFMT_COL_HAS_IMAGES;
        lc.iImage = c->ImageIndex();
    } else {
        lc.mask &= ~LVCF_IMAGE;
    }
    // A width the column has already is not sent again: the header would tell of a width change,
    // and that ends an edit in the rows.
    if (c->FWidth >= 0 && SendMessage(Handle(), LVM_GETCOLUMNWIDTH, c->FOrderTag, 0) != c->FWidth) {
        lc.mask |= LVCF_WIDTH;
        lc.cx = c->FWidth;
    }
    SendMessage(Handle(), LVM_SETCOLUMN, c->FOrderTag, reinterpret_cast<LPARAM>(&lc));
    if (c->FWidth < 0 && FViewStyle == vsReport)
        SendMessage(Handle(), LVM_SETCOLUMNWIDTH, c->FOrderTag, MAKELPARAM(c->FWidth, 0));
}

void TFSCustomListView::UpdateColumns() {
    for (int i = 0; i < FColumns->Count(); ++i)
        UpdateColumn(i);
}

void TFSCustomListView::UpdateCols() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    while (SendMessage(h, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int i = 0; i < FColumns->Count(); ++i) {
        TFSListColumn* c = FColumns->Items(i);
        LVCOLUMN lc;
        lc.mask = LVCF_FMT | LVCF_WIDTH;
        lc.fmt = 0;
        lc.cx = std::max(0, c->FWidth);
        SendMessage(h, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&lc));
        c->FOrderTag = i;
    }
    UpdateColumns();
}

// ---- Overridable steps --------------------------------------------------------------------------

bool TFSCustomListView::CanChange(TFSListItem* Item, UINT Change) {
    bool known, allow = true;
    TItemChange kind = ChangeKind(Change, known);
    if (known && OnChanging) OnChanging(this, Item, kind, allow);
    return allow;
}

void TFSCustomListView::Change(TFSListItem* Item, UINT Change) {
    bool known;
    TItemChange kind = ChangeKind(Change, known);
    if (known && OnChange) OnChange(this, Item, kind);
}

void TFSCustomListView::InsertItem(TFSListItem* Item) {
    if (OnInsert && !FItems->Moving()) OnInsert(this, Item);
}

void TFSCustomListView::Delete(TFSListItem* Item) {
    if (!Item || Item->FDeletionReported || (FItems && FItems->Moving())) return;
    if (Item == FEditRow) EndSubItemEdit(false);
    Item->FDeletionReported = true;
    if (OnDeletion) OnDeletion(this, Item);
}

void TFSCustomListView::ColClick(TFSListColumn* Column) {
    if (OnColumnClick) OnColumnClick(this, Column);
}

bool TFSCustomListView::OwnerDataFetch(TFSListItem* Item) {
    if (!OnData) return false;
    OnData(this, Item);
    return true;
}

void TFSCustomListView::GetImageIndex(TFSListItem* Item) {
    if (OnGetImageIndex) OnGetImageIndex(this, Item);
}

void TFSCustomListView::SortMarkChanged(TFSListColumn* Column) {
    if (OnSortMarkChange) OnSortMarkChange(Column);
}

void TFSCustomListView::DoInfoTip(TFSListItem* Item, std::string& Text) {
    if (OnInfoTip) OnInfoTip(this, Item, Text);
}

void TFSCustomListView::InfoTipNotify(NMLVGETINFOTIP& Tip) {
    TFSListItem* row = RowOfIndex(Tip.iItem);
    if (!row) return;
    Tip.dwFlags = 1;
    std::string text;
    if (Tip.iSubItem == 0)
        text = row->Caption();
    else if (Tip.iSubItem - 1 < row->SubItems()->Count())
        text = row->SubItems()->Get(Tip.iSubItem - 1);
    if (Tip.pszText && Tip.cchTextMax > 0) comctl::CopyText(text, Tip.pszText, Tip.cchTextMax);
    if (OnInfoTip && Application) {
        POINT p;
        GetCursorPos(&p);
        Application->ActivateHint(TPoint(p.X, p.Y));
    }
}

bool TFSCustomListView::HintShow(THintInfo& Info) {
    // The row under the mouse gives the hint: its caption as the owner's event leaves it, over
    // the row and staying while the mouse is on the row.
    TFSListItem* row = GetItemAt(Info.CursorPos.X, Info.CursorPos.Y);
    if (!row) return false;
    int index = row->FIndexCache;
    std::string text = row->Caption();
    DoInfoTip(row, text);
    TRect bounds;
    bounds.Left = LVIR_BOUNDS;
    SendMessage(Handle(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&bounds));
    Info.HintStr = text;
    TPoint at = ClientToScreen(TPoint(bounds.Left, bounds.Top));
    Info.HintPos = TPoint(at.X + GetSystemMetrics(SM_CXCURSOR), at.Y + GetSystemMetrics(SM_CYCURSOR));
    Info.CursorRect = bounds;
    Info.HintMaxWidth = ClientWidth();
    return true;
}

void TFSCustomListView::GetDispInfo(TFSListItem* Item, LVITEM& It) {
    if (It.mask & LVIF_TEXT) {
        std::string text;
        if (It.iSubItem == 0) {
            // While another column is edited the view draws the caption itself.
            if (!(FEditIndex >= 0 && FEditColumn != 0)) text = Item->Caption();
        } else if (It.iSubItem - 1 < Item->SubItems()->Count()) {
            text = Item->SubItems()->Get(It.iSubItem - 1);
        }
        if (It.pszText && It.cchTextMax > 0) comctl::CopyText(text, It.pszText, It.cchTextMax);
    }
    if (It.mask & LVIF_IMAGE) {
        if (It.iSubItem > 0) {
            int s = It.iSubItem - 1;
            if (s < Item->SubItems()->Count()) {
                int img = Item->SubItemImages(s);
                if (OnGetSubItemImage) OnGetSubItemImage(this, Item, s, img);
                It.iImage = img;
            }
        } else {
            GetImageIndex(Item);
            It.iImage = (FViewStyle == vsIcon || FViewStyle == vsReport) ? Item->ImageIndex()
                                                                         : Item->ListImageIndex();
            if (FStateImages) {
                It.state =
                    (It.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(Item->GetStateIndex(2) + 1);
                It.stateMask |= LVIS_STATEIMAGEMASK;
                It.mask |= LVIF_STATE;
            }
        }
    }
    if (!FStateImages && ((It.mask & LVIF_STATE) || FCheckboxes)) {
        UINT image = INDEXTOSTATEIMAGEMASK(Item->Checked() ? 2 : 1);
        if (Item->HasCheckBox()) {
            It.state = (It.state & ~LVIS_STATEIMAGEMASK) | image;
            It.stateMask |= LVIS_STATEIMAGEMASK;
        } else {
            It.state &= ~LVIS_STATEIMAGEMASK;
        }
    }
    if (It.mask & LVIF_INDENT) It.iIndent = Item->Indent();
    if (It.mask & LVIF_GROUPID) It.iGroupId = Item->GroupID();
}

// ---- Messages -----------------------------------------------------------------------------------

void TFSCustomListView::WndProc(TMessage& M) {
    if (M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MBUTTONDBLCLK && EmptyLabelMouse(M)) return;
    if ((M.Msg == CN_NOTIFY || M.Msg == CN_DRAWITEM) && StyleNotify(M)) return;
    if (M.Msg == WM_PAINT) {
        // Painted through PaintWindow: the column lines go over what the window painted.
        const bool custom = ControlState.Contains(csCustomPaint);
        ControlState.Include(csCustomPaint);
        inherited::WndProc(M);
        if (!custom) ControlState.Exclude(csCustomPaint);
        if (FShowWorkAreas && FWorkAreas->Count() > 0) {
            // The areas' own colours and names go over the rows.
            HDC dc = GetDC(Handle());
            PaintWorkAreas(dc);
            ReleaseDC(Handle(), dc);
        }
        return;
    }
    switch (M.Msg) {
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        ScopeGuard reset([&] { FCurrentRow = nullptr; });
        switch (nm->code) {
        case LVN_ITEMCHANGING:
            M.Result = CanChange(RowOfIndex(lv->iItem), lv->uChanged) ? 0 : 1;
            return;
        case LVN_ITEMCHANGED: {
            TFSListItem* item = RowOfIndex(lv->iItem);
            Change(item, lv->uChanged);
            if ((lv->uChanged & LVIF_STATE) && OnSelectItem &&
                ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED))
                OnSelectItem(this, item, (lv->uNewState & LVIS_SELECTED) != 0);
            return;
        }
        case LVN_GETINFOTIP:
            InfoTipNotify(*reinterpret_cast<NMLVGETINFOTIP*>(nm));
            return;
        case LVN_BEGINDRAG:
            FDragIndex = lv->iItem;
            // The mouse moved past the drag distance already: the drag begins at once.
            if (DragMode == dmAutomatic && !Dragging()) BeginDrag(true);
            return;
        case LVN_COLUMNCLICK:
            ColClick(FColumns->ByOrderTag(lv->iSubItem));
            return;
        case LVN_GETDISPINFO: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            FCurrentRow = RowOfIndex(di->item.iItem);
            if (FCurrentRow) GetDispInfo(FCurrentRow, di->item);
            return;
        }
        case NM_CUSTOMDRAW:
            M.Result = HandleCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(nm));
            return;
        case LVN_BEGINLABELEDIT:
        case LVN_ENDLABELEDIT:
            if (LabelEditNotify(M)) return;
            break;
        default:
            break;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        if (FHeader && nm && nm->hwndFrom == FHeader) {
            HeaderNotify(M);
            return;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (HandleClick(M)) return;
        break;
    case WM_CONTEXTMENU:
        ContextMenuPlace(M);
        break;
    case WM_KEYDOWN:
        if (M.WParam == VK_SPACE && FCheckboxes && !IsEditing()) {
            inherited::WndProc(M);
            ToggleChecked(ItemFocused());
            return;
        }
        break;
    case LVM_EDITLABEL:
        if (LabelEditNotify(M)) return;
        break;
    case LVM_GETEDITCONTROL:
        if (FOwnEditor && FEditor) {
            M.Result = reinterpret_cast<LRESULT>(FEditor);
            return;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
        EndSubItemEdit(false);
        break;
    case WM_TIMER:
        if (M.WParam == AutoScrollTimerId) {
            if (!SendMessage(Handle(), LVM_SCROLL, FScrollStep.X, FScrollStep.Y)) StopAutoScroll();
            return;
        }
        break;
    case WM_DESTROY:
        StopAutoScroll();
        if (FGroupView) SendMessage(Handle(), LVM_ENABLEGROUPVIEW, FALSE, 0);
        break;
    case WM_SIZE:
        inherited::WndProc(M);
        if (!ComponentState().Contains(csLoading)) FColumns->DistributeWidth(ClientWidth());
        PlaceEmptyPieces();
        return;
    case CM_DRAG:
        DragMessage(M);
        return;
    case WM_NCPAINT:
        inherited::WndProc(M);
        if (FlatBorder() && HandleAllocated())
            DrawWindowBorder(Handle(), reinterpret_cast<HRGN>(M.WParam), clNone, TInnerLine::No,
                             FBorderColor);
        return;
    case WM_PRINT:
        Print(M);
        return;
    case CM_HINTSHOW:
        // With an info-tip handler the rows give the hints; the header and the empty part give none.
        if (OnInfoTip) {
            M.Result = HintShow(*reinterpret_cast<THintInfo*>(M.LParam)) ? 0 : 1;
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (FTransparent) {
            // The parent's picture under the rows; a double-buffered paint draws it itself.
            if (!(DoubleBuffered && M.WParam != static_cast<WPARAM>(M.LParam)))
                PaintParentBackground(this, reinterpret_cast<HDC>(M.WParam));
            M.Result = 1;
            return;
        }
        break;
    case CM_COLORCHANGED:
        inherited::WndProc(M);
        if (HandleAllocated()) {
            COLORREF bk = FTransparent ? CLR_NONE : ColorToRGB(Color());
            SendMessage(Handle(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(bk));
            SendMessage(Handle(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(bk));
        }
        return;
    case CM_FONTCHANGED:
        inherited::WndProc(M);
        if (HandleAllocated()) {
            SendMessage(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), TRUE);
            SendMessage(Handle(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
            if (FHeader) InvalidateRect(FHeader, nullptr, TRUE);
        }
        return;
    case WM_STYLECHANGED:
        inherited::WndProc(M);
        ApplyLineSteps();
        return;
    case CM_SKINCHANGED:
        inherited::WndProc(M);
        ResolveHeadSkin();
        ResolveProgressSkin();
        Invalidate();
        return;
    default:
        break;
    }
    inherited::WndProc(M);
}

bool TFSCustomListView::HandleClick(TMessage& M) {
    if (!FCheckboxes || FStateImages || !HandleAllocated()) return false;
    LVHITTESTINFO hi;
    hi.pt = {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    int i = static_cast<int>(SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    if (i < 0 || hi.flags != LVHT_ONITEMSTATEICON) return false;
    TFSListItem* it = RowOfIndex(i);
    if (!it || !it->HasCheckBox()) return false;
    ToggleChecked(it);
    return true;
}

// A menu asked from the keyboard (-1, -1) opens in the middle of the selected row.
void TFSCustomListView::ContextMenuPlace(TMessage& M) {
    if (!ComponentState().Contains(csDesigning) && CanFocus()) SetFocus();
    if (GET_X_LPARAM(M.LParam) != -1 || GET_Y_LPARAM(M.LParam) != -1) return;
    TFSListItem* row = Selected();
    if (!row) return;
    const TRect r = row->DisplayRect(LVIR_SELECTBOUNDS);
    if (r.IsEmpty()) return;
    const TPoint p = ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    M.LParam = MAKELPARAM(p.X, p.Y);
}
