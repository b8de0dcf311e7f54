#include "workspace/editors/VideoClipForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/FSButton.h"
#include "controls/FSCheckBox.h"
#include "controls/FSLabel.h"
#include "controls/FSMaskEdit.h"
#include "controls/FSSkinButton.h"
#include "controls/QZMsgBox.h"
#include "engine/MediaTables.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/LangTranslate.h"
#include "media/core/HandleRegistry.h"
#include "rtl/MathUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "vcl/Application.h"
#include "vcl/ChangeEvents.h"
#include "vcl/Label.h"
#include "win/WinApi.h"
#include "workspace/editors/EditorPreview.h"
#include "workspace/preview/MediaPlayView.h"
#include "workspace/preview/PreviewPlayback.h"
#include "workspace/services/PrjUtils.h"

using namespace workspace;
using engine::TMediaPlayer;
using engine::TMediaTask;

namespace {
constexpr UINT_PTR PlayerTimerId = 4105;
constexpr int MsgYes = 6, MsgNo = 7;

uint32_t WholeSeconds(double Seconds) {
    return Seconds > 0 && std::isfinite(Seconds) ? static_cast<uint32_t>(Round(Seconds)) : 0;
}
std::string TimeText(double Seconds) {
    return SecondsToTimeStr(WholeSeconds(Seconds));
}
} // namespace

VC_PUBLISH(TVideoClipForm) {
    using T = TVideoClipForm;
    P.Field("playWindow", &T::playWindow);
    P.Field("vtbPlayer", &T::vtbPlayer);
    P.Field("btnplay", &T::btnplay);
    P.Field("btnNextFrame", &T::btnNextFrame);
    P.Field("btnClipStart", &T::btnClipStart);
    P.Field("btnClipEnd", &T::btnClipEnd);
    P.Field("btnPlaySect", &T::btnPlaySect);
    P.Field("btnProgInfo", &T::btnProgInfo);
    P.Field("meCutStart", &T::meCutStart);
    P.Field("meCutEnd", &T::meCutEnd);
    P.Field("btnSetCutStart", &T::btnSetCutStart);
    P.Field("btnSetCutEnd", &T::btnSetCutEnd);
    P.Field("lblCutLength", &T::lblCutLength);
    P.Field("btnResetClip", &T::btnResetClip);
    P.Field("btnOk", &T::btnOk);
    P.Field("btnCancel", &T::btnCancel);
    P.Field("lvClipList", &T::lvClipList);
    P.Field("meDisplayClipTime", &T::meDisplayClipTime);
    P.Field("cbxMerger", &T::cbxMerger);
    P.Field("btnNewClip", &T::btnNewClip);
    P.Field("btnMoveUp", &T::btnMoveUp);
    P.Field("btnMoveDown", &T::btnMoveDown);
    P.Field("lblTotalSegment", &T::lblTotalSegment);
    P.Field("lblTotalTimer", &T::lblTotalTimer);
    P.Method<&T::FormCreate>("FormCreate");
    P.Method<&T::FormShow>("FormShow");
    P.Method<&T::SkinFormCloseQuery>("SkinFormCloseQuery");
    P.Method<&T::SkinFormClose>("SkinFormClose");
    P.Method<&T::vtbPlayerChanging>("vtbPlayerChanging");
    P.Method<&T::vtbPlayerChange>("vtbPlayerChange");
    P.Method<&T::vtbPlayerCutRangeChanging>("vtbPlayerCutRangeChanging");
    P.Method<&T::vtbPlayerCutRangeChange>("vtbPlayerCutRangeChange");
    P.Method<&T::vtbPlayerCutButtonDown>("vtbPlayerCutButtonDown");
    P.Method<&T::vtbPlayerCutButtonUp>("vtbPlayerCutButtonUp");
    P.Method<&T::vtbPlayerTrackButtonDown>("vtbPlayerTrackButtonDown");
    P.Method<&T::btnplayClick>("btnplayClick");
    P.Method<&T::btnNextFrameClick>("btnNextFrameClick");
    P.Method<&T::btnClipStartClick>("btnClipStartClick");
    P.Method<&T::btnClipEndClick>("btnClipEndClick");
    P.Method<&T::btnPlaySectClick>("btnPlaySectClick");
    P.Method<&T::btnSetCutStartClick>("btnSetCutStartClick");
    P.Method<&T::btnSetCutEndClick>("btnSetCutEndClick");
    P.Method<&T::btnResetClipClick>("btnResetClipClick");
    P.Method<&T::btnOkClick>("btnOkClick");
    P.Method<&T::lvClipListClick>("lvClipListClick");
    P.Method<&T::lvClipListDblClick>("lvClipListDblClick");
    P.Method<&T::lvClipListDeletion>("lvClipListDeletion");
    P.Method<&T::lvClipListEditing>("lvClipListEditing");
    P.Method<&T::lvClipListGetEditControl>("lvClipListGetEditControl");
    P.Method<&T::lvClipListMouseDown>("lvClipListMouseDown");
    P.Method<&T::lvClipListSelectItem>("lvClipListSelectItem");
    P.Method<&T::lvClipListListButtonClick>("lvClipListListButtonClick");
    P.Method<&T::meDisplayClipTimeEnter>("meDisplayClipTimeEnter");
    P.Method<&T::meDisplayClipTimeExit>("meDisplayClipTimeExit");
    P.Method<&T::meDisplayClipTimeKeyDown>("meDisplayClipTimeKeyDown");
    P.Method<&T::cbxMergerClick>("cbxMergerClick");
    P.Method<&T::btnNewClipClick>("btnNewClipClick");
    P.Method<&T::btnMoveUpClick>("btnMoveUpClick");
    P.Method<&T::btnMoveDownClick>("btnMoveDownClick");
    P.Method<&T::btnRemoveClipClick>("btnRemoveClipClick");
}

