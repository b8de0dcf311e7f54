#pragma once
// Between the combo box and its list: the list tells its combo that an item was picked with the
// mouse, that a press fell outside it, or that it lost the mouse (a WM_COMMAND with the code
// and the list's handle).
#include <string>
#include <string_view>

#include "win/WinApi.h"

constexpr UINT ComboListPicked = 0x7F01, ComboListOutside = 0x7F02, ComboListCaptureLost = 0x7F03;
// Makes a list window the pop-up or simple list of a combo box.
void ListSetCombo(HWND List, HWND Combo);

// The clipboard's text as UTF-16 (empty when there is none), and putting text there.
std::u16string ClipboardText(HWND Owner);
bool PutClipboardText(HWND Owner, std::u16string_view Text);

// The part of an item's text worth drawing on one line: a very long text is cut (at a
// character boundary) so that a paint stays cheap.
inline std::string_view DrawnPart(std::string_view Text, size_t Max = 4096) {
    if (Text.size() <= Max) return Text;
    size_t n = Max;
    while (n > 0 && (static_cast<unsigned char>(Text[n]) & 0xC0) == 0x80)
        --n;
    return Text.substr(0, n);
}

// Where a navigation key moves the current item of a list of Count items (none current: -1),
// clamped to the list; -1 for a key that does not navigate or an empty list.
int NavigatedIndex(WPARAM Key, int Current, int Count, int Page);
