#pragma once
// Actions: one command shared by controls and menu items. A client links to an action through
// an action link; the action's caption, enabled state, checks, hint, image and shortcut flow
// to every linked client, and a client's click executes the action. Action lists group
// actions and are asked first when one executes or updates.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"

class TBasicAction;
class TActionList;

// The client side of an action: the base does nothing with the changes.
class TBasicActionLink : public TObject {
public:
    explicit TBasicActionLink(TObject* Client) : FClient(Client) {}
    ~TBasicActionLink() override;
    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    TObject* Client() const { return FClient; }
    virtual bool Execute(TComponent* Target = nullptr);
    virtual bool Update();
    // The action changed: its properties are offered to the client.
    virtual void Change();
    virtual void SetCaption(const std::string&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const std::string&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(uint16_t) {}
    virtual void SetVisible(bool) {}
    virtual void SetOnExecute(const TNotifyEvent&) {}
    TNotifyEvent OnChange;

protected:
    TObject* FClient;
    TBasicAction* FAction = nullptr;
};

class TBasicAction : public TComponent {
    VC_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBasicAction() override;
    // Runs OnExecute (after the list and the application had their say); true when handled.
    virtual bool Execute();
    // Runs OnUpdate; true when handled.
    virtual bool Update();
    TComponent* ActionComponent = nullptr; // the client that executes it now
    TNotifyEvent OnExecute() const { return FOnExecute; }
    void SetOnExecute(TNotifyEvent v);
    TNotifyEvent OnUpdate;
    void RegisterChanges(TBasicActionLink* Link);
    void UnRegisterChanges(TBasicActionLink* Link);

protected:
    void Change();
    std::vector<TBasicActionLink*> FClients;
    TNotifyEvent FOnExecute;
};

class TContainedAction : public TBasicAction {
    VC_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;
    TActionList* ActionList() const { return FActionList; }
    void SetActionList(TActionList* v);
    std::string Category;
    int Index() const;
    bool Execute() override;
    bool Update() override;
    bool HasParent() const override { return FActionList != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    TActionList* FActionList = nullptr;
    friend class TActionList;
};

class TCustomAction : public TContainedAction {
    VC_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    uint16_t ShortCut() const { return FShortCut; }
    void SetShortCut(uint16_t v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v) { FGroupIndex = v; }
    bool AutoCheck = false;
    bool Execute() override;

private:
    std::string FCaption, FHint;
    bool FChecked = false, FEnabled = true, FVisible = true;
    int FImageIndex = -1, FGroupIndex = 0;
    uint16_t FShortCut = 0;
};

class TAction : public TCustomAction {
    VC_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;

class TActionList : public TComponent {
    VC_CLASS(TActionList, TComponent)
public:
    explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TActionList() override;
    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TContainedAction* Actions(int Index) const { return FActions.at(static_cast<size_t>(Index)); }
    TComponent* Images() const { return FImages; }
    void SetImages(TComponent* v);
    bool ExecuteAction(TBasicAction* Action);
    bool UpdateAction(TBasicAction* Action);
    // Updates every action (the application calls this when idle).
    void UpdateActions();
    TActionEvent OnExecute, OnUpdate;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int32_t Order) override;

private:
    std::vector<TContainedAction*> FActions;
    TComponent* FImages = nullptr;
    friend class TContainedAction;
};

// The application's last say before an action's own OnExecute and OnUpdate.
TActionEvent& ApplicationActionExecute();
TActionEvent& ApplicationActionUpdate();
