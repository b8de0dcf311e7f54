#include "workspace/dvdcreate/ConfirmErase.h"

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSSkinImage.h"
#include "foundation/IniConfig.h"
#include "foundation/LangTranslate.h"

VC_PUBLISH(TConfirmEraseForm) {
    using T = TConfirmEraseForm;
    P.Field("lbMsg", &T::lbMsg);
    P.Field("imgMsg", &T::imgMsg);
    P.Field("cbPrompt", &T::cbPrompt);
    P.Field("btnOK", &T::btnOK);
    P.Field("btnCacel", &T::btnCacel);
    P.Method<&T::SkinFormCreate>("SkinFormCreate");
    P.Method<&T::SkinFormClose>("SkinFormClose");
}

TConfirmEraseForm::TConfirmEraseForm(TComponent* AOwner) : TSkinForm(AOwner) {}

void TConfirmEraseForm::SkinFormCreate(TObject*) {
    TranslateForm(this);
}

void TConfirmEraseForm::SkinFormClose(TObject*, TCloseAction& Action) {
    SaveChoice();
    Action = caHide; // the caller frees the window after its modal loop
}

void TConfirmEraseForm::SaveChoice() {
    // Only a confirmed erase may stand for later ones: ticking the box and then declining must
    // not make every later disc erase without a question.
    const bool never = cbPrompt && cbPrompt->Checked() && ModalResult() == mrOk;
    MainConfig.WriteBool("System", "ConfirmErase", never);
}

bool EraseWithoutAsking() {
    return MainConfig.ReadBool("System", "ConfirmErase", false);
}
