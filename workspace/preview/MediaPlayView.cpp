#include "workspace/preview/MediaPlayView.h"

#include "engine/WindowNoSaver.h"
#include "rtl/MathUtils.h"
#include "vcl/Forms.h"
#include "workspace/preview/MPVCropControl.h"

#include <cstring>
#include <vector>

namespace workspace {

namespace {

constexpr double Epsilon = 0.000001;
constexpr const char* FullScreenClass = "TMPVFullScreenWindow";
// The processing library's words of the picture's sample aspect (0 when the source gives none);
// the display aspect is the picture size scaled by it.
constexpr int InfoSampleAspectNum = 7, InfoSampleAspectDen = 8;

bool ExactlyOne(TShiftState Shift, TShiftStateFlag Flag) {
    int held = Shift.Contains(ssShift) + Shift.Contains(ssCtrl) + Shift.Contains(ssAlt);
    return held == 1 && Shift.Contains(Flag);
}

HWND CreateFullScreenWindow(const std::string& Caption) {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, FullScreenClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = FullScreenClass;
        RegisterClass(&wc);
    }
    return CreateWindowEx(0, FullScreenClass, Caption.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          nullptr, nullptr);
}

} // namespace

VC_PUBLISH(TMediaPlayerView) {
    P.Prop("OnCropAreaChange", &TMediaPlayerView::OnCropAreaChange, &TMediaPlayerView::OnCropAreaChange);
}

TMediaPlayerView::TMediaPlayerView(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
}

TMediaPlayerView::~TMediaPlayerView() {
    Destroying();
    DestroyFullScreenWindow();
    FCropControl.reset();
    DestroyHandle(); // through the player while this class still stands
    FPlayer = nullptr;
}

// ---- player and window ------------------------------------------------------------------------

void TMediaPlayerView::SetPlayer(engine::TMediaPlayer* Player) {
    if (Player == FPlayer) return;
    if (Player) {
        FPrevPlayer = FPlayer;
        FPrevView = FView;
        FPlayer = Player;
        RecreateView();
    } else {
        DestroyHandle();
        FPlayer = nullptr;
    }
    FPrevPlayer = nullptr;
    FPrevView = 0;
}

void TMediaPlayerView::SetInitialResizeMode(int32_t Mode) {
    if (!FView) FInitialResizeMode = Mode;
}

void TMediaPlayerView::SetVideoSize(int Width, int Height) {
    bool changed = Width != FVideoWidth || Height != FVideoHeight;
    FVideoWidth = Width;
    FVideoHeight = Height;
    if (FView && changed) RecreateView();
}

void TMediaPlayerView::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
    if (FPlayer) Params.WinClassName += "X";
}

