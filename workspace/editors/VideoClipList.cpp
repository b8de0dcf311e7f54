// The clip editor's rows: one per clip of the working copy of the base task, each with its
// start, end and length. Selecting a row edits its range; its start and end cells are typed in
// place; rows are added, moved and removed with the list's tools.
#include <algorithm>

#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSMaskEdit.h"
#include "controls/FSSkinButton.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "rtl/MathUtils.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "workspace/editors/EditorPreview.h"
#include "workspace/editors/VideoClipForm.h"
#include "workspace/services/PrjUtils.h"

using engine::TMediaTask;

namespace {
// The list's columns: the cells typed in place are 1 and 2; 4 holds the row's remove button.
enum TClipColumn : int { ccTitle = 0, ccStart = 1, ccEnd = 2, ccLength = 3, ccButton = 4 };
struct TClipColumnDef {
    const char* Name;
    const char* Caption;
    int Width;
};
constexpr TClipColumnDef ClipColumns[] = {{"Title", "Title", 200},
                                          {"StartTime", "Start Time", 110},
                                          {"EndTime", "End Time", 110},
                                          {"Length", "Length", 110},
                                          {"", "", 24}};

std::string ClipTimeText(double Seconds) {
    return SecondsToTimeStr(Seconds > 0 ? static_cast<uint32_t>(Round(Seconds)) : 0);
}

engine::TMediaBaseTask* AsBase(TMediaTask* Task) {
    return dynamic_cast<engine::TMediaBaseTask*>(Task);
}

std::string Cell(TFSListItem* Row, int Column) {
    return Row && Column - 1 < Row->SubItems()->Count() ? Row->SubItems()->Get(Column - 1) : std::string();
}
} // namespace

TMediaTask* TVideoClipForm::RowClip(TFSListItem* Row) {
    return Row ? reinterpret_cast<TMediaTask*>(Row->Data()) : nullptr;
}

void TVideoClipForm::SetUpClipList() {
    if (!lvClipList) return;
    // The rows' selection lives in the window.
    lvClipList->HandleNeeded();
    // Columns are not read from the form.
    lvClipList->Columns()->Clear();
    for (const TClipColumnDef& c : ClipColumns) {
        TFSListColumn* col = lvClipList->Columns()->Add();
        col->SetCaption(c.Caption);
        col->SetWidth(c.Width);
    }
    lvClipList->SetViewStyle(vsReport);
    lvClipList->SetRowSelect(true);
    lvClipList->SetHeadSkinName("TaskListView");
    lvClipList->SetButtonColumnIdx(ccButton);
    lvClipList->SetFavoriteSkin("RemoveImage");
}

void TVideoClipForm::FillClipRow(TFSListItem* Row, TMediaTask* Clip) {
    engine::TMediaTaskMediaSource* src = Clip ? Clip->GetSource() : nullptr;
    const double start = src ? src->StartTime : 0, end = src ? src->GetEndTime() : 0;
    Row->SetCaption(Clip ? Clip->Name : std::string());
    TSubItems* cells = Row->SubItems();
    cells->BeginUpdate();
    cells->Clear();
    for (const std::string& s :
         {ClipTimeText(start), ClipTimeText(end), ClipTimeText(end - start), std::string()})
        cells->Add(s);
    cells->EndUpdate();
    Row->SetData(reinterpret_cast<intptr_t>(Clip));
    Row->SetImageIndex(src && src->HasVideo ? 0 : 1);
}

void TVideoClipForm::SelectOnly(TFSListItem* Row) {
    if (!lvClipList) return;
    lvClipList->ClearSelection();
    if (!Row) return;
    Row->SetSelected(true);
    Row->SetFocused(true);
}

