#pragma once
// The main window's preview: one player shown in the window's preview view, the task being
// previewed, play, pause, seek, volume and mute, deinterlacing, full screen and snapshots. The
// window owns one, binds its buttons, bars and keys to it and shows what its events report.
#include "engine/MediaPlayer.h"
#include "engine/MediaTaskPro.h"
#include "vcl/Controls.h"
#include "workspace/preview/MediaPlayView.h"

#include <memory>
#include <string>

namespace workspace {

// "System" "SnapshotFormat": the file extension and the picture kind of the processing library.
struct TSnapshotFormat {
    std::string Extension; // as configured ("jpg" in any case) or "bmp"
    int32_t Kind;          // 1 JPEG, 0 BMP
};

enum class TSnapshotResult { Saved, NothingToTake, FolderUnusable, WriteFailed };

// Draws a subtitle file in its own style on a preview's processor (none for an empty name).
void ApplySubtitleFileInItsStyle(engine::TVideoMediaProcessor* Processor, const std::string& FileName);

class TPreviewPlayback : public TComponent {
public:
    // The view is not owned; when it goes first, the preview forgets it.
    explicit TPreviewPlayback(TMediaPlayerView* View);
    ~TPreviewPlayback() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TMediaPlayerView* View() const { return FView; }
    engine::TMediaPlayer* Player() const { return FPlayer.get(); }
    engine::TVideoMediaProcessor* Processor() const { return FProcessor.Get(); }
    engine::TMediaTask* PreviewTask() const { return FPreviewTask; }
    double PlayLength() const { return FPlayLength; }
    bool Playing() const { return FPlayer && FPlayer->State() == engine::psPlaying; }
    bool Paused() const { return FPlayer && FPlayer->State() == engine::psPaused; }
    bool Seeking() const { return FSeeking; }
    bool ResumeAfter() const { return FResumeAfter; }
    bool FullScreen() const { return FFullScreen; }
    bool Muted() const { return FMuted; }
    int32_t Volume() const { return FVolume; }
    int32_t DeinterlaceMode() const { return FDeinterlaceMode; }

    void EnsurePlayer();
    // Plays the task from its start; false when it does not open (the player stays closed).
    bool PlaySelected(engine::TMediaTask* Task);
    void StopPreview();
    void PausePreview();
    void ResumePreview();
    // The play button: pauses a playing preview, resumes a paused one, else plays the task.
    void PlayClick(engine::TMediaTask* Selected);

    // The position bar: its button pressed, dragged to a time, released at a time.
    void SeekStart();
    void SeekChanging(double Seconds);
    void SeekDone(double Seconds);
    // The time of a bar position, and the bar position of a time.
    static double BarTime(int Position, int Min, int Max, double Length);
    static int BarPosition(int Min, int Max, double Length, double Position);
    // "hh:mm:ss/hh:mm:ss" of a time against a length.
    static std::string TimeText(double Position, double Length);

    // The volume bar's position; heard unless muted.
    void SetVolume(int32_t Position);
    void SetMuted(bool Muted);
    void SetDeinterlace(int32_t Mode);
    void SetFullScreen(bool On);
    // The view's keys: Space pauses and resumes, Esc leaves full screen. True when used.
    bool KeyDown(Word Key);
    // For the view's OnKeyDown.
    void ViewKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    bool KeyPressed() const { return FKeyPressed; }
    void ClearKeyPressed() { FKeyPressed = false; }

    // The current frame of a playing or paused preview into the snapshot folder, under a name
    // no earlier snapshot has.
    TSnapshotResult TakeSnapshot(std::string* FileName = nullptr);
    static TSnapshotFormat SnapshotFormat();
    static void SetSnapshotFormat(const std::string& Extension);
    // "System" "SnapshotPath", else the user data folder's "Snapshot"; with a trailing "/".
    static std::string SnapshotFolder();
    // The first free name for the task in the folder: "name.ext", then "name_1.ext", ...
    static std::string SnapshotFileName(const std::string& Folder, const std::string& TaskName,
                                        const std::string& Extension);
    // Creates the folder when missing and opens it with the desktop.
    static bool OpenSnapshotFolder();

    // After the preview's own handling of the player's state and position.
    engine::TPlayerStateEvent OnStateChange;
    engine::TPlayerPositionEvent OnPosition;
    // In full screen the media played to its end; without a handler full screen is left.
    TNotifyEvent OnPlayedToEnd;
    // The full-screen mode changed (the window shows or hides its control panel).
    TNotifyEvent OnFullScreenChange;

private:
    void PlayerState(engine::TMediaPlayer* Sender, int32_t State);
    void PlayerPosition(engine::TMediaPlayer* Sender, double Played, double Length);
    void ApplySubtitles();
    void FreePlayer();

    TMediaPlayerView* FView;
    std::unique_ptr<engine::TMediaPlayer> FPlayer;
    engine::TIntf<engine::TVideoMediaProcessor> FProcessor;
    engine::TMediaTask* FPreviewTask = nullptr;
    double FPlayLength = 0;
    double FLastPosition = 0;
    bool FResumeAfter = false;
    bool FSeeking = false;
    bool FFullScreen = false;
    bool FMuted = false;
    bool FKeyPressed = false;
    int32_t FVolume = 100;
    int32_t FDeinterlaceMode = 0;
};

} // namespace workspace
