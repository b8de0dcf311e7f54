#include "controls/FSListGroups.h"

#include <vector>

#include "controls/FSListView.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

VC_DEFINE_ENUM(TIconArrangement, "iaTop", "iaLeft")
VC_DEFINE_ENUM(TListGroupState, "lgsNormal", "lgsHidden", "lgsCollapsed", "lgsNoHeader", "lgsCollapsible",
               "lgsFocused", "lgsSelected", "lgsSubseted", "lgsSubSetLinkFocused")

// ---- Groups -------------------------------------------------------------------------------------

VC_PUBLISH(TFSListGroup) {
    P.Prop("Header", &TFSListGroup::Header, &TFSListGroup::SetHeader);
    P.Prop("Footer", &TFSListGroup::Footer, &TFSListGroup::SetFooter);
    P.Prop("GroupID", &TFSListGroup::GroupID, &TFSListGroup::SetGroupID);
    P.Prop("State", &TFSListGroup::StoredState, &TFSListGroup::SetState);
    P.Prop("HeaderAlign", &TFSListGroup::HeaderAlign, &TFSListGroup::SetHeaderAlign);
    P.Prop("FooterAlign", &TFSListGroup::FooterAlign, &TFSListGroup::SetFooterAlign);
    P.Prop("Subtitle", &TFSListGroup::Subtitle, &TFSListGroup::SetSubtitle);
    P.Prop("Task", &TFSListGroup::Task, &TFSListGroup::SetTask);
    P.Prop("TopDescription", &TFSListGroup::TopDescription, &TFSListGroup::SetTopDescription);
    P.Prop("BottomDescription", &TFSListGroup::BottomDescription, &TFSListGroup::SetBottomDescription);
    P.Prop("TitleImage", &TFSListGroup::TitleImage, &TFSListGroup::SetTitleImage);
    P.Prop("ExtendedImage", &TFSListGroup::ExtendedImage, &TFSListGroup::SetExtendedImage);
    P.Prop("SubsetTitle", &TFSListGroup::SubsetTitle, &TFSListGroup::SetSubsetTitle);
}

TFSListGroup::TFSListGroup(TCollection* Collection) : TCollectionItem(Collection) {
    // The smallest identifier no other group uses.
    auto* groups = static_cast<TFSListGroups*>(Collection);
    for (int id = 0;; ++id) {
        bool used = false;
        for (int i = 0; groups && i < groups->Count() && !used; ++i)
            used = groups->Items(i) != this && groups->Items(i)->FGroupID == id;
        if (!used) {
            FGroupID = id;
            break;
        }
    }
    if (TFSCustomListView* v = ListView(); v && v->HandleAllocated()) {
        LVGROUP g;
        g.mask = LVGF_GROUPID | LVGF_STATE;
        g.iGroupId = FGroupID;
        SendMessage(v->Handle(), LVM_INSERTGROUP, Index(), reinterpret_cast<LPARAM>(&g));
    }
}

TFSListGroup::~TFSListGroup() {
    TFSCustomListView* v = ListView();
    if (!v) return;
    if (v->HandleAllocated()) SendMessage(v->Handle(), LVM_REMOVEGROUP, FGroupID, 0);
    for (TFSListItem* it : *v->Items())
        if (it && it->GroupID() == FGroupID) it->SetGroupID(-1);
    // Out of the collection first: the groups that remain go in again at their new places.
    auto* groups = static_cast<TFSListGroups*>(Collection());
    SetCollection(nullptr);
    // A collection emptied or freed as a whole (inside its own update) has nothing to put back.
    if (groups && groups->UpdateCount() == 0 && !v->ComponentState().Contains(csDestroying)) {
        groups->BeginUpdate();
        groups->InsertAll();
        groups->EndUpdate();
    }
}

TFSCustomListView* TFSListGroup::ListView() const {
    auto* c = dynamic_cast<TFSListGroups*>(Collection());
    return c ? c->Owner() : nullptr;
}

std::string TFSListGroup::DisplayName() const {
    return FHeader.empty() ? TCollectionItem::DisplayName() : FHeader;
}

