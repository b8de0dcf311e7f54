#include "skin/ControlSkin.h"

#include "skin/SkinEngine.h"

TSkinName MakeSkinName(const std::string& ItemName, int PartId) {
    if (ItemName.empty()) return "";
    if (PartId == 0) return ItemName;
    return ItemName + "(" + std::to_string(PartId) + ")";
}

bool ParseSkinName(const TSkinName& Text, std::string& ItemName, int& PartId) {
    size_t open = Text.find('(');
    ItemName = Text.substr(0, open);
    PartId = 0;
    if (open != std::string::npos) {
        size_t end = Text.find_first_of("),", open + 1);
        std::string digits =
            Text.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
        int32_t v = 0;
        bool decimal = !digits.empty() && digits.find_first_not_of("0123456789-+") == std::string::npos;
        if (decimal && TryStrToInt(digits, v)) PartId = v;
    }
    if (ItemName.empty()) {
        PartId = 0;
        return false;
    }
    return true;
}

void TControlSkinPart::Init(TControl* AOwner) {
    Owner = AOwner;
    Name.clear();
    PartId = 0;
    Part = nullptr;
    Animator.reset();
}

void TControlSkinPart::Clear() {
    Name.clear();
    PartId = 0;
    Part = nullptr;
}

void TControlSkinPart::SetSkinName(const TSkinName& Text) {
    if (Text == GetSkinName()) return;
    ParseSkinName(Text, Name, PartId);
}

TSkinItemPart* TControlSkinPart::Resolve() {
    Part = SkinEngine ? SkinEngine->FindPart(Name, PartId) : nullptr;
    if (Owner) Owner->Invalidate();
    return Part;
}

void TControlSkinPart::ApplyToControl(TControl* Control) const {
    if (Part) Part->ApplyToControl(Control);
}

void TControlSkinPart::SetAnimState(TSkinItemState* State, TAnimatorActive Active) {
    if (!Animator)
        Animator = std::make_unique<TControlSkinFrameAnimator>(Owner, Active);
    else if (State)
        Animator->SetActive(Active == TAnimatorActive::Yes);
    Animator->SetState(State);
}

void NotifySkinChanged(TControl* Control) {
    if (!Control) return;
    Control->Perform(CM_SKINCHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(Control))
        for (int i = 0; i < w->ControlCount(); ++i)
            NotifySkinChanged(w->Controls(i));
}
