#pragma once
// Looking up a control's skin item, with the miss written to the log: the control then shows
// its plain look, and the log names the item it did not find.
#include <string>

class TControl;
class TSkinItem;

TSkinItem* FindControlSkinItem(const TControl* Control, const std::string& ItemName);
void LogMissingSkin(const TControl* Control, const std::string& SkinName);

struct TMessage;
class TWinControl;

// csOpaque on or off: whether the control paints every pixel of itself.
void SetOpaqueStyle(TControl* Control, bool Opaque);
// The style of a see-through control: no csOpaque, csParentBackground; the reverse when opaque.
void SetSeeThroughStyle(TControl* Control, bool Transparent);
// CM_MOUSEENTER and CM_MOUSELEAVE about the control itself, not one of its children.
bool IsOwnMouseNotice(const TControl* Control, const TMessage& M);
// WM_ERASEBKGND of a see-through control: the parent painted behind it, unless the framework's
// buffered painting will (then the message carries another context than its own).
void EraseSeeThrough(TWinControl* Control, const TMessage& M);
