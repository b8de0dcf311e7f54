// Window behaviours of every form: docking at screen edges with slides, show and hide
// animation, centring owned pop-ups, an own taskbar button and the modal loop's owner.
#include <cstdlib>

#include "skin/BaseForm.h"
#include "vcl/Application.h"

VC_DEFINE_ENUM(TAutoDockPos, "dpNone", "dpTop", "dpLeft", "dpRight", "dpBottom")

namespace {

DWORD AnimateFlags(TAnimateMode Mode, int Direction, TAnimateKind Kind) {
    static const DWORD directions[] = {AW_CENTER, AW_HOR_POSITIVE, AW_HOR_NEGATIVE, AW_VER_POSITIVE,
                                       AW_VER_NEGATIVE};
    DWORD mode = Mode == TAnimateMode::Hide ? AW_HIDE : Mode == TAnimateMode::Show ? AW_ACTIVATE : 0;
    DWORD kind = Kind == TAnimateKind::Fade ? AW_BLEND : AW_SLIDE;
    return mode | kind | directions[Direction >= 0 && Direction < 5 ? Direction : 0];
}

} // namespace

TRect TBaseForm::MonitorRect(TRect* Work) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR m = HandleAllocated() ? MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST)
                                   : MonitorFromPoint(POINT{Left(), Top()}, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfo(m, &mi)) {
        TRect r(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        if (Work) *Work = r;
        return r;
    }
    if (Work) *Work = TRect(mi.rcWork);
    return TRect(mi.rcMonitor);
}

void TBaseForm::AnimateForm(TAnimateMode Mode, int TimeMs, int Direction, TAnimateKind Kind) {
    if (!HandleAllocated()) return;
    bool buffered = DoubleBuffered;
    DoubleBuffered = false;
    FBusy = true;
    const std::shared_ptr<bool> alive = FAlive;
    AnimateWindow(Handle(), static_cast<DWORD>(TimeMs), AnimateFlags(Mode, Direction, Kind));
    if (!*alive) return; // freed by a handler of the frames' painting
    FBusy = false;
    DoubleBuffered = buffered;
}

void TBaseForm::SnapToScreenEdges(int& ALeft, int& ATop) {
    // An edge where the work area stops short of the monitor has a panel on it: a form docked
    // there would slide out under the panel, so that edge never docks.
    TRect w;
    TRect m = MonitorRect(&w);
    if (w.Left <= m.Left && std::abs(ALeft) < SnapBuffer) {
        ALeft = 0;
        DockPos = dpLeft;
    }
    if (w.Top <= m.Top && std::abs(ATop) < SnapBuffer) {
        ATop = 0;
        DockPos = dpTop;
    }
    if (w.Right >= m.Right && std::abs(ALeft + Width() - m.Right) < SnapBuffer) {
        ALeft = m.Right - Width();
        DockPos = dpRight;
    }
    if (w.Bottom >= m.Bottom && std::abs(ATop + Height() - m.Bottom) < SnapBuffer) {
        ATop = m.Bottom - Height();
        DockPos = dpBottom;
    }
}