void TMediaPlayerView::CreateWindowHandle(const TCreateParams& P) {
    if (!FPlayer) {
        inherited::CreateWindowHandle(P);
        return;
    }
    // The player makes the window; the class registered for it is not used.
    UnregisterClass(P.WinClassName.c_str(), nullptr);
    RECT r{P.X, P.Y, P.X + P.Width, P.Y + P.Height};
    engine::TPlayerViewSize size{FVideoWidth, FVideoHeight, 0, 1};
    FView = FPlayer->CreateView(P.WndParent, r, &size, FInitialResizeMode);
    HWND w = FView ? FPlayer->GetPlayerHwnd(FView) : nullptr;
    if (!w) return;
    AdoptWindowHandle(w);
    LONG_PTR visible = GetWindowLongPtr(w, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtr(w, GWL_STYLE, static_cast<LONG_PTR>(P.Style & ~WS_VISIBLE) | visible);
    SetWindowLongPtr(w, GWL_EXSTYLE, static_cast<LONG_PTR>(P.ExStyle));
    if (visible && !(P.Style & WS_VISIBLE)) ShowWindow(w, SW_HIDE);
    SetClassLongPtr(w, GCL_STYLE, static_cast<LONG_PTR>(P.WindowClassStyle)); // double clicks reach it
    SetWindowText(w, P.Caption.c_str());
    FWindowDestroyed = false;
}

void TMediaPlayerView::DestroyWindowHandle() {
    engine::TMediaPlayer* owner = nullptr;
    uint32_t view = 0;
    if (FRecreating && FPrevPlayer && FPrevView) {
        owner = FPrevPlayer;
        view = FPrevView;
    } else if (FPlayer && FView) {
        owner = FPlayer;
        view = FView;
    }
    LeaveFullScreenWindow();
    if (!owner) {
        inherited::DestroyWindowHandle();
        return;
    }
    ControlState.Include(csDestroyingHandle);
    owner->DestroyView(view);
    if (HandleAllocated()) DestroyWindow(ReleaseWindowHandle()); // the player left it standing
    FHandle = nullptr;
    FView = 0;
    ControlState.Exclude(csDestroyingHandle);
}

void TMediaPlayerView::RecreateView() {
    if (!HandleAllocated()) {
        if (Showing()) HandleNeeded();
        return;
    }
    if (!Showing()) {
        FRecreating = true;
        RecreateWnd();
        FRecreating = false;
        return;
    }
    const bool focused = Focused();
    const uint32_t oldView = FView;
    HWND old = ReleaseWindowHandle();
    FView = 0;
    CreateHandle();
    // The frame lines and handles go over to the new window as they stand, in their z-order
    // (each one moved is put on top, so the bottom one goes first).
    std::vector<HWND> children;
    for (HWND c = GetWindow(old, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        ::SetParent(*it, FHandle);
    // The old view goes through the player that made it (the current one when the video size
    // changed), so the player does not keep a view without a window.
    engine::TMediaPlayer* owner = FPrevPlayer ? FPrevPlayer : FPlayer;
    if (owner && oldView && owner->GetPlayerHwnd(oldView) == old) owner->DestroyView(oldView);
    if (IsWindow(old)) DestroyWindow(old);
    if (focused && CanFocus()) SetFocus();
}

void TMediaPlayerView::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_ERASEBKGND:
    case WM_PAINT:
        // The player paints its picture itself.
        if (!FWindowDestroyed && FPlayer && FView) {
            DefaultHandler(M);
            return;
        }
        break;
    case WM_DESTROY:
        FWindowDestroyed = true;
        if (ComponentState().Contains(csDestroying)) FPlayer = nullptr;
        if (FFullScreenWnd && !IsChild(FFullScreenWnd, FHandle)) DestroyFullScreenWindow();
        FView = 0; // the window is the view; neither outlives the other
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(M.WParam) == FHandle &&
            LOWORD(static_cast<uintptr_t>(M.LParam)) == HTCLIENT && SetCropCursor()) {
            M.Result = 1;
            return;
        }
        break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
        // Moves and resizes of the frame, and every key in full screen, stay with the control.
        TShiftState shift = KeyDataToShiftState(M.LParam);
        if (FFullScreen || ExactlyOne(shift, ssCtrl) || ExactlyOne(shift, ssShift)) {
            M.Result = 0;
            return;
        }
        break;
    }
    case CN_CHAR:
    case CN_SYSCHAR:
        if (FFullScreen) {
            M.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    inherited::WndProc(M);
}

bool TMediaPlayerView::SetCropCursor() {
    if (!IsCropVisible() || !Screen) return false;
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    if (!FCropControl->HitTest(p.X, p.Y)) return false;
    ::SetCursor(Screen->Cursors(crSizeAll));
    return true;
}

// ---- display ----------------------------------------------------------------------------------

void TMediaPlayerView::SetDisplayResizeMode(int32_t Mode) {
    if (FPlayer) FPlayer->SetDisplayResizeMode(FView, Mode);
    if (IsCropVisible()) FCropControl->PlaceFromPicture();
}

int32_t TMediaPlayerView::GetDisplayResizeMode() {
    // Without a player the mode the view would be made with stands in.
    return FPlayer ? FPlayer->GetDisplayResizeMode(FView) : FInitialResizeMode;
}

void TMediaPlayerView::GetVideoInfo(TVideoInfo& Info) {
    Info.fill(0);
    if (!FPlayer) return;
    engine::TIntf<engine::TVideoMediaProcessor> p(FPlayer->CreateVideoProcessor(FView));
    if (const uint32_t* i = p ? p->GetInfo() : nullptr) std::memcpy(Info.data(), i, sizeof Info);
}

engine::TVideoMediaProcessor* TMediaPlayerView::CreateVideoProcessor() {
    return FPlayer ? FPlayer->CreateVideoProcessor(FView) : nullptr;
}

void TMediaPlayerView::GetPictureSize(int& Width, int& Height, bool PreferStoredSize) {
    if (PreferStoredSize && FInitialResizeMode == rmKeepAspect && FVideoWidth && FVideoHeight) {
        Width = FVideoWidth;
        Height = FVideoHeight;
        return;
    }
    TVideoInfo info;
    GetVideoInfo(info);
    Width = static_cast<int>(info[0]);
    Height = static_cast<int>(info[1]);
}

TRect TMediaPlayerView::GetDisplayRect() {
    const TRect c = ClientRect();
    const int cw = c.Width(), ch = c.Height();
    int w, h, aw = 0, ah = 0;
    if (FInitialResizeMode == rmKeepAspect && FVideoWidth && FVideoHeight) {
        w = FVideoWidth;
        h = FVideoHeight;
        // Pictures of the stored size may have pixels of another shape (a disc format's output).
        TVideoInfo info{};
        GetVideoInfo(info);
        if (static_cast<int>(info[0]) == w && static_cast<int>(info[1]) == h && info[InfoSampleAspectNum] &&
            info[InfoSampleAspectDen]) {
            aw = static_cast<int>(static_cast<int64_t>(w) * info[InfoSampleAspectNum]);
            ah = static_cast<int>(static_cast<int64_t>(h) * info[InfoSampleAspectDen]);
        }
    } else if (FPlayer) {
        TVideoInfo info;
        GetVideoInfo(info);
        w = static_cast<int>(info[0]);
        h = static_cast<int>(info[1]);
        if (info[InfoSampleAspectNum] && info[InfoSampleAspectDen]) {
            aw = static_cast<int>(static_cast<int64_t>(w) * info[InfoSampleAspectNum]);
            ah = static_cast<int>(static_cast<int64_t>(h) * info[InfoSampleAspectDen]);
        }
    } else {
        return c;
    }
    const double clientAspect = cw / (ch + Epsilon);
    const int32_t mode = GetDisplayResizeMode();
    double target;
    switch (mode) {
    case rmStretch:
        target = clientAspect;
        break;
    case rmWide:
        target = 16.0 / 9.0;
        break;
    case rmStandard:
        target = 4.0 / 3.0;
        break;
    default:
        target = ah != 0 ? aw / (ah + Epsilon) : w / (h + Epsilon);
        break;
    }
    TRect r = c;
    if (clientAspect >= target || mode == rmPanAndScan) {
        int nw = static_cast<int>(Round(ch * target));
        r.Left = c.Left + (cw - nw) / 2;
        r.Right = r.Left + nw;
    } else {
        int nh = static_cast<int>(Round(cw / target));
        r.Top = c.Top + (ch - nh) / 2;
        r.Bottom = r.Top + nh;
    }
    return r;
}

// ---- crop frame -------------------------------------------------------------------------------

TMPVCropControl* TMediaPlayerView::GetCropControl() {
    if (!FCropControl) FCropControl = std::make_unique<TMPVCropControl>(this);
    return FCropControl.get();
}

void TMediaPlayerView::SetCropVisible(bool Show) {
    if (Show) GetCropControl();
    if (FCropControl) FCropControl->SetVisible(Show);
}

bool TMediaPlayerView::IsCropVisible() const {
    return FCropControl && FCropControl->Visible();
}

void TMediaPlayerView::SetCropRect(const TRect& Rect) {
    GetCropControl()->SetPictureRect(Rect);
}

TRect TMediaPlayerView::GetCropRect() {
    if (IsCropVisible()) return FCropControl->PictureRect();
    RECT r{};
    if (FPlayer) FPlayer->GetCropRect(FView, r);
    return r;
}

void TMediaPlayerView::SetCropAspect(double Aspect) {
    if (FCropControl) FCropControl->SetAspect(Aspect);
}

void TMediaPlayerView::DoCropAreaChange() {
    if (OnCropAreaChange) OnCropAreaChange(this);
    if (!FPlayer) return;
    if (FPlayer->OnPlayerNotify) FPlayer->OnPlayerNotify(FPlayer);
    if (FPlayer->NotifyWindow) SendMessage(FPlayer->NotifyWindow, engine::WM_PLAYERCHANGED, 0, 0);
}

// ---- mouse and keys ---------------------------------------------------------------------------

void TMediaPlayerView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus()) SetFocus();
    inherited::MouseDown(Button, Shift, X, Y);
    if (FCropControl) FCropControl->MouseDown(Shift, X, Y);
}

