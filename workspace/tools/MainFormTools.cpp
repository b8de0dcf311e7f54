// The main window's opener of the tool window.
#include "workspace/mainwin/MainForm.h"

void TMainForm::OpenToolsWindow(int) {}
