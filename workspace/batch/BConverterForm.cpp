#include "workspace/batch/BConverterForm.h"

#include <cmath>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComCtrls.h"
#include "controls/FSLabel.h"
#include "controls/FSListView.h"
#include "controls/QZMsgBox.h"
#include "controls/SkinImageList.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/Log.h"
#include "foundation/WideFileUtils.h"
#include "rtl/DateUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "shell/DeviceNotices.h"
#include "vcl/Application.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/batch/ConvertQuery.h"
#include "workspace/batch/ConvertStart.h"
#include "workspace/batch/ShutDown.h"
#include "workspace/services/PrjUtils.h"

using engine::TMediaTask;

namespace {
// The light palette's list: white rows striped with the window's tint, separator lines.
constexpr TColor ListColor = static_cast<TColor>(0x00FFFFFF);
constexpr TColor StripeColor = static_cast<TColor>(0x00FAF8F7);
constexpr TColor LineColor = static_cast<TColor>(0x00DDD5D0);

struct TColumnDef {
    const char* Caption;
    int Width;
    TAlignment Alignment;
};
constexpr TColumnDef Columns[] = {
    {"Source", 170, taLeftJustify},
    {"Output Length", 110, taCenter},
    {"State", 210, taLeftJustify},
};
constexpr int StateSubItem = 1;            // sub-item of the "State" column
constexpr uint32_t ProgressInterval = 100; // ms between two showings of progress
constexpr UINT_PTR ShowPendingTimer = 1;

std::string Text(const char* Id, const char* Default) {
    return GetLangStringDef(Id, Default);
}

// The row is narrow: the source's folder is left out of the reason (the log keeps it whole).
std::string ShortReason(std::string Why, TMediaTask* Task) {
    engine::TMediaTaskMediaSource* src = Task ? Task->GetSource() : nullptr;
    if (!src || src->FileName.empty()) return Why;
    const std::string name = WideExtractFileName(src->FileName);
    for (size_t at = Why.find(src->FileName); at != std::string::npos;
         at = Why.find(src->FileName, at + name.size()))
        Why.replace(at, src->FileName.size(), name);
    return Why;
}

// The State column's text of a row, which may not have its sub-items yet.
void PutStateText(TFSListItem* Row, const std::string& Text) {
    while (Row->SubItems()->Count() <= StateSubItem)
        Row->SubItems()->Add("");
    Row->SubItems()->Put(StateSubItem, Text);
}

uint32_t WholeSeconds(double Seconds) {
    return Seconds > 0 && std::isfinite(Seconds) ? static_cast<uint32_t>(Round(Seconds)) : 0;
}
} // namespace

VC_PUBLISH(TBConverterForm) {
    using T = TBConverterForm;
    P.Field("lbTaskList", &T::lbTaskList);
    P.Field("lvEncodeList", &T::lvEncodeList);
    P.Field("btnPause", &T::btnPause);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("cbOpenTarget", &T::cbOpenTarget);
    P.Field("cbShutdown", &T::cbShutdown);
    P.Field("ilConvView", &T::ilConvView);
    P.Field("lblElapsed", &T::lblElapsed);
    P.Field("lblConvertedLen", &T::lblConvertedLen);
    P.Field("lblComp_All", &T::lblComp_All);
    P.Method<&T::SkinFormCreate>("SkinFormCreate");
    P.Method<&T::SkinFormActivate>("SkinFormActivate");
    P.Method<&T::SkinFormCloseQuery>("SkinFormCloseQuery");
    P.Method<&T::SkinFormClose>("SkinFormClose");
    P.Method<&T::btnPauseClick>("btnPauseClick");
    P.Method<&T::btnCancelClick>("btnCancelClick");
}

TBConverterForm::TBConverterForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr, int ParallelLimit,
                                 TStrings* Results)
    : TSkinForm(AOwner), FTaskMgr(TaskMgr), FParallelLimit(ParallelLimit), FResults(Results) {
    // One folder for the questions, the tasks and the produced files: the one the tasks write to.
    FOutputFolder =
        TaskMgr && !Trim(TaskMgr->OutputFolder).empty() ? Trim(TaskMgr->OutputFolder) : GetOutputPath();
    EnsureTrailingBackslash(FOutputFolder);
}

