#include "workspace/start/AddProgress.h"

#include "controls/FSProgressBar.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "rtl/SysUtils.h"
#include "vcl/Label.h"
#include "win/WinApi.h"

TAddProgressForm* AddProgressForm = nullptr;

VC_PUBLISH(TAddProgressForm) {
    P.Field("lblCurrentFile", &TAddProgressForm::lblCurrentFile);
    P.Field("ProgressBar", &TAddProgressForm::ProgressBar);
    P.Method<&TAddProgressForm::FormCreate>("FormCreate");
    P.Method<&TAddProgressForm::FormShow>("FormShow");
    P.Method<&TAddProgressForm::FormClose>("FormClose");
}

TAddProgressForm::TAddProgressForm(TComponent* AOwner) : TSkinForm(AOwner) {}

TAddProgressForm::~TAddProgressForm() {
    if (AddProgressForm == this) AddProgressForm = nullptr;
}

void TAddProgressForm::CreateParams(TCreateParams& Params) {
    TSkinForm::CreateParams(Params);
    Params.Style |= WS_POPUP;
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_DLGMODALFRAME;
}

void TAddProgressForm::FormCreate(TObject*) {
    DoubleBuffered = true;
    if (ProgressBar) ProgressBar->SetMin(0);
    TranslateForm(this);
    if (FTemplate.empty() && lblCurrentFile) FTemplate = lblCurrentFile->Caption();
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TAddProgressForm::FormShow(TObject*) {
    SetCurrentFile("");
}

void TAddProgressForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TAddProgressForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_DESTROY && HandleAllocated()) KillTimer(Handle(), AddProgressCloseTimer);
    TSkinForm::WndProc(Message);
    if (Message.Msg == WM_LANGUAGECHANGED && lblCurrentFile) {
        FTemplate = lblCurrentFile->Caption();
        SetCurrentFile("");
    } else if (Message.Msg == WM_TIMER && Message.WParam == AddProgressCloseTimer) {
        KillTimer(Handle(), AddProgressCloseTimer);
        Close();
    }
}

void TAddProgressForm::SetMax(int Value) {
    if (ProgressBar) ProgressBar->SetMax(Value);
}

void TAddProgressForm::SetPosition(int Value) {
    if (ProgressBar) ProgressBar->SetPosition(Value);
}

int TAddProgressForm::GetMax() const {
    return ProgressBar ? ProgressBar->Max() : 0;
}

int TAddProgressForm::GetPosition() const {
    return ProgressBar ? ProgressBar->Position() : 0;
}

void TAddProgressForm::SetCurrentFile(const std::string& Name) {
    if (lblCurrentFile) lblCurrentFile->SetCaption(SafeFormat(FTemplate, {Name}));
}

void TAddProgressForm::SetCaptionText(const std::string& Text) {
    if (lblCurrentFile) lblCurrentFile->SetCaption(Text);
}

void TAddProgressForm::CloseDelayed() {
    SetTimer(Handle(), AddProgressCloseTimer, 500, nullptr);
}

void TAddProgressForm::UpdatePaced() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPaint < AddProgressPaintInterval) return;
    FLastPaint = now;
    Update();
}
