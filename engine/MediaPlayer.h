#pragma once
// The preview player over the player library: one player of the library, its views inside a
// host window that the player subclasses to hear the library's messages, and the decoders it
// plays.
#include "engine/MediaDecoders.h"
#include "engine/MediaLibs.h"
#include "engine/MediaProcessors.h"
#include "media/player/QZPlayer.h"
#include "rtl/Events.h"
#include "rtl/Object.h"
#include "win/WinApi.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {

enum TPlayerEntry : size_t {
    vpCreate,
    vpDestroy,
    vpOpen, // #3
    vpSetPlayTime,
    vpPlay,
    vpStop,
    vpPause,
    vpResume,
    vpSeek,
    vpSyncSeek,
    vpForward,
    vpSyncForward,
    vpUpdate,
    vpSetCallBack,
    vpGetPlayerHwnd,
    vpGetPlayedTime,
    vpSetVolume,
    vpGetMovieLength,
    vpCreateView,
    vpCreateViewEx,
    vpDestroyView,
    vpGetDisplayResizeMode,
    vpSetDisplayResizeMode,
    vpSetCropEditStyle,
    vpSetCropMaskMode,
    vpSetCropRect,
    vpGetCropRect,
    vpIsActivate,
    vpSendCommand,
    vpGetVideoDataProcessHandle,
    vpSetResizeParam,
    vpUpdateSoon,
    evCreate,
    evDestroy,
    evShowDib,
    evShowImage,
    evShowYUVImage,
    evGetHwnd
};
extern TMediaLibraryTable PlayerTable;
constexpr const char* PlayerFileName = "QZPlayer.so";
// Loads the player library into a table (the table's own file when fileName is null); raises
// the load error when it does not load.
bool LoadPlayer(TMediaLibraryTable& table, const char* fileName = nullptr);
void UnloadPlayer();

// Messages of the player library to the host window.
constexpr UINT WM_PLAYERNOTIFY = media::player::WM_PLAYERNOTIFY; // WParam 1 a position tick, 2 the end
constexpr UINT WM_PLAYERCHANGED = media::player::WM_PLAYERCROPCHANGED;

enum TMediaPlayerState : int32_t { psClosed = 0, psOpened = 1, psPlaying = 2, psStopped = 3, psPaused = 4 };

class TMediaPlayer;
using TPlayerStateEvent = TEvent<void(TMediaPlayer* sender, int32_t state)>;
using TPlayerPositionEvent = TEvent<void(TMediaPlayer* sender, double playedTime, double length)>;
using TPlayerNotifyEvent = TEvent<void(TMediaPlayer* sender)>;

// The four-word size record of a view: the player library's.
using media::player::TPlayerViewSize;

class TMediaPlayer : public TObject {
public:
    // Loads the player library into the table (the shared one when null) and creates a player.
    explicit TMediaPlayer(TMediaLibraryTable* library = nullptr, const char* fileName = nullptr);
    static TMediaPlayer* CreateDefault() { return new TMediaPlayer(); }
    ~TMediaPlayer() override;

    virtual bool Open(IVideoDecoder* video, IAudioDecoder* audio);
    // audioParams before videoParams, as the callers pass them.
    bool OpenFile(const std::string& fileName, int32_t streamIndex, const uint32_t* audioParams,
                  const uint32_t* videoParams);
    void Close();
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Seek(double seconds, int32_t flags);
    void SyncSeek(double seconds, int32_t flags);
    void StepForward();
    void Update();
    // Draws the picture on show again on the player's own thread, requests that come faster
    // than its pictures merged; the caller does not wait.
    void UpdateSoon();
    void SetVolume(int32_t volume);
    void SetPlayRange(double start, double length);
    double GetPlayedTime();
    double GetMovieLength();

    uint32_t CreateView(HWND host, const RECT& rect, const TPlayerViewSize* size, int32_t resizeMode);
    void DestroyView(uint32_t view);
    HWND GetPlayerHwnd(uint32_t view);
    bool GetCropRect(uint32_t view, RECT& rect);
    int32_t GetDisplayResizeMode(uint32_t view);
    void SetDisplayResizeMode(uint32_t view, int32_t mode);
    // A processor over the view's processing handle that does not own the handle.
    TVideoMediaProcessor* CreateVideoProcessor(uint32_t view);

    // Takes every pending position or end message of the player's window out of the queue and
    // dispatches or discards it; true when there was any.
    enum class TPump : uint8_t { Dispatch, Discard };
    bool PumpMessages(TPump pump);
    // Pumps (discarding) until more than the given time has passed, waiting for messages meanwhile.
    void WaitPumping(uint32_t milliseconds);
    void SetState(int32_t state);
    // ShowWindow with the minimize and maximize animation switched off for the call.
    static BOOL ShowWindowNoAnimation(HWND wnd, int command);

    TMediaLibraryTable& Library() const { return *FLibrary; }
    uint32_t Handle() const { return FHandle; }
    int32_t State() const { return FState; }
    uint32_t FirstView() const { return FFirstView; }
    const std::string& FileName() const { return FFileName; }
    double PlayStart() const { return FPlayStart; }
    double PlayLength() const { return FPlayLength; }
    bool OpenedByFile() const { return FOpenedByFile; }
    const std::array<uint32_t, 8>& AudioInfo() const { return FAudioInfo; }
    const std::array<uint32_t, 10>& VideoInfo() const { return FVideoInfo; }
    IVideoDecoder* VideoDecoder() const { return FVideoDecoder.Get(); }
    IAudioDecoder* AudioDecoder() const { return FAudioDecoder.Get(); }
    HWND SubclassedWindow() const { return FSubclassed; }

    HWND NotifyWindow = nullptr; // receives a copy of the library's messages
    TPlayerStateEvent OnStateChange;
    TPlayerPositionEvent OnPosition;
    TPlayerNotifyEvent OnPlayerNotify;

private:
    static LRESULT SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void StopQuietly();
    void Unsubclass();
    template <typename Fn> Fn Entry(TPlayerEntry e) const { return FLibrary->Entry<Fn>(e); }

    TMediaLibraryTable* FLibrary = &PlayerTable;
    uint32_t FHandle = 0;
    TIntf<IVideoDecoder> FVideoDecoder;
    TIntf<IAudioDecoder> FAudioDecoder;
    int32_t FState = psClosed;
    uint32_t FFirstView = 0;
    std::string FFileName;
    double FPlayStart = 0, FPlayLength = 0;
    HWND FSubclassed = nullptr;
    bool FOpenedByFile = false;
    bool FOpeningFile = false;
    std::array<uint32_t, 8> FAudioInfo{};
    std::array<uint32_t, 10> FVideoInfo{};
};

} // namespace engine
