#pragma once
// What the standard controls' window procedures share: their per-window state kept with the
// window, notifications to the parent, the font they draw with and a few drawing helpers.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "gdi/Gdi.h"
#include "vcl/CommCtrl.h"
#include "vcl/ControlMessages.h"

namespace comctl {

// The window procedure of a control class: its state T (made from the window's handle) lives
// from WM_NCCREATE to WM_NCDESTROY, and T::Proc gets every message in between. The states sit
// in a table of the interface thread, the last one found kept at hand.
template <typename T> LRESULT CALLBACK_ControlProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    thread_local std::unordered_map<HWND, std::unique_ptr<T>> states;
    thread_local HWND lastWnd = nullptr;
    thread_local T* last = nullptr;
    T* s = Wnd == lastWnd ? last : nullptr;
    if (!s) {
        auto it = states.find(Wnd);
        if (it != states.end()) s = it->second.get();
    }
    if (!s && Msg == WM_NCCREATE) s = (states[Wnd] = std::make_unique<T>(Wnd)).get();
    if (!s) return DefWindowProc(Wnd, Msg, WParam, LParam);
    lastWnd = Wnd;
    last = s;
    if (Msg == WM_NCDESTROY) {
        lastWnd = nullptr;
        last = nullptr;
        std::unique_ptr<T> gone = std::move(states[Wnd]);
        states.erase(Wnd);
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    return s->Proc(Msg, WParam, LParam);
}

// Sends a notification to the window's parent (WM_NOTIFY, the window's id in idFrom) and
// answers the parent's result; 0 without a parent.
LRESULT Notify(HWND From, UINT Code, NMHDR* Header);
inline LRESULT Notify(HWND From, UINT Code) {
    NMHDR h;
    return Notify(From, Code, &h);
}

// Copies Text into a caller's buffer of Size bytes, cut at a character boundary and ended.
void CopyText(const std::string& Text, char* Buffer, int Size);
// A text from a caller: empty for null and for the callback marker.
std::string TextOf(const char* Text);

// The font the control draws with: the one given by WM_SETFONT, else the interface font.
HFONT UsedFont(HFONT Font);
int FontHeight(HFONT Font);
int TextWidth(HDC DC, const std::string& Text);

// Selects an object into a DC for a scope.
class TSelect {
public:
    TSelect(HDC DC, HGDIOBJ Obj) : FDC(DC), FOld(Obj ? SelectObject(DC, Obj) : nullptr) {}
    ~TSelect() {
        if (FOld) SelectObject(FDC, FOld);
    }
    TSelect(const TSelect&) = delete;
    TSelect& operator=(const TSelect&) = delete;

private:
    HDC FDC;
    HGDIOBJ FOld;
};

// A paint DC for WM_PAINT: the one passed in WParam (WM_PRINTCLIENT-style), else BeginPaint.
class TPaintDC {
public:
    TPaintDC(HWND Wnd, WPARAM WParam);
    ~TPaintDC();
    HDC DC() const { return FDC; }
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;

private:
    HWND FWnd;
    HDC FDC;
    bool FOwn;
    PAINTSTRUCT FPs;
};

void FillSolid(HDC DC, const RECT& R, COLORREF Color);
// A small filled triangle pointing up, down, left or right, centred in R.
enum class TArrow { Up, Down, Left, Right };
void DrawArrow(HDC DC, const RECT& R, TArrow Dir, COLORREF Color);

bool PtIn(const RECT& R, POINT P);

// Asks for WM_MOUSELEAVE when the mouse leaves the window; true when asked.
bool AskMouseLeave(HWND Wnd);

// The scroll position a scroll-bar code (SB_LINEUP and the rest) leads to from Pos, with the
// given line and page steps and the bar's state (track position, maximum); nullopt for codes
// that do not move.
std::optional<int> ScrolledPosition(int Code, int Pos, int Line, int Page, const SCROLLINFO& Bar);

// Registers one control class with the arrow cursor and double clicks.
void RegisterControlClass(const char* Name, WNDPROC Proc, UINT Style);

// Registration of each control's class, called once by InitCommonControls.
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTabClass();
void RegisterToolBarClass();

} // namespace comctl
