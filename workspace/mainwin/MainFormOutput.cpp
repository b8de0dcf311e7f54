// The main window's output bar: the output folder with its history, the start of a conversion
// with every check before the batch window opens, and the files the run produced.
#include <algorithm>
#include <memory>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSTreeListView.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTaskPro.h"
#include "foundation/IniConfig.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "win/WinApi.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/batch/ConvertStart.h"
#include "workspace/batch/OutputFolders.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/picker/ProfilePane.h"
#include "workspace/profiles/ProfileItems.h"
#include "workspace/services/PrjUtils.h"
#include "workspace/tasks/TaskListItem.h"

namespace {
int Ask(const char* Id, const char* Default, int Style) {
    return ShowMsgBox(GetLangString("Info_Title"), GetLangStringDef(Id, Default), Style);
}

// A Start that converts nothing says why, in a box and in the log.
void Refuse(const char* Id, const char* Default, int Style) {
    const std::string why = GetLangStringDef(Id, Default);
    WriteLog("Start refused: " + why);
    ShowMsgBox(GetLangString("Info_Title"), why, Style);
}
} // namespace

void TMainForm::btnStartClick(TObject*) {
    if (FStarting) return;
    StartConvert();
}

// ---- output folder -----------------------------------------------------------------------------

std::string TMainForm::OutputFolderText() const {
    return cbOutputDir ? Trim(cbOutputDir->GetText()) : std::string();
}

void TMainForm::SelectOutputDirRow(int Index) {
    if (!cbOutputDir) return;
    cbOutputDir->SetItemIndex(Index);
    if (Index >= 0 && Index < cbOutputDir->Items()->Count())
        cbOutputDir->SetText(cbOutputDir->Items()->Get(Index));
}

void TMainForm::LoadOutputFolders() {
    if (!cbOutputDir) return;
    SelectOutputDirRow(LoadOutputFolderRows(*cbOutputDir->Items()));
}

void TMainForm::InitOutputControls() {
    LoadOutputFolders();
    if (cbProfile) {
        const int32_t recent = MainConfig.ReadInteger("Output", "RecentFormatId", 0);
        if (recent != 0) cbProfile->Pane()->SetCurrentID(recent);
        if (recent == 0 || !CurrentFormat()) SelectFirstFormat();
    }
    if (FTaskMgr) {
        FTaskMgr->OutputFolder = OutputFolderText();
        FTaskMgr->Settings()->LoadFromConfig();
    }
}

void TMainForm::SaveOutputSettings() {
    if (!cbOutputDir) return;
    const std::string text = cbOutputDir->GetText();
    MainConfig.WriteString("Output", "OutputPath", text);
    if (cbProfile) MainConfig.WriteInteger("Output", "RecentFormatId", cbProfile->Pane()->GetCurrentID());
    MainConfig.WriteString("Output", "OutPutPathList", OutputFolderHistoryText(*cbOutputDir->Items(), text));
    if (FTaskMgr) FTaskMgr->Settings()->SaveToConfig();
}

void TMainForm::AddOutputDirHistory(const std::string& Folder) {
    if (!cbOutputDir) return;
    int selected = 0;
    const bool added = AddOutputFolderRow(*cbOutputDir->Items(), Folder, selected);
    SelectOutputDirRow(selected);
    if (!added) return;
    if (FTaskMgr) FTaskMgr->OutputFolder = Folder;
    MainConfig.WriteString("Output", "OutputPath", cbOutputDir->GetText());
}

void TMainForm::RetitleOutputDirClearRow() {
    if (!cbOutputDir || cbOutputDir->Items()->Count() <= 2) return;
    const int last = cbOutputDir->Items()->Count() - 1;
    const int selected = cbOutputDir->ItemIndex();
    cbOutputDir->Items()->Put(last, ClearRowText());
    if (selected >= 0) SelectOutputDirRow(selected);
}

void TMainForm::ResetOutputFolder() {
    if (!cbOutputDir) return;
    int selected = 0;
    const bool inserted = AddDefaultFolderRow(*cbOutputDir->Items(), selected);
    SelectOutputDirRow(selected);
    if (!inserted) return;
    const std::string def = GetDefaultOutputPath();
    if (WideDirectoryExists(def)) {
        if (Visible() && cbOutputDir->CanFocus()) {
            cbOutputDir->SetFocus();
            cbOutputDir->SetSelStart(static_cast<int>(cbOutputDir->GetText().size()));
        }
    } else {
        WideCreateDir(def);
    }
}

