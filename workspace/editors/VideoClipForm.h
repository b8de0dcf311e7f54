#pragma once
// The clip editor: the part of a task's source that is converted, set on a preview with the
// two markers of the position slider, from the player's position or typed as hh:mm:ss. The
// preview plays a copy of the task's base task; the range goes into the task's source when the
// window closes with it accepted.
#include <memory>
#include <string>

#include "controls/FSRadioListView.h"
#include "controls/FSTrackBar.h"
#include "engine/MediaPlayer.h"
#include "engine/MediaProcessors.h"
#include "skin/SkinForm.h"

namespace engine {
class TMediaTask;
}
namespace workspace {
class TMediaPlayerView;
}
class TFSSkinButton;
class TFSButton;
class TFSMaskEdit;
class TLabel;
class TFSLabel;
class TFSCheckBox;
class TStrings;

// Whether the main window merges the task's clips into one output.
enum class TClipMerge : bool { No = false, Yes = true };

// Which end of the range a change moved.
enum TCutWhich : int { cwNone = 0, cwStart = 1, cwEnd = 2 };

class TVideoClipForm : public TSkinForm {
    VC_CLASS(TVideoClipForm, TSkinForm)
public:
    // Task gets the range; its copy of Base is what the preview plays and what the clip rows
    // show, in the order of ClipNames (the main list's clip rows; may be null). All stay the
    // caller's.
    TVideoClipForm(TComponent* AOwner, TClipMerge Merge, TStrings* ClipNames, engine::TMediaTask* Task,
                   engine::TMediaTask* Base);
    explicit TVideoClipForm(TComponent* AOwner, engine::TMediaTask* Task = nullptr,
                            engine::TMediaTask* Base = nullptr)
        : TVideoClipForm(AOwner, TClipMerge::No, nullptr, Task, Base) {}
    ~TVideoClipForm() override;

    workspace::TMediaPlayerView* playWindow = nullptr;
    TFSVideoTrackBar* vtbPlayer = nullptr;
    TFSSkinButton *btnplay = nullptr, *btnNextFrame = nullptr, *btnClipStart = nullptr, *btnClipEnd = nullptr,
                  *btnPlaySect = nullptr, *btnProgInfo = nullptr;
    TFSMaskEdit *meCutStart = nullptr, *meCutEnd = nullptr;
    TFSButton *btnSetCutStart = nullptr, *btnSetCutEnd = nullptr, *btnResetClip = nullptr, *btnOk = nullptr,
              *btnCancel = nullptr;
    TLabel* lblCutLength = nullptr;
    TFSRadioListView* lvClipList = nullptr;
    TFSMaskEdit* meDisplayClipTime = nullptr;
    TFSCheckBox* cbxMerger = nullptr;
    TFSSkinButton *btnNewClip = nullptr, *btnMoveUp = nullptr, *btnMoveDown = nullptr;
    TFSLabel *lblTotalSegment = nullptr, *lblTotalTimer = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void SkinFormCloseQuery(TObject* Sender, bool& CanClose);
    void SkinFormClose(TObject* Sender, TCloseAction& Action);
    void vtbPlayerChanging(TObject* Sender);
    void vtbPlayerChange(TObject* Sender);
    void vtbPlayerCutRangeChanging(TFSVideoTrackBar* Sender, TCutPointer Marker);
    void vtbPlayerCutRangeChange(TFSVideoTrackBar* Sender, TCutPointer Marker);
    void vtbPlayerCutButtonDown(TObject* Sender);
    void vtbPlayerCutButtonUp(TObject* Sender);
    void vtbPlayerTrackButtonDown(TObject* Sender);
    void btnplayClick(TObject* Sender);
    void btnNextFrameClick(TObject* Sender);
    void btnClipStartClick(TObject* Sender);
    void btnClipEndClick(TObject* Sender);
    void btnPlaySectClick(TObject* Sender);
    void btnSetCutStartClick(TObject* Sender);
    void btnSetCutEndClick(TObject* Sender);
    void btnResetClipClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    // The clip rows.
    void lvClipListClick(TObject* Sender);
    void lvClipListDblClick(TObject* Sender);
    void lvClipListDeletion(TObject* Sender, TFSListItem* Item);
    void lvClipListEditing(TObject* Sender, TFSListItem* Item, bool& AllowEdit);
    HWND lvClipListGetEditControl(TFSCustomListView* Sender);
    void lvClipListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lvClipListSelectItem(TObject* Sender, TFSListItem* Item, bool Selected);
    void lvClipListListButtonClick(TFSRadioListView* Sender, TFSRadioListItem* Item,
                                   const TFSRadioListButton& AButton);
    void meDisplayClipTimeEnter(TObject* Sender);
    void meDisplayClipTimeExit(TObject* Sender);
    void meDisplayClipTimeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void cbxMergerClick(TObject* Sender);
    void btnNewClipClick(TObject* Sender);
    void btnMoveUpClick(TObject* Sender);
    void btnMoveDownClick(TObject* Sender);
    void btnRemoveClipClick(TObject* Sender);

