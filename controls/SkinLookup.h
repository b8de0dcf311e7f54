#pragma once
// Looking up a control's skin item, with the miss written to the log: the control then shows
// its plain look, and the log names the item it did not find.
#include <string>

class TControl;
class TSkinItem;

TSkinItem* FindControlSkinItem(const TControl* Control, const std::string& ItemName);
void LogMissingSkin(const TControl* Control, const std::string& SkinName);
