#pragma once
// The subclassing base of skin helpers that take over part of a window's drawing and input: it
// sits in front of a framework control's WindowProc or a bare window's procedure.
#include "gdi/Gdi.h"
#include "rtl/Persistent.h"
#include "vcl/WinControl.h"
#include "win/WinApi.h"

class TFSSkinEngine;
class TSkinControl;

// Tells a skin helper when the control it subclasses is freed.
class TSkinControlWatcher : public TComponent {
public:
    explicit TSkinControlWatcher(TSkinControl* Owner) : TComponent(nullptr), FOwner(Owner) {}
    ~TSkinControlWatcher() override { Watch(nullptr); }
    void Watch(TComponent* Target) {
        if (FTarget) FTarget->RemoveFreeNotification(this);
        FTarget = Target;
        if (FTarget) FTarget->FreeNotification(this);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSkinControl* FOwner;
    TComponent* FTarget = nullptr;
};

class TSkinControl : public TPersistent {
public:
    TSkinControl(TWinControl* Owner, TFSSkinEngine* Engine);
    ~TSkinControl() override;

    // True lets the subclassed procedure handle the message (AfterMessage follows either way).
    virtual bool BeforeMessage(TMessage& M);
    virtual void AfterMessage(TMessage& M);
    virtual void Detach() {}
    virtual void PaintBackground(HDC DC, const TRect& Rect);
    virtual void AttachToOwner();
    virtual void AttachToHandle(HWND Wnd);
    virtual void PaintNC(HDC DC, HRGN Region);
    virtual void Paint(HDC /*DC*/, const TRect& /*Rect*/) {}

    HWND Handle() const { return FHandle; }
    TWinControl* Control() const { return FControl; }
    bool RedrawEnabled() const { return FRedraw; }

protected:
    // Hands the message to the procedure that was there before us.
    void CallDefault(TMessage& M);
    void SubclassControl(TWinControl* Control);
    void SubclassWindow(HWND Wnd);
    void RemoveSubclass();

    TFSSkinEngine* FSkinEngine;
    TWinControl* FOwner;
    TWinControl* FControl = nullptr;
    TWndMethod FSavedWindowProc;
    HWND FHandle = nullptr;
    TRect FWindowRect;
    bool FFocused = false;
    bool FAttached = false;
    bool FHandled = false;
    // Set while a message is dispatched; the destructor marks it so the dispatch stops touching
    // a control that a handler freed (a form releasing itself).
    bool* FFreedFlag = nullptr;
    WNDPROC FSavedProc = nullptr;
    bool FRedraw = true;
    TSkinControlWatcher FWatcher{this};

private:
    friend class TSkinControlWatcher;
    void ControlFreed();
    void ControlWindowProc(TMessage& M);
    void Dispatch(TMessage& M);
    static LRESULT StubProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};
