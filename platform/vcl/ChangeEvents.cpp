#include "vcl/ChangeEvents.h"

#include <algorithm>
#include <vector>

namespace {
// Both lists grow and shrink as scopes nest (on the interface thread alone); they hold addresses
// and never touch what they point to, so a control freed inside a scope does no harm. A message
// dispatched inside a handler looks only at what was added since its dispatch began.
struct TChangeLists {
    std::vector<const void*> Sets, Running;
    size_t SetsFrom = 0, RunningFrom = 0;
};

TChangeLists& Lists() {
    static TChangeLists lists;
    return lists;
}

bool Holds(const std::vector<const void*>& List, size_t From, const void* Item) {
    return Item &&
           std::find(List.begin() + static_cast<std::ptrdiff_t>(From), List.end(), Item) != List.end();
}
} // namespace

TProgramSet::TProgramSet(std::initializer_list<const TControl*> Controls) : FCount(Controls.size()) {
    Lists().Sets.insert(Lists().Sets.end(), Controls.begin(), Controls.end());
}

TProgramSet::~TProgramSet() {
    Lists().Sets.resize(Lists().Sets.size() - FCount);
}

TMessageDispatchScope::TMessageDispatchScope()
    : FSetsFrom(Lists().SetsFrom), FRunningFrom(Lists().RunningFrom) {
    Lists().SetsFrom = Lists().Sets.size();
    Lists().RunningFrom = Lists().Running.size();
}

TMessageDispatchScope::~TMessageDispatchScope() {
    Lists().SetsFrom = FSetsFrom;
    Lists().RunningFrom = FRunningFrom;
}

bool ProgramSetting(const TControl* Control) {
    return Holds(Lists().Sets, Lists().SetsFrom, Control);
}

bool ChangeHandlerRunning(const void* Event) {
    return Holds(Lists().Running, Lists().RunningFrom, Event);
}

detail::TChangeHandlerScope::TChangeHandlerScope(const void* Event) {
    Lists().Running.push_back(Event);
}

detail::TChangeHandlerScope::~TChangeHandlerScope() {
    Lists().Running.pop_back();
}