void TFSListGroup::Assign(TPersistent* Source) {
    auto* g = dynamic_cast<TFSListGroup*>(Source);
    if (!g) {
        TCollectionItem::Assign(Source);
        return;
    }
    FHeader = g->FHeader;
    FFooter = g->FFooter;
    FState = g->FState;
    FHeaderAlign = g->FHeaderAlign;
    FFooterAlign = g->FFooterAlign;
    FSubtitle = g->FSubtitle;
    FTask = g->FTask;
    Reinsert();
}

void TFSListGroup::Reinsert() {
    TFSCustomListView* v = ListView();
    if (v && !v->ComponentState().Contains(csLoading))
        if (auto* c = dynamic_cast<TFSListGroups*>(Collection())) c->InsertAll();
}

void TFSListGroup::SetGroupID(int Value) {
    auto* c = dynamic_cast<TFSListGroups*>(Collection());
    if (Value == FGroupID || (c && c->FindID(Value))) return;
    TFSCustomListView* v = ListView();
    std::vector<TFSListItem*> rows;
    if (v)
        for (TFSListItem* it : *v->Items())
            if (it && it->GroupID() == FGroupID) rows.push_back(it);
    if (v && v->HandleAllocated()) SendMessage(v->Handle(), LVM_REMOVEGROUP, FGroupID, 0);
    FGroupID = Value;
    Reinsert();
    for (TFSListItem* it : rows)
        it->SetGroupID(Value);
}

TListGroupStateSet TFSListGroup::State() {
    TFSCustomListView* v = ListView();
    if (v && v->HandleAllocated()) {
        UINT s = static_cast<UINT>(SendMessage(v->Handle(), LVM_GETGROUPSTATE, FGroupID, ~0u));
        static constexpr std::pair<UINT, TListGroupState> bits[] = {
            {LVGS_COLLAPSED, lgsCollapsed}, {LVGS_HIDDEN, lgsHidden},
            {LVGS_FOCUSED, lgsFocused},     {LVGS_SELECTED, lgsSelected},
            {LVGS_SUBSETED, lgsSubseted},   {LVGS_SUBSETLINKFOCUSED, lgsSubSetLinkFocused}};
        for (auto [bit, flag] : bits) {
            if (s & bit)
                FState.Include(flag);
            else
                FState.Exclude(flag);
        }
    }
    return FState;
}

void TFSListGroup::SetState(TListGroupStateSet Value) {
    Change(FState, Value);
}

void TFSListGroup::SetHeaderAlign(TAlignment Value) {
    Change(FHeaderAlign, Value);
}

void TFSListGroup::Insert() {
    TFSCustomListView* v = ListView();
    if (!v || !v->HandleAllocated()) return;
    LVGROUP g;
    g.mask = LVGF_STATE | LVGF_ALIGN | LVGF_GROUPID | LVGF_TITLEIMAGE | LVGF_EXTENDEDIMAGE;
    if (!FHeader.empty()) g.mask |= LVGF_HEADER;
    if (!FFooter.empty()) g.mask |= LVGF_FOOTER;
    if (!FSubtitle.empty()) g.mask |= LVGF_SUBTITLE;
    if (!FTopDescription.empty()) g.mask |= LVGF_DESCRIPTIONTOP;
    if (!FBottomDescription.empty()) g.mask |= LVGF_DESCRIPTIONBOTTOM;
    g.pszHeader = FHeader.c_str();
    g.pszFooter = FFooter.c_str();
    g.pszSubtitle = FSubtitle.c_str();
    g.pszDescriptionTop = FTopDescription.c_str();
    g.pszDescriptionBottom = FBottomDescription.c_str();
    g.iTitleImage = FTitleImage;
    g.iExtendedImage = FExtendedImage;
    static constexpr std::pair<TListGroupState, UINT> bits[] = {
        {lgsHidden, LVGS_HIDDEN},           {lgsNoHeader, LVGS_NOHEADER},
        {lgsCollapsible, LVGS_COLLAPSIBLE}, {lgsCollapsed, LVGS_COLLAPSED},
        {lgsFocused, LVGS_FOCUSED},         {lgsSelected, LVGS_SELECTED},
        {lgsSubseted, LVGS_SUBSETED},       {lgsSubSetLinkFocused, LVGS_SUBSETLINKFOCUSED}};
    for (auto [flag, bit] : bits)
        if (FState.Contains(flag)) g.state |= bit;
    static const UINT header[] = {LVGA_HEADER_LEFT, LVGA_HEADER_RIGHT, LVGA_HEADER_CENTER};
    static const UINT footer[] = {LVGA_FOOTER_LEFT, LVGA_FOOTER_RIGHT, LVGA_FOOTER_CENTER};
    g.uAlign = header[FHeaderAlign] | footer[FFooterAlign];
    g.iGroupId = FGroupID;
    SendMessage(v->Handle(), LVM_REMOVEGROUP, FGroupID, 0);
    SendMessage(v->Handle(), LVM_INSERTGROUP, Index(), reinterpret_cast<LPARAM>(&g));
}

