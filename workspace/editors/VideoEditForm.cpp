#include "workspace/editors/VideoEditForm.h"

#include <algorithm>
#include <cmath>

#include "controls/FSButton.h"
#include "controls/FSButtonEdit.h"
#include "controls/FSCheckBox.h"
#include "controls/FSComboBox.h"
#include "controls/FSLabel.h"
#include "controls/FSRadioButton.h"
#include "controls/FSSkinButton.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTabControl.h"
#include "controls/FSTrackBar.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "foundation/WideFileUtils.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "skin/CommonFuncs.h"
#include "vcl/Application.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Dialogs.h"
#include "win/WinApi.h"
#include "workspace/editors/EditorPreview.h"
#include "workspace/preview/MPVCropControl.h"
#include "workspace/preview/MediaPlayView.h"

using namespace workspace;
using engine::TMediaPlayer;
using engine::TMediaTask;
using workspace::TMediaPlayerView;

namespace {
constexpr UINT_PTR PlayerTimerId = 4099;
constexpr TColor EditColor = static_cast<TColor>(0x4C4B4B);

// The zoom list's rows against the stored crop modes.
constexpr int ZoomToMode[] = {1, 0, 2, 3, 4, 5};
int ModeToZoom(int Mode) {
    if (Mode == 0) return 1;
    if (Mode == 1) return 0;
    return Mode >= 2 && Mode <= 5 ? Mode : -1;
}
// The effect list's rows against the stored effect flags.
constexpr int EffectToFlag[] = {0, 1, 2, 4, 32};
int FlagToEffect(int Flag) {
    switch (Flag) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

int ListValue(TFSComboBox* Box, const int* Table, int Count) {
    int i = Box ? Box->ItemIndex() : 0;
    return i >= 0 && i < Count ? Table[i] : Table[0];
}
} // namespace

VC_PUBLISH(TVideoEditForm) {
    using T = TVideoEditForm;
    P.Field("PlayWindow", &T::PlayWindow);
    P.Field("OutputWindow", &T::OutputWindow);
    P.Field("vtbPlayer", &T::vtbPlayer);
    P.Field("btnPlay", &T::btnPlay);
    P.Field("btnStop", &T::btnStop);
    P.Field("btnProgInfo", &T::btnProgInfo);
    P.Field("btnVolume", &T::btnVolume);
    P.Field("tbVolume", &T::tbVolume);
    P.Field("btnRotate", &T::btnRotate);
    P.Field("btnHorzFlip", &T::btnHorzFlip);
    P.Field("btnVertFlip", &T::btnVertFlip);
    P.Field("btnOk", &T::btnOk);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("PageControl", &T::PageControl);
    P.Field("tabCrop", &T::tabCrop);
    P.Field("tabEffect", &T::tabEffect);
    P.Field("tabWaterMark", &T::tabWaterMark);
    P.Field("tabSubTitle", &T::tabSubTitle);
    P.Field("cbZoom", &T::cbZoom);
    P.Field("seCropLeft", &T::seCropLeft);
    P.Field("seCropTop", &T::seCropTop);
    P.Field("seCropWidth", &T::seCropWidth);
    P.Field("seCropHeight", &T::seCropHeight);
    P.Field("cbKeepScale", &T::cbKeepScale);
    P.Field("btnResetCrop", &T::btnResetCrop);
    P.Field("lblTips", &T::lblTips);
    P.Field("tbBrightness", &T::tbBrightness);
    P.Field("tbContrast", &T::tbContrast);
    P.Field("tbSaturation", &T::tbSaturation);
    P.Field("cbEffect", &T::cbEffect);
    P.Field("cbInterlacing", &T::cbInterlacing);
    P.Field("btnResetEffect", &T::btnResetEffect);
    P.Field("MarkFontDialog", &T::MarkFontDialog);
    P.Field("SubTitleFontDialog", &T::SubTitleFontDialog);
    P.Field("OpenMarkDialog", &T::OpenMarkDialog);
    P.Field("chbWatermark", &T::chbWatermark);
    P.Field("rbImageWM", &T::rbImageWM);
    P.Field("rbTextWM", &T::rbTextWM);
    P.Field("edtMarkImage", &T::edtMarkImage);
    P.Field("edtMarkText", &T::edtMarkText);
    P.Field("tbMarkLeft", &T::tbMarkLeft);
    P.Field("tbMarkTop", &T::tbMarkTop);
    P.Field("tbMarkTrans", &T::tbMarkTrans);
    P.Field("sedMarkLeft", &T::sedMarkLeft);
    P.Field("sedMarkTop", &T::sedMarkTop);
    P.Field("sedMarkTrans", &T::sedMarkTrans);
    P.Field("sedMarkImageWidth", &T::sedMarkImageWidth);
    P.Field("sedMarkImageHeight", &T::sedMarkImageHeight);
    P.Field("lblMarkImageSize", &T::lblMarkImageSize);
    P.Field("lblMarkX", &T::lblMarkX);
    P.Field("lblSubTitleX", &T::lblSubTitleX);
    P.Field("lblSubTitleY", &T::lblSubTitleY);
    P.Field("lblSubTitleTrans", &T::lblSubTitleTrans);
    P.Field("btnResetWatermark", &T::btnResetWatermark);
    P.Field("chbSubTitle", &T::chbSubTitle);
    P.Field("chbSubTitleUserStyle", &T::chbSubTitleUserStyle);
    P.Field("edtPicPath", &T::edtPicPath);
    P.Field("tbSubTitleX", &T::tbSubTitleX);
    P.Field("tbSubTitleY", &T::tbSubTitleY);
    P.Field("tbSubTitleTrans", &T::tbSubTitleTrans);
    P.Field("sedSubTitleX", &T::sedSubTitleX);
    P.Field("sedSubTitleY", &T::sedSubTitleY);
    P.Field("sedSubTitleTrans", &T::sedSubTitleTrans);
    P.Field("btnSubTitleFont", &T::btnSubTitleFont);
    P.Field("btnSubTitleReset", &T::btnSubTitleReset);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormShow>("FormShow");
    P.Method<&T::FormClose>("FormClose");
    P.Method<&T::PlayWindowCropAreaChange>("PlayWindowCropAreaChange");
    P.Method<&T::OutputWindowDblClick>("OutputWindowDblClick");
    P.Method<&T::OutputWindowKeyDown>("OutputWindowKeyDown");
    P.Method<&T::vtbPlayerChanging>("vtbPlayerChanging");
    P.Method<&T::vtbPlayerChange>("vtbPlayerChange");
    P.Method<&T::vtbPlayerTrackButtonDown>("vtbPlayerTrackButtonDown");
    P.Method<&T::btnPlayClick>("btnPlayClick");
    P.Method<&T::btnStopClick>("btnStopClick");
    P.Method<&T::btnVolumeClick>("btnVolumeClick");
    P.Method<&T::btnVolumeMouseEnter>("btnVolumeMouseEnter");
    P.Method<&T::tbVolumeChange>("tbVolumeChange");
    P.Method<&T::btnRotateClick>("btnRotateClick");
    P.Method<&T::btnHorzFlipClick>("btnHorzFlipClick");
    P.Method<&T::btnVertFlipClick>("btnVertFlipClick");
    P.Method<&T::btnOkClick>("btnOkClick");
    P.Method<&T::cbZoomChange>("cbZoomChange");
    P.Method<&T::seCropAreaChange>("seCropAreaChange");
    P.Method<&T::cbKeepScaleClick>("cbKeepScaleClick");
    P.Method<&T::btnResetCropClick>("btnResetCropClick");
    P.Method<&T::tbBrightnessChange>("tbBrightnessChange");
    P.Method<&T::tbBrightnessDrawTick>("tbBrightnessDrawTick");
    P.Method<&T::tbContrastChange>("tbContrastChange");
    P.Method<&T::tbSaturationChange>("tbSaturationChange");
    P.Method<&T::cbEffectChange>("cbEffectChange");
    P.Method<&T::cbInterlacingChange>("cbInterlacingChange");
    P.Method<&T::btnResetEffectClick>("btnResetEffectClick");
    P.Method<&T::OutputWindowCropAreaChange>("OutputWindowCropAreaChange");
    P.Method<&T::chbWatermarkClick>("chbWatermarkClick");
    P.Method<&T::rbImageWMClick>("rbImageWMClick");
    P.Method<&T::sedMarkImageWidthKeyDown>("sedMarkImageWidthKeyDown");
    P.Method<&T::sedMarkImageHeightKeyDown>("sedMarkImageHeightKeyDown");
    P.Method<&T::edtMarkImageButtonClick>("edtMarkImageButtonClick");
    P.Method<&T::edtMarkImageChange>("edtMarkImageChange");
    P.Method<&T::edtMarkImageExit>("edtMarkImageExit");
    P.Method<&T::edtMarkImageKeyPress>("edtMarkImageKeyPress");
    P.Method<&T::edtMarkTextChange>("edtMarkTextChange");
    P.Method<&T::edtMarkTextButtonClick>("edtMarkTextButtonClick");
    P.Method<&T::tbMarkTopChanging>("tbMarkTopChanging");
    P.Method<&T::tbMarkTransChanging>("tbMarkTransChanging");
    P.Method<&T::sedMarkLeftChange>("sedMarkLeftChange");
    P.Method<&T::sedMarkTopChange>("sedMarkTopChange");
    P.Method<&T::sedMarkTransChange>("sedMarkTransChange");
    P.Method<&T::sedMarkImageWidthChange>("sedMarkImageWidthChange");
    P.Method<&T::btnResetWatermarkClick>("btnResetWatermarkClick");
    P.Method<&T::chbSubTitleClick>("chbSubTitleClick");
    P.Method<&T::edtPicPathButtonClick>("edtPicPathButtonClick");
    P.Method<&T::btnSubTitleFontClick>("btnSubTitleFontClick");
    P.Method<&T::tbSubTitleTransChanging>("tbSubTitleTransChanging");
    P.Method<&T::tbSubTitleTransChange>("tbSubTitleTransChange");
    P.Method<&T::sedSubTitleAngleChange>("sedSubTitleAngleChange");
    P.Method<&T::sedSubTitleTransChange>("sedSubTitleTransChange");
    P.Method<&T::btnSubTitleResetClick>("btnSubTitleResetClick");
}

TVideoEditForm::TVideoEditForm(TComponent* AOwner, TMediaTask* Task) : TSkinForm(AOwner), FTask(Task) {
    engine::TMediaTaskEditParams* edit = Task ? Task->GetEditParams() : nullptr;
    FWork = std::make_unique<engine::TMediaTaskEditParams>(Task);
    if (edit) FWork->Assign(edit);
}

TVideoEditForm::~TVideoEditForm() {
    if (HandleAllocated()) KillTimer(Handle(), PlayerTimerId);
    FProcessor.Reset();
    if (PlayWindow) PlayWindow->SetPlayer(nullptr);
    if (OutputWindow) OutputWindow->SetPlayer(nullptr);
    FPlayer.reset();
}

// ---- source facts ------------------------------------------------------------------------------

int TVideoEditForm::SourceWidth() const {
    engine::TMediaTaskMediaSource* s = FTask ? FTask->GetSource() : nullptr;
    return s ? s->VideoWidth() : 0;
}

int TVideoEditForm::SourceHeight() const {
    engine::TMediaTaskMediaSource* s = FTask ? FTask->GetSource() : nullptr;
    return s ? s->VideoHeight() : 0;
}

TSize TVideoEditForm::OutputSize() const {
    TSize s;
    if (FTask) FTask->GetOutputSize(s.cx, s.cy);
    return s;
}

bool TVideoEditForm::HasVideo() const {
    engine::TMediaTaskMediaSource* s = FTask ? FTask->GetSource() : nullptr;
    return s && s->HasVideo;
}

// ---- opening -----------------------------------------------------------------------------------

void TVideoEditForm::FormCreate(TObject*) {
    TranslateForm(this);
    InitControls();
    ApplyKeepAspect();
}

void TVideoEditForm::InitControls() {
    if (PageControl) PageControl->SetActivePageIndex(0);
    if (vtbPlayer) {
        vtbPlayer->SetMin(0);
        vtbPlayer->SetPosition(0);
        vtbPlayer->SetMax(std::max(1, vtbPlayer->Width()));
    }
    if (cbInterlacing) cbInterlacing->SetItemIndex(0);
    const int w = SourceWidth(), h = SourceHeight();
    if (seCropWidth && seCropHeight && seCropLeft && seCropTop) {
        seCropWidth->SetMinValue(16);
        seCropHeight->SetMinValue(16);
        seCropWidth->SetMaxValue(std::max(16, w));
        seCropHeight->SetMaxValue(std::max(16, h));
        seCropLeft->SetMaxValue(std::max(0, seCropWidth->MaxValue() - 16));
        seCropTop->SetMaxValue(std::max(0, seCropHeight->MaxValue() - 16));
    }
    // The subtitle's place: the text keeps some room to the right and below.
    for (auto [edit, bar, max] :
         {std::tuple{sedSubTitleY, tbSubTitleY, h - 40}, std::tuple{sedSubTitleX, tbSubTitleX, w - 80}}) {
        if (edit) {
            edit->SetMaxValue(std::max(0, max));
            edit->SetValue(0);
        }
        if (bar) {
            bar->SetMax(std::max(0, max));
            bar->SetPosition(0);
        }
    }
    if (sedSubTitleTrans) sedSubTitleTrans->SetValue(0);
    engine::TMediaTaskMediaSource* src = FTask ? FTask->GetSource() : nullptr;
    if (vtbPlayer && src && (src->HasStreamFlag1() || src->HasStreamFlag2())) vtbPlayer->SetEnabled(false);
    LoadFromTask();
    SetVolumeHint();
    for (TControl* c : std::initializer_list<TControl*>{cbZoom, cbEffect, cbInterlacing, seCropLeft,
                                                        seCropTop, seCropWidth, seCropHeight})
        if (c) c->SetColor(EditColor);
    CloseButton.Hint = GetLangString("INF_CLOSE");
    if (lblTips) lblTips->SetVisible(true);
}

void TVideoEditForm::LoadFromTask() {
    engine::TMediaTaskEditParams* E = FWork.get();
    FDuration = FTask ? FTask->GetDuration() : 0;
    if (tbVolume) tbVolume->SetPosition(E->Volume);
    FRotation = E->Rotation;
    SetRotateHint();
    if (tbBrightness) tbBrightness->SetPosition(E->Brightness);
    if (tbContrast) tbContrast->SetPosition(E->Contrast);
    if (tbSaturation) tbSaturation->SetPosition(E->Saturation);
    SetCropEdits(E->CropRect);
    if (cbEffect) cbEffect->SetItemIndex(FlagToEffect(E->ExFilter));
    if (cbZoom && ModeToZoom(E->CropMode) >= 0) cbZoom->SetItemIndex(ModeToZoom(E->CropMode));
    if (cbInterlacing)
        cbInterlacing->SetItemIndex(E->Deinterlace >= 1 && E->Deinterlace <= 4 ? E->Deinterlace : 0);
    const uint32_t flips = E->GetFlipFlags();
    FHorzFlip = (flips & 1) != 0;
    FVertFlip = (flips & 2) != 0;
    if (FProcessor) FProcessor->SetFlipFlag(flips);
    FMuted = E->Mute;
    if (btnVolume) btnVolume->SetSkinName(FMuted ? "MuteVolume" : "Volume");
    const bool video = HasVideo();
    if (tabCrop) EnableChildControls(tabCrop, video, {});
    if (tabEffect) EnableChildControls(tabEffect, video, {});
    if (btnHorzFlip) btnHorzFlip->SetEnabled(video);
    if (btnVertFlip) btnVertFlip->SetEnabled(video);
    LoadWatermarkAndSubtitle();
}

void TVideoEditForm::FormShow(TObject*) {
    SetTimer(Handle(), PlayerTimerId, EditorPlayerTimerPeriod, nullptr);
}

void TVideoEditForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER && Message.WParam == PlayerTimerId) {
        KillTimer(Handle(), PlayerTimerId);
        Repaint();
        CreatePlayer();
        StartPreview();
        return;
    }
    if (TranslatePlayButton(Message, btnPlay, "btnPlay", FPlayer.get())) return;
    // Enter in a size edit goes to the other size edit (its key handler), and Enter in the
    // picture's box shows the typed picture (its key press): neither is the default button's.
    if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_RETURN && ActiveControl() &&
        (ActiveControl() == sedMarkImageWidth || ActiveControl() == sedMarkImageHeight ||
         ActiveControl() == edtMarkImage)) {
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_DESTROY && HandleAllocated()) KillTimer(Handle(), PlayerTimerId);
    TSkinForm::WndProc(Message);
}

