// Another module that calls the window library, as a list control inside it would: its calls go
// through its own import slots.
#include "win/WinApi.h"

extern "C" __attribute__((visibility("default"))) int
HookCallerSetScrollInfo(HWND wnd, int bar, const SCROLLINFO* si, BOOL redraw) {
    return SetScrollInfo(wnd, bar, si, redraw);
}