void TVideoClipForm::LoadClipList() {
    if (!lvClipList) return;
    engine::TMediaBaseTask* base = AsBase(FWorking.get());
    TFSRadioListItems* rows = lvClipList->Items();
    if (base && base->Clips()->GetCount() > 0) {
        for (TMediaTask* clip : *base->Clips())
            FillClipRow(rows->Add(), clip);
    } else {
        // The task as it stands is the one clip: it starts where the task's range starts.
        engine::TMediaTaskMediaSource* src = FWorking ? FWorking->GetSource() : nullptr;
        NewClip(src ? src->StartTime : 0);
        if (!lvClipList->Selected() && rows->Count() > 0) SelectOnly(rows->Items(0));
    }
    lvClipList->SetItemIndex(rows->Count() < FInitialRow ? 0 : FInitialRow);
    // The rows in the order of the main list's clip rows.
    if (FClipNames)
        for (int n = 0; n < FClipNames->Count() && n < rows->Count(); ++n) {
            const std::string name = Trim(FClipNames->Get(n));
            for (int i = n; i < rows->Count(); ++i)
                if (Trim(rows->Items(i)->Caption()) == name) {
                    if (i != n) rows->Move(i, n);
                    break;
                }
        }
    // The row of the task handed over.
    if (FTask && FTask->Kind() == engine::tkClip) {
        for (int i = 0; i < rows->Count(); ++i)
            if (Trim(rows->Items(i)->Caption()) == Trim(FTask->Name)) FInitialRow = i;
    } else if (rows->Count() > 0) {
        FInitialRow = 0;
    }
    if (FInitialRow >= 0 && FInitialRow < rows->Count()) SelectOnly(rows->Items(FInitialRow));
}

int TVideoClipForm::NextSegmentNumber() {
    if (!lvClipList) return 1;
    int most = 0;
    for (TFSListItem* row : *lvClipList->Items()) {
        const std::string& caption = row->Caption();
        const size_t at = caption.find('_');
        most = std::max(most, at == std::string::npos ? 0 : StrToIntDef(caption.substr(at + 1), 0));
    }
    return most + 1;
}

void TVideoClipForm::NewClip(double Start) {
    engine::TMediaBaseTask* base = AsBase(FWorking.get());
    if (!lvClipList || !base) return;
    const std::string name =
        GetLangStringDef("INF_ClipSegment", "Segment") + "_" + IntToStr(NextSegmentNumber());
    TMediaTask* clip = base->AddClip();
    clip->Name = name;
    engine::TMediaTaskMediaSource* src = base->GetSource();
    FCutStart = Start;
    FCutEnd = src ? src->GetEndTime() : 0;
    SetMarker(cpCutStart, FCutStart);
    SetMarker(cpCutEnd, FCutEnd);
    if (engine::TMediaTaskMediaSource* own = clip->GetSource()) {
        own->StartTime = FCutStart;
        own->EndTime = FCutEnd;
    }
    TFSListItem* row = lvClipList->Items()->Add();
    FillClipRow(row, clip);
    SelectOnly(row);
    UpdateSegmentCount();
    UpdateTotalTime();
}

void TVideoClipForm::UpdateSegmentCount() {
    if (lblTotalSegment && lvClipList)
        lblTotalSegment->SetCaption(SafeFormat(GetLangStringDef("INF_TotalSegment", "Total segments: %d"),
                                               {lvClipList->Items()->Count()}));
}

void TVideoClipForm::UpdateTotalTime() {
    double total = 0;
    if (lvClipList)
        for (TFSListItem* row : *lvClipList->Items())
            if (TMediaTask* clip = RowClip(row); clip && clip->GetSource())
                total += clip->GetSource()->GetEndTime() - clip->GetSource()->StartTime;
    if (lblTotalTimer)
        lblTotalTimer->SetCaption(
            SafeFormat(GetLangStringDef("INF_TotalTimer", "Total time: %s"), {ClipTimeText(total)}));
}

