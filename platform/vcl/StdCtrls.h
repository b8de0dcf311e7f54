#pragma once
// The push button forms use for OK and Cancel: Default takes Enter, Cancel takes Escape, and
// ModalResult ends the modal loop of its form.
#include "vcl/ComboBoxes.h"
#include "vcl/Edits.h"
#include "vcl/Forms.h"
#include "vcl/ListControls.h"

class TButton : public TCustomControl {
    VC_CLASS(TButton, TCustomControl)
public:
    explicit TButton(TComponent* AOwner);
    void Click() override;
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;

private:
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false; // takes Enter now: the default button, or this one while focused
    TModalResult FModalResult = mrNone;
};