bool TMainForm::CheckOutputFolder(TSilent Silent, TFolderUse Use) {
    const std::string folder = OutputFolderText();
    const bool quiet = Silent == TSilent::Yes;
    const TWriteCheck write = Use == TFolderUse::Write ? TWriteCheck::Yes : TWriteCheck::No;
    switch (CheckOutputFolderPath(folder, quiet ? TCreateMissing::No : TCreateMissing::Yes, write)) {
    case TFolderCheck::Ok:
        return true;
    case TFolderCheck::Invalid:
        if (!quiet) Ask("INF_InvalidDir", "The output folder is invalid.", 0);
        break;
    case TFolderCheck::CannotCreate:
        if (!quiet) Ask("INF_CreateFolder_Error", "The output folder cannot be created.", 0);
        break;
    case TFolderCheck::ReadOnly:
        // Every task would fail on it: refused before the run, as a folder that cannot be made.
        if (!quiet) Ask("INF_ReadOnlyDir", "The output folder cannot be written to.", 0);
        break;
    }
    ResetOutputFolder();
    return false;
}

void TMainForm::cbOutputDirDropDown(TObject*) {
    FitDropDownToRows(cbOutputDir);
}

void TMainForm::cbOutputDirSelect(TObject*) {
    if (!cbOutputDir) return;
    TStrings* rows = cbOutputDir->Items();
    if (rows->Count() > 2 && cbOutputDir->ItemIndex() == rows->Count() - 1) {
        rows->Clear();
        rows->Add(GetDefaultOutputPath());
        SelectOutputDirRow(0);
    }
    const std::string folder = OutputFolderText();
    if (!WideDirectoryExists(folder)) return;
    if (FTaskMgr) FTaskMgr->OutputFolder = folder;
    MainConfig.WriteString("Output", "OutputPath", folder);
}

void TMainForm::btnBrowseClick(TObject*) {
    std::string folder = OutputFolderText();
    for (;;) {
        if (!SelectDirectory(GetLangStringDef("INF_Select_Folder", "Select a folder"), "", folder, 1 | 8,
                             this, TFolderPurpose::Output))
            return;
        if (WideDirectoryExists(folder)) {
            AddOutputDirHistory(folder);
            return;
        }
        Ask("INF_Folder_UnExists", "The folder does not exist.", 0);
    }
}

void TMainForm::btnFindTargetClick(TObject*) {
    if (!CheckOutputFolder(TSilent::No, TFolderUse::Open)) return;
    const std::string folder = OutputFolderText();
    if (!WideDirectoryExists(folder)) return;
    ShellOpen(folder);
    AddOutputDirHistory(folder);
}

// ---- format ------------------------------------------------------------------------------------

void TMainForm::SetTaskFormat(engine::TMediaTask* Task, const workspace::TProfileItem* Format) {
    if (!Task || !Format) return;
    Task->ProfileID = Format->GetEffectiveID();
    Task->Format = Format->Format;
    std::string base = !Task->OutputName.empty() ? Task->OutputName
                       : Task->GetSource()       ? WideExtractFileName(Task->GetSource()->FileName)
                                                 : Task->Name;
    base = WideChangeFileExt(base, "");
    // The first free "%s(%d)" of the unchanged base when another task writes that name.
    Task->OutputName =
        FirstFreeOutputName(FTaskMgr ? FTaskMgr->Tasks() : nullptr, Task, base, Format->Format);
    workspace::ApplyProfileToTask(Task, Format);
    if (FTaskMgr && FTaskMgr->Settings()->FormatId == Task->ProfileID)
        FTaskMgr->Settings()->ApplyToTask(Task);
}

void TMainForm::RefreshTaskRow(TFSListItem* Row, const workspace::TProfileItem* Format) {
    TFSTreeListTaskItem* row = AsTaskRow(Row);
    if (!row) return;
    if (Format) SetTaskFormat(row->Task, Format);
    FillTaskRowColumns(row);
}

void TMainForm::ApplyProfileToSelected() {
    workspace::TProfileItem* format = CurrentFormat();
    if (!format || !lvFileList) return;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = rows->GetTotalCount() - 1; i >= 0; --i)
        if (TFSTreeListItem* row = rows->GetTotalItem(i); row && row->Selected()) RefreshTaskRow(row, format);
    lvFileList->Invalidate();
}

void TMainForm::ApplyProfileToAll() {
    workspace::TProfileItem* format = CurrentFormat();
    if (!format || !lvFileList) return;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListTaskItem* row = AsTaskRow(rows->GetTotalItem(i));
        if (row && (row->Kind == ittTask || row->Kind == ittMultiProfile || row->Kind == ittMerge))
            RefreshTaskRow(row, format);
    }
    lvFileList->Invalidate();
}