void TVideoEditForm::CreatePlayer() {
    if (FPlayer || !PlayWindow || !OutputWindow) return;
    FPlayer.reset(TMediaPlayer::CreateDefault());
    FPlayer->OnStateChange = MakeEvent<&TVideoEditForm::PlayerStateChange>(this);
    FPlayer->OnPosition = MakeEvent<&TVideoEditForm::PlayerProgress>(this);
    PlayWindow->SetInitialResizeMode(workspace::rmStretch);
    OutputWindow->SetInitialResizeMode(workspace::rmKeepAspect);
    const TSize out = OutputSize();
    OutputWindow->SetVideoSize(out.cx, out.cy);
    PlayWindow->SetPlayer(FPlayer.get());
    OutputWindow->SetPlayer(FPlayer.get());
    PlayWindow->HandleNeeded();
    OutputWindow->HandleNeeded();
}

// ---- playback ----------------------------------------------------------------------------------

void TVideoEditForm::StartPreview() {
    if (!FPlayer || !FTask) return;
    if (IsPaused(FPlayer.get())) {
        FPlayer->Resume();
        return;
    }
    FSeeking = false;
    StopAndPump(FPlayer.get());
    engine::TMediaTaskMediaSource* source = FTask->GetSource();
    if (source) source->OpenInPlayer(FPlayer.get(), 0);
    FProcessor.Reset();
    engine::LoadDataProcess();
    FProcessor = OutputWindow->CreateVideoProcessor();
    // Disc formats store 4:3 or 16:9 in frames of another shape: the preview is fitted as the output.
    if (FProcessor && FTask->GetEncodeParams())
        FProcessor->SetOutputAspectFromRecord(FTask->GetEncodeParams()->GetParams());
    OutputWindow->SetDisplayResizeMode(workspace::rmKeepAspect);
    // The source is shown in its own display shape, fitted into the box.
    PlayWindow->SetDisplayResizeMode(workspace::rmKeepAspect);
    PlayWindow->SetCropRect(CropRectFromEdits());
    SetSourceFrameVisible(HasVideo());
    ApplyPreviewSettings();
    FPlayer->SetPlayRange(FTask->GetStartTime(), FDuration);
    FPlayer->SetVolume(FMuted ? 0 : (tbVolume ? tbVolume->Position() : 100));
    FPlayer->Play();
}