void TMediaPlayerView::MouseMove(TShiftState Shift, int X, int Y) {
    inherited::MouseMove(Shift, X, Y);
    if (FCropControl) FCropControl->MouseMove(X, Y);
}

void TMediaPlayerView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    inherited::MouseUp(Button, Shift, X, Y);
    if (FCropControl) FCropControl->MouseUp();
}

void TMediaPlayerView::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    if (IsCropVisible()) {
        TMPVCropControl* crop = FCropControl.get();
        const TRect& r = crop->ViewRect();
        if (ExactlyOne(Shift, ssCtrl)) {
            const TRect d = GetDisplayRect();
            switch (Key) {
            case VK_LEFT:
                crop->MoveBy(-1, 0, r.Left > 0);
                break;
            case VK_UP:
                crop->MoveBy(0, -1, d.Top < r.Top);
                break;
            case VK_RIGHT:
                crop->MoveBy(1, 0, crop->GetLeft() + crop->GetWidth() < Width() - 1);
                break;
            case VK_DOWN:
                crop->MoveBy(0, 1, crop->GetTop() + crop->GetHeight() < d.Bottom - 1);
                break;
            default:
                crop->MoveBy(0, 0, true);
                break;
            }
        } else if (ExactlyOne(Shift, ssShift)) {
            switch (Key) {
            case VK_LEFT:
                crop->ResizeBy(-1, 0);
                break;
            case VK_RIGHT:
                crop->ResizeBy(1, 0);
                break;
            case VK_UP:
                crop->ResizeBy(0, -1);
                break;
            case VK_DOWN:
                crop->ResizeBy(0, 1);
                break;
            default:
                crop->ResizeBy(0, 0);
                break;
            }
        }
    }
    if (Key == VK_F1 + 3 /* F4 */ && ExactlyOne(Shift, ssAlt)) Key = 0;
}

