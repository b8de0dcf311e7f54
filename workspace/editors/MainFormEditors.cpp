// The main window's openers of the two editors.
#include <memory>

#include "controls/FSCheckBox.h"
#include "controls/FSListView.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaTaskPro.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StringList.h"
#include "workspace/editors/VideoClipForm.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/mainwin/MainForm.h"

void TMainForm::btnEditTaskClick(TObject*) {
    engine::TMediaTask* task = GetSelectedTask();
    if (!task || !task->GetEditParams()) return;
    if (btnEditTask) btnEditTask->SetEnabled(false);
    PausePreview();
    {
        std::unique_ptr<TVideoEditForm> editor(new TVideoEditForm(this, task));
        editor->InitInheritedComponent();
        editor->AfterConstruction();
        ScopeGuard enable([&] {
            if (btnEditTask) btnEditTask->SetEnabled(true);
        });
        if (editor->ShowModal() == mrOk && lvFileList) RefreshTaskRow(lvFileList->Selected(), nullptr);
    }
    ResumePreview();
}

void TMainForm::btnClipTaskClick(TObject*) {
    engine::TMediaTask* task = GetSelectedTask();
    if (!task) return;
    if (btnClipTask) btnClipTask->SetEnabled(false);
    ScopeGuard enable([&] {
        if (btnClipTask) btnClipTask->SetEnabled(true);
    });
    if (IsPlaying()) StopPreview();
    auto* row = dynamic_cast<TFSTreeListItem*>(lvFileList ? lvFileList->Selected() : nullptr);
    TFSTreeListItem* baseRow = row;
    engine::TMediaTask* base = task;
    if (auto* clip = dynamic_cast<engine::TMediaClipTask*>(task); clip && clip->Parent) {
        base = clip->Parent;
        baseRow = row ? row->Parent() : nullptr;
    } else if (task->Kind() == engine::tkMerge && row && row->Parent()) {
        baseRow = row->Parent();
        task = base = RowTask(baseRow);
        if (!task) return;
    }
    // The base task's clips in the order their rows stand in the list.
    TStringList names;
    if (baseRow)
        for (int i = 0; i < baseRow->Items()->ChildCount(); ++i)
            if (engine::TMediaTask* t = RowTask(baseRow->Items()->Items(i)); t && t->Kind() == engine::tkClip)
                names.Add(t->Name);
    const TClipMerge merge = cbMergerAll && cbMergerAll->Checked() ? TClipMerge::Yes : TClipMerge::No;
    std::unique_ptr<TVideoClipForm> editor(new TVideoClipForm(this, merge, &names, task, base));
    editor->InitInheritedComponent();
    editor->AfterConstruction();
    if (editor->ShowModal() == mrOk && lvFileList) RefreshTaskRow(lvFileList->Selected(), nullptr);
}
