#pragma once
// A plain top-level window for the standard controls' tests: what it gets (notifications,
// commands) goes to the test's hook, whose answer is the window's.
#include <functional>

#include "gdi/Gdi.h"
#include "win/WinApi.h"

using TParentHook = std::function<LRESULT(UINT Msg, WPARAM WParam, LPARAM LParam)>;

inline TParentHook*& ParentHook() {
    static TParentHook* hook = nullptr;
    return hook;
}

// The colour the parent erases with; CLR_INVALID (the default) leaves erasing to the layer.
inline COLORREF& ParentEraseColor() {
    static COLORREF color = CLR_INVALID;
    return color;
}

inline LRESULT CALLBACK_TestParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_ERASEBKGND && ParentEraseColor() != CLR_INVALID) {
        RECT r;
        GetClientRect(Wnd, &r);
        HBRUSH b = CreateSolidBrush(ParentEraseColor());
        FillRect(reinterpret_cast<HDC>(WParam), &r, b);
        DeleteObject(b);
        return 1;
    }
    if ((Msg == WM_NOTIFY || Msg == WM_COMMAND || Msg == WM_DRAWITEM) && ParentHook() && *ParentHook())
        return (*ParentHook())(Msg, WParam, LParam);
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// Made visible at (100, 100), 400 by 300.
inline HWND MakeTestParent() {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "ComCtlTestParent", &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = CALLBACK_TestParentProc;
        wc.lpszClassName = "ComCtlTestParent";
        RegisterClass(&wc);
    }
    return CreateWindowEx(0, "ComCtlTestParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
}
