#pragma once
// The standard control windows ("EDIT", "LISTBOX", "COMBOBOX" and the combo's pop-up list
// "ComboLBox"): window classes of our own with real window procedures, so that framework
// classes and Parts can subclass them. Registering is idempotent and cheap; every creator of
// such a window calls it first.
#include <string>

#include "gdi/DC.h"
#include "win/UserControls.h"
#include "win/WinApi.h"

void RegisterStdWindowClasses();

// Window class names.
inline constexpr const char* EditClassName = "EDIT";
inline constexpr const char* ListBoxClassName = "LISTBOX";
inline constexpr const char* ComboBoxClassName = "COMBOBOX";
inline constexpr const char* ComboListClassName = "ComboLBox";

// Text from outside (clipboard, typed paths) made safe for a control: invalid UTF-8 becomes
// U+FFFD, NUL and other control characters are dropped (tab kept; line breaks kept as "\r\n"
// when Lines is set, else the text ends at the first line break).
enum class TKeepLines { No, Yes };
std::u16string SanitizeControlText(std::u16string_view Text, TKeepLines Lines);
// A typed character as UTF-8 (type-ahead matches texts, not bytes).
std::string CharText(char32_t Ch);

// The window procedures, for windows that host the controls as their own parts.
LRESULT EditWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT ListBoxWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT ComboBoxWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The edit windows whose state is alive: each is freed by its window's WM_NCDESTROY.
int LiveEditWindows();

// WM_PAINT of a control window: into the context in WParam when one is given (the framework's
// PaintWindow), else between BeginPaint and EndPaint. Paint gets a valid context.
template <typename F> LRESULT PaintControlWindow(HWND Wnd, WPARAM WParam, F&& Paint) {
    if (WParam) {
        if (GdiIsValidDC(reinterpret_cast<HDC>(WParam))) Paint(reinterpret_cast<HDC>(WParam));
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Wnd, &ps);
    if (GdiIsValidDC(dc)) Paint(dc);
    EndPaint(Wnd, &ps);
    return 0;
}

// The default non-client painting, then the sunken client edge of WS_EX_CLIENTEDGE.
LRESULT PaintClientEdge(HWND Wnd, WPARAM WParam, LPARAM LParam);

// Sends a WM_COMMAND notification with the window's id to its parent (or owner).
void NotifyParent(HWND Wnd, UINT Code);