void TVideoClipForm::UpdateMoveButtons() {
    if (!lvClipList) return;
    const int index = lvClipList->ItemIndex(), count = lvClipList->Items()->Count();
    if (btnMoveUp) btnMoveUp->SetEnabled(index >= 1 && count >= 2);
    if (btnMoveDown) btnMoveDown->SetEnabled(index >= 0 && index < count - 1);
}

void TVideoClipForm::MoveClip(int Delta) {
    if (!lvClipList) return;
    const int index = lvClipList->ItemIndex(), to = index + Delta;
    if (index < 0 || to < 0 || to >= lvClipList->Items()->Count()) return;
    lvClipList->Items()->Move(index, to);
    lvClipList->RowsReordered();
    SelectOnly(lvClipList->Items()->Items(to));
}

void TVideoClipForm::SetMarkersFromRange() {
    if (!vtbPlayer) return;
    FSettingRange = true;
    ScopeGuard done([&] { FSettingRange = false; });
    vtbPlayer->SetCutStartPos(0);
    vtbPlayer->SetCutEndPos(vtbPlayer->Max());
    const double scale = FDuration > 0 ? vtbPlayer->Max() / FDuration : 0;
    vtbPlayer->SetCutStartPos(static_cast<int>(Round(scale * FCutStart)));
    vtbPlayer->SetCutEndPos(static_cast<int>(Round(scale * FCutEnd)));
}

void TVideoClipForm::LoadRangeFromRow(TFSListItem* Row) {
    if (!Row) return;
    // A cell that still shows its clip's time gives the clip's own (not rounded) time.
    engine::TMediaTaskMediaSource* src = RowClip(Row) ? RowClip(Row)->GetSource() : nullptr;
    auto timeOf = [&](int Column, double Own) {
        const std::string text = SpacesToZeros(Cell(Row, Column));
        return src && text == ClipTimeText(Own) ? Own : static_cast<double>(TimeStrToSeconds(text));
    };
    FCutStart = timeOf(ccStart, src ? src->StartTime : 0);
    FCutEnd = timeOf(ccEnd, src ? src->GetEndTime() : 0);
    SetMarkersFromRange();
    if (meCutStart) meCutStart->SetEditText(ClipTimeText(FCutStart));
    if (meCutEnd) meCutEnd->SetEditText(ClipTimeText(FCutEnd));
}

void TVideoClipForm::UpdateClipRow(double End, double Start) {
    if (lvClipList && FEditedRow >= 0 && FEditedRow < lvClipList->Items()->Count()) {
        if (TMediaTask* clip = RowClip(lvClipList->Items()->Items(FEditedRow)); clip && clip->GetSource()) {
            clip->GetSource()->StartTime = Start;
            clip->GetSource()->EndTime = End;
        }
        FModified = true;
    }
    UpdateTotalTime();
}

void TVideoClipForm::UpdateClipCells() {
    TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr;
    if (!row) return;
    while (row->SubItems()->Count() < ccButton)
        row->SubItems()->Add("");
    row->SubItems()->Put(ccStart - 1, ClipTimeText(FCutStart));
    row->SubItems()->Put(ccEnd - 1, ClipTimeText(FCutEnd));
    row->SubItems()->Put(ccLength - 1, ClipTimeText(FCutEnd - FCutStart));
    if (FEditing && meDisplayClipTime && lvClipList->IsEditing())
        meDisplayClipTime->SetEditText(ClipTimeText(FEditColumn == ccEnd ? FCutEnd : FCutStart));
}

void TVideoClipForm::EditStartCell(TFSListItem* Row) {
    if (!lvClipList || !Row || !lvClipList->HandleAllocated()) return;
    Row->MakeVisible(false);
    FEditColumn = ccStart;
    FEditedRow = Row->GetIndex();
    lvClipList->EditSubItem(Row, ccStart, Cell(Row, ccStart));
    FEditing = true;
}

void TVideoClipForm::HideClipEditor() {
    if (lvClipList && lvClipList->EditedIndex() >= 0) lvClipList->EndSubItemEdit(false);
    if (meDisplayClipTime) meDisplayClipTime->SetVisible(false);
}

