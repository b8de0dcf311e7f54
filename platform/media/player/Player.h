#pragma once
// One player: a video and an audio stage played against one clock. A decoding thread keeps a
// small queue of pictures (through the player's own picture processor, whose handle takes
// every processing setter live), a sound thread feeds the audio device, and a presenting
// thread shows each picture when the clock reaches it and reports the position and the end by
// messages to the callback window. The sound device's clock drives the picture; without a
// device a silent clock keeps time.
#include "AudioOut.h"
#include "PlayerView.h"
#include "QZPlayer.h"
#include "media/core/HandleRegistry.h"
#include "media/ffcommon/AudioProcessor.h"
#include "media/ffcommon/VideoProcessor.h"
#include "win/WinApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media::player {

constexpr double TickInterval = 0.1; // seconds of play between position messages
constexpr double LateLimit = 0.08;   // seconds a picture may be late before it is dropped

// The clock the player reads, in seconds; tests and measures put their own in place.
void SetClockSource(TClockSource source, void* user);
// With a clock of their own, players opened later play sound into the sink (null: none).
void SetSoundSink(TSoundSink sink, void* user, int32_t rate, int32_t channels);

class TPlayClock {
public:
    double Now();
    void Set(double media);
    void Run(bool running);
    bool Running() const { return FRunning; }

private:
    static double Wall();
    bool FRunning = false;
    double FBase = 0, FBaseWall = 0;
};

struct TPlayerStats {
    uint64_t Decoded = 0, Presented = 0, Dropped = 0;
};

using ff::TFramePtr;

class TPlayer : public THandleObject {
public:
    TPlayer();
    ~TPlayer() override;

    bool Open(uint32_t videoHandle, uint32_t audioHandle);
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void Forward();
    // Draws the picture on show again with the edits as they stand, before returning.
    void Update();
    // The same on the presenting thread: the caller never waits for it, requests that come
    // faster than one picture's time are merged, and a playing player leaves it to its next
    // picture.
    void UpdateSoon();
    // A synchronous seek shows the picture at the time before it returns.
    enum class TSeekMode : uint8_t { Async, Sync };
    void Seek(double seconds, TSeekMode mode);
    void SetPlayTime(double start, double length);
    double PlayedTime();
    // Where the clock stands while playing (seconds of the source), NaN otherwise.
    double PlayPosition();
    double MovieLength();
    void SetVolume(int32_t volume);
    void SetCallback(HWND wnd);
    HWND Callback();
    // The player's own handle, which its messages carry in LParam (players may share a host).
    void SetSelf(uint32_t handle) { FSelf = handle; }
    uint32_t Self() const { return FSelf; }
    uint32_t VideoProcessHandle() const { return FProcessHandle; }
    // The processor a view shows: the player's own for its first view, a processor of the
    // view's own (fed with the player's pictures) for every further view.
    uint32_t ViewProcessHandle(uint32_t view);

    uint32_t AddView(HWND host, const RECT& rect, int32_t mode, const TPlayerViewSize* videoSize);
    bool RemoveView(uint32_t view);
    std::shared_ptr<TPlayerView> View(uint32_t view);
    void RenderCurrent(TPlayerView* view);
    TPlayerStats Stats();

private:
    void Close();
    void StartThreads();
    void StopThreads();
    void VideoLoop();
    void AudioLoop();
    void PresentLoop();
    // The picture on show drawn again into every view (the lock is let go meanwhile).
    void RedrawLocked(std::unique_lock<std::mutex>& l);
    double EndTime() const; // absolute, 0 when unknown
    double NowLocked();
    void ResetLocked(double position);
    bool ApplyVideoSeek(); // under FStageLock
    void Present(TFramePtr frame, TShow show);
    std::vector<std::shared_ptr<TPlayerView>> Views();

    std::mutex FLock; // everything below but the stages
    std::condition_variable FCond;
    std::mutex FStageLock; // reading or seeking the video stage
    std::mutex FAudioStageLock;

    std::shared_ptr<ff::TVideoStage> FVideoIn;
    std::shared_ptr<ff::TVideoProcessor> FVideo;
    uint32_t FProcessHandle = 0;
    std::shared_ptr<ff::TAudioStage> FAudioIn;
    std::shared_ptr<ff::TAudioProcessor> FAudio;
    std::unique_ptr<TAudioOut> FOut;

    TPlayClock FClock;
    bool FPlaying = false, FEnded = false, FQuit = false, FHold = false;
    bool FRedraw = false; // an update asked for and not drawn yet
    std::chrono::steady_clock::time_point FLastRedraw{};
    double FPictureTime = 0.04; // seconds one source picture lasts
    uint64_t FSerial = 1;
    double FVideoSeek = -1; // pending seek of the video thread (absolute), -1 none
    double FAudioSeek = -1;
    bool FVideoEnded = false, FAudioEnded = false;
    struct TQueued {
        TFramePtr Frame;
        double Pts;
    };
    std::deque<TQueued> FQueue;
    static constexpr size_t QueueSize = 6;
    double FStart = 0, FRangeLength = 0, FLength = 0;
    double FNextTick = 0, FLastPts = 0;
    int32_t FVolume = 100;
    HWND FCallback = nullptr;
    std::atomic<uint32_t> FSelf{0};
    TPlayerStats FStats;

    std::mutex FViewLock;
    std::vector<std::pair<uint32_t, std::shared_ptr<TPlayerView>>> FViews;
    std::mutex FCurrentLock;
    TFramePtr FCurrent;
    bool FPictureless = false; // the open source has no pictures: its views show none

    std::thread FVideoThread, FAudioThread, FPresentThread;
};

} // namespace media::player