void TBaseForm::AnimateDock(bool Hide) {
    if (DockPos == dpNone || Hide == FDockedHidden || FSizingOrMoving || FBusy || !HandleAllocated() ||
        IsZoomed(Handle()) || IsIconic(Handle()))
        return;
    FBusy = true;
    // The dock events and the slide's painting run the form's own handlers, which may free the
    // form or start its destruction: from then on nothing here touches it.
    const std::shared_ptr<bool> alive = FAlive;
    auto stopped = [&] {
        if (!*alive) return true;
        if (!ComponentState().Contains(csDestroying) && HandleAllocated()) return false;
        FBusy = false;
        return true;
    };
    if (OnBeforeDock) OnBeforeDock(this);
    if (stopped()) return;
    bool showing = IsWindowVisible(Handle());
    if (!showing) {
        if (Hide)
            ShowWindow(Handle(), SW_SHOWNA);
        else
            SetWindowLong(Handle(), GWL_STYLE, GetWindowLong(Handle(), GWL_STYLE) & ~WS_VISIBLE);
        if (stopped()) return;
    }
    TRect m = MonitorRect();
    int left = Left(), top = Top(), direction = 0;
    switch (DockPos) {
    case dpTop:
        direction = Hide ? 4 : 3;
        if (!Hide) top = 0;
        break;
    case dpLeft:
        direction = Hide ? 2 : 1;
        if (!Hide) left = 0;
        break;
    case dpRight:
        direction = Hide ? 1 : 2;
        if (!Hide) left = m.Right - Width();
        break;
    case dpBottom:
        direction = Hide ? 3 : 4;
        if (!Hide) top = m.Bottom - Height();
        break;
    default:
        break;
    }
    if (!Hide) inherited::SetBounds(left, top, Width(), Height());
    if (stopped()) return;
    AnimateForm(Hide ? TAnimateMode::Hide : TAnimateMode::None, 250, direction, TAnimateKind::Slide);
    if (stopped()) return;
    FBusy = true;
    // Slid out, a 2-pixel strip stays on the screen for the mouse to find.
    switch (DockPos) {
    case dpTop:
        top = Hide ? 2 - Height() : 0;
        break;
    case dpLeft:
        left = Hide ? 2 - Width() : 0;
        break;
    case dpRight:
        left = Hide ? m.Right - 2 : m.Right - Width();
        break;
    case dpBottom:
        top = Hide ? m.Bottom - 2 : m.Bottom - Height();
        break;
    default:
        break;
    }
    inherited::SetBounds(left, top, Width(), Height());
    if (Hide || !showing) {
        SetWindowLong(Handle(), GWL_STYLE, GetWindowLong(Handle(), GWL_STYLE) | WS_VISIBLE);
        ShowWindow(Handle(), SW_SHOWNA);
    }
    if (stopped()) return;
    if (Hide || FormStyle() != fsStayOnTop) RecalcFrame(TFrameChange::Yes);
    if (stopped()) return;
    FDockedHidden = Hide;
    FBusy = false;
    if (OnAfterDock) OnAfterDock(this);
}

void TBaseForm::DockTick() {
    if (FBusy || !Visible() || !HandleAllocated()) return;
    POINT cur;
    GetCursorPos(&cur);
    RECT wr;
    GetWindowRect(Handle(), &wr);
    bool inside = cur.X >= wr.Left && cur.X < wr.Right && cur.Y >= wr.Top && cur.Y < wr.Bottom;
    const std::shared_ptr<bool> alive = FAlive;
    if (inside) {
        if (FDockedHidden) AnimateDock(false);
        if (*alive) FMouseInside = true;
    } else if (FMouseInside) {
        AnimateDock(true);
        if (*alive) FMouseInside = false;
    }
}

void TBaseForm::SetAutoDock(bool Value) {
    if (FAutoDock == Value) return;
    FAutoDock = Value;
    if (!HandleAllocated()) return;
    if (Value)
        SetTimer(Handle(), DockTimer, 500, nullptr);
    else
        KillTimer(Handle(), DockTimer);
}

