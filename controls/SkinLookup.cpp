#include "controls/SkinLookup.h"

#include "skin/SkinEngine.h"
#include "skin/SkinTypes.h"

TSkinItem* FindControlSkinItem(const TControl* Control, const std::string& ItemName) {
    TSkinItem* item = SkinEngine ? SkinEngine->FindItem(ItemName) : nullptr;
    if (!item) LogMissingSkin(Control, ItemName);
    return item;
}

void LogMissingSkin(const TControl* Control, const std::string& SkinName) {
    if (!SkinEngine || SkinName.empty()) return;
    SkinLog("Skin item \"" + SkinName + "\" not found for " + Control->ClassName() + " \"" + Control->Name() +
            "\"; the plain look is used");
}
