#include "controls/FSToolBar.h"

#include "skin/CommonFuncs.h"
#include "vcl/CommCtrl.h"
#include "vcl/Themes.h"

VC_PUBLISH(TFSToolBar) {}

void TFSToolBar::SetParentBackground(bool Value) {
    if (Value)
        ControlStyle.Include(csParentBackground);
    else
        ControlStyle.Exclude(csParentBackground);
}

void TFSToolBar::CreateParams(TCreateParams& Params) {
    TToolBar::CreateParams(Params);
    SetParentBackground((Params.Style & TBSTYLE_TRANSPARENT) != 0);
}

void TFSToolBar::CreateWnd() {
    TToolBar::CreateWnd();
    DWORD ex = static_cast<DWORD>(SendMessage(Handle(), TB_GETEXTENDEDSTYLE, 0, 0));
    SendMessage(Handle(), TB_SETEXTENDEDSTYLE, 0, ex | TBSTYLE_EX_DOUBLEBUFFER);
}

void TFSToolBar::Loaded() {
    TToolBar::Loaded();
    SetParentBackground(Transparent());
}

void TFSToolBar::WndProc(TMessage& M) {
    if (M.Msg == WM_ERASEBKGND && Transparent() && !ThemeServices()->ThemesEnabled()) {
        HDC dc = reinterpret_cast<HDC>(M.WParam);
        // A double-buffered paint erases its own buffer later.
        if (!(DoubleBuffered && M.WParam != static_cast<WPARAM>(M.LParam))) PaintParentBackground(this, dc);
        M.Result = 1;
        return;
    }
    TToolBar::WndProc(M);
}