// A merge's length and size follow its members, whose ranges may have changed since it was made.
void TMainForm::TidyAllMergeRows() {
    if (!lvFileList) return;
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // A tidied merge may take rows after it along; those are not visited.
        const std::vector<TFSTreeListItem*> now = AllRows(lvFileList);
        if (std::find(now.begin(), now.end(), *it) == now.end()) continue;
        if (TFSTreeListTaskItem* row = AsTaskRow(*it); row && row->Kind == ittMerge) TidyMergeRow(row);
    }
}

void TMainForm::SelectFirstFormat() {
    if (!cbProfile) return;
    workspace::TProfileCategoryList* cats = cbProfile->Pane()->Categories();
    for (int i = 0; cats && i < cats->GetCount(); ++i)
        if (workspace::TProfileCategory* c = cats->GetItem(i); c && c->Items.GetCount() > 0) {
            cbProfile->Pane()->SetCurrentID(c->Items.GetItem(0)->GetEffectiveID());
            return;
        }
}

// The check box asks before every task takes the format; the menu items ask and then tick it.
void TMainForm::cbFormatApplyToAllClick(TObject* Sender) {
    if (!cbFormatApplyToAll) return;
    const bool fromBox = Sender == cbFormatApplyToAll;
    if (fromBox && !cbFormatApplyToAll->Checked()) return;
    if (Ask("INF_ApplyToAllHint", "Apply the current format to all tasks?", 3) != mrYes) {
        if (fromBox) cbFormatApplyToAll->SetChecked(false);
        return;
    }
    if (!fromBox) cbFormatApplyToAll->SetChecked(true);
    ApplyProfileToAll();
    TidyAllMergeRows();
    if (lvFileList) lvFileList->Invalidate();
}

void TMainForm::cbProfileSelectItem(TObject*) {
    ApplyProfileToSelected();
    if (cbProfile) WriteRecentProfile(cbProfile->Pane()->GetRecentList());
    SaveOutputSettings();
    UpdateControlsState(TStateRefresh::Full);
    if (cbFormatApplyToAll && cbFormatApplyToAll->Checked()) {
        ApplyProfileToAll();
        TidyAllMergeRows();
    }
    if (lvFileList) lvFileList->Invalidate();
}

void TMainForm::cbProfileDeleteItem(TObject*) {
    workspace::TProfileCategory* cate = DeletedFormatCategory();
    if (!cbProfile || !cate) return;
    workspace::TProfilePane* pane = cbProfile->Pane();
    if (cate->CateType == workspace::TCategoryType::Recent) {
        WriteRecentProfile(pane->GetRecentList());
        if (cate->Items.GetCount() == 0) SelectFirstFormat();
        return;
    }
    if (cate->CateType != workspace::TCategoryType::Custom) return;
    pane->SaveUserFormats();
    if (!pane->GetCurrentItem()) SelectFirstFormat();
    pane->SetRecentList(ReadRecentProfile());
    const int32_t gone = DeletedFormat() ? DeletedFormat()->GetEffectiveID() : 0;
    if (!lvFileList) return;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListTaskItem* row = AsTaskRow(rows->GetTotalItem(i));
        if (row && row->Task && row->Task->ProfileID == gone) RefreshTaskRow(row, pane->GetCurrentItem());
    }
}

// ---- start -------------------------------------------------------------------------------------

void TMainForm::SyncTaskOrder() {
    if (!lvFileList || !FTaskMgr) return;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListItem* row = rows->GetTotalItem(i);
        engine::TMediaTask* task = RowTask(row);
        if (!task || (row->Parent() && IsMergeRow(row->Parent()))) continue;
        task->Order = i;
        task->Merged = !row->Checked();
    }
    FTaskMgr->Tasks()->SortByOrder();
}

int TMainForm::CheckedRowCount() {
    if (!lvFileList) return 0;
    int n = 0;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i)
        if (TFSTreeListItem* row = rows->GetTotalItem(i); row && RowHasCheckBox(row) && row->Checked()) ++n;
    return n;
}

// The merges a start made; the ones the user built stay with their rows.
void TMainForm::RemoveMergeTasks() {
    if (!FTaskMgr) return;
    std::vector<engine::TMediaTask*> shown;
    if (lvFileList)
        for (TFSTreeListItem* row : AllRows(lvFileList))
            if (engine::TMediaTask* t = RowTask(row)) shown.push_back(t);
    std::vector<engine::TMediaTask*> merges;
    for (engine::TMediaTask* t : *FTaskMgr->Tasks())
        if (t->Kind() == engine::tkMerge && std::find(shown.begin(), shown.end(), t) == shown.end())
            merges.push_back(t);
    for (engine::TMediaTask* t : merges)
        t->Delete();
}

