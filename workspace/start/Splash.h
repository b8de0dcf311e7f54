#pragma once
// The window shown while the program starts: the product's picture from the skin, its version
// and copyright. A click closes it; the main window closes it shortly after it shows.
#include <string>

#include "skin/SkinForm.h"

class TLabel;
class TFSLabel;

class TSplashForm : public TSkinForm {
    VC_CLASS(TSplashForm, TSkinForm)
public:
    explicit TSplashForm(TComponent* AOwner);
    ~TSplashForm() override;

    TLabel* lblVersion = nullptr;
    TFSLabel* lblcompany = nullptr;
    TFSLabel* lblCopyright = nullptr;

    void FormClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

protected:
    void WndProc(TMessage& Message) override;

private:
    void FillTexts();
    std::string FVersionTemplate;
};

// The open splash window, or nil.
extern TSplashForm* SplashForm;

// Creates the splash window owned by the application, shows it without waiting and paints it.
void ShowSplash();
// Closes and frees the splash window when it is open.
void CloseSplash();
