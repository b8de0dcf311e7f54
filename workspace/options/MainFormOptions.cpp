// The main window's openers of the options and update windows.
#include "workspace/mainwin/MainForm.h"

void TMainForm::mniOptionClick(TObject*) {}
void TMainForm::StartScheduledUpdateCheck() {}