VC_PUBLISH(TFSListGroups) {}

TFSListGroups::TFSListGroups(TFSCustomListView* View)
    : TCollection(TFSListGroup::StaticClassInfo()), FView(View) {}

TPersistent* TFSListGroups::GetOwner() {
    return FView;
}

TFSListGroup* TFSListGroups::Add() {
    auto* g = static_cast<TFSListGroup*>(TCollection::Add());
    if (FView && FView->HandleAllocated()) InsertAll();
    return g;
}

TFSListGroup* TFSListGroups::FindID(int ID) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GroupID() == ID) return Items(i);
    return nullptr;
}

void TFSListGroups::InsertAll() {
    if (!FView || !FView->HandleAllocated()) return;
    // The rows leave their groups while the groups are replaced, and come back after.
    std::vector<std::pair<TFSListItem*, int>> rows;
    for (TFSListItem* it : *FView->Items())
        if (it) rows.emplace_back(it, it->GroupID());
    for (auto& [row, id] : rows)
        row->SetGroupID(-1);
    for (int i = 0; i < Count(); ++i)
        Items(i)->Insert();
    for (auto& [row, id] : rows)
        row->SetGroupID(id);
}

// ---- Work areas and icon options ----------------------------------------------------------------

VC_PUBLISH(TFSWorkArea) {}

void TFSWorkArea::SetDisplayName(const std::string& Value) {
    FName = Value;
    Changed(true);
}

VC_PUBLISH(TFSWorkAreas) {}

TFSWorkAreas::TFSWorkAreas(TFSCustomListView* View)
    : TCollection(TFSWorkArea::StaticClassInfo()), FView(View) {}

void TFSWorkAreas::Update(TCollectionItem*) {
    if (!FView || !FView->HandleAllocated()) return;
    std::vector<RECT> areas;
    for (int i = 0; i < Count(); ++i)
        areas.push_back(Items(i)->Rect);
    SendMessage(FView->Handle(), LVM_SETWORKAREAS, areas.size(), reinterpret_cast<LPARAM>(areas.data()));
    FView->Invalidate();
}

VC_PUBLISH(TFSIconOptions) {
    P.Prop("Arrangement", &TFSIconOptions::Arrangement, &TFSIconOptions::SetArrangement).Default(iaTop);
    P.Prop("AutoArrange", &TFSIconOptions::AutoArrange, &TFSIconOptions::SetAutoArrange).Default(0);
    P.Prop("WrapText", &TFSIconOptions::WrapText, &TFSIconOptions::SetWrapText).Default(1);
}

TFSIconOptions::TFSIconOptions(TFSCustomListView* View) : FView(View) {
    if (!View) throw Exception("Invalid owner");
}

void TFSIconOptions::SetArrangement(TIconArrangement Value) {
    if (Value == FArrangement) return;
    FArrangement = Value;
    FView->RecreateWnd();
}

void TFSIconOptions::SetAutoArrange(bool Value) {
    if (Value == FAutoArrange) return;
    FAutoArrange = Value;
    FView->RecreateWnd();
}

void TFSIconOptions::SetWrapText(bool Value) {
    if (Value == FWrapText) return;
    FWrapText = Value;
    FView->RecreateWnd();
}