TVideoClipForm::TVideoClipForm(TComponent* AOwner, TClipMerge Merge, TStrings* ClipNames, TMediaTask* Task,
                               TMediaTask* Base)
    : TSkinForm(AOwner), FMerge(Merge == TClipMerge::Yes), FTask(Task), FClipNames(ClipNames) {
    if (Base) FWorking.reset(Base->Clone());
}

TVideoClipForm::~TVideoClipForm() {
    if (HandleAllocated()) KillTimer(Handle(), PlayerTimerId);
    // The rows and the cell editor go after this body: their events must not reach it.
    if (lvClipList) {
        lvClipList->OnDeletion = {};
        lvClipList->OnSelectItem = {};
    }
    if (meDisplayClipTime) {
        meDisplayClipTime->OnExit = {};
        meDisplayClipTime->OnEnter = {};
    }
    FProcessor.Reset();
    if (playWindow) playWindow->SetPlayer(nullptr);
    FPlayer.reset();
}

double TVideoClipForm::SourceDuration() const {
    return FWorking ? FWorking->GetSourceDuration() : 0;
}

// ---- opening -----------------------------------------------------------------------------------

void TVideoClipForm::FormCreate(TObject*) {
    TranslateForm(this);
    InitRange();
    SetUpClipList();
    LoadClipList();
    UpdateMoveButtons();
    UpdateTotalTime();
    // This window edits the one range handed over: the rows and their tools stay out of sight.
    if (lvClipList) lvClipList->SetBounds(lvClipList->Left(), 0, lvClipList->Width(), 0);
    engine::TMediaTaskMediaSource* own = FTask ? FTask->GetSource() : nullptr;
    // The range edited is the one of the task handed over (a clip's own, or the task's).
    if (own && FDuration > 0) {
        FCutStart = 0;
        FCutEnd = 0;
        SetCutStart(own->StartTime);
        SetCutEnd(own->EndTime > 0 ? own->EndTime : FDuration);
    }
    for (TControl* c : std::initializer_list<TControl*>{lblTotalSegment, lblTotalTimer, cbxMerger, btnNewClip,
                                                        btnMoveDown, btnMoveUp})
        if (c) c->SetVisible(false);
    UpdateTimes();
    engine::TMediaTaskMediaSource* src = FWorking ? FWorking->GetSource() : nullptr;
    if (lblCutLength && src)
        lblCutLength->SetCaption(
            SafeFormat(GetLangStringDef("INF_ClipLength", "Length: %s"), {TimeText(src->GetDuration())}));
    CloseButton.Hint = GetLangString("INF_CLOSE");
}

