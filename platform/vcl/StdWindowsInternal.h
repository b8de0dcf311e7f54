#pragma once
// Between the combo box and its list: the list tells its combo that an item was picked with the
// mouse, that a press fell outside it, or that it lost the mouse (a WM_COMMAND with the code
// and the list's handle).
#include "win/WinApi.h"

constexpr UINT ComboListPicked = 0x7F01, ComboListOutside = 0x7F02, ComboListCaptureLost = 0x7F03;
// Makes a list window the pop-up or simple list of a combo box.
void ListSetCombo(HWND List, HWND Combo);