// ---- the list's handlers -----------------------------------------------------------------------

void TVideoClipForm::lvClipListClick(TObject*) {
    if (TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr)
        LoadRangeFromRow(row);
    else
        HideClipEditor();
}

void TVideoClipForm::lvClipListDblClick(TObject*) {
    FSectionPlay = false;
    HideClipEditor();
    TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr;
    if (!row) return;
    LoadRangeFromRow(row);
    if (!FPlayer || SourceDuration() <= 0) return;
    FPlayer->Seek(FCutStart, -1);
    DelayWithMessages(500);
    workspace::ResumeIfWanted(FPlayer.get(), true);
}

void TVideoClipForm::lvClipListDeletion(TObject*, TFSListItem* Item) {
    if (TMediaTask* clip = RowClip(Item)) {
        Item->SetData(0);
        clip->Delete();
    }
    // The row still counts here.
    if (cbxMerger && lvClipList && lvClipList->Items()->Count() < 3) cbxMerger->SetChecked(false);
}

void TVideoClipForm::lvClipListEditing(TObject*, TFSListItem*, bool& AllowEdit) {
    AllowEdit = FEditColumn == ccStart || FEditColumn == ccEnd;
}

HWND TVideoClipForm::lvClipListGetEditControl(TFSCustomListView*) {
    if (!meDisplayClipTime || !lvClipList) return nullptr;
    meDisplayClipTime->SetParent(lvClipList);
    // Shown as a control of the form, so that the window's activation gives the focus back to it.
    meDisplayClipTime->SetVisible(true);
    return meDisplayClipTime->Handle();
}

void TVideoClipForm::lvClipListMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || !lvClipList) return;
    TFSListItem* row = lvClipList->GetItemAt(X, Y);
    if (!row || !row->Checked()) return;
    FEditedRow = row->GetIndex();
    const TRect end = lvClipList->SubItemRect(FEditedRow, ccEnd, LVIR_BOUNDS);
    FEditColumn = X >= end.Left && X < end.Right ? ccEnd : ccStart;
    lvClipList->EditSubItem(row, FEditColumn, Cell(row, FEditColumn));
    FEditing = true;
}

void TVideoClipForm::lvClipListSelectItem(TObject*, TFSListItem* Item, bool Selected) {
    if (Item && Selected) FEditedRow = Item->GetIndex();
    UpdateMoveButtons();
}

void TVideoClipForm::lvClipListListButtonClick(TFSRadioListView*, TFSRadioListItem* Item,
                                               const TFSRadioListButton& AButton) {
    if (!Item || AButton.Kind != 0 || !lvClipList) return;
    FModified = true;
    const int index = Item->GetIndex();
    {
        TemporaryChange deleting(FDeleting, true);
        HideClipEditor();
        Item->Delete();
    }
    AfterRowRemoved(index, TEditStart::Yes);
}

void TVideoClipForm::btnRemoveClipClick(TObject*) {
    if (!lvClipList || lvClipList->SelCount() == 0) return;
    FModified = true;
    const int index = lvClipList->ItemIndex();
    {
        TemporaryChange deleting(FDeleting, true);
        HideClipEditor();
        lvClipList->DeleteSelected();
    }
    AfterRowRemoved(index, TEditStart::No);
}

// The row now at the removed one's place (or the last) becomes the clip shown; the totals follow.
void TVideoClipForm::AfterRowRemoved(int Index, TEditStart EditStart) {
    TFSRadioListItems* rows = lvClipList->Items();
    if (rows->Count() > 0) {
        TFSListItem* row = rows->Items(std::clamp(Index, 0, rows->Count() - 1));
        SelectOnly(row);
        if (EditStart == TEditStart::Yes) EditStartCell(row);
        LoadRangeFromRow(row);
    } else {
        FEditedRow = -1;
    }
    UpdateSegmentCount();
    UpdateTotalTime();
    UpdateMoveButtons();
}

