#pragma once
// The batch window: the ticked tasks of a task manager converted in one run through the
// parallel scheduler, one row per task with its progress and end state, questions before
// existing outputs are replaced, pause, resume and cancel, and at the end the output folder
// opened or the shut-down countdown. Everything runs on the interface thread: the scheduler's
// events come from the batch library's posted messages.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "skin/SkinForm.h"
#include "vcl/ListView.h"

namespace engine {
class TMediaTaskMgr;
class TMediaTask;
class TMediaEncodeTask;
class TMediaParallelEncodeTaskList;
} // namespace engine
class TFSLabel;
class TFSListView;
class TFSCustomListView;
class TFSListItem;
class TFSButton;
class TFSCheckBox;
class TSkinImageList;
class TLabel;
class TStrings;

// Images of the rows (skin image list "ConvertIconList").
enum TConvertImage : int {
    ciReady = 0,
    ciConvertingFirst = 1,
    ciConvertingLast = 4,
    ciSkipped = 5,
    ciDone = 6,
    ciFailed = 7
};

class TBConverterForm : public TSkinForm {
    VC_CLASS(TBConverterForm, TSkinForm)
public:
    // The task manager and the result list stay the caller's; the result list may be null.
    explicit TBConverterForm(TComponent* AOwner, engine::TMediaTaskMgr* TaskMgr = nullptr,
                             int ParallelLimit = 1, TStrings* Results = nullptr);
    ~TBConverterForm() override;

    TFSLabel* lbTaskList = nullptr;
    TFSListView* lvEncodeList = nullptr;
    TFSButton* btnPause = nullptr;
    TFSButton* btnCancel = nullptr;
    TFSCheckBox* cbOpenTarget = nullptr;
    TFSCheckBox* cbShutdown = nullptr;
    TSkinImageList* ilConvView = nullptr;
    TLabel* lblElapsed = nullptr;
    TLabel* lblConvertedLen = nullptr;
    TLabel* lblComp_All = nullptr;

    void SkinFormCreate(TObject* Sender);
    void SkinFormActivate(TObject* Sender);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);
    void SkinFormClose(TObject* Sender, TCloseAction& Action);
    void btnPauseClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void lvEncodeListAdvancedCustomDrawItem(TFSCustomListView* Sender, TFSListItem* Item,
                                            TCustomDrawState State, TCustomDrawStage Stage,
                                            bool& DefaultDraw);
    void lvEncodeListInfoTip(TObject* Sender, TFSListItem* Item, std::string& InfoTip);

    // Asks before existing outputs are replaced; false when the user cancelled the run.
    bool PrepareConvertTasks();
    void AddAllTaskRows();
    void AddTaskRows(engine::TMediaTask* Task);
    TFSListItem* FindTaskRow(engine::TMediaTask* Task) const;
    int32_t OnParallelTaskEvent(engine::TMediaEncodeTask* Task, int32_t State, int32_t Position, int32_t Max,
                                int32_t Flag);
    void UpdateTimeLabels();
    void ShowConvertResult(bool Error);
    void KeepOpenForReading();
    void FitStateColumn();
    void UpdatePauseButton();
    // Whether some row's source lies on the drive of a removal broadcast (its mount point).
    bool SourceOnRemovedDrive(const std::string& Drive) const;

    engine::TMediaParallelEncodeTaskList* Scheduler() const { return FScheduler.get(); }
    const std::string& OutputFolder() const { return FOutputFolder; }
    bool Paused() const { return FPaused; }
    bool PausedByUser() const { return FPausedByUser; }
    bool Cancelled() const { return FCancelled; }
    bool Started() const { return FStarted; }
    bool Finished() const { return FFinished; }
    int EndedCount() const { return FEndedCount; }
    bool AnyFailed() const { return FAnyFailed; }
    // The clock progress showing is paced by (milliseconds); tests step their own.
    using TTickClock = uint32_t (*)();
    void SetProgressClock(TTickClock Clock) { FProgressClock = Clock; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void MakeScheduler();
    void SetRowState(engine::TMediaTask* Task, const std::string& Text, int Image);
    void ShowProgress(TFSListItem* Row, int Percent);
    void ShowReasonAsHint(TFSListItem* Row, const std::string& Reason);
    void NoteRowEnd(TFSListItem* Row, const std::string& State, int Image);
    void ShowSoon();
    void FlushProgress();
    uint32_t ProgressTicks() const;
    void TaskEnded();
    // One task's answer to the overwrite question; false when the run is cancelled.
    enum class TAnswerScope { Roots, Children };
    bool AskOverwrite(engine::TMediaTask* Task, engine::TMediaTask* Parent, bool& YesToAll, bool& NoToAll,
                      TAnswerScope Scope);
    void SkipExistingOutputs(engine::TMediaTask* Parent);

    engine::TMediaTaskMgr* FTaskMgr = nullptr; // lent by the caller
    std::unique_ptr<engine::TMediaParallelEncodeTaskList> FScheduler;
    bool FPaused = false;
    bool FPausedByUser = false;
    bool FCancelled = false;
    bool FStarted = false;
    int FParallelLimit = 1;
    int FEndedCount = 0;
    bool FFinished = false;
    bool FRowsChanged = false;
    TStrings* FResults = nullptr; // lent by the caller
    std::string FOutputFolder;    // ends in "/"
    bool FAnyFailed = false;
    std::string FPauseCaption = "&Pause"; // the button's text as the form and language give it
    // Each task's row, found in constant time: progress events come many times a second.
    std::unordered_map<const engine::TMediaTask*, TFSListItem*> FRowOfTask;
    // What rows wait to show: rows and labels change at most about ten times a second, a task's
    // end with the next showing, and a timer shows what waits when no further event comes.
    struct TPendingRow {
        int Percent = 0;
        bool Ended = false;
        std::string State; // the end's text and image
        int Image = ciReady;
    };
    std::unordered_map<TFSListItem*, TPendingRow> FPendingRows;
    TFSListItem* FRevealRow = nullptr; // the row last done, scrolled into view with the next showing
    bool FShowTimerSet = false;
    uint32_t FLastProgressShown = 0;
    TTickClock FProgressClock = nullptr; // GetTickCount when not set
    // A failed row's whole reason, shown as the row's hint: the State column cuts it off.
    std::unordered_map<const TFSListItem*, std::string> FReasonOfRow;
};

// The columns of a conversion list ("Source", "Output Length", "State"), its header's skin and
// its row images: the batch window's and the DVD window's lists look alike.
void SetUpConversionColumns(TFSListView* List, TSkinImageList* Images);

// Builds the window (read from its form) over a task manager; the caller shows it modally and
// frees it. ShowModal gives mrOk when the run went to its end, mrCancel otherwise.
TBConverterForm* CreateBConverterForm(TComponent* Owner, engine::TMediaTaskMgr* TaskMgr, int ParallelLimit,
                                      TStrings* Results);