    void InitRange();
    void SetCutStart(double T);
    void SetCutEnd(double T);
    void SetCutRange(TCutWhich Which, double End, double Start);
    void UpdateTimes();
    void SaveRange();
    void CreatePlayer();
    void StartPreview();
    void PausePreview();
    void ResumePreview();
    void LoadClipList();
    // A row for a new clip of the working task, from Start to the task's end; selected.
    void NewClip(double Start = 0);
    int NextSegmentNumber();
    void UpdateSegmentCount();
    void UpdateTotalTime();
    void UpdateMoveButtons();
    void MoveClip(int Delta);
    void LoadRangeFromRow(TFSListItem* Row);
    void UpdateClipRow(double End, double Start);
    void ApplyTypedStart(const std::string& Text);
    void ApplyTypedEnd(const std::string& Text);

    double CutStart() const { return FCutStart; }
    double CutEnd() const { return FCutEnd; }
    bool Modified() const { return FModified; }
    double Duration() const { return FDuration; }
    engine::TMediaTask* WorkingTask() const { return FWorking.get(); }
    engine::TMediaPlayer* Player() const { return FPlayer.get(); }
    bool Merge() const { return FMerge; }
    int EditColumn() const { return FEditColumn; }
    int EditedRow() const { return FEditedRow; }
    // Boxes go to the user unless tests keep them; the last refusal stays for them.
    bool QuietRefusals = false;
    const std::string& LastRefusal() const { return FLastRefusal; }

protected:
    void WndProc(TMessage& Message) override;

private:
    enum class TEditStart { No, Yes };
    void AfterRowRemoved(int Index, TEditStart EditStart);
    void PlayerStateChange(engine::TMediaPlayer* Sender, int32_t State);
    void PlayerProgress(engine::TMediaPlayer* Sender, double Played, double Length);
    void UpdateTimeCaption(double Seconds);
    void SetMarker(TCutPointer Marker, double Seconds);
    double SourceDuration() const;
    void Refuse(const char* Id, const char* Default, int Style = 0);
    void SetUpClipList();
    void FillClipRow(TFSListItem* Row, engine::TMediaTask* Clip);
    void SelectOnly(TFSListItem* Row);
    void EditStartCell(TFSListItem* Row);
    void HideClipEditor();
    void UpdateClipCells();
    void ApplyTypedCell();
    void SetMarkersFromRange();
    static engine::TMediaTask* RowClip(TFSListItem* Row);

    bool FMerge = false;
    engine::TMediaTask* FTask;
    TStrings* FClipNames = nullptr;
    std::unique_ptr<engine::TMediaTask> FWorking;
    std::unique_ptr<engine::TMediaPlayer> FPlayer;
    engine::TIntf<engine::TVideoMediaProcessor> FProcessor;
    double FDuration = 0;
    double FCutStart = 0, FCutEnd = 0;
    bool FSeeking = false, FSettingRange = false, FResume = false, FSectionPlay = false;
    bool FModified = false, FRangeFromSlider = false;
    int FEditColumn = 1, FEditedRow = -1, FInitialRow = -1;
    std::string FTypedText, FPreviousText, FEntryText;
    bool FEditing = false, FEntryNoted = false, FDeleting = false, FApplyingCell = false;
    std::string FLastRefusal;
};