void TMediaPlayerView::Resize() {
    inherited::Resize();
    if (IsCropVisible()) FCropControl->PlaceFromPicture();
}

// ---- full screen ------------------------------------------------------------------------------

void TMediaPlayerView::SetFullScreen(bool On) {
    if (On == FFullScreen) return;
    HWND view = Handle();
    if (On) {
        if (!FFullScreenWnd) FFullScreenWnd = CreateFullScreenWindow(GetText());
        if (!FFullScreenWnd) return;
        FSavedBounds = BoundsRect();
        FSavedStyle = GetWindowLongPtr(FFullScreenWnd, GWL_STYLE);
        SetWindowLongPtr(FFullScreenWnd, GWL_STYLE,
                         (FSavedStyle | static_cast<LONG_PTR>(WS_POPUP | WS_CLIPCHILDREN)) &
                             ~static_cast<LONG_PTR>(WS_CHILD | WS_BORDER));
        ::SetParent(view, FFullScreenWnd);
        engine::ShowWindowNoSaver(FFullScreenWnd, SW_SHOWMAXIMIZED);
        engine::ShowWindowNoSaver(view, SW_SHOWMAXIMIZED);
        // A child is maximized to its parent's client area.
        RECT rc{};
        GetClientRect(FFullScreenWnd, &rc);
        SetWindowPos(view, nullptr, 0, 0, rc.Right, rc.Bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(FFullScreenWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        FFullScreen = true;
        ::SetFocus(view);
        UpdateBounds();
    } else {
        ShowWindow(FFullScreenWnd, SW_RESTORE);
        SetWindowLongPtr(FFullScreenWnd, GWL_STYLE, FSavedStyle);
        SetWindowPos(FFullScreenWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        HWND parent = Parent() ? Parent()->Handle() : ParentWindow();
        ::SetParent(view, parent);
        // Back where the control stood before, not at the full screen's size.
        SetWindowPos(view, nullptr, FSavedBounds.Left, FSavedBounds.Top, FSavedBounds.Width(),
                     FSavedBounds.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(view, Visible() ? SW_SHOWNA : SW_HIDE);
        ShowWindow(FFullScreenWnd, SW_HIDE);
        FFullScreen = false;
        ::SetFocus(view);
        UpdateBounds();
        DestroyFullScreenWindow();
    }
}

void TMediaPlayerView::LeaveFullScreenWindow() {
    if (!FFullScreen || !FHandle) return;
    // The window goes back to the control's parent first: the full-screen window must not take
    // it down, nor stay on the screen without it.
    HWND parent = Parent() && Parent()->HandleAllocated() ? Parent()->Handle() : ParentWindow();
    ShowWindow(FHandle, SW_HIDE);
    ::SetParent(FHandle, parent);
    FFullScreen = false;
    DestroyFullScreenWindow();
}

void TMediaPlayerView::DestroyFullScreenWindow() {
    if (!FFullScreenWnd) return;
    HWND w = FFullScreenWnd;
    FFullScreenWnd = nullptr;
    if (IsWindow(w)) DestroyWindow(w);
}

} // namespace workspace
