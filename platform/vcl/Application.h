#pragma once
// The application object: the message loop, key routing to controls, hints, and uncaught
// exceptions handed to OnException; and the framework's start and end.
#include "vcl/Forms.h"

using TExceptionHandler = TEvent<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
using TWindowHook = TEvent<bool(TMessage& Message)>;
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;

// The hint window class an application starts with; a skin library sets its own before the
// application is made.
extern THintWindowClass DefaultHintWindowClass;

class TApplication : public TComponent {
    VC_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Makes the hidden window and installs the exception handler.
    void Initialize();
    // Creates a form of class T; the first one becomes the main form.
    template <class T> void CreateForm(T*& Reference) {
        Reference = ::CreateForm<T>(this);
        if (!FMainForm) FMainForm = Reference;
    }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* v) { FMainForm = v; }
    HWND Handle() const { return FHandle; }
    std::string Title;
    // The program's icon, for forms without one of their own: its "MAINICON" resource unless the
    // program set another.
    TIcon* Icon();
    bool ShowMainForm = true;
    // How modal forms pick their owner window.
    TPopupMode ModalPopupMode = pmNone;

    // Shows the main form and runs the loop until Terminate or the main form closes.
    void Run();
    void ProcessMessages();
    // One message, or idle processing and a wait when there is none.
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Resets the state Terminate left (tests run several loops in one process).
    void ResetTerminated() { FTerminated = false; }

    void HandleException(TObject* Sender, std::exception_ptr E);
    virtual void ShowException(const Exception& E);
    void HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(TWindowHook Hook);
    void ModalStarted();
    void ModalFinished();
    int ModalLevel() const { return FModalLevel; }

    // Hints.
    bool ShowHint = true;
    int HintPause = 500;
    int HintShortPause = 50;
    int HintHidePause = 2500;
    TColor HintColor = clSystemColor | COLOR_INFOBK;
    THintWindowClass HintWindowClass = DefaultHintWindowClass;
    std::string Hint;
    void ActivateHint(const TPoint& CursorPos);
    // The mouse is over Control (nullptr: none) at a screen point: starts, keeps or ends a hint.
    // FromControl: the control gives its hint when asked (CM_HINTSHOW), whatever its Hint says,
    // as a form does for the buttons of its frame.
    void HintMouseMessage(TControl* Control, const TPoint& ScreenPos, bool FromControl = false);
    void CancelHint();
    void HideHint();
    // Internal: a control is being freed; what the application keeps of it (the hint's control)
    // is forgotten, so no timer or message that comes later reaches it.
    void ControlDestroyed(TControl* Control);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    THintWindow* HintWindow() const { return FHintWindow; }

    TExceptionHandler OnException;
    TMessageEvent OnMessage;
    TNotifyEvent OnHint, OnModalBegin, OnModalEnd, OnActivate, OnDeactivate;
    TShowHintEvent OnShowHint;
    TIdleEvent OnIdle;

    // Internal: a key message routed to the control first (CN_ reflection).
    bool IsKeyMsg(MSG& Msg);

private:
    bool ProcessMessage(MSG& Msg);
    void Idle(const MSG& Msg);
    bool IsDragMsg(MSG& Msg);
    void WndProc(TMessage& Message);
    void HintTimer();

    HWND FHandle = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    int FModalLevel = 0;
    std::vector<TWindowHook> FWindowHooks;
    THintWindow* FHintWindow = nullptr;
    THintWindowClass FHintWindowClass = nullptr; // what made FHintWindow
    TControl* FHintControl = nullptr;
    TRect FHintCursorRect;
    bool FHintActive = false;
    bool FHintTimerOn = false;
    bool FHandleCreated = false;
    bool FShowingException = false;
    TIcon FIcon;
    bool FIconLoaded = false;
};

extern TApplication* Application;

// The start and end of the framework: the window layer (X11 when a display opens, else
// headless; AppStartup reports which), the drawing layer's hooks, Screen and Application.
enum class TAppDisplay { Auto, Headless, X11 };
// Returns false when RequireDisplay is set and no display opens.
bool AppStartup(TAppDisplay Display, bool RequireDisplay);
void AppShutdown();
// SIGTERM and SIGINT become a close request of the application (WM_CLOSE to its window, which
// closes the main form), so the program's stop sequence runs; a second signal while that close
// is under way ends the program the default way. Undone by AppShutdown.
void AppCloseOnStopSignals();
