#pragma once
// The about box: the banner, the program's version, the home and support addresses as links,
// and the copyright.
#include <string>

#include "skin/SkinForm.h"

class TFSLabel;
class TFSSkinImage;
class TFSButton;

class TAboutForm : public TSkinForm {
    VC_CLASS(TAboutForm, TSkinForm)
public:
    explicit TAboutForm(TComponent* AOwner);

    TFSSkinImage* imgBan = nullptr;
    TFSLabel* lblVersion = nullptr;
    TFSLabel* lblHomePage = nullptr;
    TFSLabel* lblHPurl = nullptr;
    TFSLabel* lblSupport = nullptr;
    TFSLabel* lblSupurl = nullptr;
    TFSLabel* lblCopyright = nullptr;
    TFSButton* btnOK = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnOKClick(TObject* Sender);

protected:
    void WndProc(TMessage& Message) override;

private:
    void FillTexts();
    std::string FVersionTemplate;
};
