#include "Lists.h"

#include <algorithm>

#include "SysUtils.h"

TList::~TList() { Clear(); }

void TList::Error(const char* Msg, int32_t Data) { throw EListError(Format(Msg, {Data})); }

void* TList::Get(int32_t Index) const {
    if (Index < 0 || Index >= FCount) Error(RtlText::ListIndexError, Index);
    return FList[static_cast<size_t>(Index)];
}

void TList::Put(int32_t Index, void* Item) {
    if (Index < 0 || Index >= FCount) Error(RtlText::ListIndexError, Index);
    void* old = FList[static_cast<size_t>(Index)];
    if (Item == old) return;
    FList[static_cast<size_t>(Index)] = Item;
    if (old) Notify(old, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

void TList::Grow() {
    int32_t cap = Capacity();
    int32_t delta = cap > 64 ? cap / 4 : (cap > 8 ? 16 : 4);
    SetCapacity(cap + delta);
}

void TList::SetCapacity(int32_t NewCapacity) {
    if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(RtlText::ListCapacityError, NewCapacity);
    FList.resize(static_cast<size_t>(NewCapacity), nullptr);
}

void TList::SetCount(int32_t NewCount) {
    if (NewCount < 0 || NewCount > MaxListSize) Error(RtlText::ListCountError, NewCount);
    if (NewCount > Capacity()) SetCapacity(NewCount);
    if (NewCount > FCount) {
        std::fill(FList.begin() + FCount, FList.begin() + NewCount, nullptr);
        FCount = NewCount;
    } else {
        for (int32_t i = FCount - 1; i >= NewCount; --i) Delete(i);
    }
}

int32_t TList::Add(void* Item) {
    int32_t result = FCount;
    if (result == Capacity()) Grow();
    FList[static_cast<size_t>(result)] = Item;
    ++FCount;
    if (Item) Notify(Item, lnAdded);
    return result;
}

void TList::Insert(int32_t Index, void* Item) {
    if (Index < 0 || Index > FCount) Error(RtlText::ListIndexError, Index);
    if (FCount == Capacity()) Grow();
    std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[static_cast<size_t>(Index)] = Item;
    ++FCount;
    if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int32_t Index) {
    if (Index < 0 || Index >= FCount) Error(RtlText::ListIndexError, Index);
    void* temp = FList[static_cast<size_t>(Index)];
    std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
    --FCount;
    FList[static_cast<size_t>(FCount)] = nullptr;
    if (temp) Notify(temp, lnDeleted);
}

int32_t TList::Remove(void* Item) {
    int32_t result = IndexOf(Item);
    if (result >= 0) Delete(result);
    return result;
}

void* TList::Extract(void* Item) {
    int32_t i = IndexOf(Item);
    if (i < 0) return nullptr;
    void* result = FList[static_cast<size_t>(i)];
    std::move(FList.begin() + i + 1, FList.begin() + FCount, FList.begin() + i);
    --FCount;
    FList[static_cast<size_t>(FCount)] = nullptr;
    Notify(result, lnExtracted);
    return result;
}

int32_t TList::IndexOf(const void* Item) const {
    for (int32_t i = 0; i < FCount; ++i)
        if (FList[static_cast<size_t>(i)] == Item) return i;
    return -1;
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    if (NewIndex < 0 || NewIndex >= FCount) Error(RtlText::ListIndexError, NewIndex);
    void* item = Get(CurIndex);
    // Moving keeps the item in the list: no notification.
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, item);
}

void TList::Exchange(int32_t Index1, int32_t Index2) {
    if (Index1 < 0 || Index1 >= FCount) Error(RtlText::ListIndexError, Index1);
    if (Index2 < 0 || Index2 >= FCount) Error(RtlText::ListIndexError, Index2);
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Sort(TListSortCompare Compare) {
    if (!Compare || FCount < 2) return;
    // Merge sort: a comparison that is not a strict order cannot run it out of bounds.
    std::stable_sort(FList.begin(), FList.begin() + FCount,
                     [Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::Pack() {
    for (int32_t i = FCount - 1; i >= 0; --i)
        if (!FList[static_cast<size_t>(i)]) Delete(i);
}

void TList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
    if (FOwnsObjects && Action == lnDeleted) static_cast<TObject*>(Ptr)->Free();
    TList::Notify(Ptr, Action);
}
