#pragma once
// The form the dialogs are made of: centred, with a first control to focus, buttons that end
// it, and the shown hook called once it shows.
#include <string>

#include "vcl/Forms.h"

class TButton;

class TDialogForm : public TForm {
public:
    using TForm::TForm;
    void WndProc(TMessage& Message) override;
    // Prepares the form to run modally with First focused.
    void Run(TWinControl* First);
    TButton* AddButton(const std::string& Caption, TModalResult Result, int X, int Y);

private:
    void Shown(TObject* Sender);
};
