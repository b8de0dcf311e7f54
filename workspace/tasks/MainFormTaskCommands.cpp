// The main window's commands on the rows of its task list: removing, clearing, moving by menu,
// keyboard and dragging, and the check boxes.
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSSkinImage.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaTaskPro.h"
#include "foundation/Log.h"
#include "rtl/ScopeGuard.h"
#include "vcl/Edits.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/picker/ProfileEdit.h"
#include "workspace/tasks/TaskListItem.h"

using namespace engine;

// ---- row commands ------------------------------------------------------------------------------

void TMainForm::btnRemoveClick(TObject*) {
    FDragAllowed = false;
    RemoveSelected(nullptr);
}
void TMainForm::mniRemoveClick(TObject*) {
    RemoveSelected(nullptr);
}

void TMainForm::RemoveSelected(TFSListItem* Row) {
    if (!lvFileList) return;
    if (Row && !Row->Selected()) Row->SetSelected(true);
    if (!Row) Row = lvFileList->Selected();
    if (!Row) return;
    lvFileList->Items()->BeginUpdate();
    int noted = lvFileList->ItemIndex();
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    for (TFSTreeListItem* r : rows)
        if (auto* t = AsTaskRow(r)) t->Marked = r->Selected();
    // From the last to the first, so that children go before their parents' turn comes.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* t = AsTaskRow(*it);
        if (!t || !t->Marked) continue;
        if (int index = PrepareRowRemoval(t); index >= 0) noted = index;
        t->SetSelected(false);
        t->Delete();
    }
    TidyRows();
    if (lvFileList->SelCount() == 0) {
        int visible = lvFileList->Items()->GetCount();
        if (visible > 0) lvFileList->SetItemIndex(noted >= 0 && noted < visible ? noted : visible - 1);
    }
    lvFileList->Items()->EndUpdate();
    lvFileList->Repaint();
    if (lvFileList->Items()->Count() == 0) {
        lvFileList->Hide();
        if (FimgGettingStart) FimgGettingStart->Show();
        if (CheckAllTaskBox) CheckAllTaskBox->Hide();
    }
    UpdateControlsState(TStateRefresh::Full);
}

void TMainForm::btnClearClick(TObject*) {
    StopPreview();
    {
        TemporaryChange closing(FClosing, true);
        FTaskMgr->Tasks()->Clear();
        for (TFSTreeListItem* row : AllRows(lvFileList))
            if (auto* t = AsTaskRow(row)) t->Task = nullptr;
        lvFileList->Items()->Clear();
    }
    FLastChangedItem = nullptr;
    lvFileList->Hide();
    if (FimgGettingStart) FimgGettingStart->Show();
    if (CheckAllTaskBox) CheckAllTaskBox->Hide();
    if (cbProfile) cbProfile->SetEnabled(true);
    FDragAllowed = false;
    UpdateControlsState(TStateRefresh::Full);
}

void TMainForm::mniRenameClick(TObject*) {
    TFSListItem* row = lvFileList->Selected();
    if (row) lvFileList->EditSubItem(row, tcOutput, row->SubItems()->Get(tcOutput - 1));
}
void TMainForm::miReNameClick(TObject* Sender) {
    mniRenameClick(Sender);
}

void TMainForm::mniMoveUpClick(TObject*) {
    if (ParentOf(lvFileList->Selected()))
        MoveChildRow(TMoveDirection::Up);
    else
        MoveRows(TMoveDirection::Up);
}
void TMainForm::mniMoveDownClick(TObject*) {
    if (ParentOf(lvFileList->Selected()))
        MoveChildRow(TMoveDirection::Down);
    else
        MoveRows(TMoveDirection::Down);
}

void TMainForm::MoveRows(TMoveDirection Direction) {
    if (!CanMoveRow(Direction)) return;
    TFSTreeListItem* row = TreeRow(lvFileList->Selected());
    if (!row) return;
    StopPreview();
    if (edtOutFileName) edtOutFileName->SetParent(this);
    TFSTreeListItems* top = lvFileList->Items();
    {
        TemporaryChange reordering(FReordering, true);
        top->BeginUpdate();
        int from = top->IndexOf(row);
        for (int i = 0; i < top->ChildCount(); ++i)
            if (top->Items(i) == row) from = i;
        int to = Direction == TMoveDirection::Up ? from - 1 : from + 1;
        top->Move(from, to);
        for (int i = 0; i < top->GetCount(); ++i) {
            top->GetItem(i)->SetSelected(false);
            top->GetItem(i)->SetFocused(false);
        }
        top->EndUpdate();
        lvFileList->SetItemIndex(top->VisibleIndexOf(row));
    }
    UpdateControlsState(TStateRefresh::Full);
}

