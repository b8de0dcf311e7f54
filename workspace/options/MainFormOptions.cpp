// The main window's openers of the options and update windows.
#include <memory>

#include "controls/FSTreeListView.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "vcl/Application.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/options/OptionsForm.h"
#include "workspace/options/SkinChoice.h"
#include "workspace/options/UpdateMainForm.h"
#include "workspace/services/PrjUtils.h"

void TMainForm::mniOptionClick(TObject*) {
    const std::string skinBefore = MainConfig.ReadString("System", "DefSkin", "Default");
    std::unique_ptr<TOptionsForm> options(CreateForm<TOptionsForm>(this));
    if (options->ShowModal() != mrOk) return;
    const std::string output = GetOutputPath();
    if (WideDirectoryExists(output)) AddOutputDirHistory(output);
    SetLanguage(options->GetSelectedLanguageId());
    TranslateAllForms();
    ApplySkinChoice(skinBefore, MainConfig.ReadString("System", "DefSkin", "Default"));
    UpdateControlsState(TStateRefresh::Full);
    RetitleGroupRows();
    if (lvFileList) lvFileList->Invalidate();
}

void TMainForm::StartScheduledUpdateCheck() {
    CheckForUpdate(Application, TUpdateCheckMode::Scheduled, GetProductID(), GetProductVersion());
}