TBConverterForm::~TBConverterForm() {
    FScheduler.reset();
    KillProcessByName("Duziva.exe");
}

void TBConverterForm::SkinFormCreate(TObject*) {
    DoubleBuffered = true;
    TranslateForm(this);
    CloseButton.Hint = GetLangString("INF_CLOSE");
    MinButton.Hint = GetLangString("INF_MIM");
    if (btnPause) FPauseCaption = btnPause->Caption();
    if (!lvEncodeList) return;
    SetUpConversionColumns(lvEncodeList, ilConvView);
    lvEncodeList->SetColor(ListColor);
    lvEncodeList->SetLinesColor(LineColor);
    lvEncodeList->SetLinesWidth(1);
    lvEncodeList->OnAdvancedCustomDrawItem =
        MakeEvent<&TBConverterForm::lvEncodeListAdvancedCustomDrawItem>(this);
    lvEncodeList->OnInfoTip = MakeEvent<&TBConverterForm::lvEncodeListInfoTip>(this);
}

void SetUpConversionColumns(TFSListView* List, TSkinImageList* Images) {
    // Columns, images and drawing are not read from the form.
    List->Columns()->Clear();
    for (const TColumnDef& c : Columns) {
        auto* col = List->Columns()->Add();
        col->SetCaption(c.Caption);
        col->SetWidth(c.Width);
        col->SetAlignment(c.Alignment);
    }
    List->SetHeadSkinName("TaskListView");
    List->SetSmallImages(Images);
}

// The state column takes the room the others leave beside a vertical bar: a long list scrolls
// down, never sideways.
void TBConverterForm::FitStateColumn() {
    TFSListColumns* columns = lvEncodeList->Columns();
    const int last = columns->Count() - 1;
    if (last < 0 || !lvEncodeList->HandleAllocated()) return;
    const bool barShown = GetWindowLong(lvEncodeList->Handle(), GWL_STYLE) & WS_VSCROLL;
    int room = lvEncodeList->ClientWidth() - (barShown ? 0 : GetSystemMetrics(SM_CXVSCROLL));
    for (int i = 0; i < last; ++i)
        room -= columns->Items(i)->Width();
    if (room > 0) columns->Items(last)->SetWidth(room);
}

void TBConverterForm::lvEncodeListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                                         TCustomDrawState, TCustomDrawStage Stage,
                                                         bool& DefaultDraw) {
    DefaultDraw = true;
    if (Stage != cdPrePaint || !Item) return;
    Sender->Canvas()->Brush()->SetColor(Item->GetIndex() % 2 == 0 ? StripeColor : ListColor);
}

// Only failed rows have a hint: the others show all they have.
void TBConverterForm::lvEncodeListInfoTip(TObject*, TFSListItem* Item, std::string& InfoTip) {
    auto it = FReasonOfRow.find(Item);
    InfoTip = it == FReasonOfRow.end() ? std::string() : it->second;
}

void TBConverterForm::MakeScheduler() {
    FScheduler = std::make_unique<engine::TMediaParallelEncodeTaskList>(FTaskMgr);
    FScheduler->Limit = FParallelLimit;
    FScheduler->OnTaskEvent = MakeEvent<&TBConverterForm::OnParallelTaskEvent>(this);
}

void TBConverterForm::SkinFormActivate(TObject*) {
    if (!Active() || FStarted) return;
    FStarted = true;
    if (Application) Application->ProcessMessages();
    MakeScheduler();
    AddAllTaskRows();
    FitStateColumn();
    if (!PrepareConvertTasks()) {
        Close();
        return;
    }
    // A run with nothing to convert would never end: it is closed like a refused one.
    if (FRowsChanged || FScheduler->GetCount() == 0) {
        FScheduler.reset();
        MakeScheduler();
        if (FScheduler->GetCount() == 0) {
            FCancelled = true;
            Close();
            return;
        }
    }
    WriteLogA("Starting Converter");
    WriteLogA("ConverterTaskCount:" + IntToStr(FScheduler->GetCount()));
    FScheduler->StartNextTasks();
}

