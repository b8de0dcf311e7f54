#include "controls/SkinnedDialog.h"

#include "controls/FSButton.h"

void SetUpSkinnedDialog(TSkinForm* Form, const std::string& Name, const std::string& Caption, int ClientWidth,
                        int ClientHeight) {
    Form->SetName(Name);
    Form->SetBorderStyle(bsDialog);
    Form->SetCaption(Caption);
    Form->SetClientWidth(ClientWidth);
    Form->SetClientHeight(ClientHeight);
    Form->SetColor(clWhite);
    Form->Font()->SetName("Tahoma");
    Form->Font()->SetHeight(-12);
    Form->SetPosition(poScreenCenter);
    Form->SetFullSkin(true);
    Form->NCMetrics()->SetAll(25, 3, 5, 5, 5);
    Form->FormShape()->SetShapeType(fstAuto);
    Form->ShowAnimate = false;
}

TFSButton* AddDialogButton(TSkinForm* Form, const char* Name, const std::string& Caption, int X, int Y,
                           int TabOrder) {
    auto* b = new TFSButton(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetCaption(Caption);
    b->SetBounds(X, Y, 90, 28);
    b->SetTransparent(true);
    b->SetTabOrder(TabOrder);
    return b;
}