void TVideoEditForm::StoreEdits() {
    engine::TMediaTaskEditParams* E = FWork.get();
    E->CropRect = CropRectFromEdits();
    E->CropMode = ListValue(cbZoom, ZoomToMode, 6);
    E->Brightness = tbBrightness ? tbBrightness->Position() : 0;
    E->Contrast = tbContrast ? tbContrast->Position() : 0;
    E->Saturation = tbSaturation ? tbSaturation->Position() : 0;
    E->ExFilter = ListValue(cbEffect, EffectToFlag, 5);
    E->Deinterlace = cbInterlacing ? std::max(0, cbInterlacing->ItemIndex()) : 0;
    E->Rotation = FRotation;
    E->SetFlipFlags(FlipFlags());
    E->Volume = tbVolume ? tbVolume->Position() : 100;
    E->Mute = FMuted;
}

void TVideoEditForm::ApplyPreviewSettings() {
    StoreEdits();
    StoreWatermark();
    StoreSubtitle();
    if (!FProcessor) return;
    // The same steps a conversion takes on its processor, so the preview shows its picture.
    FWork->ApplyToVideoProcessor(FProcessor.Get());
    UpdateWatermarkPreview();
}

// The player draws on its own thread, merging requests that come faster than its pictures.
void TVideoEditForm::RepaintWhenIdle() {
    if (FPlayer && (FPlayer->State() == engine::psStopped || IsPaused(FPlayer.get()))) FPlayer->UpdateSoon();
}