// One output joined from every task taking part, at every level of the list (a checked profile
// or chapter row below its base takes part too); they are then left out on their own. The merge
// takes the picker's format (the first member's when there is none).
void TMainForm::PrepareMergeTask() {
    RemoveMergeTasks();
    if (!cbMergerAll || !cbMergerAll->Checked() || !FTaskMgr || !lvFileList) return;
    const std::string name = GetLangString("INF_MergedItemInfo");
    engine::TMediaTask* first = nullptr;
    std::vector<engine::TMediaTask*> members;
    for (TFSTreeListItem* row : AllRows(lvFileList)) {
        engine::TMediaTask* t = RowTask(row);
        // A member row shows a task that its own row already stands for.
        if (t && !t->Merged && std::find(members.begin(), members.end(), t) == members.end())
            members.push_back(t);
    }
    auto* merge = new engine::TMediaMergeTask(FTaskMgr->Tasks(), name);
    merge->OutputName = name;
    FTaskMgr->Tasks()->Add(merge);
    for (engine::TMediaTask* t : members) {
        merge->MergeSource()->AddTask(t);
        t->Merged = true;
        if (!first) first = t;
    }
    if (workspace::TProfileItem* format = CurrentFormat()) {
        SetTaskFormat(merge, format);
    } else if (first) {
        merge->ProfileID = first->ProfileID;
        merge->Format = first->Format;
        std::copy(first->GetEncodeParams()->GetParams(), first->GetEncodeParams()->GetParams() + 28,
                  merge->GetEncodeParams()->GetParams());
        merge->OutputName = name + first->Format;
    }
}

bool TMainForm::AnyStreamCopyTask() {
    if (!FTaskMgr) return false;
    for (engine::TMediaTask* t : *FTaskMgr->Tasks())
        if (!t->Merged && t->GetEncodeParams()->IsStreamCopy()) return true;
    return false;
}

void TMainForm::StartConvert() {
    if (FStarting || !FTaskMgr) return;
    FStarting = true;
    ScopeGuard done([this] { FStarting = false; });
    StopPreview();
    SyncTaskOrder();
    const int checked = CheckedRowCount();
    if (checked == 0) {
        Refuse("INF_LackTask", "Please add a task first.", 7);
        return;
    }
    if (!CurrentFormat()) { // no catalogue: there is no format to convert to
        Refuse("INF_NoFormat", "Please choose an output format first.", 7);
        return;
    }
    const bool merging = cbMergerAll && cbMergerAll->Checked() && checked >= 2;
    if (merging && AnyStreamCopyTask()) {
        Refuse("INF_DvdCopy", "Copied streams cannot be merged.", 7);
        return;
    }
    SaveOutputSettings();
    if (checked > 1) PrepareMergeTask();
    // A refused start leaves no merge task behind for a later run to convert.
    ScopeGuard merges([this] { RemoveMergeTasks(); });
    const std::string folder = OutputFolderText();
    const int64_t estimate = EstimateOutputSize(FTaskMgr->Tasks());
    if (!CheckOutputFolder(TSilent::No)) return;
    // Two tasks writing one file would lose the first one's output.
    const std::string shared = FindSharedOutputName(FTaskMgr->Tasks());
    if (!shared.empty()) {
        ShowMsgBox(
            GetLangString("Info_Title"),
            SafeFormat(GetLangStringDef("INF_SameOutputName", "Several tasks would write the file %s."),
                       {shared}),
            0);
        return;
    }
    const int64_t free = OutputFreeBytes(folder);
    if (HasUnknownSizeTask(FTaskMgr->Tasks())) {
        if (Ask("INF_UnknownFile", "The file format is unknown. Continue?", 3) != mrYes) return;
    } else if (free < estimate) {
        Refuse("INF_NoSpace", "There is not enough disk space.", 0);
        return;
    }
    FTaskMgr->OutputFolder = folder;
    // An output is never a file a task reads: such a task writes under a free name instead.
    const std::vector<engine::TMediaTask*> renamed = RenameOutputsOverReadFiles(FTaskMgr->Tasks());
    for (TFSTreeListItem* r : renamed.empty() ? std::vector<TFSTreeListItem*>() : AllRows(lvFileList))
        if (auto* row = AsTaskRow(r);
            row && std::find(renamed.begin(), renamed.end(), row->Task) != renamed.end())
            FillTaskRowColumns(row);
    TStringList results;
    std::unique_ptr<TBConverterForm> batch(CreateBConverterForm(this, FTaskMgr.get(), 1, &results));
    AddOutputDirHistory(folder);
    batch->ShowModal();
    if (results.Count() > 0 && FProducedFiles) {
        FProducedFiles->Clear();
        for (int i = 0; i < results.Count(); ++i)
            FProducedFiles->Add(results.Get(i));
    }
}
