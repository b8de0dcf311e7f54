#include "workspace/preview/PreviewPlayback.h"

#include "engine/MediaTables.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskSource.h"
#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "media/core/HandleRegistry.h"
#include "rtl/MathUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "workspace/services/PrjUtils.h"

#include <cmath>
#include <cstring>

namespace workspace {

using namespace engine;

namespace {

// A position tick comes every tenth of a second of play; the end comes after the last one.
constexpr double EndTolerance = 0.25;

void PumpMessages() {
    if (Application) Application->ProcessMessages();
}

// The last part of a task's name: a name never leads the snapshot out of its folder.
std::string SafeBaseName(const std::string& Name) {
    std::string base = WideExtractFileName(Name);
    if (base.empty() || base == "." || base == "..") base = "Snapshot";
    return base;
}

} // namespace

TPreviewPlayback::TPreviewPlayback(TMediaPlayerView* View) : TComponent(nullptr), FView(View) {
    if (FView) FView->FreeNotification(this);
}

void TPreviewPlayback::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FView) FView = nullptr;
}

TPreviewPlayback::~TPreviewPlayback() {
    FPreviewTask = nullptr;
    FProcessor.Reset();
    if (FFullScreen && FView) FView->SetFullScreen(false);
    FreePlayer();
    if (FView) FView->RemoveFreeNotification(this);
}

void TPreviewPlayback::FreePlayer() {
    if (!FPlayer) return;
    // The view lets the player's window go before the player goes.
    if (FView && FView->Player() == FPlayer.get()) FView->SetPlayer(nullptr);
    FPlayer.reset();
}

void TPreviewPlayback::EnsurePlayer() {
    if (FPlayer || !FView) return;
    FPlayer.reset(TMediaPlayer::CreateDefault());
    FPlayer->OnStateChange = MakeEvent<&TPreviewPlayback::PlayerState>(this);
    FPlayer->OnPosition = MakeEvent<&TPreviewPlayback::PlayerPosition>(this);
    FView->SetInitialResizeMode(rmStretch);
    FView->SetPlayer(FPlayer.get());
    FView->HandleNeeded();
    FView->Repaint();
}

bool TPreviewPlayback::PlaySelected(TMediaTask* Task) {
    if (!Task || !FView) return false;
    FPreviewTask = Task;
    EnsurePlayer();
    FPlayer->Stop();
    PumpMessages();
    // Input taken meanwhile may have stopped the preview and let the player go.
    FPreviewTask = Task;
    EnsurePlayer();
    if (!FPlayer) return false;
    FPlayer->Close();
    TMediaTaskMediaSource* source = Task->GetSource();
    bool opened = source && source->OpenInPlayer(FPlayer.get(), 0);
    FProcessor.Reset();
    LoadDataProcess(); // the processor over the player's handle calls into it
    FProcessor = FView->CreateVideoProcessor();
    ApplySubtitles();
    FView->SetDisplayResizeMode(rmKeepAspect);
    FPlayLength = FPlayer->PlayLength() > 0 ? FPlayer->PlayLength() : FPlayer->GetMovieLength();
    FLastPosition = 0;
    FPlayer->SetVolume(FMuted ? 0 : FVolume);
    // A task that did not open leaves the player closed: it does not report playing.
    if (opened && FPlayer->State() == psOpened) FPlayer->Play();
    FView->Show();
    return opened && FPlayer->State() == psPlaying;
}

void ApplySubtitleFileInItsStyle(TVideoMediaProcessor* Processor, const std::string& FileName) {
    if (!Processor) return;
    TSubPictureFileRecord rec{};
    std::u16string name;
    if (!FileName.empty()) {
        name = Utf8ToUtf16(FileName);
        name.push_back(u'\0');
        rec.FileName = media::RegisterBlock(name.data(), name.size() * 2);
        const int32_t all = -1;
        std::memcpy(rec.Rest, &all, sizeof all);
    }
    Processor->SetSubPicEx(&rec, 100);
    if (rec.FileName) media::ReleaseHandle(rec.FileName);
}

