#include "FormLoading.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "SysUtils.h"

namespace {
struct TGlobalFixup {
    TPersistent* Instance;
    TComponent* InstanceRoot;
    const TPropInfo* Prop;
    std::string RootName;
    std::string Name;
};

// Form loading runs on the interface thread under the name-space lock; the lists below are
// guarded by it, plus a mutex for the rare caller outside a load.
std::recursive_mutex& LoadingLock() {
    static std::recursive_mutex m;
    return m;
}
std::vector<std::unique_ptr<std::vector<TComponent*>>>& LoadedStack() {
    static std::vector<std::unique_ptr<std::vector<TComponent*>>> v;
    return v;
}
std::vector<TGlobalFixup>& GlobalFixups() {
    static std::vector<TGlobalFixup> v;
    return v;
}
std::vector<TFindGlobalComponent>& FindGlobalProcs() {
    static std::vector<TFindGlobalComponent> v;
    return v;
}
} // namespace

void BeginGlobalLoading() {
    std::lock_guard lock(LoadingLock());
    LoadedStack().push_back(std::make_unique<std::vector<TComponent*>>());
}

void NotifyGlobalLoading() {
    std::vector<TComponent*> list;
    {
        std::lock_guard lock(LoadingLock());
        if (LoadedStack().empty()) return;
        list = *LoadedStack().back();
    }
    for (TComponent* c : list)
        if (c->ComponentState().Contains(csLoading)) c->Loaded();
}

void EndGlobalLoading() {
    std::lock_guard lock(LoadingLock());
    if (!LoadedStack().empty()) LoadedStack().pop_back();
}

std::vector<TComponent*>* GlobalLoaded() {
    std::lock_guard lock(LoadingLock());
    return LoadedStack().empty() ? nullptr : LoadedStack().back().get();
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard lock(LoadingLock());
    auto& v = FindGlobalProcs();
    if (Proc && std::find(v.begin(), v.end(), Proc) == v.end()) v.push_back(Proc);
}

void UnRegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard lock(LoadingLock());
    std::erase(FindGlobalProcs(), Proc);
}

TComponent* FindGlobalComponent(std::string_view Name) {
    std::vector<TFindGlobalComponent> procs;
    {
        std::lock_guard lock(LoadingLock());
        procs = FindGlobalProcs();
    }
    for (TFindGlobalComponent p : procs)
        if (TComponent* c = p(Name)) return c;
    return nullptr;
}

TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath) {
    TComponent* current = Root;
    bool first = true;
    while (!NamePath.empty()) {
        size_t dot = NamePath.find('.');
        size_t arrow = NamePath.find("->");
        size_t cut = std::min(dot, arrow);
        std::string_view step = NamePath.substr(0, cut);
        NamePath = cut == std::string_view::npos ? std::string_view()
                                                 : NamePath.substr(cut + (cut == arrow ? 2 : 1));
        TComponent* next = nullptr;
        if (SameText(step, "Owner"))
            next = current;
        else if (current)
            next = current->FindComponent(step);
        if (!next && first) next = FindGlobalComponent(step);
        if (!next) return nullptr;
        current = next;
        first = false;
    }
    return current;
}

void AddGlobalFixup(TPersistent* Instance, TComponent* InstanceRoot, const TPropInfo* Prop,
                    const std::string& RootName, const std::string& Name) {
    std::lock_guard lock(LoadingLock());
    GlobalFixups().push_back({Instance, InstanceRoot, Prop, RootName, Name});
    if (InstanceRoot) InstanceRoot->IncludeState(csFixups);
}

void GlobalFixupReferences() {
    std::lock_guard lock(LoadingLock());
    auto& v = GlobalFixups();
    for (size_t i = 0; i < v.size();) {
        TComponent* root = FindGlobalComponent(v[i].RootName);
        TComponent* target =
            root ? (v[i].Name.empty() ? root : FindNestedComponent(root, v[i].Name)) : nullptr;
        if (!target) {
            ++i;
            continue;
        }
        TGlobalFixup f = v[i];
        v.erase(v.begin() + static_cast<ptrdiff_t>(i));
        try {
            SetObjectProp(f.Instance, f.Prop, target);
        } catch (const Exception&) {
            // A reference to a component of the wrong class stays unset, as an unknown name does.
        }
    }
}

void RemoveFixupReferences(TComponent* InstanceRoot, std::string_view RootName) {
    std::lock_guard lock(LoadingLock());
    std::erase_if(GlobalFixups(), [&](const TGlobalFixup& f) {
        return (!InstanceRoot || f.InstanceRoot == InstanceRoot) &&
               (RootName.empty() || SameText(f.RootName, RootName));
    });
}

void RemoveFixups(TPersistent* Instance) {
    std::lock_guard lock(LoadingLock());
    std::erase_if(GlobalFixups(), [&](const TGlobalFixup& f) { return f.Instance == Instance; });
}

size_t PendingFixupCount() {
    std::lock_guard lock(LoadingLock());
    return GlobalFixups().size();
}

TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace() {
    static TMultiReadExclusiveWriteSynchronizer lock;
    return lock;
}
