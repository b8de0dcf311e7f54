#pragma once
// Collections: an ordered list of items of one class, owned by the collection and streamed
// as a property of the object that holds the collection.
#include <cstdint>
#include <string>
#include <vector>

#include "Persistent.h"

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    VC_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item into another collection (or out of any with nullptr).
    virtual void SetCollection(TCollection* Value);
    int32_t ID() const { return FID; }
    int32_t Index() const;
    virtual void SetIndex(int32_t Value);
    // The text shown for the item; the class name unless a derived class says otherwise.
    virtual std::string DisplayName() const;
    virtual void SetDisplayName(const std::string& Value);
    std::string GetNamePath() override;
    TPersistent* GetOwner() override;

protected:
    // Tells the collection that this item (or, with AllItems, every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int32_t FID = 0;
};

class TCollection : public TPersistent {
    VC_CLASS(TCollection, TPersistent)
public:
    // ItemClass must inherit from TCollectionItem.
    explicit TCollection(const TClassInfo* ItemClass);
    ~TCollection() override;

    TCollectionItem* Add();
    TCollectionItem* Insert(int32_t Index);
    void Delete(int32_t Index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // EListError "List index out of bounds (%d)".
    TCollectionItem* Items(int32_t Index) const;
    // Assigns Value to the item at Index.
    void SetItem(int32_t Index, TCollectionItem* Value);
    TCollectionItem* FindItemID(int32_t ID) const;
    const TClassInfo* ItemClass() const { return FItemClass; }
    void Assign(TPersistent* Source) override;
    std::string GetNamePath() override;
    // The name of the owner's property that holds this collection; "" when none.
    std::string PropName();

protected:
    friend class TCollectionItem;
    // Item nullptr: everything changed. Called when no update is in progress.
    virtual void Update(TCollectionItem* Item);
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    void Changed();
    virtual void SetItemName(TCollectionItem* Item);

private:
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    const TClassInfo* FItemClass;
    std::vector<TCollectionItem*> FItems;
    int32_t FUpdateCount = 0;
    int32_t FNextID = 0;
};

// A collection that names its owner (for name paths and streaming).
class TOwnedCollection : public TCollection {
    VC_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, const TClassInfo* ItemClass)
        : TCollection(ItemClass), FOwner(AOwner) {}
    TPersistent* GetOwner() override { return FOwner; }

private:
    TPersistent* FOwner;
};