void TVideoEditForm::btnPlayClick(TObject*) {
    if (IsPlaying(FPlayer.get()))
        PausePreview();
    else
        StartPreview();
}

void TVideoEditForm::PausePreview() {
    FResume = PauseIfPlaying(FPlayer.get());
}

void TVideoEditForm::ResumePreview() {
    ResumeIfWanted(FPlayer.get(), FResume);
}

void TVideoEditForm::btnStopClick(TObject*) {
    StopAndPump(FPlayer.get());
}

void TVideoEditForm::SetPlaySkin(bool Playing) {
    if (btnPlay) btnPlay->SetSkinName(Playing ? "EditPause" : "EditPlay");
}

void TVideoEditForm::SetSourceFrameVisible(bool Show) {
    if (PlayWindow && (Show || PlayWindow->IsCropVisible())) PlayWindow->SetCropVisible(Show);
}

void TVideoEditForm::SetOutputFrameVisible(bool Show) {
    if (OutputWindow && (Show || OutputWindow->IsCropVisible())) OutputWindow->SetCropVisible(Show);
}

void TVideoEditForm::PlayerStateChange(TMediaPlayer*, int32_t State) {
    for (TControl* c : std::initializer_list<TControl*>{btnRotate, btnHorzFlip, btnVertFlip})
        if (c) c->SetEnabled(true);
    switch (State) {
    case engine::psOpened:
        FResume = false;
        SetSourceFrameVisible(HasVideo());
        SetPlaySkin(false);
        break;
    case engine::psPlaying:
        SetPlaySkin(true);
        SetSourceFrameVisible(HasVideo());
        SetOutputFrameVisible(FWork->WatermarkEnabled() && GetWatermarkImage());
        break;
    case engine::psStopped:
        // The picture last shown stays, and every change is still drawn on it at once: the
        // edits, the crop frame and the mark's frame stay usable.
        FResume = false;
        if (vtbPlayer) vtbPlayer->SetPosition(0);
        SetPlaySkin(false);
        if (btnPlay) btnPlay->Repaint();
        SetSourceFrameVisible(HasVideo());
        SetOutputFrameVisible(FWork->WatermarkEnabled() && GetWatermarkImage());
        break;
    case engine::psPaused:
        SetPlaySkin(false);
        break;
    default:
        SetPlaySkin(false);
        FResume = false;
        if (vtbPlayer) vtbPlayer->SetPosition(0);
        SetSourceFrameVisible(false);
        SetOutputFrameVisible(false);
        break;
    }
    if (btnPlay) TranslateComponent(btnPlay);
}

