// The main window's format picker: the format edit and its pane.
#include "controls/FSSkinButton.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"

using namespace workspace;

void TMainForm::InitProfilePicker() {
    if (!cbProfile) return;
    TProfilePane* pane = cbProfile->Pane();
    ConfigureMainWindowPane(pane);
    cbProfile->OnDeleteItem = MakeEvent<&TMainForm::PickerDeleteItem>(this);
    pane->CustomButton()->OnClick = MakeEvent<&TMainForm::ProfilePaneTAssociateSkinButtonClick>(this);
    pane->SetFormatFilter(ReadProfileFilter());
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
    ApplyPickerCaptions();
    // Without its catalogue the picker is empty and nothing may be converted: say so once.
    if (const std::string problem = pane->Catalogue()->LoadProblem(); !problem.empty()) {
        WriteLog("Profiles: " + problem + "; no format can be chosen");
        // The box is small: it names the file, the log has the whole path and reason.
        ShowMsgBox(
            GetLangString("Info_Title"),
            SafeFormat(GetLangStringDef("INF_NoCatalogue", "The output formats cannot be read from %s."),
                       {WideExtractFileName(pane->Catalogue()->LoadProblemFile())}),
            6);
    }
}

void TMainForm::ApplyPickerCaptions() {
    if (!cbProfile) return;
    cbProfile->Pane()->CustomButton()->SetCaption(GetLangStringDef("LBL_CustomButton_Caption", "Custom"));
}

void TMainForm::SelectTaskFormat(engine::TMediaTask* Task) {
    // A task that has no format yet leaves the picker's choice as it is.
    if (!cbProfile || !Task || Task->ProfileID == 0) return;
    cbProfile->Pane()->SetCurrentID(Task->ProfileID);
}

TProfileItem* TMainForm::CurrentFormat() const {
    return cbProfile ? cbProfile->Pane()->GetCurrentItem() : nullptr;
}

void TMainForm::PickerDeleteItem(TObject* Sender, TProfileCategory* Cate, TProfileItem* Item) {
    TemporaryChange category(FDeletedCategory, Cate);
    TemporaryChange format(FDeletedFormat, Item);
    cbProfileDeleteItem(Sender);
}