// ---- the cells typed in place ------------------------------------------------------------------

void TVideoClipForm::meDisplayClipTimeEnter(TObject*) {
    if (!meDisplayClipTime) return;
    FEntryText = SpacesToZeros(meDisplayClipTime->Text());
    FPreviousText = FEntryText;
    FEntryNoted = true;
}

void TVideoClipForm::meDisplayClipTimeKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    ApplyTypedCell();
}

void TVideoClipForm::meDisplayClipTimeExit(TObject*) {
    ApplyTypedCell();
}

void TVideoClipForm::ApplyTypedCell() {
    if (!meDisplayClipTime || !lvClipList || FDeleting || FApplyingCell) return;
    if (FEditedRow < 0 || FEditedRow >= lvClipList->Items()->Count()) return;
    TemporaryChange applying(FApplyingCell, true);
    FTypedText = SpacesToZeros(meDisplayClipTime->Text());
    if (FEntryNoted && FTypedText != FEntryText) {
        TFSListItem* row = lvClipList->Items()->Items(FEditedRow);
        while (row->SubItems()->Count() < ccButton)
            row->SubItems()->Add("");
        row->SubItems()->Put(FEditColumn - 1, FTypedText);
        FRangeFromSlider = false;
        if (FEditColumn == ccEnd)
            ApplyTypedEnd(FTypedText);
        else
            ApplyTypedStart(FTypedText);
        if (Round(SourceDuration()) >= TimeStrToSeconds(FTypedText)) FModified = true;
        // Applied once: a second leave of the same text changes nothing.
        FEntryText = FTypedText;
    }
    UpdateTotalTime();
    HideClipEditor();
}

void TVideoClipForm::ApplyTypedStart(const std::string& Text) {
    double t = TimeStrToSeconds(SpacesToZeros(Text));
    if (t >= SourceDuration()) {
        if (meDisplayClipTime) meDisplayClipTime->SetEditText(FPreviousText);
        t = TimeStrToSeconds(FPreviousText);
        Refuse("INF_Starttime_Big", "The start time must lie before the end time and inside the video.", 7);
    }
    SetCutRange(t < SourceDuration() ? cwStart : cwNone, FCutEnd, t);
    SetMarker(cpCutStart, FCutStart);
    ResumePreview();
}

void TVideoClipForm::ApplyTypedEnd(const std::string& Text) {
    double t = TimeStrToSeconds(SpacesToZeros(Text));
    TCutWhich which = cwEnd;
    if (t > Round(SourceDuration())) {
        t = SourceDuration();
        which = cwNone;
    }
    if (t <= FCutStart) {
        t = FCutStart + 1;
        which = cwNone;
    }
    if (which == cwNone)
        Refuse("INF_Endtime_Big", "The end time must lie after the start time and inside the video.", 7);
    SetCutRange(which, t, FCutStart);
    SetMarker(cpCutEnd, FCutEnd);
    ResumePreview();
}

// ---- the list's tools --------------------------------------------------------------------------

void TVideoClipForm::cbxMergerClick(TObject*) {
    if (!cbxMerger || !cbxMerger->Checked()) return;
    if (!lvClipList || lvClipList->Items()->Count() < 2) {
        Refuse("INF_NoClipTaskInfo", "There is no clip in this task.", 7);
        cbxMerger->SetChecked(false);
    }
}

void TVideoClipForm::btnNewClipClick(TObject*) {
    FModified = true;
    NewClip(0);
    if (TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr) EditStartCell(row);
    UpdateMoveButtons();
}

void TVideoClipForm::btnMoveUpClick(TObject*) {
    MoveClip(-1);
    if (TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr) row->MakeVisible(false);
    UpdateMoveButtons();
}

void TVideoClipForm::btnMoveDownClick(TObject*) {
    MoveClip(1);
    if (TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr) row->MakeVisible(false);
    UpdateMoveButtons();
}