void TVideoClipForm::InitRange() {
    FModified = false;
    engine::TMediaTaskMediaSource* src = FWorking ? FWorking->GetSource() : nullptr;
    if (src && (src->HasStreamFlag1() || src->HasStreamFlag2()))
        for (TControl* c : std::initializer_list<TControl*>{vtbPlayer, btnClipStart, btnClipEnd})
            if (c) c->SetEnabled(false);
    if (vtbPlayer) {
        vtbPlayer->SetMin(0);
        vtbPlayer->SetPosition(0);
        vtbPlayer->SetMax(std::max(1, vtbPlayer->Width()));
    }
    FDuration = SourceDuration();
    if (FDuration > 0 && src) {
        SetCutStart(src->StartTime);
        SetCutEnd(src->EndTime > 0 ? src->EndTime : FDuration);
    }
}

void TVideoClipForm::FormShow(TObject*) {
    if (cbxMerger) cbxMerger->SetChecked(FMerge && lvClipList && lvClipList->Items()->Count() > 1);
    if (TFSListItem* row = lvClipList ? lvClipList->Selected() : nullptr) {
        EditStartCell(row);
        LoadRangeFromRow(row);
    }
    FModified = false;
    SetTimer(Handle(), PlayerTimerId, EditorPlayerTimerPeriod, nullptr);
}

void TVideoClipForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER && Message.WParam == PlayerTimerId) {
        KillTimer(Handle(), PlayerTimerId);
        Repaint();
        CreatePlayer();
        StartPreview();
        return;
    }
    if (TranslatePlayButton(Message, btnplay, "btnplay", FPlayer.get())) return;
    if (Message.Msg == WM_DESTROY && HandleAllocated()) KillTimer(Handle(), PlayerTimerId);
    TSkinForm::WndProc(Message);
}

// ---- the range ---------------------------------------------------------------------------------

void TVideoClipForm::SetMarker(TCutPointer Marker, double Seconds) {
    if (!vtbPlayer) return;
    FSettingRange = true;
    int pos;
    if (Marker == cpCutEnd && Seconds == 0)
        pos = vtbPlayer->Max();
    else
        pos = FDuration > 0 ? static_cast<int>(Round(vtbPlayer->Max() / FDuration * Seconds)) : 1;
    // Set quietly; what the slider's handler does for a moved marker is done here.
    const int before = Marker == cpCutStart ? vtbPlayer->CutStartPos() : vtbPlayer->CutEndPos();
    {
        TProgramSet set{vtbPlayer};
        if (Marker == cpCutStart)
            vtbPlayer->SetCutStartPos(pos);
        else
            vtbPlayer->SetCutEndPos(pos);
    }
    if ((Marker == cpCutStart ? vtbPlayer->CutStartPos() : vtbPlayer->CutEndPos()) != before)
        vtbPlayerCutRangeChanging(vtbPlayer, Marker);
    FSettingRange = false;
}

void TVideoClipForm::SetCutStart(double T) {
    if (FCutEnd != 0 && T > FCutEnd) T = FCutEnd - 1;
    if (FCutEnd == 0) FCutEnd = T;
    if (T != FCutStart) {
        FCutStart = T;
        UpdateTimes();
    }
    SetMarker(cpCutStart, T);
}

void TVideoClipForm::SetCutEnd(double T) {
    T = std::min(T, SourceDuration());
    if (T <= FCutStart) T = FCutStart + 1;
    if (T != FCutEnd) {
        FCutEnd = T;
        UpdateTimes();
    }
    SetMarker(cpCutEnd, T);
}

