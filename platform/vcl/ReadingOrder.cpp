#include "vcl/ReadingOrder.h"

#include <algorithm>

#include "vcl/Controls.h"

namespace {
// Two controls share a line when their heights overlap by half the smaller one: a tall Start
// button beside two lines joins the first, an edit a line lower does not.
bool OnTheLineOf(const TControl* Anchor, const TControl* C) {
    const int overlap = std::min(Anchor->Top() + Anchor->Height(), C->Top() + C->Height()) -
                        std::max(Anchor->Top(), C->Top());
    const int smaller = std::max(std::min(Anchor->Height(), C->Height()), 1);
    return overlap * 2 >= smaller;
}
} // namespace

void SortByReadingOrder(std::vector<TControl*>& Controls) {
    std::stable_sort(Controls.begin(), Controls.end(), [](const TControl* A, const TControl* B) {
        return A->Top() != B->Top() ? A->Top() < B->Top() : A->Left() < B->Left();
    });
    auto lineBegin = Controls.begin();
    while (lineBegin != Controls.end()) {
        const TControl* anchor = *lineBegin;
        auto lineEnd = std::find_if(lineBegin + 1, Controls.end(),
                                    [anchor](const TControl* C) { return !OnTheLineOf(anchor, C); });
        std::stable_sort(lineBegin, lineEnd,
                         [](const TControl* A, const TControl* B) { return A->Left() < B->Left(); });
        lineBegin = lineEnd;
    }
}
