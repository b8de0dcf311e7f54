// The main window's openers of the two editors.
#include "workspace/mainwin/MainForm.h"

void TMainForm::btnEditTaskClick(TObject*) {}
void TMainForm::btnClipTaskClick(TObject*) {}