void TBConverterForm::AddAllTaskRows() {
    if (!FTaskMgr) return;
    FRowOfTask.clear();
    FPendingRows.clear();
    FRevealRow = nullptr;
    FReasonOfRow.clear();
    lvEncodeList->Items()->BeginUpdate();
    for (TMediaTask* t : *FTaskMgr->Tasks())
        AddTaskRows(t);
    lvEncodeList->Items()->EndUpdate();
}

void TBConverterForm::AddTaskRows(TMediaTask* Task) {
    if (!Task) return;
    if (!Task->Merged) {
        TFSListItem* row = lvEncodeList->Items()->Add();
        row->SetCaption(Task->OutputName);
        row->SubItems()->Add(SecondsToTimeStr(WholeSeconds(Task->GetDuration())));
        row->SubItems()->Add(GetLangString("INF_TaskReadyConverter"));
        row->SetImageIndex(ciReady);
        row->SetData(reinterpret_cast<intptr_t>(Task));
        FRowOfTask[Task] = row;
    }
    if (engine::TMediaTaskList* children = Task->GetChildList())
        for (TMediaTask* c : *children)
            AddTaskRows(c);
}

TFSListItem* TBConverterForm::FindTaskRow(TMediaTask* Task) const {
    if (!Task || !lvEncodeList) return nullptr;
    auto it = FRowOfTask.find(Task);
    return it == FRowOfTask.end() ? nullptr : it->second;
}

void TBConverterForm::SetRowState(TMediaTask* Task, const std::string& State, int Image) {
    TFSListItem* row = FindTaskRow(Task);
    if (!row) return;
    FPendingRows.erase(row); // a final state is never overwritten by older progress
    PutStateText(row, State);
    row->SetImageIndex(Image);
}

// ---- overwrite questions -----------------------------------------------------------------------

bool TBConverterForm::AskOverwrite(TMediaTask* Task, TMediaTask* Parent, bool& YesToAll, bool& NoToAll,
                                   TAnswerScope Scope) {
    if (Task->Merged) return true;
    // Every file the task would write over, its parts included, is asked for before the first byte.
    const std::vector<std::string> existing = ExistingTargets(Task);
    if (existing.empty()) return true;
    if (Scope == TAnswerScope::Roots) DelayWithMessages(200);
    if (NoToAll || YesToAll) {
        Task->Merged = NoToAll;
        FRowsChanged = true;
        return true;
    }
    std::string names;
    for (const std::string& f : existing)
        names += (names.empty() ? "" : ", ") + WideExtractFileName(f);
    const std::string question =
        existing.size() == 1
            ? SafeFormat(Text("INF_Replace_File", "Are you sure you want to replace the existing file '%s'?"),
                         {names})
            : SafeFormat(
                  Text("INF_Replace_Files", "These files already exist: %s. Do you want to replace them?"),
                  {names});
    int answer = mrCancel;
    {
        std::unique_ptr<TConvertQueryForm> q(CreateConvertQueryForm(this, question));
        answer = q->ShowModal();
    }
    const std::string skipped = GetLangString("INF_TaskCancelConverter");
    switch (answer) {
    case mrYes:
        Task->Merged = false;
        break;
    case mrNo:
        Task->Merged = true;
        SetRowState(Task, skipped, ciSkipped);
        FRowsChanged = true;
        break;
    case mrNoToAll:
        NoToAll = true;
        if (Scope == TAnswerScope::Roots)
            SkipExistingOutputs(nullptr);
        else
            SkipExistingOutputs(Parent);
        break;
    case mrYesToAll:
        YesToAll = true;
        break;
    default:
        FCancelled = true;
        return false;
    }
    return true;
}

// "No to all": every task of the list (the root list, or one task's children) whose output
// exists is left out, whatever was answered for it before.
void TBConverterForm::SkipExistingOutputs(TMediaTask* Parent) {
    engine::TMediaTaskList* list = Parent ? Parent->GetChildList() : FTaskMgr->Tasks();
    if (!list) return;
    const std::string skipped = GetLangString("INF_TaskCancelConverter");
    for (TMediaTask* r : *list) {
        if (ExistingTargets(r).empty()) continue;
        r->Merged = true;
        SetRowState(r, skipped, ciSkipped);
        FRowsChanged = true;
    }
}

