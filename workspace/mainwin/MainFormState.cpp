// Which of the main window's buttons, menu items and output controls are enabled, from the task
// list's selection and the preview's state.
#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSSkinButton.h"
#include "controls/FSTrackBar.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaTaskParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "workspace/mainwin/MainForm.h"

namespace {
using engine::TMediaTask;

TFSTreeListItem* AsTreeRow(TFSListItem* Row) {
    return dynamic_cast<TFSTreeListItem*>(Row);
}

TFSTreeListItem* ParentRow(TFSListItem* Row) {
    TFSTreeListItem* r = AsTreeRow(Row);
    return r ? r->Parent() : nullptr;
}

bool IsKind(TMediaTask* Task, engine::TMediaTaskKind Kind) {
    return Task && Task->Kind() == Kind;
}

engine::TMediaTaskMediaSource* SourceOf(TMediaTask* Task) {
    return Task ? Task->GetSource() : nullptr;
}

bool SourceHasVideo(TMediaTask* Task) {
    engine::TMediaTaskMediaSource* s = SourceOf(Task);
    return s && s->HasVideo;
}

bool IsStreamCopy(TMediaTask* Task) {
    engine::TMediaTaskEncodeParams* p = Task ? Task->GetEncodeParams() : nullptr;
    return p && p->IsStreamCopy();
}

void Enable(TControl* Control, bool Value) {
    if (Control) Control->SetEnabled(Value);
}

void Enable(TMenuItem* Item, bool Value) {
    if (Item) Item->SetEnabled(Value);
}

bool IsOn(TControl* Control) {
    return Control && Control->Enabled();
}

bool IsOn(TMenuItem* Item) {
    return Item && Item->Enabled();
}

// A row that belongs to a merge: its parent row's task is a merge task and it is no clip row.
bool IsMergeMemberRow(TFSListItem* Row) {
    return Row && !IsKind(TMainForm::RowTask(Row), engine::tkClip) &&
           IsKind(TMainForm::RowTask(ParentRow(Row)), engine::tkMerge);
}

// Fills a chooser with names and selects one (-1: none).
void FillChooser(TFSComboBox* Box, const TStrings& Names, int Selected) {
    if (!Box) return;
    Box->Items()->Assign(const_cast<TStrings*>(&Names));
    Box->SetItemIndex(Selected < Box->Items()->Count() ? Selected : -1);
}
} // namespace

// ---- Predicates -----------------------------------------------------------------------------------

bool TMainForm::IsPlaying() {
    return PlayerState() == engine::psPlaying;
}

bool TMainForm::IsPaused() {
    return PlayerState() == engine::psPaused;
}

bool TMainForm::HasSelection() {
    return lvFileList && lvFileList->ItemIndex() != -1;
}

int TMainForm::SelectedCount() {
    return lvFileList ? lvFileList->SelCount() : 0;
}

bool TMainForm::IsMergeMemberSelected() {
    return HasSelection() && IsMergeMemberRow(lvFileList->Selected());
}

bool TMainForm::CanEditTask() {
    TMediaTask* t = GetSelectedTask();
    return HasSelection() && SourceHasVideo(t) && !IsKind(t, engine::tkMultiProfile) &&
           !IsMergeMemberSelected();
}

bool TMainForm::CanProfileTask() {
    TMediaTask* t = GetSelectedTask();
    return HasSelection() && t && !IsKind(t, engine::tkMultiProfile) && !IsMergeMemberSelected();
}

bool TMainForm::IsMergeSelected() {
    return HasSelection() && IsKind(GetSelectedTask(), engine::tkMerge);
}

bool TMainForm::IsClipSelected() {
    return HasSelection() && IsKind(GetSelectedTask(), engine::tkClip);
}

bool TMainForm::IsChapterSelected() {
    if (!HasSelection()) return false;
    TMediaTask* parent = RowTask(ParentRow(lvFileList->Selected()));
    engine::TMediaTaskMediaSource* s = SourceOf(parent);
    return IsKind(parent, engine::tkBase) && s && s->Kind == engine::skDVD;
}

