#pragma once
// The options window: processor cores for parallel conversion, how often updates are looked
// for, the interface language and skin, and the temporary folder. OK writes them to "System";
// the main window then applies the language to every window.
#include <string>

#include "skin/SkinForm.h"

class TFSButton;
class TFSButtonEdit;
class TFSComboBox;
class TFSGroupBox;
class TLabel;
class TLanguageItem;

class TOptionsForm : public TSkinForm {
    VC_CLASS(TOptionsForm, TSkinForm)
public:
    explicit TOptionsForm(TComponent* AOwner);

    TFSGroupBox* grpCPUCore = nullptr;
    TLabel* lblCPUcore = nullptr;
    TFSComboBox* cboCPUCore = nullptr;
    TFSGroupBox* grpUpdate = nullptr;
    TLabel* lbupdate = nullptr;
    TFSComboBox* cbbUpdateitem = nullptr;
    TFSGroupBox* grpLanguage = nullptr;
    TLabel* lblLang = nullptr;
    TFSComboBox* cboLanguage = nullptr;
    TLabel* lblSkin = nullptr;
    TFSComboBox* cboSkin = nullptr;
    TFSGroupBox* grpTempBurnFolder = nullptr;
    TLabel* lblTempFolder = nullptr;
    TFSButtonEdit* beTempFolder = nullptr;
    TFSButton* btnOK = nullptr;
    TFSButton* btnCancel = nullptr;
    TFSButton* btnDefault = nullptr;

    void FormCreate(TObject* Sender);
    void cboLanguageChange(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnDefaultClick(TObject* Sender);

    // The identifier of the chosen language; empty when none is chosen.
    std::string GetSelectedLanguageId() const;

    // The update entries' periods in days, by index.
    static int PeriodOfIndex(int Index);
    static int IndexOfPeriod(int Days);

protected:
    void WndProc(TMessage& Message) override;

private:
    void InitOptions();
    void LoadOptions();
    void SaveOptions();
    // In the given language; the current one without.
    void FillUpdateItems(TLanguageItem* Language);
    void SelectSkin(const std::string& Name);
    void SelectLanguageById(const std::string& Id);

    int32_t FStoredCores = 1;  // "System" "CPUCores" as read
    int FShownCores = 0;       // the core box's entry that shows it
    bool FCoresChosen = false; // the user chose in the core box (even the entry it showed)
    void CoresChosen(TObject*) { FCoresChosen = true; }
};
