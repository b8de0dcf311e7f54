// The main window's openers of the two editors.
#include <memory>

#include "controls/FSListView.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaTaskPro.h"
#include "rtl/ScopeGuard.h"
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
    engine::TMediaTask* base = task;
    if (auto* clip = dynamic_cast<engine::TMediaClipTask*>(task); clip && clip->Parent) base = clip->Parent;
    std::unique_ptr<TVideoClipForm> editor(new TVideoClipForm(this, task, base));
    editor->InitInheritedComponent();
    editor->AfterConstruction();
    if (editor->ShowModal() == mrOk && lvFileList) RefreshTaskRow(lvFileList->Selected(), nullptr);
}