bool TMainForm::HasChildTasks() {
    TMediaTask* t = GetSelectedTask();
    if (!HasSelection() || !t) return false;
    engine::TMediaTaskList* children = t->GetChildList();
    return children && children->GetCount() > 0;
}

bool TMainForm::CanMerge() {
    if (!lvFileList) return false;
    int mergeable = 0;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetCount(); ++i) {
        TFSListItem* row = rows->GetItem(i);
        if (!row || !row->Selected()) continue;
        TMediaTask* t = RowTask(row);
        if (!t || IsKind(t, engine::tkMultiProfile) || IsMergeMemberRow(row) || !row->HasCheckBox())
            return false;
        ++mergeable;
    }
    return mergeable >= 2;
}

int TMainForm::CountCheckedRows() {
    if (!lvFileList) return 0;
    int n = 0;
    TFSTreeListItems* rows = lvFileList->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListItem* row = rows->GetTotalItem(i);
        if (row && row->HasCheckBox() && row->Checked()) ++n;
    }
    return n;
}

bool TMainForm::CanPlayPrevious() {
    if (!lvFileList) return false;
    const int index = lvFileList->ItemIndex();
    if (index < 1 || !GetSelectedTask() || lvFileList->Items()->GetCount() < 2) return false;
    return index != 1 || !ParentRow(lvFileList->Selected());
}

bool TMainForm::CanMoveRow(TMoveDirection Direction) {
    if (!lvFileList) return false;
    TFSTreeListItem* row = AsTreeRow(lvFileList->Selected());
    if (!row || row->Parent()) return false;
    if (Direction == TMoveDirection::Up) return lvFileList->ItemIndex() >= 1;
    TFSTreeListItems* top = lvFileList->Items();
    for (int i = 0; i < top->ChildCount(); ++i)
        if (top->Items(i) == row) return i + 1 < top->ChildCount();
    return false;
}

// The last row, in list order, that shows the selected task.
static TFSListItem* TaskRowOfSelection(TFSTreeListView* List, TMediaTask* Task) {
    if (!List || !Task) return nullptr;
    TFSListItem* found = nullptr;
    TFSTreeListItems* rows = List->Items();
    for (int i = 0; i < rows->GetTotalCount(); ++i) {
        TFSTreeListItem* row = rows->GetTotalItem(i);
        if (TMainForm::RowTask(row) == Task) found = row;
    }
    return found;
}

// ---- Controls ---------------------------------------------------------------------------------------