void TVideoEditForm::PlayerProgress(TMediaPlayer*, double Played, double Length) {
    if (!FPlayer) return;
    const double played = FPlayer->GetPlayedTime();
    if (played >= FDuration && FDuration > 0) StopAndPump(FPlayer.get());
    if (Length != 0 && vtbPlayer && !FSeeking)
        vtbPlayer->SetPosition(SliderPositionOf(Played, Length, vtbPlayer->Min(), vtbPlayer->Max()));
    UpdateTimeCaption(played);
}

void TVideoEditForm::UpdateTimeCaption(double Seconds) {
    if (btnProgInfo) btnProgInfo->SetCaption(EditorTimeCaption(Seconds, FDuration));
}

void TVideoEditForm::vtbPlayerTrackButtonDown(TObject*) {
    FSeeking = true;
    if (GetKeyState(VK_CONTROL) >= 0) PausePreview();
}

void TVideoEditForm::vtbPlayerChanging(TObject*) {
    if (!vtbPlayer) return;
    const double t = SliderTimeOf(vtbPlayer->Position(), FDuration, vtbPlayer->Min(), vtbPlayer->Max());
    if (FSeeking && FPlayer) FPlayer->Seek(t, -1);
    UpdateTimeCaption(t);
    const int pos = vtbPlayer->Position();
    if ((pos == 0 || pos >= vtbPlayer->Max()) && OutputWindow && OutputWindow->FullScreen())
        OutputWindow->SetFullScreen(false);
}

