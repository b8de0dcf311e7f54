// The main window's task groups: merge tasks with their member rows, multi-profile tasks with
// their rows, and the rules that keep rows and tasks consistent when rows go away.
#include <algorithm>
#include <climits>

#include "controls/FSComboBox.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/ScopeGuard.h"
#include "workspace/batch/ConvertStart.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/tasks/TaskListItem.h"

using namespace engine;

namespace {
// The parent of a multi-profile row is its base row, or the group row under the base row.
TFSTreeListTaskItem* BaseRowOf(TFSTreeListTaskItem* Row) {
    auto* parent = AsTaskRow(Row ? Row->Parent() : nullptr);
    if (parent && parent->Kind == ittMultiProfilesNode) parent = AsTaskRow(parent->Parent());
    return parent;
}

TFSTreeListTaskItem* ProfileGroupOf(TFSTreeListItem* BaseRow) {
    for (int i = 0; BaseRow && i < BaseRow->Items()->ChildCount(); ++i)
        if (auto* r = AsTaskRow(BaseRow->Items()->Items(i)); r && r->Kind == ittMultiProfilesNode) return r;
    return nullptr;
}

int ChildTaskCount(TMediaTask* Task) {
    return Task && Task->Children() ? Task->Children()->GetCount() : 0;
}

bool ContainsTask(TMediaTaskList* List, TMediaTask* Task, int Depth) {
    if (!List || Depth > 8) return false;
    for (TMediaTask* t : *List) {
        if (t == Task) return true;
        if (ContainsTask(t->Children(), Task, Depth + 1)) return true;
        if (auto* base = dynamic_cast<TMediaBaseTask*>(t);
            base && ContainsTask(base->Clips(), Task, Depth + 1))
            return true;
    }
    return false;
}
} // namespace

// ---- rows of a task ----------------------------------------------------------------------------

TFSTreeListTaskItem* TMainForm::AddTaskRow(TFSTreeListItem* Parent, TMediaTask* Task, TTaskItemType Kind,
                                           const std::string& Caption) {
    TFSTreeListTaskItem* row = AddTaskNode(Parent, -1);
    row->Task = Task;
    row->Kind = Kind;
    row->SetCaption(Caption);
    row->SetChecked(true);
    SetRowIcon(row);
    FillTaskRowColumns(row);
    return row;
}

// A member of a merge: no check box of its own, the member's caption.
TFSTreeListTaskItem* TMainForm::AddMemberRow(TFSTreeListTaskItem* MergeRow, TMediaTask* Task) {
    TFSTreeListTaskItem* row = AddTaskNode(MergeRow, -1);
    row->Task = Task;
    row->Kind = ittMergeItem;
    row->SetHasCheckBox(false);
    row->SetCaption(Task->Name);
    SetRowIcon(row);
    FillTaskRowColumns(row);
    return row;
}

bool TMainForm::TaskExists(TMediaTask* Task) {
    // Searched by address and never read: a task that went is freed.
    return Task && FTaskMgr && ContainsTask(FTaskMgr->Tasks(), Task, 0);
}

// ---- merging -----------------------------------------------------------------------------------

void TMainForm::btnMergeTaskClick(TObject*) {
    if (!lvFileList || !FTaskMgr || !GetSelectedTask()) return;
    FMergeCounter = FMergeCounter == INT_MAX ? 0 : FMergeCounter + 1;
    const std::string name = GetLangString("INF_MergedItemInfo") + " " + IntToStr(FMergeCounter);
    auto* merge = new TMediaMergeTask(FTaskMgr->Tasks(), name);
    merge->OutputName = name;
    FTaskMgr->Tasks()->Add(merge);
    merge->MergeSource()->ListenTo(FTaskMgr.get());
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    TFSTreeListTaskItem* mergeRow = AddTaskRow(nullptr, merge, ittMerge, name);
    auto join = [&](TMediaTask* Task) {
        merge->MergeSource()->AddTask(Task);
        AddMemberRow(mergeRow, Task);
    };
    for (TFSTreeListItem* r : rows) {
        auto* row = AsTaskRow(r);
        if (!row || !row->Selected()) continue;
        row->SetSelected(false);
        if (row->Parent() && !row->Parent()->Expanded()) continue;
        if (!row->Task) continue;
        if (row->HasCheckBox()) row->SetChecked(false);
        if (auto* other = dynamic_cast<TMediaMergeTask*>(row->Task)) {
            for (TMediaTask* member : *other->MergeSource()->Members())
                join(member);
        } else {
            join(row->Task);
        }
    }
    merge->MergeSource()->Refresh();
    lvFileList->ChangeExpansion(mergeRow, true);
    mergeRow->SetSelected(true);
    mergeRow->SetFocused(true);
    RefreshTaskRow(mergeRow, CurrentFormat());
    if (!lvFileList->Visible()) lvFileList->Show();
    UpdateControlsState(TStateRefresh::Full);
    if (cbProfile && cbProfile->Visible()) cbProfile->DropDown();
}