bool TBConverterForm::PrepareConvertTasks() {
    FCancelled = false;
    if (!FTaskMgr) return true;
    bool yesToAll = false, noToAll = false;
    for (TMediaTask* t : *FTaskMgr->Tasks()) {
        if (!AskOverwrite(t, nullptr, yesToAll, noToAll, TAnswerScope::Roots)) return false;
        engine::TMediaTaskList* children = t->GetChildList();
        if (!children) continue;
        for (TMediaTask* c : *children)
            if (!AskOverwrite(c, t, yesToAll, noToAll, TAnswerScope::Children)) return false;
    }
    return true;
}

// ---- the run -----------------------------------------------------------------------------------

int32_t TBConverterForm::OnParallelTaskEvent(engine::TMediaEncodeTask* Task, int32_t State, int32_t Position,
                                             int32_t Max, int32_t) {
    TFSListItem* row = Task ? FindTaskRow(Task->Task) : nullptr;
    if (!row) return 0;
    TMediaTask* task = Task->Task;
    if (State == engine::bsProgress) {
        TPendingRow& pending = FPendingRows[row];
        if (!pending.Ended) pending.Percent = Max > 0 ? static_cast<int>(Round(Position * 100.0 / Max)) : 0;
        ShowSoon();
        return 0;
    }
    if (State == engine::bsDone) {
        TDateTime now = Now();
        WriteLog("FileName: " + task->OutputName + "  Conversion EndTime: " + DateToStr(now) + " " +
                 FormatDateTime("hh:nn:ss", now));
        NoteRowEnd(row, GetLangString("INF_TaskDoneConverter"), ciDone);
        FRevealRow = row;
        const std::string produced = task->GetOutputFileName();
        if (FResults && WideFileExists(produced)) FResults->Add(produced);
    } else {
        // The row says why the task failed, as far as the engine can tell.
        std::string why;
        if (auto* p = dynamic_cast<engine::TMediaParallelEncodeTask*>(Task)) why = p->LastError();
        WriteLog("FileName: " + task->OutputName + "  Conversion Error: " + (why.empty() ? "unknown" : why));
        const std::string error = GetLangString("INF_TaskErrorConverter");
        const std::string separator = error.empty() || why.empty() ? "" : ": ";
        NoteRowEnd(row, error + separator + ShortReason(why, task), ciFailed);
        ShowReasonAsHint(row, error + separator + why);
        FAnyFailed = true;
    }
    TaskEnded();
    return 0;
}

void TBConverterForm::ShowReasonAsHint(TFSListItem* Row, const std::string& Reason) {
    FReasonOfRow[Row] = Reason;
    // The list needs a hint of its own before the application asks it for a row's.
    lvEncodeList->SetHint(Reason);
    lvEncodeList->SetShowHint(true);
    // The mouse may already rest on the row: it was asked while the row had nothing to say, and
    // a resting mouse sends nothing more, so the hint is asked again.
    POINT cursor;
    if (!Application || !lvEncodeList->HandleAllocated() || !GetCursorPos(&cursor)) return;
    const TPoint at = lvEncodeList->ScreenToClient(TPoint(cursor.X, cursor.Y));
    if (lvEncodeList->GetItemAt(at.X, at.Y) != Row ||
        FindDragTarget(TPoint(cursor.X, cursor.Y), true) != lvEncodeList)
        return;
    Application->CancelHint();
    Application->HintMouseMessage(lvEncodeList, TPoint(cursor.X, cursor.Y));
}

void TBConverterForm::ShowProgress(TFSListItem* Row, int Percent) {
    PutStateText(Row, IntToStr(Percent));
    Row->SetImageIndex(Row->ImageIndex() >= ciConvertingLast || Row->ImageIndex() < ciReady
                           ? ciConvertingFirst
                           : Row->ImageIndex() + 1);
}

