#include "controls/SkinLookup.h"

#include "skin/CommonFuncs.h"
#include "skin/SkinEngine.h"
#include "skin/SkinTypes.h"
#include "vcl/WinControl.h"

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

void SetOpaqueStyle(TControl* Control, bool Opaque) {
    if (Opaque)
        Control->ControlStyle.Include(csOpaque);
    else
        Control->ControlStyle.Exclude(csOpaque);
}

void SetSeeThroughStyle(TControl* Control, bool Transparent) {
    SetOpaqueStyle(Control, !Transparent);
    if (Transparent)
        Control->ControlStyle.Include(csParentBackground);
    else
        Control->ControlStyle.Exclude(csParentBackground);
}

bool IsOwnMouseNotice(const TControl* Control, const TMessage& M) {
    return M.LParam == 0 || M.LParam == reinterpret_cast<LPARAM>(Control);
}

void EraseSeeThrough(TWinControl* Control, const TMessage& M) {
    if (!(Control->DoubleBuffered && M.WParam != static_cast<WPARAM>(M.LParam)))
        PaintParentBackground(Control, reinterpret_cast<HDC>(M.WParam));
}
