#include "Collection.h"

#include <algorithm>

#include "ClassesText.h"
#include "Lists.h"
#include "SysUtils.h"

VC_PUBLISH(TCollectionItem) {}
VC_PUBLISH(TCollection) {}
VC_PUBLISH(TOwnedCollection) {}

TCollection* AsCollection(TObject* Obj) {
    return dynamic_cast<TCollection*>(Obj);
}

// ---- TCollectionItem --------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem() {
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (Value) Value->InsertItem(this);
}

int32_t TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& v = FCollection->FItems;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int32_t>(it - v.begin());
}

void TCollectionItem::SetIndex(int32_t Value) {
    int32_t cur = Index();
    if (cur < 0 || cur == Value) return;
    auto& v = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<int32_t>(v.size())) TList::Error(RtlText::ListIndexError, Value);
    v.erase(v.begin() + cur);
    v.insert(v.begin() + Value, this);
    Changed(true);
}

std::string TCollectionItem::DisplayName() const {
    return ClassName();
}

void TCollectionItem::SetDisplayName(const std::string&) {
    Changed(false);
}

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() {
    return FCollection;
}

std::string TCollectionItem::GetNamePath() {
    if (!FCollection) return ClassName();
    return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

// ---- TCollection ------------------------------------------------------------------------------

TCollection::TCollection(const TClassInfo* ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
    FUpdateCount = 1;
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::Add() {
    TObject* obj = FItemClass && FItemClass->Create ? FItemClass->Create(this) : nullptr;
    auto* item = dynamic_cast<TCollectionItem*>(obj);
    if (!item) {
        delete obj;
        throw EPropertyError(ClassesText::InvalidPropertyValue);
    }
    if (item->FCollection != this) item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int32_t Index) {
    TCollectionItem* item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int32_t Index) {
    TCollectionItem* item = Items(Index);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    WithUpdate(*this, [&] {
        while (!FItems.empty())
            delete FItems.back();
    });
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    Changed();
}

TCollectionItem* TCollection::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(RtlText::ListIndexError, Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(int32_t Index, TCollectionItem* Value) {
    Items(Index)->Assign(Value);
}

TCollectionItem* TCollection::FindItemID(int32_t ID) const {
    for (TCollectionItem* i : FItems)
        if (i->FID == ID) return i;
    return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCollection*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    WithUpdate(*this, [&] {
        Clear();
        for (TCollectionItem* i : src->FItems)
            Add()->Assign(i);
    });
}

std::string TCollection::PropName() {
    TPersistent* owner = GetOwner();
    if (!owner) return {};
    for (const TPropInfo* p : GetPropList(owner))
        if (p->Kind() == tkClass && p->GetObj && p->GetObj(owner) == this) return p->Name;
    return {};
}

std::string TCollection::GetNamePath() {
    std::string result = ClassName();
    TPersistent* owner = GetOwner();
    if (!owner) return result;
    std::string s = owner->GetNamePath();
    if (s.empty()) return result;
    std::string p = PropName();
    if (p.empty()) return result;
    return s + "." + p;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
    // No class check here: a derived item registers from its base constructor, before it has
    // its own class; Add checks what it creates.
    FItems.push_back(Item);
    Item->FCollection = this;
    Item->FID = FNextID++;
    SetItemName(Item);
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    Notify(Item, cnExtracting);
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}
