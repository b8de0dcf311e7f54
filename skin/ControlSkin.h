#pragma once
// The link from a control to its skin: an item name and a part number, looked up again through
// the global engine whenever the name is set, after loading and on CM_SKINCHANGED.
#include <memory>
#include <string>

#include "foundation/LangTranslate.h" // CM_SKINCHANGED
#include "skin/SkinAnimator.h"
#include "vcl/Controls.h"

class TSkinItemPart;
class TSkinItemState;

static_assert(CM_SKINCHANGED == CM_BASE + 1000);

// The published text of a skin link: "Item" for part 0, "Item(2)" for another part.
using TSkinName = std::string;
TSkinName MakeSkinName(const std::string& ItemName, int PartId);
// False (and an empty name, id 0) when the text names no item.
bool ParseSkinName(const TSkinName& Text, std::string& ItemName, int& PartId);

struct TControlSkinPart {
    TControl* Owner = nullptr;
    std::string Name;
    int PartId = 0;
    TSkinItemPart* Part = nullptr; // the engine's; valid until the next skin change
    std::unique_ptr<TControlSkinFrameAnimator> Animator;

    void Init(TControl* AOwner);
    void Clear();
    void Done() { Animator.reset(); }
    TSkinName GetSkinName() const { return MakeSkinName(Name, PartId); }
    void SetSkinName(const TSkinName& Text);
    TSkinItemPart* Resolve();
    bool IsResolved() const { return Part != nullptr; }
    void ApplyToControl(TControl* Control) const;
    void SetAnimState(TSkinItemState* State, TAnimatorActive Active);
};

// Sends CM_SKINCHANGED to the control and then, depth first, to every control below it.
void NotifySkinChanged(TControl* Control);