// Shown after the next task has started (TaskEnded): at a limit of one, the time between two
// tasks is time the whole run waits.
void TBConverterForm::NoteRowEnd(TFSListItem* Row, const std::string& State, int Image) {
    TPendingRow& pending = FPendingRows[Row];
    pending.Ended = true;
    pending.State = State;
    pending.Image = Image;
}

// Shows what waits once the interval has passed since the last showing; until then a timer
// stands ready, so the last state of a row is shown even when no event follows it.
void TBConverterForm::ShowSoon() {
    if (ProgressTicks() - FLastProgressShown >= ProgressInterval) {
        FlushProgress();
        return;
    }
    if (FShowTimerSet || !HandleAllocated()) return;
    FShowTimerSet = SetTimer(Handle(), ShowPendingTimer, ProgressInterval, nullptr) != 0;
}

void TBConverterForm::FlushProgress() {
    if (FShowTimerSet) {
        KillTimer(Handle(), ShowPendingTimer);
        FShowTimerSet = false;
    }
    for (const auto& [row, pending] : FPendingRows) {
        if (!pending.Ended) {
            ShowProgress(row, pending.Percent);
            continue;
        }
        PutStateText(row, pending.State);
        row->SetImageIndex(pending.Image);
    }
    FPendingRows.clear();
    if (FRevealRow) FRevealRow->MakeVisible(false);
    FRevealRow = nullptr;
    UpdateTimeLabels();
    FLastProgressShown = ProgressTicks();
}

uint32_t TBConverterForm::ProgressTicks() const {
    return FProgressClock ? FProgressClock() : GetTickCount();
}

void TBConverterForm::TaskEnded() {
    ++FEndedCount;
    FFinished = FScheduler && FEndedCount >= FScheduler->GetCount();
    if (FFinished) {
        FlushProgress(); // every row's end is shown before the end box
        ShowConvertResult(FAnyFailed);
        WriteLogA("Finish Converter");
    } else {
        if (FScheduler) FScheduler->StartNextTasks();
        ShowSoon();
    }
}

void TBConverterForm::UpdateTimeLabels() {
    if (!FScheduler || !lblComp_All) return;
    lblComp_All->SetCaption(
        SafeFormat("%s/%s", {SecondsToTimeStr(WholeSeconds(FScheduler->GetDoneTime())),
                             SecondsToTimeStr(WholeSeconds(FScheduler->GetTotalDuration()))}));
}

void TBConverterForm::ShowConvertResult(bool Error) {
    // After a failure the window stays: its rows say why until the user closes it.
    if (Error) {
        KeepOpenForReading();
    } else {
        // Nothing is left to pause or cancel behind the end box.
        for (TFSButton* b : {btnPause, btnCancel})
            if (b) b->SetEnabled(false);
        SetModalResult(mrOk);
    }
    if (cbShutdown && cbShutdown->Checked())
        ShowShutDownCountdown(this);
    else if (cbOpenTarget && cbOpenTarget->Checked() && FTaskMgr)
        ShellOpen(FTaskMgr->OutputFolder.empty() ? FOutputFolder : FTaskMgr->OutputFolder);
    ShowMsgBox(GetLangString("Info_Title"),
               Error ? Text("INF_Error_Occur", "Conversion finished with errors.")
                     : Text("INF_Convert_Finish", "Conversion finished."),
               0);
}

void TBConverterForm::KeepOpenForReading() {
    if (btnPause) btnPause->SetEnabled(false);
    if (!btnCancel) return;
    btnCancel->SetCaption(GetLangStringDef("INF_CLOSE", "Close"));
    btnCancel->SetModalResult(mrOk);
    btnCancel->SetDefault(true);
}

// ---- pause, resume, cancel ---------------------------------------------------------------------

void TBConverterForm::btnPauseClick(TObject*) {
    FPaused = !FPaused;
    if (FScheduler) {
        if (FPaused) {
            FScheduler->PauseAllTasks();
            FPausedByUser = true;
        } else {
            FScheduler->ResumeAllTasks();
            FPausedByUser = false;
        }
    }
    UpdatePauseButton();
}

