// The main window's openers of the format windows.
#include "workspace/mainwin/MainForm.h"

void TMainForm::btnSettingsClick(TObject*) {}
void TMainForm::OpenCustomFormats() {}
