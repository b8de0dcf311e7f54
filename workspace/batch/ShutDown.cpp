#include "workspace/batch/ShutDown.h"

#include <memory>

#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "rtl/SysUtils.h"
#include "win/WinApi.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TShutDownForm) {
    using T = TShutDownForm;
    P.Field("lblInfo", &T::lblInfo);
    P.Field("btnShutDown", &T::btnShutDown);
    P.Field("btnCancel", &T::btnCancel);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::SkinFormDestroy>("SkinFormDestroy");
    P.Method<&T::btnShutDownClick>("btnShutDownClick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
}

TShutDownForm::TShutDownForm(TComponent* AOwner) : TSkinForm(AOwner) {}

void TShutDownForm::FormCreate(TObject*) {
    TranslateForm(this);
    FText = GetLangStringDef("INF_ShutDownInfo", "The computer will shut down in %d seconds.");
    FSeconds = ShutDownSeconds;
    ShowSeconds();
    SetTimer(Handle(), ShutDownTimerId, 1000, nullptr);
}

void TShutDownForm::SkinFormDestroy(TObject*) {
    if (HandleAllocated()) KillTimer(Handle(), ShutDownTimerId);
}

void TShutDownForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    if (Message.Msg != WM_TIMER || Message.WParam != ShutDownTimerId || FAsked) return;
    if (FSeconds > 0) --FSeconds;
    ShowSeconds();
    if (FSeconds == 0) ShutDownNow();
}

void TShutDownForm::ShowSeconds() {
    // A language text with a wrong placeholder must not stop the countdown.
    if (lblInfo) lblInfo->SetCaption(SafeFormat(FText, {FSeconds}));
}

// The power-off is asked for once. When the system refuses, the window says so and stays until
// the user closes it; the run's end message follows.
void TShutDownForm::ShutDownNow() {
    FAsked = true;
    if (HandleAllocated()) KillTimer(Handle(), ShutDownTimerId);
    if (ShutdownComputer()) {
        SetModalResult(mrOk);
        return;
    }
    WriteLog("Shut down refused by the system");
    if (lblInfo)
        lblInfo->SetCaption(GetLangStringDef("INF_ShutDownFailed", "The computer could not be shut down."));
    if (btnShutDown) btnShutDown->SetEnabled(false);
}

void TShutDownForm::btnShutDownClick(TObject*) {
    ShutDownNow();
}

void TShutDownForm::btnCancelClick(TObject*) {
    Close();
}

int ShowShutDownCountdown(TComponent* Owner) {
    std::unique_ptr<TShutDownForm> f(CreateForm<TShutDownForm>(Owner));
    return f->ShowModal();
}
