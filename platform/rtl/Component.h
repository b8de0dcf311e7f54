#pragma once
// Components: named objects with an owner that owns them. The owner frees its components in
// the reverse order of their creation; a component that refers to another one asks for a
// free notification and clears its reference in Notification(opRemove).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Persistent.h"

class TReader;

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleFlag>;

enum TOperation { opInsert, opRemove };

class TComponent;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
    VC_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* AOwner);
    // Sends the free notifications, frees the owned components (last created first) and
    // leaves the owner. A derived class whose components need its own members while they
    // go should call DestroyComponents first in its destructor.
    ~TComponent() override;
    // Marks this component and the ones it owns as going, before any destructor runs.
    void BeforeDestruction() override;

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    // EListError "List index out of bounds (%d)" for a bad index.
    TComponent* Components(int32_t Index) const;
    int32_t ComponentIndex() const;
    // By name, without regard to case; nullptr for "" or when absent.
    TComponent* FindComponent(std::string_view AName) const;

    const std::string& Name() const { return FName; }
    // Raises EComponentError "'%s' is not a valid component name" or
    // "A component named %s already exists".
    virtual void SetName(const std::string& NewName);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }
    TComponentState ComponentState() const { return FComponentState; }
    TComponentStyle ComponentStyle() const { return FComponentStyle; }
    void SetSubComponent(bool Value);

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();
    void Destroying();

    // Asks AComponent to call this one's Notification(AComponent, opRemove) when it goes.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // Loading from a form stream.
    virtual void Loaded();
    virtual void ReadState(TReader* Reader);
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent* Child, int32_t Order);
    // Hooks for controls: a control's parent is not its owner.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* Value);
    virtual void Updating();
    virtual void Updated();
    virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName);

    std::string GetNamePath() override;
    TPersistent* GetOwner() override { return FOwner; }

    // State changes used by filers and designers.
    void SetLoadingState(bool Loading, bool Reading);
    void SetInline(bool Value);
    void SetDesigning(bool Value, bool SetChildren = true);
    void SetAncestor(bool Value);
    void IncludeState(TComponentStateFlag Flag) { FComponentState.Include(Flag); }
    void ExcludeState(TComponentStateFlag Flag) { FComponentState.Exclude(Flag); }

protected:
    // Sets or clears the owner's published field of this component's name.
    void SetReference(bool Enable);
    void ChangeName(const std::string& NewName) { FName = NewName; }

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    int32_t FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
    TComponentStyle FComponentStyle{csInheritable};
};

bool IsValidIdent(std::string_view Ident);