void TVideoClipForm::SetCutRange(TCutWhich Which, double End, double Start) {
    End = std::min(End, SourceDuration());
    if (Start < 0) Start = 0;
    // The range keeps at least a second.
    if (Which == cwStart && End - Start < 1) Start = End - 1;
    if (Which == cwEnd && End - Start < 1) End = Start + 1;
    if (Start < 0) Start = 0;
    SetCutStart(Start);
    SetCutEnd(End);
    FModified = true;
    if (lvClipList && lvClipList->Selected()) UpdateClipRow(FCutEnd, FCutStart);
    if (Which != cwNone && (IsPlaying(FPlayer.get()) || IsPaused(FPlayer.get())) && FRangeFromSlider) {
        const double at = Which == cwStart ? FCutStart : FCutEnd;
        FPlayer->Seek(at, -1);
        if (IsPaused(FPlayer.get())) UpdateTimeCaption(at);
    }
    UpdateTimes();
}

void TVideoClipForm::UpdateTimes() {
    if (meCutStart) meCutStart->SetEditText(TimeText(FCutStart));
    if (meCutEnd) meCutEnd->SetEditText(TimeText(FCutEnd));
    if (lblCutLength)
        lblCutLength->SetCaption(
            SafeFormat(GetLangStringDef("INF_ClipLength", "Length: %s"), {TimeText(FCutEnd - FCutStart)}));
    UpdateClipCells();
}

void TVideoClipForm::SaveRange() {
    engine::TMediaTaskMediaSource* src = FTask ? FTask->GetSource() : nullptr;
    if (!src) return;
    src->StartTime = FCutStart;
    src->EndTime = FCutEnd;
}

void TVideoClipForm::Refuse(const char* Id, const char* Default, int Style) {
    FLastRefusal = GetLangStringDef(Id, Default);
    if (!QuietRefusals) ShowMsgBox(GetLangString("Info_Title"), FLastRefusal, Style);
}

// ---- setting the range -------------------------------------------------------------------------

// The times the buttons take from the player are the ones its caption shows (whole seconds),
// kept as they are: the slider's markers only follow them, so the other end of the range and
// the player's position stay where they were.
void TVideoClipForm::btnClipStartClick(TObject*) {
    if (!FPlayer) return;
    FRangeFromSlider = false;
    SetCutRange(cwStart, FCutEnd, WholeSeconds(FPlayer->GetPlayedTime()));
}

void TVideoClipForm::btnClipEndClick(TObject*) {
    if (!FPlayer) return;
    FRangeFromSlider = false;
    SetCutRange(cwEnd, WholeSeconds(FPlayer->GetPlayedTime()), FCutStart);
}

void TVideoClipForm::btnSetCutStartClick(TObject*) {
    double t = meCutStart ? TimeStrToSeconds(SpacesToZeros(meCutStart->Text())) : FCutStart;
    TCutWhich which = cwStart;
    if (!(SourceDuration() > t && t < FCutEnd)) {
        t = FCutStart;
        which = cwNone;
        Refuse("INF_Starttime_Big", "The start time must lie before the end time and inside the video.");
    }
    FRangeFromSlider = false;
    SetCutRange(which, FCutEnd, t);
    ResumePreview();
}

void TVideoClipForm::btnSetCutEndClick(TObject*) {
    double t = meCutEnd ? TimeStrToSeconds(SpacesToZeros(meCutEnd->Text())) : FCutEnd;
    TCutWhich which = cwEnd;
    if (!(Round(SourceDuration()) >= t && t > FCutStart)) {
        t = FCutEnd;
        which = cwNone;
        Refuse("INF_Endtime_Big", "The end time must lie after the start time and inside the video.");
    }
    FRangeFromSlider = false;
    SetCutRange(which, t, FCutStart);
    ResumePreview();
}

void TVideoClipForm::btnResetClipClick(TObject*) {
    engine::TMediaTaskMediaSource* src = FWorking ? FWorking->GetSource() : nullptr;
    FModified = !(FCutStart == 0 && FCutEnd == SourceDuration());
    FCutStart = 0;
    FCutEnd = 0;
    SetCutStart(0);
    double e = SourceDuration();
    if (e == 0 && src) e = src->StartTime + src->GetDuration();
    // The end cannot pass the source's length here: with none known, the source's own range stands.
    if (SourceDuration() > 0)
        SetCutEnd(e);
    else
        FCutEnd = e;
    UpdateTimes();
}

