// Subclassing: framework controls through their WindowProc, bare windows through their window
// procedure (a table from window to helper stands in for a per-object stub).
#include "skin/SkinControl.h"

#include <unordered_map>

#include "vcl/Graphics.h"

namespace {

std::unordered_map<HWND, TSkinControl*>& Subclassed() {
    static auto* map = new std::unordered_map<HWND, TSkinControl*>;
    return *map;
}

} // namespace

void TSkinControlWatcher::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FTarget) {
        FTarget = nullptr;
        FOwner->ControlFreed();
    }
}

TSkinControl::TSkinControl(TWinControl* Owner, TFSSkinEngine* Engine) : FSkinEngine(Engine), FOwner(Owner) {}

TSkinControl::~TSkinControl() {
    if (FFreedFlag) *FFreedFlag = true;
    RemoveSubclass();
}

bool TSkinControl::BeforeMessage(TMessage&) {
    return true;
}

void TSkinControl::AfterMessage(TMessage& M) {
    if (M.Msg == WM_SETREDRAW) FRedraw = M.WParam != 0;
}

void TSkinControl::PaintBackground(HDC DC, const TRect& Rect) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(clBtnFace));
    RECT r = Rect;
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

void TSkinControl::AttachToOwner() {
    if (FOwner) SubclassControl(FOwner);
}

void TSkinControl::AttachToHandle(HWND Wnd) {
    SubclassWindow(Wnd);
}

void TSkinControl::PaintNC(HDC, HRGN) {}

void TSkinControl::CallDefault(TMessage& M) {
    if (FControl && FSavedWindowProc)
        FSavedWindowProc(M);
    else if (FSavedProc)
        M.Result = CallWindowProc(FSavedProc, FHandle, M.Msg, M.WParam, M.LParam);
    else
        M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
}

void TSkinControl::Dispatch(TMessage& M) {
    bool freed = false;
    bool* outer = FFreedFlag;
    FFreedFlag = &freed;
    FHandled = false;
    if (BeforeMessage(M)) CallDefault(M);
    if (freed) {
        if (outer) *outer = true;
        return;
    }
    FFreedFlag = outer;
    AfterMessage(M);
}

void TSkinControl::ControlWindowProc(TMessage& M) {
    if (FControl && FControl->HandleAllocated()) FHandle = FControl->Handle();
    Dispatch(M);
}

void TSkinControl::ControlFreed() {
    // A control that is freed first is not ours to restore afterwards.
    FControl = nullptr;
    FSavedWindowProc = nullptr;
    FHandle = nullptr;
    FAttached = false;
}

LRESULT TSkinControl::StubProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto it = Subclassed().find(Wnd);
    if (it == Subclassed().end()) return DefWindowProc(Wnd, Msg, WParam, LParam);
    TSkinControl* self = it->second;
    TMessage m{Msg, WParam, LParam, 0};
    self->Dispatch(m);
    if (Msg == WM_NCDESTROY) Subclassed().erase(Wnd);
    return m.Result;
}

void TSkinControl::SubclassControl(TWinControl* Control) {
    if (FControl == Control) return;
    RemoveSubclass();
    FControl = Control;
    FWatcher.Watch(Control);
    FSavedWindowProc = Control->WindowProc;
    Control->WindowProc = MakeEvent<&TSkinControl::ControlWindowProc>(this);
    FHandle = Control->HandleAllocated() ? Control->Handle() : nullptr;
    FAttached = true;
}

void TSkinControl::SubclassWindow(HWND Wnd) {
    RemoveSubclass();
    if (!IsWindow(Wnd)) return;
    FHandle = Wnd;
    Subclassed()[Wnd] = this;
    FSavedProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&StubProc)));
    FAttached = true;
}

void TSkinControl::RemoveSubclass() {
    if (FControl) {
        if (FControl->WindowProc == MakeEvent<&TSkinControl::ControlWindowProc>(this))
            FControl->WindowProc = FSavedWindowProc;
        FWatcher.Watch(nullptr);
        FControl = nullptr;
        FSavedWindowProc = nullptr;
    }
    if (FSavedProc) {
        auto it = Subclassed().find(FHandle);
        if (it != Subclassed().end() && it->second == this) {
            if (IsWindow(FHandle))
                SetWindowLongPtr(FHandle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FSavedProc));
            Subclassed().erase(it);
        }
        FSavedProc = nullptr;
    }
    FAttached = false;
}
