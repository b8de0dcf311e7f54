#pragma once
// Forms, the application object and the screen. Forms are top-level windows that own their
// controls, track the focused one, route dialog keys and run their own modal loop; the
// application runs the message loop, routes keys to controls, shows hints and hands uncaught
// exceptions to OnException; the screen lists forms, cursors and the display's geometry.
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "vcl/Controls.h"

class TMainMenu;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
VC_DECLARE_ENUM(TBorderIcon)
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
VC_DECLARE_ENUM(TWindowState)
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
VC_DECLARE_ENUM(TFormStyle)
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
VC_DECLARE_ENUM(TPosition)
enum TPopupMode { pmNone, pmAuto, pmExplicit };
VC_DECLARE_ENUM(TPopupMode)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

// Where forms come from: each loader looks for the stream of one form class (built-in form
// streams, XML form files beside the program) and reads it into the instance; true when it did.
using TFormStreamLoader = bool (*)(TComponent* Instance, const TClassInfo* Class);
void RegisterFormLoader(TFormStreamLoader Loader);
void UnregisterFormLoader(TFormStreamLoader Loader);
// A loader of the whole chain at once (form files that replace the built-in forms), asked
// before the loaders of single classes: true when it read the form (RootAncestor: the class
// below which the chain starts).
using TFormFileLoader = bool (*)(TComponent* Instance, const TClassInfo* RootAncestor);
void SetFormFileLoader(TFormFileLoader Loader);
// Reads a binary form stream into Instance (the root), under the global name space.
void ReadFormStream(TStream& Stream, TComponent* Instance);

class TCustomForm : public TWinControl {
    VC_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Reads the streams of this form's classes, base class first. A class other than the plain
    // form without a stream raises EResNotFound. Called by CreateForm after construction.
    void InitInheritedComponent();
    // Runs once the form is built and read (OnCreate); CreateForm calls it. A form made with
    // its constructor alone (the framework's CreateNew) calls it itself when it wants OnCreate.
    virtual void AfterConstruction();
    void DoCreate() { AfterConstruction(); }

    void Show();
    void Hide() { SetVisible(false); }
    // Shows the form modal and runs its own loop until ModalResult is set; returns it.
    virtual TModalResult ShowModal();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages in the queue are done.
    void Release();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }
    TFormState FormState;

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* v);
    TWinControl* FocusedControl() const { return FFocusedControl; }
    void FocusControl(TWinControl* Control);
    // Records the focused control; sends exit and enter along the chain. False when refused.
    virtual bool SetFocusedControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    bool Active() const { return FActive; }
    bool KeyPreview = false;
    // The menu whose shortcuts the form's keys run (the skinned menu bar shows it).
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* v);
    // Runs the menu item of a key's shortcut; true when one ran.
    bool IsShortCut(Word Key, TShiftState Shift);

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons v);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState v);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle v);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition v) { FPosition = v; }
    TIcon* Icon() { return &FIcon; }
    TIcon* GetIcon() const { return const_cast<TIcon*>(&FIcon); }
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool v);
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int v);
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool v);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor v);
    TPopupMode PopupMode() const { return FPopupMode; }
    void SetPopupMode(TPopupMode v);
    TCustomForm* PopupParent() const { return FPopupParent; }
    void SetPopupParent(TCustomForm* v);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v; }
    bool Scaled = true;
    void ScaleBy(int M, int D);
    int ClientWidthProp() const { return const_cast<TCustomForm*>(this)->ClientWidth(); }
    int ClientHeightProp() const { return const_cast<TCustomForm*>(this)->ClientHeight(); }

    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void WndProc(TMessage& Message) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TRect ClientRect() override;
    TPoint ClientOrigin() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void DoClose(TCloseAction& Action);
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    // The window was sized, maximised or minimised by the system.
    virtual void Resizing(TWindowState State);
    void ApplyLayered();
    void PlaceOnShow();

private:
    void SetWindowFocus();
    void CloseModal();

    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    TMainMenu* FMenu = nullptr;
    TModalResult FModalResult = mrNone;
    TIcon FIcon;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TWindowState FWindowState = wsNormal;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clBlack;
    TPopupMode FPopupMode = pmNone;
    TCustomForm* FPopupParent = nullptr;
    int FPixelsPerInch = 96;
    bool FActive = false;
    bool FCreated = false;
    friend class TApplication;
};