void TVideoEditForm::vtbPlayerChange(TObject*) {
    if (FPlayer && vtbPlayer && vtbPlayer->Max() > 0) {
        ResumePreview();
        FSeeking = false;
    }
}

void TVideoEditForm::OutputWindowDblClick(TObject*) {
    if (FPlayer && OutputWindow) OutputWindow->SetFullScreen(!OutputWindow->FullScreen());
}

void TVideoEditForm::OutputWindowKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE && OutputWindow && OutputWindow->FullScreen()) OutputWindow->SetFullScreen(false);
}

// ---- crop --------------------------------------------------------------------------------------

TRect TVideoEditForm::CropRectFromEdits() {
    if (!seCropLeft || !seCropTop || !seCropWidth || !seCropHeight) return {};
    {
        TProgramSet set{seCropLeft, seCropTop};
        if (seCropLeft->Value() >= seCropLeft->MaxValue()) seCropLeft->SetValue(seCropLeft->MaxValue());
        if (seCropTop->Value() >= seCropTop->MaxValue()) seCropTop->SetValue(seCropTop->MaxValue());
    }
    TRect R{seCropLeft->Value(), seCropTop->Value(), seCropLeft->Value() + seCropWidth->Value(),
            seCropTop->Value() + seCropHeight->Value()};
    if (FTask) {
        R.Right = std::min(R.Right, SourceWidth());
        R.Bottom = std::min(R.Bottom, SourceHeight());
        R.Left = std::max(R.Left, 0);
        R.Top = std::max(R.Top, 0);
    }
    return R;
}

void TVideoEditForm::SetCropEdits(const TRect& R) {
    if (!seCropLeft || !seCropTop || !seCropWidth || !seCropHeight) return;
    {
        TProgramSet set{seCropWidth, seCropHeight, seCropLeft, seCropTop};
        seCropWidth->SetValue(R.Right == 0 ? SourceWidth() : R.Right - R.Left);
        seCropHeight->SetValue(R.Bottom == 0 ? SourceHeight() : R.Bottom - R.Top);
        seCropLeft->SetValue(R.Left);
        seCropTop->SetValue(R.Top);
    }
    seCropAreaChange(nullptr);
}

void TVideoEditForm::seCropAreaChange(TObject*) {
    if (FCropBusy || FCropFollowing || !FPlayer) return;
    if (SourceWidth() > 0 && SourceHeight() > 0) {
        const bool keep = cbKeepScale && cbKeepScale->Checked();
        FCropBusy = true;
        int left = seCropLeft->Value(), top = seCropTop->Value();
        int width = seCropWidth->Value(), height = seCropHeight->Value();
        TWinControl* focused = FindControl(GetFocus());
        if (keep) {
            const double ratio = static_cast<double>(SourceWidth()) / SourceHeight();
            const TRect P = PlayWindow->GetCropRect();
            workspace::TVideoInfo V{};
            PlayWindow->GetVideoInfo(V);
            const int vw = static_cast<int>(V[0]), vh = static_cast<int>(V[1]);
            auto keepInside = [&] {
                if (left + width > vw) left -= left + width - vw;
                if (top + height > vh) top -= top + height - vh;
            };
            if (focused == seCropLeft) {
                if (vw < P.Width() + left) {
                    width = P.Right - left;
                    height = static_cast<int>(Round(width / ratio));
                }
            } else if (focused == seCropTop) {
                if (vh < P.Height() + top) {
                    height = P.Bottom - top;
                    width = static_cast<int>(Round(height * ratio));
                }
            } else if (focused == seCropWidth) {
                height = static_cast<int>(Round(width / ratio));
                keepInside();
            } else if (focused == seCropHeight) {
                width = static_cast<int>(Round(height * ratio));
                keepInside();
            }
        } else {
            // The crop is cut to the picture: the size typed moves its side's start back, any
            // other edit typed shortens the size, so the edits read the crop that is made.
            const int vw = SourceWidth(), vh = SourceHeight();
            if (focused == seCropWidth)
                left = std::max(0, std::min(left, vw - width));
            else
                width = std::min(width, vw - left);
            if (focused == seCropHeight)
                top = std::max(0, std::min(top, vh - height));
            else
                height = std::min(height, vh - top);
        }
        // The edit being typed in keeps its text: writing its value back would clamp a number
        // half typed and move the caret.
        TProgramSet set{seCropLeft, seCropTop, seCropWidth, seCropHeight};
        for (auto [edit, value] : {std::pair{seCropLeft, left}, std::pair{seCropTop, top},
                                   std::pair{seCropWidth, width}, std::pair{seCropHeight, height}})
            if (edit != focused && edit->Value() != value) edit->SetValue(value);
        FCropBusy = false;
    }
    const TRect R = CropRectFromEdits();
    if (R.Width() < 2 || R.Height() < 2) return;
    try {
        PlayWindow->SetCropRect(R);
        // The frame on the source writes the edits it moved: the output has that crop already.
        if (R == FWork->CropRect && FProcessor) return;
        FWork->CropRect = R;
        if (FProcessor)
            FProcessor->SetCrop({R.Left, R.Top, R.Right, R.Bottom}, ListValue(cbZoom, ZoomToMode, 6));
        RepaintWhenIdle();
    } catch (const Exception& E) {
        if (Application) Application->ShowException(E);
    }
}

