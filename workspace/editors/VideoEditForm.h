#pragma once
// The video editor: one task's picture and sound edits on two previews of one player, the
// source with its crop frame and the output at the task's output size through a processor of
// its own, which takes every change at once. The edits live in a working copy of the task's
// edit parameters, applied to the output preview as a conversion applies them; "Ok" copies
// them into the task, anything else leaves the task as it was.
#include <array>
#include <memory>
#include <string>

#include "engine/MediaPlayer.h"
#include "engine/MediaProcessors.h"
#include "engine/MediaTaskEditParams.h"
#include "skin/SkinForm.h"

namespace engine {
class TMediaTask;
}
namespace workspace {
class TMediaPlayerView;
}
class TFSVideoTrackBar;
class TFSSkinButton;
class TFSButton;
class TFSPageControl;
class TFSTabSheet;
class TFSComboBox;
class TFSSpinEdit;
class TFSCheckBox;
class TFSRadioButton;
class TFSButtonEdit;
class TFSLabel;
class TFontDialog;
class TOpenPictureDialog;

// The rotations the rotate button steps through.
enum TEditRotation : int { erNone = 0, erQuarter = 90, erThreeQuarters = 270 };
// The two kinds of watermark, as the radio buttons and the task number them.
enum TWatermarkKindIndex : int { wkiPicture = 0, wkiText = 1 };

// What each kind of watermark keeps while the other is shown: output pixels and percent.
struct TWatermarkKindState {
    TPoint Pos{0, 0};
    TPoint Size{0, 0};
    int Transparency = 0;
};

class TVideoEditForm : public TSkinForm {
    VC_CLASS(TVideoEditForm, TSkinForm)
public:
    // The task stays the caller's; it must have edit parameters.
    explicit TVideoEditForm(TComponent* AOwner, engine::TMediaTask* Task = nullptr);
    ~TVideoEditForm() override;