class TForm : public TCustomForm {
    VC_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// Builds a form of class T: constructs it, reads its streams, then runs OnCreate.
template <class T> T* CreateForm(TComponent* Owner) {
    T* f = new T(Owner);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

struct THintInfo {
    TControl* HintControl = nullptr;
    int HintWindowClass = 0;
    TPoint HintPos; // screen
    int HintMaxWidth = 0;
    TColor HintColor = clDefault;
    TRect CursorRect; // client of HintControl; the hint stays while the mouse is inside
    TPoint CursorPos; // client of HintControl
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    std::string HintStr;
};

class THintWindow : public TCustomControl {
    VC_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner);
    virtual void ActivateHint(const TRect& Rect, const std::string& AHint);
    virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint);
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
};
using THintWindowClass = THintWindow* (*)(TComponent* Owner);
template <class T> THintWindow* MakeHintWindow(TComponent* Owner) {
    return new T(Owner);
}

using TExceptionHandler = TEvent<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
using TWindowHook = TEvent<bool(TMessage& Message)>;
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;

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
    // The program's icon, for forms without one of their own.
    TIcon* Icon() { return &FIcon; }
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
    THintWindowClass HintWindowClass = &MakeHintWindow<THintWindow>;
    std::string Hint;
    void ActivateHint(const TPoint& CursorPos);
    // The mouse is over Control (nullptr: none) at a screen point: starts, keeps or ends a hint.
    void HintMouseMessage(TControl* Control, const TPoint& ScreenPos);
    void CancelHint();
    void HideHint();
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
    TControl* FHintControl = nullptr;
    TRect FHintCursorRect;
    bool FHintActive = false;
    bool FHintTimerOn = false;
    bool FHandleCreated = false;
    bool FShowingException = false;
    TIcon FIcon;
};

class TMonitor : public TObject {
public:
    int MonitorNum = 0;
    bool Primary = true;
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    int Left() const { return BoundsRect().Left; }
    int Top() const { return BoundsRect().Top; }
    int Width() const { return BoundsRect().Right - BoundsRect().Left; }
    int Height() const { return BoundsRect().Bottom - BoundsRect().Top; }
};

class TScreen : public TComponent {
    VC_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(static_cast<size_t>(Index)); }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v; }

    // Cursor slots: the system's shapes at negative numbers, the program's from 1 up.
    HCURSOR Cursors(int Index) const;
    void SetCursors(int Index, HCURSOR Handle);
    // A cursor shown everywhere while not crDefault (crHourGlass during work).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);

    int Width() const;
    int Height() const;
    TRect DesktopRect() const;
    TRect WorkAreaRect() const;
    int MonitorCount() const { return 1; }
    TMonitor* Monitors(int) { return &FMonitor; }
    TMonitor* MonitorFromPoint(const TPoint&) { return &FMonitor; }
    TMonitor* MonitorFromWindow(HWND) { return &FMonitor; }
    TFont* HintFont() { return &FHintFont; }

    TNotifyEvent OnActiveFormChange, OnActiveControlChange;

    // Internal to forms.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void SetActiveForm(TCustomForm* Form);
    void SetActiveControl(TWinControl* Control);

private:
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    int FPixelsPerInch = 96;
    mutable std::map<int, HCURSOR> FCursors;
    TCursor FCursor = crDefault;
    TMonitor FMonitor;
    TFont FHintFont;
};

// The top-level windows a modal loop disables (all visible, enabled ones of the thread but
// ActiveWindow), and enabling them again afterwards.
using TTaskWindowList = std::vector<HWND>;
TTaskWindowList DisableTaskWindows(HWND ActiveWindow);
void EnableTaskWindows(const TTaskWindowList& List);

extern TApplication* Application;
extern TScreen* Screen;

// The start and end of the framework: the window layer (X11 when a display opens, else
// headless; AppStartup reports which), the drawing layer's hooks, Screen and Application.
enum class TAppDisplay { Auto, Headless, X11 };
// Returns false when RequireDisplay is set and no display opens.
bool AppStartup(TAppDisplay Display, bool RequireDisplay);
void AppShutdown();
