#include "workspace/start/Splash.h"

#include "controls/FSLabel.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "rtl/SysUtils.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "workspace/services/PrjUtils.h"

TSplashForm* SplashForm = nullptr;

VC_PUBLISH(TSplashForm) {
    P.Field("lblVersion", &TSplashForm::lblVersion);
    P.Field("lblcompany", &TSplashForm::lblcompany);
    P.Field("lblCopyright", &TSplashForm::lblCopyright);
    P.Method<&TSplashForm::FormClick>("FormClick");
    P.Method<&TSplashForm::FormClose>("FormClose");
    P.Method<&TSplashForm::FormCreate>("FormCreate");
    P.Method<&TSplashForm::FormDestroy>("FormDestroy");
}

TSplashForm::TSplashForm(TComponent* AOwner) : TSkinForm(AOwner) {}

TSplashForm::~TSplashForm() {
    if (SplashForm == this) SplashForm = nullptr;
}

void TSplashForm::FormCreate(TObject*) {
    // A translation delivers the language-changed message, which takes the template; without
    // one the built-in caption is the template.
    TranslateForm(this);
    if (FVersionTemplate.empty() && lblVersion) {
        FVersionTemplate = lblVersion->Caption();
        FillTexts();
    }
}

void TSplashForm::FormClick(TObject*) {
    Close();
}

void TSplashForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TSplashForm::FormDestroy(TObject*) {
    if (SplashForm == this) SplashForm = nullptr;
}

void TSplashForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    if (Message.Msg == WM_LANGUAGECHANGED && lblVersion) {
        FVersionTemplate = lblVersion->Caption();
        FillTexts();
    }
}

void TSplashForm::FillTexts() {
    if (lblVersion) lblVersion->SetCaption(SafeFormat(FVersionTemplate, {GetAppVersionStr()}));
    if (lblCopyright) lblCopyright->SetCaption(GetLangString("INF_Copyright"));
}

void ShowSplash() {
    SplashForm = CreateForm<TSplashForm>(Application);
    SplashForm->Show();
    SplashForm->Update();
}

void CloseSplash() {
    if (!SplashForm) return;
    TSplashForm* f = SplashForm;
    SplashForm = nullptr;
    f->Hide();
    delete f;
}
