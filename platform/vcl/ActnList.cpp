// Actions, action lists and action links.
#include "vcl/ActnList.h"

#include <algorithm>

TBasicActionLink::~TBasicActionLink() {
    if (FAction) FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (FAction == Value) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = Value;
    if (FAction) FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* Target) {
    if (!FAction) return false;
    FAction->ActionComponent = Target;
    struct TReset {
        TBasicAction* A;
        ~TReset() { A->ActionComponent = nullptr; }
    } reset{FAction};
    return FAction->Execute();
}

bool TBasicActionLink::Update() {
    return FAction && FAction->Update();
}

void TBasicActionLink::Change() {
    if (OnChange) OnChange(FAction);
}

TActionEvent& ApplicationActionExecute() {
    static TActionEvent e;
    return e;
}
TActionEvent& ApplicationActionUpdate() {
    static TActionEvent e;
    return e;
}

VC_PUBLISH(TBasicAction) {
    P.Prop("OnExecute", &TBasicAction::OnExecute, &TBasicAction::SetOnExecute);
    P.Prop("OnUpdate", &TBasicAction::OnUpdate, &TBasicAction::OnUpdate);
}

TBasicAction::~TBasicAction() {
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients))
        l->SetAction(nullptr);
}

bool TBasicAction::Execute() {
    if (!FOnExecute) return false;
    FOnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::SetOnExecute(TNotifyEvent v) {
    if (FOnExecute == v) return;
    FOnExecute = v;
    for (TBasicActionLink* l : FClients)
        l->SetOnExecute(v);
    Change();
}

void TBasicAction::RegisterChanges(TBasicActionLink* Link) {
    if (std::find(FClients.begin(), FClients.end(), Link) == FClients.end()) FClients.push_back(Link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Link) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), Link), FClients.end());
}

void TBasicAction::Change() {
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients))
        l->Change();
}

VC_PUBLISH(TContainedAction) {
    P.Prop("Category", &TContainedAction::Category, &TContainedAction::Category);
}

TContainedAction::~TContainedAction() {
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* v) {
    if (FActionList == v) return;
    if (FActionList)
        FActionList->FActions.erase(
            std::remove(FActionList->FActions.begin(), FActionList->FActions.end(), this),
            FActionList->FActions.end());
    FActionList = v;
    if (v) v->FActions.push_back(this);
}

int TContainedAction::Index() const {
    if (!FActionList) return -1;
    auto& a = FActionList->FActions;
    return static_cast<int>(std::find(a.begin(), a.end(), this) - a.begin());
}

TComponent* TContainedAction::GetParentComponent() const {
    return FActionList;
}

void TContainedAction::SetParentComponent(TComponent* Value) {
    if (auto* l = dynamic_cast<TActionList*>(Value)) SetActionList(l);
}

bool TContainedAction::Execute() {
    if (FActionList && FActionList->ExecuteAction(this)) return true;
    if (ApplicationActionExecute()) {
        bool handled = false;
        ApplicationActionExecute()(this, handled);
        if (handled) return true;
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update() {
    if (FActionList && FActionList->UpdateAction(this)) return true;
    if (ApplicationActionUpdate()) {
        bool handled = false;
        ApplicationActionUpdate()(this, handled);
        if (handled) return true;
    }
    return TBasicAction::Update();
}

VC_PUBLISH(TCustomAction) {
    P.Prop("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    P.Prop("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(0);
    P.Prop("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(1);
    P.Prop("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    P.Prop("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
    P.Prop("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
    P.Prop("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(1);
    P.Prop("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0);
    P.Prop("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::AutoCheck).Default(0);
}

void TCustomAction::SetCaption(const std::string& v) {
    if (FCaption == v) return;
    FCaption = v;
    for (TBasicActionLink* l : FClients)
        l->SetCaption(v);
    Change();
}

void TCustomAction::SetChecked(bool v) {
    if (FChecked == v) return;
    FChecked = v;
    for (TBasicActionLink* l : FClients)
        l->SetChecked(v);
    // Actions of one group behave like radio items.
    if (v && FGroupIndex > 0 && ActionList())
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto* a = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
                a && a != this && a->FGroupIndex == FGroupIndex)
                a->SetChecked(false);
    Change();
}

void TCustomAction::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    for (TBasicActionLink* l : FClients)
        l->SetEnabled(v);
    Change();
}

void TCustomAction::SetHint(const std::string& v) {
    if (FHint == v) return;
    FHint = v;
    for (TBasicActionLink* l : FClients)
        l->SetHint(v);
    Change();
}

void TCustomAction::SetImageIndex(int v) {
    if (FImageIndex == v) return;
    FImageIndex = v;
    for (TBasicActionLink* l : FClients)
        l->SetImageIndex(v);
    Change();
}

void TCustomAction::SetShortCut(uint16_t v) {
    if (FShortCut == v) return;
    FShortCut = v;
    for (TBasicActionLink* l : FClients)
        l->SetShortCut(v);
    Change();
}

void TCustomAction::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    for (TBasicActionLink* l : FClients)
        l->SetVisible(v);
    Change();
}

bool TCustomAction::Execute() {
    if (!FEnabled) return false;
    if (AutoCheck) SetChecked(FGroupIndex > 0 ? true : !FChecked);
    return TContainedAction::Execute();
}

VC_PUBLISH(TAction) {}

VC_PUBLISH(TActionList) {
    P.Prop("Images", &TActionList::Images, &TActionList::SetImages);
    P.Prop("OnExecute", &TActionList::OnExecute, &TActionList::OnExecute);
    P.Prop("OnUpdate", &TActionList::OnUpdate, &TActionList::OnUpdate);
}

TActionList::~TActionList() {
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions))
        a->FActionList = nullptr;
}

void TActionList::SetImages(TComponent* v) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v) v->FreeNotification(this);
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

bool TActionList::ExecuteAction(TBasicAction* Action) {
    bool handled = false;
    if (OnExecute) OnExecute(Action, handled);
    return handled;
}

bool TActionList::UpdateAction(TBasicAction* Action) {
    bool handled = false;
    if (OnUpdate) OnUpdate(Action, handled);
    return handled;
}

void TActionList::UpdateActions() {
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions))
        a->Update();
}

void TActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TContainedAction* a : FActions)
        if (a->Owner() == Root) Proc(a);
}

void TActionList::SetChildOrder(TComponent* Child, int32_t Order) {
    auto it = std::find(FActions.begin(), FActions.end(), Child);
    if (it == FActions.end()) return;
    TContainedAction* a = *it;
    FActions.erase(it);
    Order = std::clamp(Order, 0, static_cast<int32_t>(FActions.size()));
    FActions.insert(FActions.begin() + Order, a);
}
