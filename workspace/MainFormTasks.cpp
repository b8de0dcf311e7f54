// The main window's task list: its rows, adding media (dialogs, a folder, dropped files), the
// commands on rows and the DVD sources.
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTreeListView.h"
#include "controls/SkinImageList.h"
#include "engine/MediaTaskPro.h"
#include "vcl/Edits.h"
#include "workspace/MainForm.h"

namespace {
struct TColumnDef {
    const char* Caption;
    int Width;
};
// Source, length, estimated size, destination file and profile.
constexpr TColumnDef TaskColumns[] = {{" Source", 182},
                                      {"Original Length", 85},
                                      {"Estimated Size", 78},
                                      {"Distination File", 80},
                                      {"Profile", 45}};
} // namespace

void TMainForm::InitTaskList() {
    if (!lvFileList) return;
    lvFileList->SetHeadSkinName("TaskListView");
    lvFileList->SetMultiSelect(true);
    if (ilView) lvFileList->SetSmallImages(ilView);
    if (lvFileList->Columns()->Count() == 0)
        for (const TColumnDef& c : TaskColumns) {
            TFSListColumn* column = lvFileList->Columns()->Add();
            column->SetCaption(c.Caption);
            column->SetWidth(c.Width);
        }
}

engine::TMediaTask* TMainForm::GetSelectedTask() {
    return lvFileList ? RowTask(lvFileList->Selected()) : nullptr;
}

engine::TMediaTask* TMainForm::RowTask(TFSListItem*) {
    return nullptr;
}

bool TMainForm::RowHasCheckBox(TFSListItem* Row) {
    return Row && Row->HasCheckBox();
}

bool TMainForm::IsMultiProfileRow(TFSListItem*) {
    return false;
}

bool TMainForm::IsMergeRow(TFSListItem*) {
    return false;
}

void TMainForm::lvFileListChange(TObject*, TFSListItem*, TItemChange) {}
void TMainForm::lvFileListCheckItem(TObject*, TFSListItem*, bool) {}
void TMainForm::lvFileListClick(TObject*) {}
void TMainForm::lvFileListDblClick(TObject*) {}
void TMainForm::lvFileListDeletion(TObject*, TFSListItem*) {}
void TMainForm::lvFileListDragDrop(TObject*, TObject*, int, int) {}
void TMainForm::lvFileListDragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) {
    Accept = false;
}
void TMainForm::lvFileListEdited(TObject*, TFSListItem*, std::string&) {}
void TMainForm::lvFileListEditing(TObject*, TFSListItem*, bool& AllowEdit) {
    AllowEdit = false;
}
HWND TMainForm::lvFileListGetEditControl(TFSCustomListView*) {
    return nullptr;
}
void TMainForm::lvFileListKeyDown(TObject*, Word&, TShiftState) {}
void TMainForm::lvFileListKeyPress(TObject*, char&) {}
void TMainForm::lvFileListMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::lvFileListSelectItem(TObject*, TFSListItem*, bool) {}
void TMainForm::CheckAllTaskBoxClick(TObject*) {}
void TMainForm::CheckAllTaskBoxMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::btnAddVideoClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::mniAddFilesClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::miAddFilesClick(TObject*) {
    OpenMediaFileDialog(0);
}
void TMainForm::mniAddVideoFolderClick(TObject*) {
    AddVideoFolder(0);
}
void TMainForm::mniAddDirectShowFilesClick(TObject*) {
    OpenMediaFileDialog(1);
}
void TMainForm::edtOutFileNameEnter(TObject*) {}
void TMainForm::edtOutFileNameExit(TObject*) {}
void TMainForm::cbSubTitleSelect(TObject*) {}
void TMainForm::cbAudioTrackSelect(TObject*) {}
void TMainForm::MenuAudioSelect(TObject*) {}
void TMainForm::WMDropFiles(TMessage& Message) {
    inherited::WndProc(Message);
}
void TMainForm::OpenMediaFileDialog(int) {}
void TMainForm::AddVideoFolder(int) {}
void TMainForm::AddFileList(TStrings*, int, int) {}

void TMainForm::btnEditTaskClick(TObject*) {}
void TMainForm::btnClipTaskClick(TObject*) {}
void TMainForm::btnMergeTaskClick(TObject*) {}
void TMainForm::btnMultiProfileTaskClick(TObject*) {}
void TMainForm::btnRemoveClick(TObject*) {
    RemoveSelected();
}
void TMainForm::mniRemoveClick(TObject*) {
    RemoveSelected();
}
void TMainForm::btnClearClick(TObject*) {}
void TMainForm::mniRenameClick(TObject*) {}
void TMainForm::miReNameClick(TObject*) {}
void TMainForm::mniMoveUpClick(TObject*) {}
void TMainForm::mniMoveDownClick(TObject*) {}
void TMainForm::mniShowChaptersClick(TObject*) {}
void TMainForm::mniEffectApplytoAllClick(TObject*) {}
void TMainForm::mniWatermarkApplyToAllClick(TObject*) {}
void TMainForm::RemoveSelected() {}
void TMainForm::SyncCheckAllBox() {}
void TMainForm::RetitleGroupRows() {}

void TMainForm::MenuLoadFolder(TObject*) {}
void TMainForm::MenuLoadDVD(TObject*) {}
void TMainForm::MenuLoadISO(TObject*) {}
void TMainForm::MenuLoadIFO(TObject*) {}
void TMainForm::MenuParseDVDFolder(TObject*) {}
void TMainForm::btnloadMenuMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::btnloadMenuMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::WMVTSAnalysisDone(TMessage&) {}
void TMainForm::DVDParsingTick() {}
