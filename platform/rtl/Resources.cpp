// The table of embedded resources.
#include "rtl/Resources.h"

#include <mutex>
#include <vector>

#include "rtl/SysUtils.h"

namespace {
struct TTables {
    std::mutex Lock;
    std::vector<std::pair<const TResourceEntry*, size_t>> Items;
};
TTables& Tables() {
    static auto* t = new TTables;
    return *t;
}
} // namespace

void RegisterResources(const TResourceEntry* Entries, size_t Count) {
    TTables& t = Tables();
    std::lock_guard lock(t.Lock);
    for (auto& [e, n] : t.Items)
        if (e == Entries) return;
    t.Items.emplace_back(Entries, Count);
}

void RegisterResources(TResourceTable Table) {
    size_t n = 0;
    const TResourceEntry* entries = Table(n);
    RegisterResources(entries, n);
}

const TResourceEntry* FindResourceEntry(std::string_view Name) {
    TTables& t = Tables();
    std::lock_guard lock(t.Lock);
    for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it)
        for (size_t i = 0; i < it->second; ++i)
            if (SameText(it->first[i].Name, Name)) return &it->first[i];
    return nullptr;
}

TResourceStream::TResourceStream(const std::string& Name) : FEntry(FindResourceEntry(Name)) {
    if (!FEntry) throw EResNotFound("Resource " + Name + " not found");
    SetPointer(const_cast<uint8_t*>(FEntry->Data), static_cast<int64_t>(FEntry->Size));
}

int32_t TResourceStream::Write(const void*, int32_t) {
    throw EStreamError("Cannot write to a resource");
}
