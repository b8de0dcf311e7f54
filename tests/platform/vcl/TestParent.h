#pragma once
// A plain top-level window for the standard controls' tests: what it gets (notifications,
// commands) goes to the test's hook, whose answer is the window's.
#include <functional>

#include "win/WinApi.h"

using TParentHook = std::function<LRESULT(UINT Msg, WPARAM WParam, LPARAM LParam)>;

inline TParentHook*& ParentHook() {
    static TParentHook* hook = nullptr;
    return hook;
}

inline LRESULT CALLBACK_TestParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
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