void TVideoEditForm::PlayWindowCropAreaChange(TObject*) {
    if (!FPlayer || !FProcessor) return;
    const TRect P = PlayWindow->GetCropRect();
    if (P != FWork->CropRect) {
        FWork->CropRect = P;
        FProcessor->SetCrop({P.Left, P.Top, P.Right, P.Bottom}, ListValue(cbZoom, ZoomToMode, 6));
        RepaintWhenIdle();
    }
    FCropFollowing = true;
    SetCropEdits(P);
    FCropFollowing = false;
}

void TVideoEditForm::ApplyKeepAspect() {
    if (!PlayWindow) return;
    const bool keep = cbKeepScale && cbKeepScale->Checked() && SourceHeight() > 0;
    PlayWindow->SetCropAspect(keep ? static_cast<double>(SourceWidth()) / SourceHeight() : 0);
}

void TVideoEditForm::cbKeepScaleClick(TObject*) {
    ApplyKeepAspect();
}

void TVideoEditForm::cbZoomChange(TObject*) {
    if (!FPlayer || !FProcessor) return;
    const TRect R = CropRectFromEdits();
    FProcessor->SetCrop({R.Left, R.Top, R.Right, R.Bottom}, ListValue(cbZoom, ZoomToMode, 6));
    RepaintWhenIdle();
}

void TVideoEditForm::btnResetCropClick(TObject*) {
    if (seCropLeft && seCropTop && seCropWidth && seCropHeight) {
        TProgramSet set{seCropLeft, seCropTop, seCropWidth, seCropHeight};
        seCropLeft->SetValue(0);
        seCropTop->SetValue(0);
        seCropWidth->SetValue(SourceWidth());
        seCropHeight->SetValue(SourceHeight());
    }
    if (cbZoom) cbZoom->SetItemIndex(0);
    cbZoomChange(nullptr);
    seCropAreaChange(nullptr);
    RefreshWatermark(TReload::Yes);
    ResumePreview();
}

// ---- picture adjustments -----------------------------------------------------------------------

void TVideoEditForm::tbBrightnessChange(TObject*) {
    if (!tbBrightness) return;
    if (FProcessor) {
        FProcessor->SetBrightness(tbBrightness->Position());
        RepaintWhenIdle();
    }
    tbBrightness->SetHint(IntToStr(tbBrightness->Position()));
}

// The adjustment sliders name the value at both ends and in the middle; the other ticks are
// plain lines.
bool TVideoEditForm::tbBrightnessDrawTick(TFSVideoTrackBar* Sender, const TPoint& Location, int, int Index) {
    if (!Sender || (Index != Sender->Min() && Index != 0 && Index != Sender->Max())) return true;
    TCanvas* canvas = Sender->Canvas();
    canvas->Font()->Assign(Sender->Font());
    canvas->Brush()->SetStyle(bsClear);
    const std::string text = IntToStr(Index);
    const int shift = Index == Sender->Min() ? 12 : Index == 0 ? 1 : -10;
    canvas->TextOut(Location.X - canvas->TextWidth(text) / 2 + shift,
                    Sender->Height() - canvas->TextHeight(text), text);
    return true;
}

void TVideoEditForm::tbContrastChange(TObject*) {
    if (!tbContrast) return;
    if (FProcessor) {
        FProcessor->SetContrast(tbContrast->Position());
        RepaintWhenIdle();
    }
    tbContrast->SetHint(IntToStr(tbContrast->Position()));
}

void TVideoEditForm::tbSaturationChange(TObject*) {
    if (!tbSaturation) return;
    if (FProcessor) {
        FProcessor->SetSaturation(tbSaturation->Position());
        RepaintWhenIdle();
    }
    tbSaturation->SetHint(IntToStr(tbSaturation->Position()));
}

