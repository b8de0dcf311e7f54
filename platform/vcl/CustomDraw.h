#pragma once
// The state of an item a control hands to an owner that draws the item itself.
#include "rtl/TypInfo.h"

enum TCustomDrawStateFlag { cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot };
using TCustomDrawState = TSet<TCustomDrawStateFlag>;
