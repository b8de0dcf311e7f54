#include "vcl/TabStops.h"

#include <algorithm>

#include "vcl/Controls.h"
#include "vcl/ReadingOrder.h"

namespace {

// Shows and answers input: it and every parent visible and enabled (a window also really shown).
bool Reachable(TControl* C) {
    for (TControl* c = C; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    if (auto* w = dynamic_cast<TWinControl*>(C); w && w->HandleAllocated() && !IsWindowVisible(w->Handle()))
        return false;
    return C->Width() > 0 && C->Height() > 0;
}

bool ReadsBefore(TControl* A, TControl* B) {
    std::vector<TControl*> two{B, A};
    SortByReadingOrder(two);
    return two.front() == A;
}

void Collect(TWinControl* Parent, const std::vector<TWinControl*>& Flat, std::vector<TControl*>& Out) {
    std::vector<TWinControl*> windows;
    for (TWinControl* w : Flat)
        if (w->Parent() == Parent) windows.push_back(w);
    std::vector<TControl*> graphics;
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (TControl* c = Parent->Controls(i);
            !dynamic_cast<TWinControl*>(c) && c->TakesTabFocus() && Reachable(c))
            graphics.push_back(c);
    SortByReadingOrder(graphics);
    // Each windowless stop follows the last window sibling that reads before it.
    std::vector<std::vector<TControl*>> before(windows.size() + 1);
    for (TControl* g : graphics) {
        size_t at = 0;
        for (size_t i = 0; i < windows.size(); ++i)
            if (ReadsBefore(windows[i], g)) at = i + 1;
        before[at].push_back(g);
    }
    for (size_t i = 0; i <= windows.size(); ++i) {
        Out.insert(Out.end(), before[i].begin(), before[i].end());
        if (i == windows.size()) break;
        TWinControl* w = windows[i];
        if (w->TabStop() && w->CanFocus() && Reachable(w)) Out.push_back(w);
        Collect(w, Flat, Out);
    }
}

} // namespace

std::vector<TControl*> TabStops(TWinControl* Root) {
    std::vector<TWinControl*> flat;
    Root->GetTabOrderList(flat);
    std::vector<TControl*> out;
    Collect(Root, flat, out);
    return out;
}