void TVideoEditForm::cbEffectChange(TObject*) {
    if (!FProcessor) return;
    FProcessor->SetExFilterFlag(static_cast<uint32_t>(ListValue(cbEffect, EffectToFlag, 5)));
    RepaintWhenIdle();
}

void TVideoEditForm::cbInterlacingChange(TObject*) {
    if (!FProcessor || !cbInterlacing) return;
    FProcessor->SetDeinterlace(std::max(0, cbInterlacing->ItemIndex()));
    RepaintWhenIdle();
}

void TVideoEditForm::btnResetEffectClick(TObject*) {
    for (auto [bar, handler] : {std::pair{tbBrightness, &TVideoEditForm::tbBrightnessChange},
                                std::pair{tbContrast, &TVideoEditForm::tbContrastChange},
                                std::pair{tbSaturation, &TVideoEditForm::tbSaturationChange}}) {
        if (bar) {
            TProgramSet set{bar};
            bar->SetPosition(0);
        }
        (this->*handler)(bar);
    }
    if (cbEffect) cbEffect->SetItemIndex(0);
    cbEffectChange(cbEffect);
    if (cbInterlacing) cbInterlacing->SetItemIndex(0);
    cbInterlacingChange(cbInterlacing);
}

void TVideoEditForm::btnHorzFlipClick(TObject*) {
    FHorzFlip = !FHorzFlip;
    if (FProcessor) FProcessor->SetFlipFlag(FlipFlags());
    if (FPlayer) FPlayer->UpdateSoon();
}

void TVideoEditForm::btnVertFlipClick(TObject*) {
    FVertFlip = !FVertFlip;
    if (FProcessor) FProcessor->SetFlipFlag(FlipFlags());
    if (FPlayer) FPlayer->UpdateSoon();
}

// ---- rotation and sound ------------------------------------------------------------------------

void TVideoEditForm::btnRotateClick(TObject*) {
    // A stored angle outside the three steps is left alone.
    if (FRotation == erNone)
        FRotation = erQuarter;
    else if (FRotation == erQuarter)
        FRotation = erThreeQuarters;
    else if (FRotation == erThreeQuarters)
        FRotation = erNone;
    else
        return;
    SetRotateHint();
    if (FProcessor) FProcessor->SetRotation(static_cast<int32_t>(Round(FRotation)), 0);
    if (FPlayer) FPlayer->UpdateSoon();
}

void TVideoEditForm::SetRotateHint() {
    if (!btnRotate) return;
    const char* next = FRotation == erNone ? " 90°" : FRotation == erQuarter ? " 270°" : " 0°";
    btnRotate->SetHint(GetLangString("INF_Rotation") + next);
}

void TVideoEditForm::SetVolumeHint() {
    if (btnVolume) btnVolume->SetHint(GetLangString(FMuted ? "INF_OpenVolume" : "INF_CloseVolume"));
}

void TVideoEditForm::tbVolumeChange(TObject*) {
    if (!tbVolume) return;
    if (FPlayer && !FMuted) FPlayer->SetVolume(tbVolume->Position());
    tbVolume->SetHint(IntToStr(tbVolume->Position()));
}

void TVideoEditForm::btnVolumeClick(TObject*) {
    if (!FPlayer) return;
    FMuted = !FMuted;
    FPlayer->SetVolume(FMuted ? 0 : (tbVolume ? tbVolume->Position() : 100));
    if (btnVolume) btnVolume->SetSkinName(FMuted ? "MuteVolume" : "Volume");
    SetVolumeHint();
}

void TVideoEditForm::btnVolumeMouseEnter(TObject*) {
    SetVolumeHint();
}

// ---- confirming and closing --------------------------------------------------------------------

void TVideoEditForm::btnOkClick(TObject*) {
    ApplyEditParams();
    SetModalResult(mrOk);
}

void TVideoEditForm::ApplyEditParams() {
    engine::TMediaTaskEditParams* E = FTask ? FTask->GetEditParams() : nullptr;
    if (!E) return;
    const int oldMode = E->CropMode;
    StoreEdits();
    StoreWatermark();
    StoreSubtitle();
    const int newMode = FWork->CropMode;
    E->Assign(FWork.get());
    E->CropMode = newMode;
    E->CropModeChosen = E->CropModeChosen || newMode != oldMode;
    engine::TMediaTaskMediaSource* source = FTask->GetSource();
    if (source && source->Kind == engine::skFile)
        source->SelectSubtitle(!FSubtitleFile.empty() && WideFileExists(FSubtitleFile) ? 1 : 0);
}

void TVideoEditForm::FormClose(TObject*, TCloseAction& Action) {
    if (PlayWindow) PlayWindow->SetVisible(false);
    if (OutputWindow) OutputWindow->SetVisible(false);
    StopAndPump(FPlayer.get());
    Action = caHide; // the caller frees the window after its modal loop
}