// After removals: member rows of tasks that went go; a merge without members goes.
void TMainForm::TidyMergeRow(TFSTreeListTaskItem* Row) {
    auto* merge = dynamic_cast<TMediaMergeTask*>(Row->Task);
    for (int i = Row->Items()->ChildCount() - 1; i >= 0; --i) {
        auto* member = AsTaskRow(Row->Items()->Items(i));
        if (!member || member->Kind != ittMergeItem || TaskExists(member->Task)) continue;
        member->SetSelected(false);
        member->Task = nullptr;
        member->Delete();
    }
    TFSTreeListTaskItem* group = ProfileGroupOf(Row);
    if (merge && merge->MergeSource()->Refresh()) {
        FillTaskRowColumns(Row);
        for (int i = 0; group && i < group->Items()->ChildCount(); ++i)
            if (auto* r = AsTaskRow(group->Items()->Items(i))) FillTaskRowColumns(r);
        return;
    }
    if (group) group->Delete();
    Row->Delete();
}

// ---- multi-profile tasks -----------------------------------------------------------------------

void TMainForm::MakeUniqueOutputName(TMediaTask* Task) {
    Task->OutputName =
        FirstFreeOutputName(FTaskMgr ? FTaskMgr->Tasks() : nullptr, Task,
                            WideChangeFileExt(Task->OutputName, ""), WideExtractFileExt(Task->OutputName));
}

void TMainForm::btnMultiProfileTaskClick(TObject*) {
    auto* row = AsTaskRow(lvFileList ? lvFileList->Selected() : nullptr);
    if (!row || !row->Task) return;
    if (cbProfile && cbProfile->Enabled())
        cbProfile->SetFocus();
    else if (cbOutputDir && cbOutputDir->Enabled())
        cbOutputDir->SetFocus();
    row->SetChecked(false);
    TFSTreeListItem* below = row;
    TFSTreeListTaskItem* last = nullptr;
    auto addVariant = [&] {
        TMediaTask* child = row->Task->CreateMultiProfileTask();
        MakeUniqueOutputName(child);
        last = AddTaskRow(below, child, ittMultiProfile, row->Caption());
        last->SetImageIndex(tiMultiProfile);
    };
    if (TFSTreeListTaskItem* group = ProfileGroupOf(row)) {
        below = group;
    } else if (row->Kind == ittMerge) {
        TFSTreeListTaskItem* node = AddTaskNode(row, -1);
        node->Kind = ittMultiProfilesNode;
        node->SetCaption(GetLangString("INF_ProfileInfo"));
        node->SetImageIndex(tiProfileGroup);
        node->SetHasCheckBox(false);
        below = node;
        addVariant();
    } else if (!row->HasChildren()) {
        addVariant();
    }
    addVariant();
    lvFileList->ChangeExpansion(row, true);
    if (below != row) lvFileList->ChangeExpansion(below, true);
    row->SetSelected(false);
    row->SetHasCheckBox(false);
    FillTaskRowColumns(row);
    last->SetSelected(true);
    last->SetFocused(true);
    UpdateControlsState(TStateRefresh::Full);
    if (cbProfile && cbProfile->Visible()) cbProfile->DropDown();
}

// The group rows of multi-profile tasks speak the current language.
void TMainForm::RetitleGroupRows() {
    if (!lvFileList) return;
    for (TFSTreeListItem* r : AllRows(lvFileList))
        if (auto* row = AsTaskRow(r); row && row->Kind == ittMultiProfilesNode)
            row->SetCaption(GetLangString("INF_ProfileInfo"));
}