void TVideoClipForm::vtbPlayerCutRangeChanging(TFSVideoTrackBar*, TCutPointer Marker) {
    if (!vtbPlayer) return;
    const int pos = Marker == cpCutStart ? vtbPlayer->CutStartPos() : vtbPlayer->CutEndPos();
    if (IsPaused(FPlayer.get())) vtbPlayer->SetPosition(pos);
    UpdateTimeCaption(SliderTimeOf(pos, FDuration, vtbPlayer->Min(), vtbPlayer->Max()));
}

void TVideoClipForm::vtbPlayerCutRangeChange(TFSVideoTrackBar*, TCutPointer Marker) {
    FRangeFromSlider = true;
    if (FSettingRange || !vtbPlayer || vtbPlayer->Max() < 1) return;
    const double start = FDuration / vtbPlayer->Max() * vtbPlayer->CutStartPos();
    const double end = FDuration / vtbPlayer->Max() * vtbPlayer->CutEndPos();
    SetCutRange(Marker == cpCutStart ? cwStart : cwEnd, end, start);
    if (IsPaused(FPlayer.get()))
        vtbPlayer->SetPosition(Marker == cpCutStart ? vtbPlayer->CutStartPos() : vtbPlayer->CutEndPos());
}

void TVideoClipForm::vtbPlayerCutButtonDown(TObject*) {
    if (IsPlaying(FPlayer.get()) || FResume) PausePreview();
    FSeeking = true;
}

void TVideoClipForm::vtbPlayerCutButtonUp(TObject*) {
    if (FResume) ResumePreview();
    FSeeking = false;
}

// ---- preview -----------------------------------------------------------------------------------

void TVideoClipForm::CreatePlayer() {
    if (FPlayer || !playWindow) return;
    FPlayer.reset(TMediaPlayer::CreateDefault());
    FPlayer->OnStateChange = MakeEvent<&TVideoClipForm::PlayerStateChange>(this);
    FPlayer->OnPosition = MakeEvent<&TVideoClipForm::PlayerProgress>(this);
    playWindow->SetInitialResizeMode(workspace::rmStretch);
    int w = 0, h = 0;
    if (FWorking) FWorking->GetOutputSize(w, h);
    playWindow->SetVideoSize(w, h);
    playWindow->SetPlayer(FPlayer.get());
    playWindow->HandleNeeded();
}

void TVideoClipForm::StartPreview() {
    if (!FPlayer || !FWorking) return;
    if (IsPaused(FPlayer.get())) {
        FPlayer->Resume();
        return;
    }
    FSeeking = false;
    FSectionPlay = false;
    StopAndPump(FPlayer.get());
    FPlayer->Close();
    engine::TMediaTaskMediaSource* src = FWorking->GetSource();
    if (src) src->OpenInPlayer(FPlayer.get(), 0);
    FProcessor.Reset();
    engine::LoadDataProcess();
    FProcessor = playWindow->CreateVideoProcessor();
    // The task's subtitle file in its own style, when its text layer is on (as it is converted).
    engine::TMediaTaskEditParams* edit = FTask ? FTask->GetEditParams() : nullptr;
    ApplySubtitleFileInItsStyle(FProcessor.Get(),
                                edit && edit->TextLayerEnabled ? edit->SubtitleFile : std::string());
    playWindow->SetDisplayResizeMode(workspace::rmKeepAspect);
    if (vtbPlayer) vtbPlayer->SetMax(std::max(1, vtbPlayer->Width()));
    FPlayer->SetPlayRange(0, SourceDuration());
    FPlayer->Play();
}

void TVideoClipForm::btnplayClick(TObject*) {
    if (IsPlaying(FPlayer.get()))
        PausePreview();
    else
        StartPreview();
}

void TVideoClipForm::PausePreview() {
    FResume = PauseIfPlaying(FPlayer.get());
}

void TVideoClipForm::ResumePreview() {
    ResumeIfWanted(FPlayer.get(), FResume);
}

