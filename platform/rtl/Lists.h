#pragma once
// Pointer lists. TList's Notify runs after an item has entered or left the array, so an
// override may free the item or look at the list without seeing it half-updated.
//
// A derived class that overrides Notify must call Clear in its own destructor: the base
// destructor can no longer reach the override.
#include <cstdint>
#include <vector>

#include "Object.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Ordering of two items for Sort: negative, zero or positive.
using TListSortCompare = int (*)(void* Item1, void* Item2);

class TList : public TObject {
public:
    static constexpr int32_t MaxListSize = 134217727;

    TList() = default;
    ~TList() override;

    int32_t Add(void* Item);
    void Insert(int32_t Index, void* Item);
    void Delete(int32_t Index);
    // Index of the item it removed, -1 when absent.
    int32_t Remove(void* Item);
    // Removes the item without freeing it (lnExtracted); nullptr when absent.
    void* Extract(void* Item);
    int32_t IndexOf(const void* Item) const;
    void Move(int32_t CurIndex, int32_t NewIndex);
    void Exchange(int32_t Index1, int32_t Index2);
    void Sort(TListSortCompare Compare);
    // Drops the nullptr items.
    void Pack();
    virtual void Clear();

    void* Items(int32_t Index) const { return Get(Index); }
    void SetItem(int32_t Index, void* Item) { Put(Index, Item); }
    void* operator[](int32_t Index) const { return Get(Index); }
    void* First() const { return Get(0); }
    void* Last() const { return Get(FCount - 1); }

    int32_t Count() const { return FCount; }
    void SetCount(int32_t NewCount);
    int32_t Capacity() const { return static_cast<int32_t>(FList.size()); }
    void SetCapacity(int32_t NewCapacity);
    // Direct access to the items; valid until the list changes.
    void* const* List() const { return FList.data(); }

    [[noreturn]] static void Error(const char* Msg, int32_t Data);

protected:
    void* Get(int32_t Index) const;
    void Put(int32_t Index, void* Item);
    virtual void Grow();
    virtual void Notify(void* Ptr, TListNotification Action);

private:
    std::vector<void*> FList; // size() is the capacity
    int32_t FCount = 0;
};

// A list of objects that frees them when they are deleted (not when extracted) while
// OwnsObjects is set.
class TObjectList : public TList {
public:
    enum TOwnership { DoesNotOwn, OwnsItems };
    explicit TObjectList(TOwnership Own = OwnsItems) : FOwnsObjects(Own == OwnsItems) {}
    ~TObjectList() override;

    int32_t Add(TObject* Obj) { return TList::Add(Obj); }
    void Insert(int32_t Index, TObject* Obj) { TList::Insert(Index, Obj); }
    int32_t Remove(TObject* Obj) { return TList::Remove(Obj); }
    TObject* Extract(TObject* Obj) { return static_cast<TObject*>(TList::Extract(Obj)); }
    int32_t IndexOf(const TObject* Obj) const { return TList::IndexOf(Obj); }
    TObject* Items(int32_t Index) const { return static_cast<TObject*>(Get(Index)); }
    void SetItem(int32_t Index, TObject* Obj) { Put(Index, Obj); }
    TObject* operator[](int32_t Index) const { return Items(Index); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    bool FOwnsObjects;
};
