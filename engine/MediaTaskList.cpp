#include "engine/MediaTaskPro.h"

#include "foundation/WideFileUtils.h"
#include "rtl/SysUtils.h"

namespace engine {

// ---- TMediaTaskList ------------------------------------------------------------------------------

TMediaTaskList::TMediaTaskList(TMediaTaskMgr* owner, TTaskListOwnership owns)
    : FOwner(owner), FItems(owns == tloOwning ? TObjectList::OwnsItems : TObjectList::DoesNotOwn) {
    FItems.OnNotify = MakeEvent<&TMediaTaskList::ItemsNotify>(this);
}

TMediaTaskList::~TMediaTaskList() {
    FItems.Clear();
}

void TMediaTaskList::ItemsNotify(void* ptr, TListNotification action) {
    // A list that does not own its tasks (a task's cached child list) may be cleared after a
    // task it held was freed: nothing of such a task is touched, not even its type.
    if (!FItems.OwnsObjects() && !AddHook) return;
    auto* task = static_cast<TMediaTask*>(static_cast<TObject*>(ptr));
    if (AddHook) AddHook(task, action);
    if (!FItems.OwnsObjects()) return;
    if (action == lnAdded) {
        task->FOwner = this;
        task->AdoptManager(FOwner);
    } else if (action == lnDeleted && !task->FDeleteNotified) {
        // A task an owning list frees is about to go whatever the path (Remove, Clear, the
        // list's end): the listeners hear of it first, so nothing keeps pointing at it.
        task->FDeleteNotified = true;
        if (FOwner) FOwner->NotifyDelete(task);
    }
}

void TMediaTaskList::SetManager(TMediaTaskMgr* owner) {
    if (FOwner == owner) return;
    FOwner = owner;
    if (!FItems.OwnsObjects()) return;
    for (TMediaTask* task : *this)
        task->AdoptManager(owner);
}

int32_t TMediaTaskList::Add(TMediaTask* task) {
    return FItems.Add(task);
}

int32_t TMediaTaskList::Remove(TMediaTask* task) {
    return FItems.Remove(task);
}

TMediaTask* TMediaTaskList::Extract(TMediaTask* task) {
    return static_cast<TMediaTask*>(FItems.Extract(task));
}

void TMediaTaskList::Clear() {
    FItems.Clear();
}

TMediaTask* TMediaTaskList::GetLast() const {
    return GetCount() > 0 ? GetItem(GetCount() - 1) : nullptr;
}

TMediaTask* TMediaTaskList::FindByID(int32_t id) const {
    for (TMediaTask* t : *this)
        if (t->ID() == id) return t;
    return nullptr;
}

void TMediaTaskList::SortByOrder() {
    FItems.Sort([](void* a, void* b) {
        int32_t oa = static_cast<TMediaTask*>(static_cast<TObject*>(a))->Order;
        int32_t ob = static_cast<TMediaTask*>(static_cast<TObject*>(b))->Order;
        return oa < ob ? -1 : oa > ob ? 1 : 0;
    });
}

void TMediaTaskList::Assign(const TMediaTaskList* source, int32_t mode) {
    if (!source || source == this) return;
    if (mode != 0) Clear();
    if (mode == lamAdd || mode == lamReplace) {
        for (TMediaTask* t : *source)
            Add(t);
    } else if (mode == lamClone) {
        for (TMediaTask* t : *source) {
            TMediaTask* copy = t->Clone(this);
            copy->SetOwner(this);
            Add(copy);
        }
    }
}

int32_t TMediaTaskList::CountNameUses(const TMediaTask* task, const std::string& name) const {
    int32_t n = 0;
    for (TMediaTask* t : *this)
        // Linux file names differ by case: "A.mp4" is another file than "a.mp4".
        if (t != task && WideExtractFileName(t->OutputName) == name) ++n;
    return n;
}

void TMediaTaskList::MakeUniqueName(const TMediaTask* task, const std::string& base, std::string& name,
                                    const std::string& extension) const {
    std::string current = base;
    int32_t number = 0;
    for (;;) {
        int32_t uses = CountNameUses(task, current + extension);
        if (uses == 0) break;
        number = number == 0 ? uses : number + 1;
        current = Format("%s(%d)", {base, number});
    }
    name = current + extension;
}

TMediaClipTask* TMediaClipTaskList::GetClip(int32_t index) const {
    return dynamic_cast<TMediaClipTask*>(GetItem(index));
}

bool TMediaTaskListEnumerator::MoveNext() {
    if (FIndex >= FList->GetCount() - 1) return false;
    ++FIndex;
    return true;
}

TMediaTask* TMediaTaskListEnumerator::GetCurrent() const {
    return FList->GetItem(FIndex);
}

bool TMediaClipTaskListEnumerator::MoveNext() {
    if (FIndex >= FList->GetCount() - 1) return false;
    ++FIndex;
    return true;
}

TMediaClipTask* TMediaClipTaskListEnumerator::GetCurrent() const {
    return FList->GetClip(FIndex);
}

// ---- TMediaTaskMgr -------------------------------------------------------------------------------

TMediaTaskMgr::TMediaTaskMgr()
    : FListeners(std::make_unique<TFSEventList>()), FSettings(std::make_unique<TCustomProfileSettings>()),
      FTasks(std::make_unique<TMediaTaskList>(this, tloOwning)) {}

TMediaTaskMgr::~TMediaTaskMgr() {
    // The tasks go first: freeing a merge task takes its listener off the list, and freeing a
    // member tells the listeners.
    FTasks.reset();
    FSettings.reset();
    FListeners.reset();
}

void TMediaTaskMgr::AddListener(const TMediaTaskDeleteEvent& method) {
    if (FListeners && FListeners->IndexOf(method) < 0) FListeners->Add(method);
}

void TMediaTaskMgr::RemoveListener(const TMediaTaskDeleteEvent& method) {
    if (FListeners) FListeners->Remove(method);
}

void TMediaTaskMgr::NotifyDelete(TMediaTask* task) {
    if (!FListeners) return;
    for (int32_t i = 0; i < FListeners->Count(); ++i)
        if (auto e = FListeners->Item<void(TMediaTask*)>(i)) e(task);
}

} // namespace engine
