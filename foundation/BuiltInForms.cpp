#include "foundation/BuiltInForms.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "rtl/SysUtils.h"

namespace {
std::mutex GLock;
std::vector<TBuiltInForm>& Registry() {
    static std::vector<TBuiltInForm> r;
    return r;
}
} // namespace

void RegisterBuiltInForms(const TBuiltInForm* Forms, size_t Count) {
    std::lock_guard<std::mutex> lock(GLock);
    auto& r = Registry();
    for (size_t i = 0; i < Count; ++i) {
        bool replaced = false;
        for (TBuiltInForm& f : r)
            if (SameText(f.Name, Forms[i].Name)) {
                f = Forms[i];
                replaced = true;
            }
        if (!replaced) r.push_back(Forms[i]);
    }
}

void UnregisterBuiltInForms(const TBuiltInForm* Forms, size_t Count) {
    std::lock_guard<std::mutex> lock(GLock);
    auto& r = Registry();
    for (size_t i = 0; i < Count; ++i)
        std::erase_if(r, [&](const TBuiltInForm& f) { return f.Data == Forms[i].Data; });
}

const TBuiltInForm* FindBuiltInForm(std::string_view Name) {
    std::lock_guard<std::mutex> lock(GLock);
    for (const TBuiltInForm& f : Registry())
        if (SameText(f.Name, Name)) return &f;
    return nullptr;
}

std::vector<TBuiltInForm> EnumBuiltInForms() {
    std::vector<TBuiltInForm> all;
    {
        std::lock_guard<std::mutex> lock(GLock);
        all = Registry();
    }
    // By name, as a module's named resources are enumerated: an export does not depend on the
    // order the groups of forms were registered in.
    std::stable_sort(all.begin(), all.end(),
                     [](const TBuiltInForm& a, const TBuiltInForm& b) { return CompareText(a.Name, b.Name) < 0; });
    return all;
}

bool IsBuiltInFormStream(const TBuiltInForm& Form) {
    return Form.Name && Form.Name[0] == 'T' && Form.Data && Form.Size >= 4 &&
           std::memcmp(Form.Data, "TPF0", 4) == 0;
}
