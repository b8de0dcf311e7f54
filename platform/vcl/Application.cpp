// The application object (message loop, key routing, hints, exceptions) and the framework's
// start and end.
#include <algorithm>
#include <cstdio>

#include "rtl/FormLoading.h"
#include "rtl/Resources.h"
#include "rtl/Threads.h"
#include "vcl/ActnList.h"
#include "vcl/Application.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Screen.h"
#include "vcl/StdCtrls.h"

bool VclWinLayerStart(int Kind, bool RequireDisplay);
bool VclHasDisplay();
void VclWinLayerStop();
void AppStopSignalsDone();
void SetHoverControl(TControl* Control);

TApplication* Application = nullptr;
THintWindowClass DefaultHintWindowClass = &MakeHintWindow<THintWindow>;

namespace {
constexpr UINT_PTR HintShowTimer = 1, HintHideTimer = 2;

TComponent* FindGlobalForm(std::string_view Name) {
    if (!Screen) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (SameText(Screen->Forms(i)->Name(), std::string(Name))) return Screen->Forms(i);
    return nullptr;
}

void AppExceptionHandler(TObject* Sender, std::exception_ptr E);
struct TAppHandlerHolder {
    void Call(TObject* Sender, std::exception_ptr E) { AppExceptionHandler(Sender, E); }
};
TAppHandlerHolder GHolder;

void AppExceptionHandler(TObject* Sender, std::exception_ptr E) {
    if (Application) Application->HandleException(Sender, E);
}

bool IsButtonPress(UINT Msg) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

std::string GetShortHint(const std::string& Hint) {
    size_t p = Hint.find('|');
    return p == std::string::npos ? Hint : Hint.substr(0, p);
}
} // namespace

// ---- Start and stop -------------------------------------------------------------------------

bool AppStartup(TAppDisplay Display, bool RequireDisplay) {
    int kind = Display == TAppDisplay::Headless ? 1 : Display == TAppDisplay::X11 ? 2 : 0;
    if (!VclWinLayerStart(kind, RequireDisplay)) return false;
    ColorTypeInfo();
    CursorTypeInfo();
    RegisterClasses({TForm::StaticClassInfo()});
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
    RegisterFindGlobalComponentProc(&FindGlobalForm);
    ApplicationHandleException() = MakeEvent<&TAppHandlerHolder::Call>(&GHolder);
    return true;
}

void AppShutdown() {
    AppStopSignalsDone();
    ApplicationHandleException() = TExceptionEvent();
    UnRegisterFindGlobalComponentProc(&FindGlobalForm);
    delete Application;
    Application = nullptr;
    while (Screen && Screen->FormCount() > 0)
        delete Screen->Forms(Screen->FormCount() - 1);
    delete Screen;
    Screen = nullptr;
    UnRegisterClass(TForm::StaticClassInfo());
    VclWinLayerStop();
}

// ---- TApplication ---------------------------------------------------------------------------

VC_PUBLISH(TApplication) {}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    Title = "";
    Initialize();
}

TApplication::~TApplication() {
    CancelHint();
    DestroyComponents();
    if (FHandle) DeallocateHWnd(FHandle);
}

TIcon* TApplication::Icon() {
    // Resources are registered after the application object is made: the icon is looked up
    // when first asked for.
    if (!FIconLoaded && !FIcon.Handle() && FindResourceEntry("MAINICON")) {
        FIconLoaded = true;
        try {
            FIcon.LoadFromResourceName(nullptr, "MAINICON");
        } catch (const Exception&) {
            // A damaged icon leaves the windows without one.
        }
    }
    return &FIcon;
}

void TApplication::Initialize() {
    if (!FHandle) FHandle = AllocateHWnd(MakeEvent<&TApplication::WndProc>(this));
}

void TApplication::WndProc(TMessage& M) {
    try {
        for (auto it = FWindowHooks.rbegin(); it != FWindowHooks.rend(); ++it)
            if ((*it)(M)) return;
        switch (M.Msg) {
        case WM_TIMER:
            if (M.WParam == HintShowTimer) {
                KillTimer(FHandle, HintShowTimer);
                FHintTimerOn = false;
                TPoint p;
                GetCursorPos(&p);
                ActivateHint(p);
            } else if (M.WParam == HintHideTimer) {
                CancelHint();
            }
            return;
        case WM_QUERYENDSESSION:
            M.Result = 1;
            return;
        case WM_CLOSE: // a close request of the program as a whole
            if (FMainForm)
                FMainForm->Close();
            else
                Terminate();
            return;
        case WM_ACTIVATEAPP:
            if (M.WParam ? static_cast<bool>(OnActivate) : static_cast<bool>(OnDeactivate))
                (M.WParam ? OnActivate : OnDeactivate)(this);
            break;
        default:
            break;
        }
        M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
    } catch (...) {
        HandleException(this, std::current_exception());
    }
}

void TApplication::HookMainWindow(TWindowHook Hook) {
    if (std::find(FWindowHooks.begin(), FWindowHooks.end(), Hook) == FWindowHooks.end())
        FWindowHooks.push_back(Hook);
}

