// The main window's output bar: the format, the output folder, the start of a conversion and
// the files it produced.
#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "workspace/MainForm.h"

void TMainForm::btnStartClick(TObject*) {
    if (FStarting) return;
    StartConvert();
}
void TMainForm::btnSettingsClick(TObject*) {}
void TMainForm::btnBrowseClick(TObject*) {}
void TMainForm::btnFindTargetClick(TObject*) {}
void TMainForm::cbOutputDirDropDown(TObject*) {}
void TMainForm::cbOutputDirSelect(TObject*) {}
void TMainForm::cbFormatApplyToAllClick(TObject*) {}
void TMainForm::cbProfileSelectItem(TObject*) {}
void TMainForm::cbProfileDeleteItem(TObject*) {}
void TMainForm::InitOutputControls() {}
void TMainForm::SaveOutputSettings() {}
void TMainForm::StartConvert() {}
void TMainForm::SyncTaskOrder() {}
void TMainForm::AddOutputDirHistory(const std::string&) {}
void TMainForm::RetitleOutputDirClearRow() {}