void TBConverterForm::btnCancelClick(TObject*) {}

void TBConverterForm::UpdatePauseButton() {
    if (!btnPause) return;
    // The built-in texts first: a language without an entry for the name keeps them.
    if (FScheduler && FPaused) {
        btnPause->SetCaption("&Resume");
        TranslateComponentAs(btnPause, "btnResume");
    } else {
        btnPause->SetCaption(FPauseCaption);
        TranslateComponent(btnPause);
    }
    // Shown now: a busy run would otherwise leave the old face until the queue quietens.
    if (btnPause->HandleAllocated()) btnPause->Update();
}

void TBConverterForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    if (FScheduler && !FPaused) {
        FScheduler->PauseAllTasks();
        FPaused = true;
    }
    if (FFinished || FCancelled) return;
    const int answer = ShowMsgBox(GetLangString("Info_Title"),
                                  Text("INF_Cancel_Convert", "Do you want to stop converting?"), 3);
    if (answer == mrYes) return;
    CanClose = false;
    if (FScheduler && FPaused && !FPausedByUser) {
        FScheduler->ResumeAllTasks();
        FPaused = false;
    }
}

void TBConverterForm::SkinFormClose(TObject*, TCloseAction&) {
    if (FScheduler) FScheduler->AbortAllTasks();
    for (TFSListItem* row : *lvEncodeList->Items())
        row->SetData(0);
}

// ---- window messages ---------------------------------------------------------------------------

bool TBConverterForm::SourceOnRemovedDrive(const std::string& Drive) const {
    if (Drive.empty() || !lvEncodeList) return false;
    const std::string root = WideIncludeTrailingBackslash(Drive);
    for (TFSListItem* row : *lvEncodeList->Items()) {
        auto* task = reinterpret_cast<TMediaTask*>(row->Data());
        engine::TMediaTaskMediaSource* src = task ? task->GetSource() : nullptr;
        if (!src) continue;
        // Drives are mount points here: the source lies below the removed one.
        if (src->FileName.rfind(root, 0) == 0 || src->FileName == Drive) return true;
    }
    return false;
}

void TBConverterForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_TIMER:
        if (Message.WParam == ShowPendingTimer) {
            FlushProgress();
            return;
        }
        break;
    case WM_SYSCOMMAND:
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && FScheduler && Application &&
            Application->MainForm() && Application->MainForm() != this) {
            // The main window takes this one with it to the taskbar.
            MinimizeThroughMainForm(Application->MainForm());
            Message.Result = 0;
            return;
        }
        break;
    case WM_DEVICECHANGE:
        TSkinForm::WndProc(Message);
        if (Message.WParam == shell::DBT_DEVICEREMOVECOMPLETE && lvEncodeList &&
            lvEncodeList->Items()->Count() > 0) {
            const auto* header = reinterpret_cast<const shell::DEV_BROADCAST_HDR*>(Message.LParam);
            if (SourceOnRemovedDrive(DriveLetterFromVolumeBroadcast(header)))
                WriteLog("A source of the conversion was on a removed drive");
        }
        return;
    default:
        break;
    }
    TSkinForm::WndProc(Message);
    if (Message.Msg == WM_ACTIVATEAPP && Message.WParam && Application && Application->MainForm() &&
        Application->MainForm() != this && Application->MainForm()->HandleAllocated())
        EnableWindow(Application->MainForm()->Handle(), FALSE);
    else if (Message.Msg == WM_SHOWWINDOW && Message.WParam && HandleAllocated())
        SetActiveWindow(Handle());
    else if (Message.Msg == WM_LANGUAGECHANGED && btnPause) {
        // The form's translation gave the button its pause text; a paused run shows resume.
        FPauseCaption = btnPause->Caption();
        UpdatePauseButton();
    }
}

TBConverterForm* CreateBConverterForm(TComponent* Owner, engine::TMediaTaskMgr* TaskMgr, int ParallelLimit,
                                      TStrings* Results) {
    auto* f = new TBConverterForm(Owner, TaskMgr, ParallelLimit, Results);
    try {
        f->InitInheritedComponent();
        f->AfterConstruction();
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}