void TApplication::UnhookMainWindow(TWindowHook Hook) {
    FWindowHooks.erase(std::remove(FWindowHooks.begin(), FWindowHooks.end(), Hook), FWindowHooks.end());
}

bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    // A capture that is not one of our controls (a combo's dropped list) keeps the keys to the
    // focused window's own handling: its form would take arrows and Return as dialog keys.
    HWND wnd = GetCapture();
    if (wnd && !FindControl(wnd)) return false;
    if (!wnd) wnd = Msg.hwnd;
    // A window that is no control of ours (a list's in-place editor) and wants every key keeps
    // Enter and Esc: they end its edit and never reach the form's default or cancel button.
    const bool endsEdit = Msg.wParam == VK_RETURN || Msg.wParam == VK_ESCAPE;
    if (endsEdit && wnd && !FindControl(wnd) &&
        (SendMessage(wnd, WM_GETDLGCODE, Msg.wParam, 0) & DLGC_WANTALLKEYS))
        return false;
    while (wnd && !FindControl(wnd))
        wnd = GetParent(wnd);
    if (!wnd) return false;
    return SendMessage(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsDragMsg(MSG& Msg) {
    if (!DragControl()) return false;
    switch (Msg.message) {
    case WM_MOUSEMOVE:
        DragTo(Msg.pt);
        return true;
    case WM_LBUTTONUP: {
        // A drag that never passed its threshold was a click: the control gets its release.
        const bool started = DragStarted();
        DragDone(true);
        return started;
    }
    case WM_RBUTTONDOWN:
        DragDone(false);
        return true;
    case WM_KEYDOWN:
        if (Msg.wParam == VK_ESCAPE) {
            DragDone(false);
            return true;
        }
        return false;
    case WM_CANCELMODE:
        DragDone(false);
        return false;
    default:
        return false;
    }
}

bool TApplication::ProcessMessage(MSG& Msg) {
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    try {
        TMessageDispatchScope fresh;
        bool handled = false;
        if (OnMessage) OnMessage(Msg, handled);
        if (handled) return true;
        // A message the hint window takes as the user's own doing (a key, a click, a command,
        // a press on a frame button) ends the hint.
        if (FHintActive && FHintWindow && FHintWindow->IsHintMsg(Msg)) CancelHint();
        // A press ends the hint shown: what it says may change with the press (a play button
        // turning to pause). The release asks again, so a resting mouse sees the new hint.
        if (IsButtonPress(Msg.message))
            CancelHint();
        else if (Msg.message == WM_MOUSEMOVE ||
                 (Msg.message >= WM_LBUTTONDOWN && Msg.message <= WM_MOUSELAST))
            HintMouseMessage(FindDragTarget(Msg.pt, true), Msg.pt);
        else if (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN)
            CancelHint();
        if (IsDragMsg(Msg) || IsKeyMsg(Msg)) return true;
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    } catch (...) {
        HandleException(this, std::current_exception());
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG m;
    while (ProcessMessage(m)) {
    }
}

void TApplication::Idle(const MSG&) {
    bool done = true;
    try {
        // Actions of the showing forms refresh their state while nothing else happens.
        if (Screen)
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* f = Screen->Forms(i);
                if (!f->Visible()) continue;
                for (int k = 0; k < f->ComponentCount(); ++k)
                    if (auto* l = dynamic_cast<TActionList*>(f->Components(k))) l->UpdateActions();
            }
        if (OnIdle) OnIdle(this, done);
    } catch (...) {
        HandleException(this, std::current_exception());
    }
    if (done && !FTerminated) WaitMessage();
}

void TApplication::HandleMessage() {
    MSG m;
    if (!ProcessMessage(m)) Idle(m);
}

void TApplication::Run() {
    if (FMainForm && ShowMainForm) {
        try {
            FMainForm->Show();
        } catch (...) {
            HandleException(FMainForm, std::current_exception());
        }
    }
    while (!FTerminated)
        HandleMessage();
}

void TApplication::Terminate() {
    PostQuitMessage(0);
}

void TApplication::HandleException(TObject* Sender, std::exception_ptr E) {
    if (!E) return;
    if (GetCapture()) ReleaseCapture();
    try {
        std::rethrow_exception(E);
    } catch (const EAbort&) {
    } catch (const Exception& x) {
        if (OnException)
            OnException(Sender, x);
        else
            ShowException(x);
    } catch (const std::exception& x) {
        Exception wrapped(x.what());
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    }
}

namespace {
// The text of a message window, word-wrapped in its client area.
class TMessageText : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        TRect r = ClientRect();
        Canvas()->Font()->Assign(Font());
        Canvas()->Brush()->SetStyle(bsClear);
        DrawText(Canvas()->GetHandle(), Caption(), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
};

void ShowMessageWindow(const std::string& Title, const std::string& Text) {
    TForm dlg(nullptr);
    dlg.SetBorderStyle(bsDialog);
    dlg.SetCaption(Title);
    dlg.SetBounds(0, 0, 360, 150);
    dlg.SetPosition(poScreenCenter);
    auto* text = new TMessageText(&dlg);
    text->SetParent(&dlg);
    text->SetBounds(16, 16, 320, 60);
    text->SetCaption(Text);
    auto* ok = new TButton(&dlg);
    ok->SetParent(&dlg);
    ok->SetCaption("OK");
    ok->SetBounds(140, 84, 75, 25);
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetModalResult(mrOk);
    dlg.ShowModal();
}
} // namespace

void TApplication::ShowException(const Exception& E) {
    std::string msg = E.Message();
    if (!msg.empty() && msg.back() != '.') msg += '.';
    // On a display the message is shown in a window of its own; headless it goes to the error
    // stream, where nobody could close a window.
    if (VclHasDisplay() && !FShowingException) {
        FShowingException = true;
        try {
            ShowMessageWindow(Title, msg);
        } catch (...) {
        }
        FShowingException = false;
        return;
    }
    std::fprintf(stderr, "%s%s%s\n", Title.c_str(), Title.empty() ? "" : ": ", msg.c_str());
}

void TApplication::ModalStarted() {
    ++FModalLevel;
    if (FModalLevel == 1 && OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
    --FModalLevel;
    if (FModalLevel == 0 && OnModalEnd) OnModalEnd(this);
}

// ---- Hints ----------------------------------------------------------------------------------

void TApplication::HintMouseMessage(TControl* Control, const TPoint& ScreenPos, bool FromControl) {
    if (FHintActive && Control == FHintControl && ScreenPos.X >= FHintCursorRect.Left &&
        ScreenPos.Y >= FHintCursorRect.Top && ScreenPos.X < FHintCursorRect.Right &&
        ScreenPos.Y < FHintCursorRect.Bottom)
        return;
    // A shown hint whose cursor rectangle was left (a list's next row) is asked again.
    if (Control == FHintControl && FHintTimerOn) return;
    bool wasActive = FHintActive;
    CancelHint();
    FHintControl = Control;
    if (!Control || !ShowHint || !Control->ShowHint() ||
        (!FromControl && GetShortHint(Control->Hint()).empty())) {
        if (Hint != (Control ? Control->Hint() : std::string())) {
            Hint = Control ? Control->Hint() : std::string();
            if (OnHint) OnHint(this);
        }
        return;
    }
    Hint = Control->Hint();
    if (OnHint) OnHint(this);
    FHintTimerOn =
        SetTimer(FHandle, HintShowTimer, static_cast<UINT>(wasActive ? HintShortPause : HintPause), nullptr);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    TControl* c = FHintControl;
    if (!c) return;
    THintInfo info;
    info.HintControl = c;
    info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);
    info.HintMaxWidth = Screen ? Screen->Width() : 800;
    info.HintColor = HintColor;
    info.CursorRect = c->ClientRect();
    info.CursorPos = c->ScreenToClient(CursorPos);
    info.HideTimeout = HintHidePause;
    info.HintStr = GetShortHint(c->Hint());
    bool canShow = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) return;
    // A control may ask for a hint window class of its own; the window is made anew when it changes.
    THintWindowClass cls = info.HintWindowClass ? info.HintWindowClass : HintWindowClass;
    if (FHintWindow && FHintWindowClass != cls) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    if (!FHintWindow) {
        FHintWindow = cls(this);
        FHintWindowClass = cls;
        FHintWindow->FreeNotification(this);
    }
    if (info.HintColor != clDefault) FHintWindow->SetColor(info.HintColor);
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr);
    r = TRect(info.HintPos.X, info.HintPos.Y, info.HintPos.X + r.Right - r.Left,
              info.HintPos.Y + r.Bottom - r.Top);
    FHintWindow->ActivateHint(r, info.HintStr);
    TPoint tl = c->ClientToScreen(TPoint(info.CursorRect.Left, info.CursorRect.Top));
    FHintCursorRect = TRect(tl.X, tl.Y, tl.X + info.CursorRect.Right - info.CursorRect.Left,
                            tl.Y + info.CursorRect.Bottom - info.CursorRect.Top);
    FHintActive = true;
    // A control may show its hint before the pause ends (a list's info tip): once is enough.
    if (FHintTimerOn && FHandle) KillTimer(FHandle, HintShowTimer);
    FHintTimerOn = false;
    if (info.HideTimeout > 0) SetTimer(FHandle, HintHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}

void TApplication::HideHint() {
    if (FHintWindow && FHintWindow->HandleAllocated()) ShowWindow(FHintWindow->Handle(), SW_HIDE);
    FHintActive = false;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHintWindow) {
        FHintWindow = nullptr;
        FHintActive = false;
    }
}

void TApplication::ControlDestroyed(TControl* Control) {
    if (Control && Control == FHintControl) CancelHint();
}

void TApplication::CancelHint() {
    if (FHandle) {
        KillTimer(FHandle, HintShowTimer);
        KillTimer(FHandle, HintHideTimer);
    }
    FHintTimerOn = false;
    HideHint();
    FHintControl = nullptr;
}
