#include "skin/FSHintWindow.h"

#include "vcl/Application.h"
#include "vcl/ControlMessages.h"

VC_PUBLISH(TFSHintWindow) {}

TRect TFSHintWindow::PlaceOnDesktop(TRect R, const TRect& Desktop) {
    R.Bottom += 4;
    int w = R.Width(), h = R.Height();
    if (R.Bottom > Desktop.Bottom) R = TRect(R.Left, Desktop.Bottom - h, R.Right, Desktop.Bottom);
    if (R.Right > Desktop.Right) R = TRect(Desktop.Right - w, R.Top, Desktop.Right, R.Bottom);
    if (R.Left < Desktop.Left) R = TRect(Desktop.Left, R.Top, Desktop.Left + w, R.Bottom);
    if (R.Bottom < Desktop.Top) R = TRect(R.Left, Desktop.Top, R.Right, Desktop.Top + h);
    return R;
}

void TFSHintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
    FActivating = true;
    SetCaption(AHint);
    // Owned by no form: the hint outlives the form that asked for it.
    SetParentWindow(GetDesktopWindow());
    TRect r = PlaceOnDesktop(Rect, Screen ? Screen->DesktopRect() : Rect);
    SetBoundsRect(r);
    HWND h = Handle();
    SetWindowPos(h, HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_NOACTIVATE);
    DWORD now = GetTickCount();
    BOOL animate = FALSE, fade = FALSE;
    SystemParametersInfo(SPI_GETTOOLTIPANIMATION, 0, &animate, 0);
    SystemParametersInfo(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    // Quick successions and long texts show at once.
    if ((!FEverActivated || now - FLastActivation > 250) && AHint.size() < 100 && animate) {
        POINT cur{};
        GetCursorPos(&cur);
        DWORD flags = AW_SLIDE | (fade ? AW_BLEND : (cur.Y <= r.Top ? AW_VER_POSITIVE : AW_VER_NEGATIVE));
        AnimateWindow(h, 100, flags);
    }
    FLastActivation = now;
    FEverActivated = true;
    ShowWindow(h, SW_SHOWNOACTIVATE);
    Invalidate();
    UpdateWindow(h);
    FActivating = false;
}

void TFSHintWindow::WndProc(TMessage& M) {
    THintWindow::WndProc(M);
    if (M.Msg == CM_TEXTCHANGED && !FActivating) {
        Canvas()->Font()->Assign(Font());
        TSize s = Canvas()->TextExtent(Caption());
        SetBounds(Left(), Top(), s.cx + 6, s.cy + 4);
    }
}

bool TFSHintWindow::IsHintMsg(const MSG& Msg) {
    if (THintWindow::IsHintMsg(Msg)) return true;
    // WM_NCLBUTTONDOWN up to WM_NCXBUTTONDBLCLK; WM_NCMOUSEMOVE (0xA0) keeps the hint.
    return Msg.message >= WM_NCLBUTTONDOWN && Msg.message <= 0xAC;
}

void InstallFSHintWindow() {
    DefaultHintWindowClass = &MakeHintWindow<TFSHintWindow>;
    if (Application) Application->HintWindowClass = DefaultHintWindowClass;
}

void RemoveFSHintWindow() {
    DefaultHintWindowClass = &MakeHintWindow<THintWindow>;
    if (Application && Application->HintWindowClass == &MakeHintWindow<TFSHintWindow>)
        Application->HintWindowClass = DefaultHintWindowClass;
}
