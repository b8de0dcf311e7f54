// Registration of the standard control windows.
#include "vcl/StdWindows.h"

#include "gdi/Gdi.h"

void RegisterStdWindowClasses() {
    struct TClass {
        const char* Name;
        WNDPROC Proc;
        uintptr_t Cursor;
        UINT Style;
    };
    static const TClass classes[] = {
        {EditClassName, EditWindowProc, IDC_IBEAM, CS_DBLCLKS},
        {ListBoxClassName, ListBoxWindowProc, IDC_ARROW, CS_DBLCLKS},
        {ComboBoxClassName, ComboBoxWindowProc, IDC_ARROW, CS_DBLCLKS},
        {ComboListClassName, ListBoxWindowProc, IDC_ARROW, CS_DBLCLKS | CS_SAVEBITS},
    };
    for (const TClass& c : classes) {
        WNDCLASS wc{};
        if (GetClassInfo(nullptr, c.Name, &wc)) continue;
        wc.style = c.Style;
        wc.lpfnWndProc = c.Proc;
        wc.hCursor = LoadCursor(nullptr, reinterpret_cast<const char*>(c.Cursor));
        wc.lpszClassName = c.Name;
        RegisterClass(&wc);
    }
}

LRESULT PaintClientEdge(HWND Wnd, WPARAM WParam, LPARAM LParam) {
    LRESULT r = DefWindowProc(Wnd, WM_NCPAINT, WParam, LParam);
    if (!(GetWindowLong(Wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return r;
    HDC dc = GetWindowDC(Wnd);
    if (!dc) return r;
    RECT w{};
    GetWindowRect(Wnd, &w);
    RECT edge{0, 0, w.Right - w.Left, w.Bottom - w.Top};
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    ReleaseDC(Wnd, dc);
    return r;
}