void TMainForm::UpdateControlsState(TStateRefresh Refresh) {
    if (!lvFileList) return;
    const int rows = lvFileList->Items()->GetCount();
    const bool previewing = IsPlaying() || IsPaused();
    const bool selection = HasSelection();
    const int selected = SelectedCount();
    TMediaTask* task = GetSelectedTask();
    engine::TMediaTaskMediaSource* source = SourceOf(task);

    Enable(btnPlay, previewing ? rows > 0 : selection && task);
    Enable(btnStop, rows > 0 && previewing);
    Enable(btnCtlStop, rows > 0 && previewing);
    const bool next = selection && task && rows >= 2 && lvFileList->ItemIndex() < rows - 1;
    Enable(btnPlayNext, next);
    Enable(btnNext, next);
    Enable(btnSnapshot, rows > 0 && previewing && SourceHasVideo(PreviewTask()));
    const bool rename = selected == 1 && task && !IsMergeMemberSelected();
    Enable(miReName, rename);
    Enable(mniRename, rename);
    const bool property = task && RowHasCheckBox(lvFileList->Selected()) && selected == 1;
    Enable(miFileProperty, property);
    Enable(mniFileProperty, property);
    Enable(vtbPlayer, previewing && !(source && (source->HasStreamFlag1() || source->HasStreamFlag2())));
    if (task) {
        Enable(cbSubTitle, source && source->Kind == engine::skDVD && selected == 1);
        Enable(cbAudioTrack, selected == 1 && !IsMergeMemberSelected());
    }
    if (rows == 0 && CheckAllTaskBox) CheckAllTaskBox->SetChecked(true);
    SyncCheckAllBox();
    UpdateMenusState();

    if (Refresh == TStateRefresh::Full && task) {
        if (IsOn(cbProfile)) SelectTaskFormat(task);
        if (source && source->Kind == engine::skDVD) {
            TStringList names;
            names.Assign(&source->Subtitles);
            if (names.Count() > 0)
                names.Put(names.Count() - 1, GetLangStringDef("INF_SubTitle", "No Subtitle"));
            const int subtitle = source->GetSubtitleIndex();
            FillChooser(cbSubTitle, names, subtitle >= 0 ? subtitle : names.Count() - 1);
            FillChooser(cbAudioTrack, source->AudioTracks, source->GetAudioTrackIndex());
        } else if (source) {
            FillChooser(cbAudioTrack, source->AudioTracks, source->GetAudioTrackIndex());
            if (cbAudioTrack && cbAudioTrack->Items()->Count() > 0 && cbAudioTrack->ItemIndex() < 0) {
                cbAudioTrack->SetItemIndex(0);
                source->SelectAudioTrack(0);
            }
            if (cbSubTitle) cbSubTitle->SetItemIndex(-1);
            Enable(cbSubTitle, false);
        }
    } else if (Refresh == TStateRefresh::Full) {
        for (TFSComboBox* box : {cbSubTitle, cbAudioTrack}) {
            if (!box) continue;
            box->Clear();
            box->SetEnabled(false);
        }
    }
    RefreshPlayCaption();
}

// ---- Menus -------------------------------------------------------------------------------------

void TMainForm::UpdateMenusState() {
    if (!lvFileList) return;
    const int rows = lvFileList->Items()->GetCount();
    const bool one = SelectedCount() == 1;
    const bool selection = HasSelection();
    const bool mergeMember = IsMergeMemberSelected();
    const bool chapter = IsChapterSelected();
    const bool clip = IsClipSelected();
    const bool merge = IsMergeSelected();
    const bool childTasks = HasChildTasks();
    TMediaTask* task = GetSelectedTask();
    engine::TMediaTaskMediaSource* source = SourceOf(task);
    TFSListItem* selectedRow = lvFileList->Selected();

    Enable(miFormatAppleToAll, one && (chapter || CanProfileTask()));
    Enable(mniRemove, selection && rows > 0);
    Enable(miRemove, selection && rows > 0);
    Enable(mniClear, rows > 0);
    Enable(btnEditTask, one && CanEditTask() && !merge && !chapter && !clip);
    Enable(btnClipTask, one && CanProfileTask() && !merge && !chapter && source &&
                            source->GetDuration() > 0 && !source->HasStreamFlag2());
    Enable(btnMultiProfileTask, one && CanProfileTask() && !clip);
    Enable(btnMergeTask, CanMerge());
    const auto follow = [](TMenuItem* Item, bool Value) { Enable(Item, Value); };
    follow(miEffectTask, IsOn(btnEditTask));
    follow(mniEffectTask, IsOn(btnEditTask));
    follow(miClipTask, IsOn(btnClipTask));
    follow(mniClipTask, IsOn(btnClipTask));
    follow(miMultiProfileTask, IsOn(btnMultiProfileTask));
    follow(mniMultiProfileTask, IsOn(btnMultiProfileTask));
    follow(miMergeTask, IsOn(btnMergeTask));
    follow(mniMergeTask, IsOn(btnMergeTask));
    follow(miReName, IsOn(mniRename));
    follow(miRemove, IsOn(mniRemove));
    follow(miClearAll, IsOn(mniClear));

    Enable(btnSettings, task && !mergeMember);
    bool profile = task && !mergeMember && !childTasks;
    if (clip) profile = RowHasCheckBox(selectedRow);
    if (!selectedRow) profile = true;
    Enable(cbProfile, profile);
    if (SelectedCount() > 1) {
        TFSTreeListItems* visible = lvFileList->Items();
        for (int i = 0; i < visible->GetCount(); ++i) {
            TFSListItem* row = visible->GetItem(i);
            if (row && row->Selected() && !row->HasCheckBox()) {
                Enable(cbProfile, false);
                Enable(btnSettings, false);
                break;
            }
        }
    }
    const bool pickable = IsOn(cbProfile) && !mergeMember;
    Enable(cbSubTitle, IsOn(cbSubTitle) && pickable);
    Enable(cbAudioTrack, one && pickable);
    Enable(btnClipTask, IsOn(btnClipTask) && one && pickable);
    Enable(btnSettings, IsOn(btnSettings) && one && pickable);
    TFSListItem* taskRow = TaskRowOfSelection(lvFileList, task);
    if (childTasks)
        Enable(btnClipTask, one);
    else if (IsMultiProfileRow(taskRow))
        Enable(btnClipTask, false);
    if (IsMergeRow(taskRow)) {
        Enable(btnClipTask, false);
        Enable(cbSubTitle, false);
        Enable(cbAudioTrack, false);
    }
    follow(miClipTask, IsOn(btnClipTask));
    follow(mniClipTask, IsOn(btnClipTask));
    const bool applyToAll = IsOn(cbProfile) && one;
    Enable(mniFormatApplyToAll, applyToAll);
    Enable(miFormatAppleToAll, applyToAll);
    Enable(miDeinterlacing, PreviewTask() && (IsPlaying() || IsPaused()));
    if (IsStreamCopy(task))
        for (TMenuItem* m : {miClipTask, mniClipTask, mniEffectTask, miEffectTask})
            Enable(m, false);
    if (IsStreamCopy(task)) {
        Enable(btnEditTask, false);
        Enable(btnClipTask, false);
    }
    if (cbMergerAll) {
        const bool merging = CountCheckedRows() > 1;
        cbMergerAll->SetEnabled(merging);
        if (!merging) cbMergerAll->SetChecked(false);
    }
    if (chapter) {
        Enable(btnClipTask, false);
        Enable(mniClipTask, false);
        Enable(miClipTask, false);
    }
}