// The one multi-profile task left goes back into its base task: the base row converts again,
// in that task's format.
void TMainForm::FoldProfileTask(TFSTreeListTaskItem* BaseRow, TFSTreeListTaskItem* ChildRow) {
    TMediaTask* base = BaseRow->Task;
    TMediaTask* child = ChildRow ? ChildRow->Task : nullptr;
    BaseRow->SetHasCheckBox(true);
    BaseRow->SetChecked(ChildRow ? ChildRow->Checked() : true);
    BaseRow->SetSelected(true);
    BaseRow->SetFocused(true);
    if (!base || !child) {
        FillTaskRowColumns(BaseRow);
        return;
    }
    base->ProfileID = child->ProfileID;
    base->Format = child->Format;
    base->EncodeParams()->Assign(child->EncodeParams());
    base->OutputName = WideChangeFileExt(base->OutputName, child->Format);
    MakeUniqueOutputName(base);
    FillTaskRowColumns(BaseRow);
    SelectTaskFormat(base);
    if (CurrentFormat() && CurrentFormat()->GetEffectiveID() == base->ProfileID)
        cbProfileSelectItem(cbProfile);
}

void TMainForm::TidyProfileRows(TFSTreeListTaskItem* Row) {
    if (Row->Kind == ittMultiProfile) {
        auto* base = AsTaskRow(Row->Parent());
        if (!base || base->Kind == ittMultiProfilesNode || ChildTaskCount(base->Task) != 1) return;
        FoldProfileTask(base, Row);
        Row->Delete();
        return;
    }
    auto* base = AsTaskRow(Row->Parent());
    if (!base || !base->Task) return;
    auto* baseTask = dynamic_cast<TMediaBaseTask*>(base->Task);
    if (baseTask && baseTask->Clips()->GetCount() == 0) {
        // The group stood only for the clips: its rows go back below the base row.
        RegroupProfileRows(base);
        base->SetChecked(true);
        if (base->HasChildren() && ChildTaskCount(base->Task) == 1) {
            auto* only = AsTaskRow(base->Items()->Items(0));
            FoldProfileTask(base, only);
            only->Delete();
        } else if (ChildTaskCount(base->Task) == 0) {
            FoldProfileTask(base, nullptr);
        }
        return;
    }
    if (ChildTaskCount(base->Task) == 0) {
        FoldProfileTask(base, nullptr);
        Row->Delete();
    } else if (ChildTaskCount(base->Task) == 1 && Row->HasChildren()) {
        FoldProfileTask(base, AsTaskRow(Row->Items()->Items(0)));
        Row->Delete();
    }
}

void TMainForm::RegroupProfileRows(TFSTreeListTaskItem* BaseRow) {
    TFSTreeListTaskItem* group = ProfileGroupOf(BaseRow);
    if (!group) return;
    struct TCopy {
        TMediaTask* Task;
        std::string Caption;
        bool Checked;
        std::vector<std::string> Columns;
    };
    std::vector<TCopy> copies;
    for (int i = 0; i < group->Items()->ChildCount(); ++i) {
        auto* r = AsTaskRow(group->Items()->Items(i));
        if (!r || r->Kind != ittMultiProfile) continue;
        TCopy c{r->Task, r->Caption(), r->Checked(), {}};
        for (int k = 0; k < r->SubItems()->Count(); ++k)
            c.Columns.push_back(r->SubItems()->Get(k));
        copies.push_back(std::move(c));
    }
    {
        TemporaryChange regrouping(FRegrouping, true);
        while (BaseRow->HasChildren())
            BaseRow->Items()->Items(BaseRow->Items()->ChildCount() - 1)->Delete();
    }
    for (const TCopy& c : copies) {
        TFSTreeListTaskItem* row = AddTaskRow(BaseRow, c.Task, ittMultiProfile, c.Caption);
        row->SetChecked(c.Checked);
        row->SetImageIndex(tiMultiProfile);
        for (size_t k = 0; k < c.Columns.size(); ++k)
            row->SubItems()->Put(static_cast<int>(k), c.Columns[k]);
    }
    lvFileList->ChangeExpansion(BaseRow, true);
}

// ---- removal -----------------------------------------------------------------------------------

