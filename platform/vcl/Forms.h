#pragma once
// Forms: top-level windows that own their controls, track the focused one, route dialog keys
// and run their own modal loop. The application object (Application.h) and the screen
// (Screen.h) are included at the end.
#include <exception>
#include <map>
#include <string>
#include <utility>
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
    // form without a stream raises EResNotFound. Called by CreateForm after construction; a
    // form class with its own search for form files replaces it.
    virtual void InitInheritedComponent();
    // The built-in streams alone (no form files), with the same error when there is none.
    void ReadInheritedStreams();
    // Runs once the form is built and read (OnCreate); CreateForm calls it. A form made with
    // its constructor alone (the framework's CreateNew) calls it itself when it wants OnCreate.
    virtual void AfterConstruction();
    void DoCreate() { AfterConstruction(); }
    // Runs OnDestroy while the whole form (its derived members too) is still alive.
    void BeforeDestruction() override;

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
    // A control being disabled or hidden gives up the keyboard: the focus goes on as Tab takes it.
    void PassFocusOn(TWinControl* Control);
    // The windowless control that holds the keyboard (the form's window has the focus for it).
    TControl* FocusedGraphic() const { return FFocusedGraphic; }
    void SetFocusedGraphic(TControl* Control);
    // Tab and Shift+Tab: the next stop of the form, window or windowless.
    void SelectNextTabStop(TSelectDirection Direction);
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
    TControl* FFocusedGraphic = nullptr;
    unsigned FFocusChanges = 0; // tells a focus change that a handler started another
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

// Builds a form of class T: constructs it (with the owner and any further arguments of its
// constructor), reads its streams, then runs OnCreate.
template <class T, class... TArgs> T* CreateForm(TComponent* Owner, TArgs&&... Args) {
    T* f = new T(Owner, std::forward<TArgs>(Args)...);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

class THintWindow;
// Makes the hint window of an application (one function per hint window class).
using THintWindowClass = THintWindow* (*)(TComponent* Owner);

struct THintInfo {
    TControl* HintControl = nullptr;
    // The class the hint shows in; the application's own unless CM_HINTSHOW sets another.
    THintWindowClass HintWindowClass = nullptr;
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
    // Whether a message of the application's queue ends the hint showing.
    virtual bool IsHintMsg(const MSG& Msg);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
};
template <class T> THintWindow* MakeHintWindow(TComponent* Owner) {
    return new T(Owner);
}

// The top-level windows a modal loop disables (all visible, enabled ones of the thread but
// ActiveWindow), and enabling them again afterwards.
using TTaskWindowList = std::vector<HWND>;
TTaskWindowList DisableTaskWindows(HWND ActiveWindow);
void EnableTaskWindows(const TTaskWindowList& List);

// The application object and the screen, declared over the forms.
#include "vcl/Application.h"
#include "vcl/Screen.h"