void TPreviewPlayback::ApplySubtitles() {
    TMediaTaskEditParams* edit = FPreviewTask ? FPreviewTask->GetEditParams() : nullptr;
    ApplySubtitleFileInItsStyle(FProcessor.Get(),
                                edit && edit->TextLayerEnabled ? edit->SubtitleFile : std::string());
}

void TPreviewPlayback::StopPreview() {
    if (FPlayer) {
        FPlayer->Stop();
        PumpMessages();
        // Input taken meanwhile (a second stop) may have let the player go already.
        if (FPlayer) FPlayer->Close();
    }
    FPreviewTask = nullptr;
    FProcessor.Reset();
    if (!FFullScreen) {
        FreePlayer();
        if (FView) FView->Hide();
    }
    FPlayLength = 0;
    PumpMessages();
}

void TPreviewPlayback::PausePreview() {
    if (!FPlayer) return;
    FResumeAfter = FPlayer->State() == psPlaying;
    if (FResumeAfter) FPlayer->Pause();
}

void TPreviewPlayback::ResumePreview() {
    if (!FResumeAfter || !FPlayer) return;
    int32_t s = FPlayer->State();
    if (s == psOpened || s == psStopped)
        FPlayer->Play();
    else if (s == psPaused)
        FPlayer->Resume();
}

void TPreviewPlayback::PlayClick(TMediaTask* Selected) {
    if (Playing())
        PausePreview();
    else if (Paused())
        FPlayer->Resume();
    else
        PlaySelected(Selected);
}

// ---- position ---------------------------------------------------------------------------------

void TPreviewPlayback::SeekStart() {
    PausePreview();
    FSeeking = true;
}

void TPreviewPlayback::SeekChanging(double Seconds) {
    if (FSeeking && FPlayer) FPlayer->Seek(Seconds, 0);
}

void TPreviewPlayback::SeekDone(double Seconds) {
    if (!FPlayer) return;
    FSeeking = false;
    FPlayer->Seek(Seconds, -1);
    FPlayer->WaitPumping(500);
    ResumePreview();
}

double TPreviewPlayback::BarTime(int Position, int Min, int Max, double Length) {
    return Max > Min ? static_cast<double>(Position - Min) * Length / (Max - Min) : 0.0;
}

int TPreviewPlayback::BarPosition(int Min, int Max, double Length, double Position) {
    if (Length == 0) return Min;
    return static_cast<int>(Round((Max - Min) / Length * Position)) + Min;
}

std::string TPreviewPlayback::TimeText(double Position, double Length) {
    auto secs = [](double v) { return static_cast<uint32_t>(std::max<int64_t>(0, Round(v))); };
    return SecondsToTimeStr(secs(Position)) + "/" + SecondsToTimeStr(secs(Length));
}

void TPreviewPlayback::PlayerState(TMediaPlayer* Sender, int32_t State) {
    bool atEnd = false;
    if (State == psStopped) {
        FResumeAfter = false;
        atEnd = FPlayLength > 0 && FLastPosition + EndTolerance >= FPlayLength;
        FLastPosition = 0;
    }
    if (OnStateChange) OnStateChange(Sender, State);
    if (State == psStopped && FFullScreen && atEnd) {
        if (OnPlayedToEnd)
            OnPlayedToEnd(this);
        else
            SetFullScreen(false);
    }
}

void TPreviewPlayback::PlayerPosition(TMediaPlayer* Sender, double Played, double Length) {
    FLastPosition = Played;
    if (OnPosition) OnPosition(Sender, Played, Length);
}

// ---- sound, picture and screen ----------------------------------------------------------------

void TPreviewPlayback::SetVolume(int32_t Position) {
    FVolume = Position;
    if (FPlayer && !FMuted) FPlayer->SetVolume(Position);
}