    workspace::TMediaPlayerView* PlayWindow = nullptr;
    workspace::TMediaPlayerView* OutputWindow = nullptr;
    TFSVideoTrackBar* vtbPlayer = nullptr;
    TFSSkinButton *btnPlay = nullptr, *btnStop = nullptr, *btnProgInfo = nullptr, *btnRotate = nullptr,
                  *btnHorzFlip = nullptr, *btnVertFlip = nullptr, *btnVolume = nullptr;
    TFSVideoTrackBar* tbVolume = nullptr;
    TFSButton *btnOk = nullptr, *btnCancel = nullptr;
    TFSPageControl* PageControl = nullptr;
    TFSTabSheet *tabCrop = nullptr, *tabEffect = nullptr, *tabWaterMark = nullptr, *tabSubTitle = nullptr;
    TFSComboBox *cbZoom = nullptr, *cbEffect = nullptr, *cbInterlacing = nullptr;
    TFSSpinEdit *seCropLeft = nullptr, *seCropTop = nullptr, *seCropWidth = nullptr, *seCropHeight = nullptr;
    TFSCheckBox* cbKeepScale = nullptr;
    TFSButton *btnResetCrop = nullptr, *btnResetEffect = nullptr;
    TFSLabel* lblTips = nullptr;
    TFSVideoTrackBar *tbBrightness = nullptr, *tbContrast = nullptr, *tbSaturation = nullptr;
    TFontDialog *MarkFontDialog = nullptr, *SubTitleFontDialog = nullptr;
    TOpenPictureDialog* OpenMarkDialog = nullptr;
    // The watermark page.
    TFSCheckBox* chbWatermark = nullptr;
    TFSRadioButton *rbImageWM = nullptr, *rbTextWM = nullptr;
    TFSButtonEdit *edtMarkImage = nullptr, *edtMarkText = nullptr;
    TFSVideoTrackBar *tbMarkLeft = nullptr, *tbMarkTop = nullptr, *tbMarkTrans = nullptr;
    TFSSpinEdit *sedMarkLeft = nullptr, *sedMarkTop = nullptr, *sedMarkTrans = nullptr,
                *sedMarkImageWidth = nullptr, *sedMarkImageHeight = nullptr;
    TFSLabel *lblMarkImageSize = nullptr, *lblMarkX = nullptr;
    TFSLabel *lblSubTitleX = nullptr, *lblSubTitleY = nullptr, *lblSubTitleTrans = nullptr;
    TFSButton* btnResetWatermark = nullptr;
    // The subtitle page.
    TFSCheckBox *chbSubTitle = nullptr, *chbSubTitleUserStyle = nullptr;
    TFSButtonEdit* edtPicPath = nullptr;
    TFSVideoTrackBar *tbSubTitleX = nullptr, *tbSubTitleY = nullptr, *tbSubTitleTrans = nullptr;
    TFSSpinEdit *sedSubTitleX = nullptr, *sedSubTitleY = nullptr, *sedSubTitleTrans = nullptr;
    TFSButton *btnSubTitleFont = nullptr, *btnSubTitleReset = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void PlayWindowCropAreaChange(TObject* Sender);
    void OutputWindowDblClick(TObject* Sender);
    void OutputWindowKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void vtbPlayerChanging(TObject* Sender);
    void vtbPlayerChange(TObject* Sender);
    void vtbPlayerTrackButtonDown(TObject* Sender);
    void btnPlayClick(TObject* Sender);
    void btnStopClick(TObject* Sender);
    void btnVolumeClick(TObject* Sender);
    void btnVolumeMouseEnter(TObject* Sender);
    void tbVolumeChange(TObject* Sender);
    void btnRotateClick(TObject* Sender);
    void btnHorzFlipClick(TObject* Sender);
    void btnVertFlipClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void cbZoomChange(TObject* Sender);
    void seCropAreaChange(TObject* Sender);
    void cbKeepScaleClick(TObject* Sender);
    void btnResetCropClick(TObject* Sender);
    void tbBrightnessChange(TObject* Sender);
    bool tbBrightnessDrawTick(TFSVideoTrackBar* Sender, const TPoint& Location, int MaxTickHeight, int Index);
    void tbContrastChange(TObject* Sender);
    void tbSaturationChange(TObject* Sender);
    void cbEffectChange(TObject* Sender);
    void cbInterlacingChange(TObject* Sender);
    void btnResetEffectClick(TObject* Sender);
    // The watermark page.
    void OutputWindowCropAreaChange(TObject* Sender);
    void chbWatermarkClick(TObject* Sender);
    void rbImageWMClick(TObject* Sender);
    void sedMarkImageWidthKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void sedMarkImageHeightKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void edtMarkImageButtonClick(TObject* Sender);
    void edtMarkImageChange(TObject* Sender);
    void edtMarkImageExit(TObject* Sender);
    void edtMarkImageKeyPress(TObject* Sender, char& Key);
    void edtMarkTextChange(TObject* Sender);
    void edtMarkTextButtonClick(TObject* Sender);
    void tbMarkTopChanging(TObject* Sender);
    void tbMarkTransChanging(TObject* Sender);
    void sedMarkLeftChange(TObject* Sender);
    void sedMarkTopChange(TObject* Sender);
    void sedMarkTransChange(TObject* Sender);
    void sedMarkImageWidthChange(TObject* Sender);
    void btnResetWatermarkClick(TObject* Sender);
    // The subtitle page.
    void chbSubTitleClick(TObject* Sender);
    void edtPicPathButtonClick(TObject* Sender);
    void btnSubTitleFontClick(TObject* Sender);
    void tbSubTitleTransChanging(TObject* Sender);
    void tbSubTitleTransChange(TObject* Sender);
    void sedSubTitleAngleChange(TObject* Sender);
    void sedSubTitleTransChange(TObject* Sender);
    void btnSubTitleResetClick(TObject* Sender);

    void InitControls();
    void LoadFromTask();
    void CreatePlayer();
    void StartPreview();
    void PausePreview();
    void ResumePreview();
    void ApplyPreviewSettings();
    // Writes every value into the task's edit parameters.
    void ApplyEditParams();