// What a row's removal does to the rows around it; an item index to keep, or -1.
int TMainForm::PrepareRowRemoval(TFSTreeListTaskItem* Row) {
    switch (Row->Kind) {
    case ittMultiProfile: {
        TFSTreeListTaskItem* base = BaseRowOf(Row);
        if (base && base->Task && ChildTaskCount(base->Task) == 1 &&
            base->Task->Children()->GetItem(0) == Row->Task)
            FoldProfileTask(base, Row);
        return -1;
    }
    case ittMultiProfilesNode: {
        auto* base = AsTaskRow(Row->Parent());
        if (!base) return -1;
        const bool wasSelected = base->Selected();
        base->SetHasCheckBox(true);
        base->SetChecked(true);
        base->SetSelected(true);
        base->SetFocused(true);
        if (Row->HasChildren())
            FoldProfileTask(base, AsTaskRow(Row->Items()->Items(0)));
        else
            FillTaskRowColumns(base);
        base->SetSelected(wasSelected);
        return lvFileList->ItemIndex();
    }
    case ittMerge:
        if (Row->Task && Row->Task->Kind() == tkMerge)
            for (int i = Row->Items()->ChildCount() - 1; i >= 0; --i) {
                auto* child = AsTaskRow(Row->Items()->Items(i));
                if (!child) continue;
                if (child->Kind == ittMultiProfilesNode)
                    child->Delete();
                else
                    child->Task = nullptr; // the members stay ordinary tasks
            }
        return -1;
    case ittMergeItem: {
        auto* merge = dynamic_cast<TMediaMergeTask*>(RowTask(Row->Parent()));
        if (merge && Row->Task) merge->MergeSource()->RemoveTask(Row->Task);
        Row->Task = nullptr;
        return -1;
    }
    default:
        return -1;
    }
}

void TMainForm::TidyRows() {
    std::vector<TFSTreeListItem*> rows = AllRows(lvFileList);
    // Rows deleted on the way are not visited again.
    auto alive = [&](TFSTreeListItem* Row) {
        for (TFSTreeListItem* r : AllRows(lvFileList))
            if (r == Row) return true;
        return false;
    };
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!alive(*it)) continue;
        auto* row = AsTaskRow(*it);
        if (!row) continue;
        switch (row->Kind) {
        case ittMultiProfile:
        case ittMultiProfilesNode:
            WriteLog("ittMultiProfilesNode");
            TidyProfileRows(row);
            break;
        case ittMerge:
            WriteLog("ittMerge");
            TidyMergeRow(row);
            break;
        case ittDVDFolderNode:
            WriteLog("ittDVDFolderNode");
            if (!row->HasChildren()) row->Delete();
            break;
        default:
            break;
        }
    }
}

// A row goes: its task with it, unless the window is closing or the rows are regrouped. The rows
// below it go unreported: their tasks go here too, except members of a merge (ordinary tasks) and
// variants of a task that goes (freed with it).
void TMainForm::lvFileListDeletion(TObject*, TFSListItem* Item) {
    if (FRegrouping) return;
    TFSTreeListTaskItem* row = AsTaskRow(Item);
    if (FLastChangedItem == Item) FLastChangedItem = nullptr;
    if (!FClosing && row) {
        const bool previewing = IsPlaying() || IsPaused();
        if (TMediaTask* parentTask = RowTask(row->Parent()); parentTask && previewing) StopPreview();
        std::vector<TFSTreeListTaskItem*> rows{row};
        for (int i = 0; i < row->Items()->GetTotalCount(); ++i)
            if (auto* below = AsTaskRow(row->Items()->GetTotalItem(i))) rows.push_back(below);
        std::vector<TMediaTask*> going;
        for (TFSTreeListTaskItem* r : rows) {
            TMediaTask* task = r->Task;
            r->Task = nullptr;
            if (FLastChangedItem == r) FLastChangedItem = nullptr;
            if (!task || r->Kind == ittMergeItem) continue;
            if (std::find(going.begin(), going.end(), task) != going.end()) continue;
            if (std::find_if(going.begin(), going.end(),
                             [&](TMediaTask* t) { return task->Owner() == t->Children(); }) != going.end())
                continue;
            going.push_back(task);
        }
        // The deepest first, so that a variant never outlives the check of its parent.
        for (auto it = going.rbegin(); it != going.rend(); ++it) {
            if ((IsPlaying() || IsPaused()) && PreviewTask() == *it) StopPreview();
            if (TaskExists(*it)) (*it)->Delete();
        }
    }
    if (lvFileList->Items()->ChildCount() < 2) ShowPreviewTitle({});
}