void TPreviewPlayback::SetMuted(bool Muted) {
    FMuted = Muted;
    if (FPlayer) FPlayer->SetVolume(Muted ? 0 : FVolume);
}

void TPreviewPlayback::SetDeinterlace(int32_t Mode) {
    FDeinterlaceMode = 0;
    if (!FPlayer || !FProcessor) return;
    FDeinterlaceMode = Mode;
    FProcessor->SetDeinterlace(Mode);
    if (FPlayer->State() == psPaused) FPlayer->Update();
}

void TPreviewPlayback::SetFullScreen(bool On) {
    if (!FPlayer || !FView) return;
    FView->SetFullScreen(On);
    FFullScreen = On;
    ShowCursor(TRUE);
    if (OnFullScreenChange) OnFullScreenChange(this);
    int32_t s = FPlayer->State();
    if (!On && (s == psClosed || s == psStopped)) FView->Hide();
}

bool TPreviewPlayback::KeyDown(Word Key) {
    FKeyPressed = true;
    if (Key == VK_ESCAPE && FFullScreen) {
        SetFullScreen(false);
        return true;
    }
    if (Key == VK_SPACE && FPlayer) {
        if (FPlayer->State() == psPlaying) {
            FPlayer->Pause();
            return true;
        }
        if (FPlayer->State() == psPaused) {
            FPlayer->Resume();
            return true;
        }
    }
    return false;
}

void TPreviewPlayback::ViewKeyDown(TObject*, Word& Key, TShiftState) {
    KeyDown(Key);
}

// ---- snapshots --------------------------------------------------------------------------------

TSnapshotFormat TPreviewPlayback::SnapshotFormat() {
    std::string f = MainConfig.ReadString("System", "SnapshotFormat", "jpg");
    if (SameText(f, "jpg")) return {f, 1};
    return {SameText(f, "bmp") ? f : std::string("bmp"), 0};
}

void TPreviewPlayback::SetSnapshotFormat(const std::string& Extension) {
    MainConfig.WriteString("System", "SnapshotFormat", Extension);
}

std::string TPreviewPlayback::SnapshotFolder() {
    std::string folder = MainConfig.ReadString("System", "SnapshotPath", GetUserDataPath("Snapshot"));
    EnsureTrailingBackslash(folder);
    return folder;
}

std::string TPreviewPlayback::SnapshotFileName(const std::string& Folder, const std::string& TaskName,
                                               const std::string& Extension) {
    const std::string base = SafeBaseName(TaskName);
    std::string name = WideChangeFileExt(base, "." + Extension);
    const std::string stem = WideChangeFileExt(base, "");
    for (int i = 1; WideFileExists(Folder + name); ++i)
        name = Format("%s_%d.%s", {stem, i, Extension});
    return Folder + name;
}

TSnapshotResult TPreviewPlayback::TakeSnapshot(std::string* FileName) {
    if (!FPreviewTask || !FPlayer || !FProcessor || !FProcessor->GetHandle() || !(Playing() || Paused()))
        return TSnapshotResult::NothingToTake; // no picture without a video stream either
    const TSnapshotFormat format = SnapshotFormat();
    const std::string folder = SnapshotFolder();
    if (!WideDirectoryExists(folder) && !WideCreateDir(folder)) return TSnapshotResult::FolderUnusable;
    const std::string file = SnapshotFileName(folder, FPreviewTask->Name, format.Extension);
    if (FileName) *FileName = file;
    return FProcessor->SaveSnapshot(file, format.Kind, 0) ? TSnapshotResult::Saved
                                                          : TSnapshotResult::WriteFailed;
}

bool TPreviewPlayback::OpenSnapshotFolder() {
    const std::string folder = SnapshotFolder();
    if (!WideDirectoryExists(folder)) WideCreateDir(folder);
    return WideShellExecute(0, "open", folder, "", "", SW_SHOWNORMAL) > 32;
}

} // namespace workspace
