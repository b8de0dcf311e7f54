#pragma once
// Asks before a rewritable disc with data on it is erased. Its box "Won't prompt next time"
// is stored as "System" "ConfirmErase": set, the DVD creation window erases such discs from
// then on without asking. The caller creates it with itself as owner, shows it modally and
// frees it; modal result 1 erases, any other does not.
#include "skin/SkinForm.h"

class TFSLabel;
class TFSSkinImage;
class TFSCheckBox;
class TFSButton;

class TConfirmEraseForm : public TSkinForm {
    VC_CLASS(TConfirmEraseForm, TSkinForm)
public:
    explicit TConfirmEraseForm(TComponent* AOwner);

    TFSLabel* lbMsg = nullptr;
    TFSSkinImage* imgMsg = nullptr;
    TFSCheckBox* cbPrompt = nullptr;
    TFSButton* btnOK = nullptr;
    TFSButton* btnCacel = nullptr;

    void SkinFormCreate(TObject* Sender);
    void SkinFormClose(TObject* Sender, TCloseAction& Action);

private:
    void SaveChoice();
};

// Whether discs with data are erased without asking ("System" "ConfirmErase", false unless set).
bool EraseWithoutAsking();