    // The crop rectangle of the four edits in source pixels, right and bottom exclusive.
    TRect CropRectFromEdits();
    void SetCropEdits(const TRect& R);
    void ApplyKeepAspect();

    // The watermark of the current kind (output pixels, percent).
    int WatermarkKind() const;
    TPoint GetWatermarkPos() const;
    TPoint GetWatermarkSize() const;
    int GetWatermarkTransparency() const;
    void SetWatermarkPos(const TPoint& P);
    void SetWatermarkSize(const TPoint& S);
    void SetWatermarkTransparency(int T);
    void UpdateWatermarkLimits();
    void UpdateWatermarkPreview();
    enum class TReload { No, Yes };
    void RefreshWatermark(TReload Reload);
    void SetWatermarkKindControls(bool Enable);
    // Null when the watermark is off or nothing can be drawn.
    engine::TDibImage* GetWatermarkImage();
    std::string GetSubtitleFile() const;
    void RefreshSubtitle();
    void ApplySubtitlePreview();
    void EnableSubtitleControls();
    // A value typed into a subtitle edit moves its slider.
    void SubtitleBarFollows(TObject* Edit);
    // Sets the subtitle file after checking it; false (with the reason shown) when refused.
    bool SetSubtitleFile(const std::string& FileName);

    engine::TMediaTask* Task() const { return FTask; }
    engine::TMediaPlayer* Player() const { return FPlayer.get(); }
    engine::TVideoMediaProcessor* PreviewProcessor() const { return FProcessor.Get(); }
    // The edits as the output preview shows them.
    engine::TMediaTaskEditParams* WorkingParams() const { return FWork.get(); }
    double Rotation() const { return FRotation; }
    bool Muted() const { return FMuted; }
    uint32_t FlipFlags() const { return (FHorzFlip ? 1u : 0u) | (FVertFlip ? 2u : 0u); }
    const TWatermarkKindState& KindState(int Kind) const { return FMarkState[Kind == wkiText ? 1 : 0]; }
    // The last refusal shown (a subtitle or picture file), for tests.
    const std::string& LastRefusal() const { return FLastRefusal; }
    // Messages about refused files go to the user unless tests keep them.
    bool QuietRefusals = false;

protected:
    void WndProc(TMessage& Message) override;

private:
    void PlayerStateChange(engine::TMediaPlayer* Sender, int32_t State);
    void PlayerProgress(engine::TMediaPlayer* Sender, double Played, double Length);
    void UpdateTimeCaption(double Seconds);
    void SetRotateHint();
    void SetVolumeHint();
    void RepaintWhenIdle();
    void SetPlaySkin(bool Playing);
    void SetSourceFrameVisible(bool Show);
    void SetOutputFrameVisible(bool Show);
    // The controls' picture edits into the working parameters.
    void StoreEdits();
    void LoadWatermarkAndSubtitle();
    void StoreWatermark();
    void StoreSubtitle();
    void Refuse(const std::string& Why);
    int SourceWidth() const;
    int SourceHeight() const;
    TSize OutputSize() const;
    bool HasVideo() const;

    engine::TMediaTask* FTask;
    std::unique_ptr<engine::TMediaTaskEditParams> FWork;
    std::unique_ptr<engine::TMediaPlayer> FPlayer;
    engine::TIntf<engine::TVideoMediaProcessor> FProcessor;
    bool FCropBusy = false, FCropFollowing = false;
    bool FMuted = false;
    double FRotation = 0;
    double FDuration = 0;
    bool FResume = false;
    bool FVertFlip = false, FHorzFlip = false;
    bool FSeeking = false;
    bool FMarkBusy = false, FSubtitleBusy = false, FMarkTextChanged = false, FMarkReload = false;
    std::array<TWatermarkKindState, 2> FMarkState{};
    std::string FSubtitleFile; // checked; empty for none
    std::string FLastRefusal;
    std::string FLastMarkPicture;
    const engine::TDibImage* FSeenMarkImage = nullptr; // not owned: compared only
};