void TMainForm::UpdateMoveItems() {
    if (!lvFileList) return;
    bool up, down;
    TFSTreeListItem* row = AsTreeRow(lvFileList->Selected());
    if (row && row->Parent()) {
        TFSTreeListItems* siblings = row->Parent()->Items();
        int at = -1;
        for (int i = 0; i < siblings->ChildCount(); ++i)
            if (siblings->Items(i) == row) at = i;
        up = at > 0;
        down = at >= 0 && at + 1 < siblings->ChildCount();
    } else {
        up = CanMoveRow(TMoveDirection::Up);
        down = CanMoveRow(TMoveDirection::Down);
    }
    const bool one = SelectedCount() == 1;
    Enable(mniMoveUp, up && one);
    Enable(mniMoveDown, down && one);
    Enable(miMoveUp, IsOn(mniMoveUp));
    Enable(miMoveDown, IsOn(mniMoveDown));
}

void TMainForm::RebuildAudioTrackMenu() {
    if (!miAudioTrack || !lvFileList) return;
    miAudioTrack->Clear();
    const bool one = SelectedCount() == 1;
    miAudioTrack->SetEnabled(one);
    TMediaTask* task = GetSelectedTask();
    engine::TMediaTaskMediaSource* source = SourceOf(task);
    if (!one || !source) return;
    const int current = source->GetAudioTrackIndex();
    for (int i = 0; i < source->AudioTracks.Count(); ++i) {
        auto* item = new TMenuItem(miAudioTrack);
        std::string caption = source->AudioTracks.Get(i);
        // A track without a name is named by its place.
        if (caption.empty())
            caption = SafeFormat(GetLangStringDef("INF_AudioTrackNumber", "Track %d"), {i + 1});
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->SetTag(i);
        item->SetChecked(i == current);
        item->OnClick = MakeEvent<&TMainForm::MenuAudioSelect>(this);
        miAudioTrack->Add(item);
    }
}
