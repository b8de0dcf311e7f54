#pragma once
// What the program's own dialogs (the file and font windows) share: a skinned frame drawn whole
// around a white client in the dialogs' font, and their push buttons.
#include <string>

#include "skin/SkinForm.h"

class TFSButton;

void SetUpSkinnedDialog(TSkinForm* Form, const std::string& Name, const std::string& Caption, int ClientWidth,
                        int ClientHeight);
// A button of the dialog's bottom row: 90 by 28 at X, Y.
TFSButton* AddDialogButton(TSkinForm* Form, const char* Name, const std::string& Caption, int X, int Y,
                           int TabOrder);
