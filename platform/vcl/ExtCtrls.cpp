// The timer component.
#include "vcl/ExtCtrls.h"

#include "vcl/Controls.h"

VC_PUBLISH(TTimer) {
    P.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(1);
    P.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    P.Prop("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    FWindow = AllocateHWnd(MakeEvent<&TTimer::WndProc>(this));
}

TTimer::~TTimer() {
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindow);
}

void TTimer::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t v) {
    if (FInterval == v) return;
    FInterval = v;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent v) {
    FOnTimer = v;
    UpdateTimer();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (!FWindow) return;
    KillTimer(FWindow, 1);
    if (FEnabled && FInterval != 0 && FOnTimer && !ComponentState().Contains(csLoading))
        if (!SetTimer(FWindow, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
}

void TTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

void TTimer::WndProc(TMessage& M) {
    if (M.Msg == WM_TIMER) {
        try {
            Timer();
        } catch (...) {
            HandleControlException(this);
        }
        return;
    }
    M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
}
