#pragma once
// The question asked before an existing output file is replaced: yes or no for this file or for
// all of them, or cancel the run.
#include <string>

#include "skin/SkinForm.h"

class TLabel;
class TFSButton;

class TConvertQueryForm : public TSkinForm {
    VC_CLASS(TConvertQueryForm, TSkinForm)
public:
    // Text: the question, shown when the window is shown.
    explicit TConvertQueryForm(TComponent* AOwner, const std::string& Text = {});

    TLabel* lblCurrentFile = nullptr;
    TFSButton* btnYes = nullptr;
    TFSButton* btnYestoAll = nullptr;
    TFSButton* btnNo = nullptr;
    TFSButton* btnNotoAll = nullptr;
    TFSButton* btnCancel = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);

    const std::string& Text() const { return FText; }
    void LoadSkin() override;

private:
    std::string FText;
};

// Builds the window (read from its form) with the question; the caller shows and frees it.
TConvertQueryForm* CreateConvertQueryForm(TComponent* Owner, const std::string& Text);
