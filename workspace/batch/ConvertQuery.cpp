#include "workspace/batch/ConvertQuery.h"

#include "controls/FSButton.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "vcl/Label.h"

VC_PUBLISH(TConvertQueryForm) {
    using T = TConvertQueryForm;
    P.Field("lblCurrentFile", &T::lblCurrentFile);
    P.Field("btnYes", &T::btnYes);
    P.Field("btnYestoAll", &T::btnYestoAll);
    P.Field("btnNo", &T::btnNo);
    P.Field("btnNotoAll", &T::btnNotoAll);
    P.Field("btnCancel", &T::btnCancel);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormShow>("FormShow");
}

TConvertQueryForm::TConvertQueryForm(TComponent* AOwner, const std::string& Text)
    : TSkinForm(AOwner), FText(Text) {}

void TConvertQueryForm::FormCreate(TObject*) {
    TranslateForm(this);
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TConvertQueryForm::FormShow(TObject*) {
    if (lblCurrentFile) lblCurrentFile->SetCaption(FText);
}

void TConvertQueryForm::LoadSkin() {
    TSkinForm::LoadSkin();
    SetFullSkin(true);
}

TConvertQueryForm* CreateConvertQueryForm(TComponent* Owner, const std::string& Text) {
    auto* f = new TConvertQueryForm(Owner, Text);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}