void TBaseForm::CenterOwnedWindow(HWND Owner, HWND Wnd) {
    RECT o, w;
    if (!GetWindowRect(Owner, &o) || !GetWindowRect(Wnd, &w)) return;
    int width = w.Right - w.Left, height = w.Bottom - w.Top;
    int x = o.Left + ((o.Right - o.Left) - width) / 2, y = o.Top + ((o.Bottom - o.Top) - height) / 2;
    KeepInWorkArea(x, y, width, height);
    SetWindowPos(Wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Back from the right and bottom edges first, so a window larger than the work area keeps
// its top left corner (and its caption) on the screen.
void TBaseForm::KeepInWorkArea(int& X, int& Y, int Width, int Height) {
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    if (X + Width > work.Right) X = work.Right - Width;
    if (Y + Height > work.Bottom) Y = work.Bottom - Height;
    if (X < work.Left) X = work.Left;
    if (Y < work.Top) Y = work.Top;
}

HWND TBaseForm::FindOwnerWindow() {
    if (Parent()) return nullptr;
    HWND appWnd = Application ? Application->Handle() : nullptr;
    HWND w = GetActiveWindow();
    if (w && (IsIconic(w) || !IsWindowVisible(w) || !IsWindowEnabled(w))) w = nullptr;
    if (w && (GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
        HWND a = GetParent(w);
        while (a && (GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            a = GetParent(a);
        if (!a && Application && Application->MainForm() && Application->MainForm()->HandleAllocated() &&
            !(GetWindowLong(Application->MainForm()->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            a = Application->MainForm()->Handle();
        w = a ? a : appWnd;
    }
    if (w && w != (HandleAllocated() ? Handle() : nullptr)) return w;
    if (auto* f = dynamic_cast<TCustomForm*>(Owner()); f && !f->Parent() && f->HandleAllocated())
        return f->Handle();
    if (Application && Application->MainForm() && Application->MainForm() != this &&
        Application->MainForm()->HandleAllocated())
        return Application->MainForm()->Handle();
    return appWnd;
}

HWND TBaseForm::ModalOwnerWindow() {
    // Only when both ask for it does the framework's own choice (the active form) stand.
    const TPopupMode appMode = Application ? Application->ModalPopupMode : pmNone;
    if (appMode == pmAuto && PopupMode() == pmAuto) return nullptr;
    if (auto* ownerControl = dynamic_cast<TWinControl*>(Owner())) {
        TCustomForm* f = ownerControl->GetParentForm();
        return f && f != this && f->HandleAllocated() ? f->Handle() : nullptr;
    }
    return FindOwnerWindow();
}

TModalResult TBaseForm::ShowModal() {
    HWND owner = ModalOwnerWindow();
    if (AutoOwner && owner && Handle())
        SetWindowLongPtr(Handle(), GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    HWND appWnd = Application ? Application->Handle() : nullptr;
    bool disableOwner = owner && owner != appWnd && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    struct TEnableAgain {
        HWND W;
        ~TEnableAgain() {
            if (!W || !IsWindow(W)) return;
            EnableWindow(W, TRUE);
            // The box is gone and nothing took its place (the window active before it went
            // meanwhile): the owner gets the keyboard back, as no window manager may give it.
            if (!GetActiveWindow() && IsWindowVisible(W)) SetActiveWindow(W);
        }
    } again{disableOwner ? owner : nullptr};
    return inherited::ShowModal();
}

void TBaseForm::SetTaskIcon(bool Value) {
    if (FTaskIcon == Value) return;
    // Owned by the application's window now, the form must not own that window as well.
    if (!Value) ReleaseApplicationWindow();
    FTaskIcon = Value;
    if (!HandleAllocated()) return;
    LONG ex = GetWindowLong(Handle(), GWL_EXSTYLE);
    SetWindowLong(Handle(), GWL_EXSTYLE, Value ? (ex | WS_EX_APPWINDOW) : (ex & ~WS_EX_APPWINDOW));
    HWND appWnd = Application ? Application->Handle() : nullptr;
    HWND owner = reinterpret_cast<HWND>(GetWindowLongPtr(Handle(), GWL_HWNDPARENT));
    if (Value && owner == appWnd)
        SetWindowLongPtr(Handle(), GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
    else if (!Value && (!owner || owner == GetDesktopWindow()))
        SetWindowLongPtr(Handle(), GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(appWnd));
    // No shell taskbar list exists here: the extended style alone tells the window manager.
}

void TBaseForm::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    if (ComponentState().Contains(csDesigning) || Parent()) return;
    if (FTaskIcon) {
        Params.WndParent = GetDesktopWindow();
        Params.ExStyle |= WS_EX_APPWINDOW;
    } else if (!Params.WndParent && Application) {
        // A form without a button of its own stays with the application's hidden window, as
        // the TaskIcon setter leaves it, so no task bar lists it.
        Params.WndParent = Application->Handle();
    }
}

void HideApplicationTaskButton() {
    HWND app = Application ? Application->Handle() : nullptr;
    if (!app) return;
    const LONG ex = GetWindowLong(app, GWL_EXSTYLE);
    SetWindowLong(app, GWL_EXSTYLE, (ex | WS_EX_TOOLWINDOW) & ~WS_EX_APPWINDOW);
}

// The main form with its own button holds the application's hidden window; a window goes with
// its owner, so the hidden one is let go before the form's window is destroyed.
void TBaseForm::ReleaseApplicationWindow() {
    HWND app = Application ? Application->Handle() : nullptr;
    if (app && HandleAllocated() && GetWindow(app, GW_OWNER) == Handle())
        SetWindowLongPtr(app, GWL_HWNDPARENT, 0);
}

void TBaseForm::DestroyWindowHandle() {
    ReleaseApplicationWindow();
    if (HandleAllocated()) KillTimer(Handle(), DockTimer);
    inherited::DestroyWindowHandle();
}

bool TBaseForm::HandleBehaviour(TMessage& M) {
    switch (M.Msg) {
    case WM_TIMER:
        if (M.WParam != DockTimer) return false;
        DockTick();
        return true;
    case WM_MOVING:
        FSizingOrMoving = true;
        DockPos = dpNone;
        return false;
    case WM_SIZING:
        FSizingOrMoving = true;
        return false;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
        if (FAutoDock && !FDockedHidden && !FBusy && !Parent() && wp && !(wp->flags & SWP_NOMOVE) &&
            (wp->x || wp->y) && ((wp->flags & SWP_NOSIZE) || (wp->cx == Width() && wp->cy == Height()))) {
            SnapToScreenEdges(wp->x, wp->y);
            FSizingOrMoving = false;
        }
        return false;
    }
    case WM_EXITSIZEMOVE:
        FSizingOrMoving = false;
        return false;
    case WM_NCMOUSEMOVE: {
        FMouseInside = true;
        const std::shared_ptr<bool> alive = FAlive;
        if (FDockedHidden) AnimateDock(false);
        return !*alive; // a freed form handles nothing more
    }
    case WM_ACTIVATE: {
        inherited::WndProc(M);
        bool active = LOWORD(M.WParam) != WA_INACTIVE;
        const std::shared_ptr<bool> alive = FAlive;
        if (active && FDockedHidden && !FBusy) AnimateDock(false);
        if (!*alive) return true;
        HWND other = reinterpret_cast<HWND>(M.LParam);
        if (!active && FWasActive && other && GetWindow(other, GW_OWNER) == Handle() &&
            other != FLastCentred) {
            char cls[16] = {};
            GetClassName(other, cls, sizeof cls);
            if (std::string(cls) != "#32770") {
                CenterOwnedWindow(Handle(), other);
                FLastCentred = other;
            }
        }
        FWasActive = active;
        return true;
    }
    case WM_PARENTNOTIFY:
        if (LOWORD(M.WParam) == WM_DESTROY && reinterpret_cast<HWND>(M.LParam) == FLastCentred)
            FLastCentred = nullptr;
        return false;
    case WM_SHOWWINDOW:
        // The animation itself shows or hides the window: no second round for that.
        if (FBusy) return false;
        // A modal form opens where it can be seen and answered, whatever its owner's place: it
        // is moved there before it fades in, never after.
        if (M.WParam && FormState.Contains(fsModal) && WindowState() == wsNormal)
            SetBounds(Left(), Top(), Width(), Height());
        if (M.LParam == 0 && ShowAnimate && !AlphaBlend() && !ComponentState().Contains(csDesigning) &&
            HandleAllocated() && !IsZoomed(Handle())) {
            const std::shared_ptr<bool> alive = FAlive;
            if (M.WParam) {
                FNCActive = true;
                Resizing(WindowState());
                AnimateForm(TAnimateMode::Show, AnimateTime, 0, TAnimateKind::Fade);
            } else {
                AnimateForm(TAnimateMode::Hide, AnimateTime, 0, TAnimateKind::Fade);
            }
            if (!*alive) return true;
        }
        inherited::WndProc(M);
        if (M.WParam) {
            LayoutCaptionButtons();
            if (FAutoDock) {
                int l = Left(), t = Top();
                SnapToScreenEdges(l, t);
                SetBounds(l, t, Width(), Height());
            }
        }
        return true;
    default:
        return false;
    }
}
