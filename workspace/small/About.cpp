#include "workspace/small/About.h"

#include "controls/FSButton.h"
#include "controls/FSLabel.h"
#include "controls/FSSkinImage.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "rtl/SysUtils.h"
#include "workspace/services/PrjUtils.h"

VC_PUBLISH(TAboutForm) {
    using T = TAboutForm;
    P.Field("imgBan", &T::imgBan);
    P.Field("lblVersion", &T::lblVersion);
    P.Field("lblHomePage", &T::lblHomePage);
    P.Field("lblHPurl", &T::lblHPurl);
    P.Field("lblSupport", &T::lblSupport);
    P.Field("lblSupurl", &T::lblSupurl);
    P.Field("lblCopyright", &T::lblCopyright);
    P.Field("btnOK", &T::btnOK);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::btnOKClick>("btnOKClick");
}

TAboutForm::TAboutForm(TComponent* AOwner) : TSkinForm(AOwner) {}

void TAboutForm::FormCreate(TObject*) {
    // A translation delivers the language-changed message, which takes the template; without
    // one the built-in caption is the template.
    TranslateForm(this);
    if (FVersionTemplate.empty() && lblVersion) {
        FVersionTemplate = lblVersion->Caption();
        FillTexts();
    }
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TAboutForm::FormClose(TObject*, TCloseAction& Action) {
    // The main window frees the box after its modal loop.
    Action = caHide;
}

void TAboutForm::btnOKClick(TObject*) {
    Close();
}

void TAboutForm::WndProc(TMessage& Message) {
    TSkinForm::WndProc(Message);
    if (Message.Msg == WM_LANGUAGECHANGED && lblVersion) {
        FVersionTemplate = lblVersion->Caption();
        FillTexts();
    }
}

void TAboutForm::FillTexts() {
    if (lblVersion) lblVersion->SetCaption(SafeFormat(FVersionTemplate, {GetAppVersionStr()}));
    if (lblSupurl) lblSupurl->SetCaption(ReadScrambledConfig("HTTP", "SupportPage"));
    if (lblHPurl) lblHPurl->SetCaption(ReadScrambledConfig("HTTP", "Brandpage"));
    if (lblCopyright) lblCopyright->SetCaption(GetLangString("INF_Copyright"));
}
