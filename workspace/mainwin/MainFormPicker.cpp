// The main window's format picker: the format edit and its pane.
#include "controls/FSSkinButton.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "rtl/ScopeGuard.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"

using namespace workspace;

void TMainForm::InitProfilePicker() {
    if (!cbProfile) return;
    TProfilePane* pane = cbProfile->Pane();
    ConfigureMainWindowPane(pane);
    cbProfile->OnDeleteItem = MakeEvent<&TMainForm::PickerDeleteItem>(this);
    pane->SetFormatFilter(ReadProfileFilter());
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
    ApplyPickerCaptions();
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
