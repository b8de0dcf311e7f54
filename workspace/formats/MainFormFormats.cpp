// The main window's openers of the format windows.
#include <memory>

#include "controls/FSCheckBox.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "foundation/FSClasses.h"
#include "foundation/LangMgr.h"
#include "workspace/formats/CustomProfileForm.h"
#include "workspace/formats/SettingsForm.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/services/PrjUtils.h"

using namespace workspace;

namespace {
bool PaneHasFormat(TProfilePane* Pane, int32_t Id) {
    return Pane->UserFormats()->FindByID(Id) || Pane->Formats()->FindByID(Id);
}
} // namespace

void TMainForm::btnSettingsClick(TObject*) {
    engine::TMediaTask* task = GetSelectedTask();
    if (!task || !cbProfile || !FTaskMgr) return;
    const TMergeAll merge = cbMergerAll && cbMergerAll->Checked() ? TMergeAll::Yes : TMergeAll::No;
    std::unique_ptr<TSettingsForm> form(CreateForm<TSettingsForm>(this, task, merge));
    form->GetCustomSettings()->AssignFromTask(task);
    TProfilePane* pane = cbProfile->Pane();
    const bool ok = form->ShowModal() == mrOk;
    const bool formatsChanged = form->FormatsChanged();
    if (formatsChanged) pane->ReloadUserFormats();
    int32_t wanted = 0;
    if (ok) {
        engine::TCustomProfileSettings* settings = FTaskMgr->Settings();
        settings->Assign(form->GetCustomSettings());
        settings->SaveToConfig();
        wanted = settings->FormatId;
    } else if (!PaneHasFormat(pane, pane->GetCurrentID())) {
        TProfileItem* own = form->cbProfile->Pane()->GetCurrentItem();
        wanted = own ? own->GetEffectiveID() : 0;
    }
    if (wanted != 0 && wanted != pane->GetCurrentID()) {
        pane->SetCurrentID(wanted);
        pane->AddRecentFormat();
        // Kept, so that reading the recent list back below keeps it too.
        WriteRecentProfile(pane->GetRecentList());
    }
    // The settings reach the task through its format, as a format chosen in the picker does.
    if (ok) ApplyProfileToSelected();
    if (formatsChanged && lvFileList) {
        TFSTreeListItems* rows = lvFileList->Items();
        for (int i = 0; i < rows->GetTotalCount(); ++i) {
            TFSTreeListItem* row = rows->GetTotalItem(i);
            engine::TMediaTask* t = RowTask(row);
            if (t && !PaneHasFormat(pane, t->ProfileID)) RefreshTaskRow(row, CurrentFormat());
        }
    }
    pane->SetRecentList(ReadRecentProfile());
    pane->ReloadUserFormats();
    if (lvFileList) lvFileList->Invalidate();
}

void TMainForm::OpenCustomFormats() {
    if (!cbProfile) return;
    TProfilePane* pane = cbProfile->Pane();
    TIdentList inUse;
    if (lvFileList && lvFileList->Items()->GetTotalCount() > 0) {
        TFSTreeListItems* rows = lvFileList->Items();
        for (int i = 0; i < rows->GetTotalCount(); ++i)
            if (engine::TMediaTask* t = RowTask(rows->GetTotalItem(i)); t && inUse.IndexOf(t->ProfileID) < 0)
                inUse.Add(t->ProfileID, 0);
    } else {
        inUse.Add(pane->GetCurrentID(), 0);
    }
    std::unique_ptr<TCustomProfileForm> form;
    try {
        form.reset(CreateForm<TCustomProfileForm>(this, &inUse, pane));
    } catch (const Exception& e) {
        // The window cannot be made without its icon list: said, and nothing changes.
        ShowMsgBox(GetLangString("INF_ErrorTitle"), e.Message(), 6);
        return;
    }
    if (form->ShowModal() != mrOk) return;
    const int32_t current = pane->GetCurrentID();
    pane->LoadDefaultProfiles();
    pane->SetRecentList(ReadRecentProfile());
    pane->SetCurrentID(current);
}