void TMainForm::MoveChildRow(TMoveDirection Direction) {
    TFSTreeListItem* row = TreeRow(lvFileList->Selected());
    TFSTreeListItem* parent = row ? row->Parent() : nullptr;
    if (!parent) return;
    TFSTreeListItems* siblings = parent->Items();
    int count = siblings->ChildCount(), from = -1;
    for (int i = 0; i < count; ++i)
        if (siblings->Items(i) == row) from = i;
    int to = Direction == TMoveDirection::Up ? from - 1 : from + 1;
    if (count < 2 || from < 0 || to < 0 || to >= count) return;
    // Members move among members only: a merge's format group stays after them.
    auto *a = AsTaskRow(row), *b = AsTaskRow(siblings->Items(to));
    if (a && b && a->Kind != b->Kind) return;
    StopPreview();
    row->SetSelected(false);
    siblings->Move(from, to);
    if (auto* merge = dynamic_cast<TMediaMergeTask*>(RowTask(parent)))
        merge->MergeSource()->Members()->Move(from, to);
    row->SetSelected(true);
    row->SetFocused(true);
    row->MakeVisible(false);
}

void TMainForm::SetAllChecked(bool State) {
    for (TFSTreeListItem* row : AllRows(lvFileList)) {
        if (!row->HasCheckBox()) continue;
        row->SetChecked(State);
        if (cbMergerAll) {
            bool several = CountCheckedRows() > 1;
            cbMergerAll->SetEnabled(several);
            if (!several) cbMergerAll->SetChecked(false);
        }
    }
}

void TMainForm::SyncCheckAllBox() {
    if (!CheckAllTaskBox) return;
    bool all = true;
    for (TFSTreeListItem* row : AllRows(lvFileList))
        if (row->HasCheckBox() && !row->Checked()) all = false;
    CheckAllTaskBox->SetChecked(all);
}

// ---- moving rows by dragging -------------------------------------------------------------------

void TMainForm::lvFileListDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = FDragAllowed && dynamic_cast<TFSTreeListView*>(Source) != nullptr;
}

void TMainForm::lvFileListDragDrop(TObject*, TObject*, int X, int Y) {
    if (!FDragAllowed) return;
    TFSTreeListItem* drop = TreeRow(lvFileList->GetItemAt(X, Y));
    TFSTreeListItem* dragged = TreeRow(lvFileList->Selected());
    if (!drop || !dragged) return;
    lvFileList->Items()->BeginUpdate();
    ScopeGuard resume([&] { lvFileList->Items()->EndUpdate(); });
    dragged->SetFocused(false);
    TFSTreeListItem* parent = dragged->Parent();
    if (drop->Parent() != parent) return;
    if (parent) {
        auto *a = AsTaskRow(dragged), *b = AsTaskRow(drop);
        if (!a || !b || a->Kind != b->Kind) return;
    }
    TFSTreeListItems* rows = parent ? parent->Items() : lvFileList->Items();
    TMediaTaskList* members = nullptr;
    if (auto* merge = dynamic_cast<TMediaMergeTask*>(RowTask(parent)))
        members = merge->MergeSource()->Members();
    auto indexOf = [&](TFSTreeListItem* Row) {
        for (int i = 0; i < rows->ChildCount(); ++i)
            if (rows->Items(i) == Row) return i;
        return -1;
    };
    auto move = [&](int From, int To) {
        rows->Move(From, To);
        if (members) members->Move(From, To);
    };
    std::vector<TFSTreeListItem*> selected;
    for (int i = 0; i < rows->ChildCount(); ++i)
        if (rows->Items(i)->Selected()) selected.push_back(rows->Items(i));
    const int source = indexOf(dragged), target = indexOf(drop);
    if (source < 0 || target < 0 || source == target) return;
    const int n = static_cast<int>(selected.size());
    if (n <= 1) {
        move(source, target);
        rows->Items(source)->SetSelected(false);
        rows->Items(target)->SetSelected(true);
        return;
    }
    for (TFSTreeListItem* row : selected)
        row->SetSelected(false);
    if (source < target) {
        for (TFSTreeListItem* row : selected)
            move(indexOf(row), target);
        for (int i = target - n + 1; i <= target; ++i)
            rows->Items(i)->SetSelected(true);
    } else {
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            move(indexOf(*it), target);
        for (int i = target; i < target + n && i < rows->ChildCount(); ++i)
            rows->Items(i)->SetSelected(true);
    }
}
