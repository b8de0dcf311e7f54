#pragma once
// The clip editor: the part of a task's source that is converted, set on a preview with the
// two markers of the position slider, from the player's position or typed as hh:mm:ss. The
// preview plays a copy of the task's base task; the range goes into the task's source when the
// window closes with it accepted.
#include <memory>
#include <string>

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

// Which end of the range a change moved.
enum TCutWhich : int { cwNone = 0, cwStart = 1, cwEnd = 2 };

class TVideoClipForm : public TSkinForm {
    VC_CLASS(TVideoClipForm, TSkinForm)
public:
    // Task gets the range; its copy of Base is what the preview plays. Both stay the caller's.
    explicit TVideoClipForm(TComponent* AOwner, engine::TMediaTask* Task = nullptr,
                            engine::TMediaTask* Base = nullptr);
    ~TVideoClipForm() override;

    workspace::TMediaPlayerView* playWindow = nullptr;
    TFSVideoTrackBar* vtbPlayer = nullptr;
    TFSSkinButton *btnplay = nullptr, *btnNextFrame = nullptr, *btnClipStart = nullptr, *btnClipEnd = nullptr,
                  *btnPlaySect = nullptr, *btnProgInfo = nullptr;
    TFSMaskEdit *meCutStart = nullptr, *meCutEnd = nullptr;
    TFSButton *btnSetCutStart = nullptr, *btnSetCutEnd = nullptr, *btnResetClip = nullptr, *btnOk = nullptr,
              *btnCancel = nullptr;
    TLabel* lblCutLength = nullptr;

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

    double CutStart() const { return FCutStart; }
    double CutEnd() const { return FCutEnd; }
    bool Modified() const { return FModified; }
    double Duration() const { return FDuration; }
    engine::TMediaTask* WorkingTask() const { return FWorking.get(); }
    engine::TMediaPlayer* Player() const { return FPlayer.get(); }
    // Boxes go to the user unless tests keep them; the last refusal stays for them.
    bool QuietRefusals = false;
    const std::string& LastRefusal() const { return FLastRefusal; }

protected:
    void WndProc(TMessage& Message) override;

private:
    void PlayerStateChange(engine::TMediaPlayer* Sender, int32_t State);
    void PlayerProgress(engine::TMediaPlayer* Sender, double Played, double Length);
    void UpdateTimeCaption(double Seconds);
    void SetMarker(TCutPointer Marker, double Seconds);
    double SourceDuration() const;
    void Refuse(const char* Id, const char* Default);

    engine::TMediaTask* FTask;
    std::unique_ptr<engine::TMediaTask> FWorking;
    std::unique_ptr<engine::TMediaPlayer> FPlayer;
    engine::TIntf<engine::TVideoMediaProcessor> FProcessor;
    double FDuration = 0;
    double FCutStart = 0, FCutEnd = 0;
    bool FSeeking = false, FSettingRange = false, FResume = false, FSectionPlay = false;
    bool FModified = false, FRangeFromSlider = false;
    std::string FLastRefusal;
};