void TVideoClipForm::PlayerStateChange(TMediaPlayer*, int32_t State) {
    if (btnplay) btnplay->SetSkinName(State == engine::psPlaying ? "EditPause" : "EditPlay");
    if (State != engine::psPlaying && State != engine::psPaused) FResume = false;
    if (State != engine::psOpened && State != engine::psPlaying && State != engine::psPaused && vtbPlayer)
        vtbPlayer->SetPosition(0);
    if ((State < engine::psOpened || State > engine::psPaused) && playWindow && playWindow->IsCropVisible())
        playWindow->SetCropVisible(false);
    if (btnplay) TranslateComponent(btnplay);
}

void TVideoClipForm::PlayerProgress(TMediaPlayer*, double Played, double Length) {
    if (!FPlayer) return;
    const double played = FPlayer->GetPlayedTime();
    if (FSectionPlay && played >= FCutEnd) {
        if (vtbPlayer) vtbPlayer->SetPosition(0);
        StopAndPump(FPlayer.get());
    }
    if (Length != 0 && vtbPlayer && !FSeeking)
        vtbPlayer->SetPosition(SliderPositionOf(Played, Length, vtbPlayer->Min(), vtbPlayer->Max()));
    UpdateTimeCaption(played);
}

void TVideoClipForm::UpdateTimeCaption(double Seconds) {
    if (btnProgInfo) btnProgInfo->SetCaption(EditorTimeCaption(Seconds, FDuration));
}

void TVideoClipForm::btnNextFrameClick(TObject*) {
    if (!FPlayer) return;
    PausePreview();
    FPlayer->StepForward();
    const double played = FPlayer->GetPlayedTime(), length = FPlayer->PlayLength();
    if (length != 0 && vtbPlayer)
        vtbPlayer->SetPosition(SliderPositionOf(played, length, vtbPlayer->Min(), vtbPlayer->Max()));
    UpdateTimeCaption(played);
}

void TVideoClipForm::btnPlaySectClick(TObject*) {
    if (!FPlayer || SourceDuration() <= 0) return;
    FSeeking = false;
    FSectionPlay = false;
    const bool playing = IsPlaying(FPlayer.get());
    if (playing) FPlayer->Pause();
    FResume = playing;
    FPlayer->Seek(FCutStart, -1);
    DelayWithMessages(100);
    if (!IsPlaying(FPlayer.get())) {
        if (IsPaused(FPlayer.get()))
            FPlayer->Resume();
        else
            FPlayer->Play();
    }
    FSectionPlay = true;
}

void TVideoClipForm::vtbPlayerTrackButtonDown(TObject*) {
    FSeeking = true;
    if (GetKeyState(VK_CONTROL) >= 0) PausePreview();
}

void TVideoClipForm::vtbPlayerChanging(TObject*) {
    if (!vtbPlayer) return;
    const double t = SliderTimeOf(vtbPlayer->Position(), FDuration, vtbPlayer->Min(), vtbPlayer->Max());
    if (FSeeking && FPlayer) FPlayer->Seek(t, 0);
    UpdateTimeCaption(t);
}

void TVideoClipForm::vtbPlayerChange(TObject*) {
    if (FPlayer && vtbPlayer && vtbPlayer->Max() > 0) {
        ResumePreview();
        FSeeking = false;
    }
}

// ---- closing -----------------------------------------------------------------------------------

void TVideoClipForm::btnOkClick(TObject*) {
    // The close query then saves without asking; the result stays "Ok".
    FModified = false;
}

void TVideoClipForm::SkinFormCloseQuery(TObject*, bool& CanClose) {
    if (!FModified) {
        // Unchanged, the range written back is the one read: the task keeps its own.
        SaveRange();
        return;
    }
    const int answer = ShowMsgBox(GetLangString("Info_Title"), GetLangString("INF_SaveClipTaskInfo"), 2);
    if (answer == MsgYes) {
        SaveRange();
        SetModalResult(mrOk);
    } else if (answer == MsgNo) {
        SetModalResult(mrCancel);
    } else {
        CanClose = false;
    }
}

void TVideoClipForm::SkinFormClose(TObject*, TCloseAction& Action) {
    if (playWindow) playWindow->SetVisible(false);
    StopAndPump(FPlayer.get());
    Action = caHide; // the caller frees the window after its modal loop
}
