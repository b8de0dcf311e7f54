// The main window's format picker: the format edit and its pane.
#include "controls/FSComboBox.h"
#include "workspace/MainForm.h"

void TMainForm::InitProfilePicker() {}
void TMainForm::ApplyPickerCaptions() {}
void TMainForm::SelectTaskFormat(engine::TMediaTask*) {}
