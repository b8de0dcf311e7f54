#include "Player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace media::player {

using namespace media::ff;
using namespace std::chrono_literals;

namespace {

std::atomic<TClockSource> ClockSource{nullptr};
std::atomic<void*> ClockUser{nullptr};

bool ClockInjected() {
    return ClockSource.load() != nullptr;
}

struct TSoundSinkSetting {
    TSoundSink Sink = nullptr;
    void* User = nullptr;
    int32_t Rate = 0, Channels = 0;
};
std::mutex SoundSinkLock;
TSoundSinkSetting SoundSinkSetting;

// Sound for a player about to open: a real device, or with an injected clock the sink's device
// run by that clock (none without a sink: the silent clock keeps time).
std::unique_ptr<TAudioOut> OpenSoundDevice(int rate, int channels) {
    if (!ClockInjected()) return TAudioOut::Open(rate, channels);
    TSoundSinkSetting s;
    {
        std::lock_guard<std::mutex> g(SoundSinkLock);
        s = SoundSinkSetting;
    }
    if (!s.Sink) return nullptr;
    TAudioOut::TClocked c;
    c.Clock = ClockSource.load();
    c.ClockUser = ClockUser.load();
    c.Sink = s.Sink;
    c.SinkUser = s.User;
    return TAudioOut::OpenClocked(s.Rate > 0 ? s.Rate : rate, s.Channels > 0 ? s.Channels : channels, c);
}

double FramePts(const AVFrame* f, double fallback) {
    return f->pts == AV_NOPTS_VALUE ? fallback : UsToSeconds(f->pts);
}

} // namespace

void SetClockSource(TClockSource source, void* user) {
    ClockUser = user;
    ClockSource = source;
}

void SetSoundSink(TSoundSink sink, void* user, int32_t rate, int32_t channels) {
    std::lock_guard<std::mutex> g(SoundSinkLock);
    SoundSinkSetting = {sink, user, rate, channels};
}

// ---- clock ------------------------------------------------------------------------------------

double TPlayClock::Wall() {
    if (TClockSource s = ClockSource.load()) return s(ClockUser.load());
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double TPlayClock::Now() {
    return FRunning ? FBase + (Wall() - FBaseWall) : FBase;
}

void TPlayClock::Set(double media) {
    FBase = media;
    FBaseWall = Wall();
}

void TPlayClock::Run(bool running) {
    if (running == FRunning) return;
    Set(Now());
    FRunning = running;
}

// ---- player -----------------------------------------------------------------------------------

TPlayer::TPlayer() = default;

TPlayer::~TPlayer() {
    Close();
    std::vector<std::pair<uint32_t, std::shared_ptr<TPlayerView>>> views;
    {
        std::lock_guard<std::mutex> g(FViewLock);
        views.swap(FViews);
    }
    for (auto& [h, v] : views) {
        v->Detach();
        v->DestroyWindowNow();
        ReleaseHandle(h);
    }
}

void TPlayer::Close() {
    StopThreads();
    for (auto& v : Views())
        v->DropOwnProcessor();
    if (FProcessHandle) ReleaseHandle(FProcessHandle);
    FProcessHandle = 0;
    FVideo.reset();
    FVideoIn.reset();
    FAudio.reset();
    FAudioIn.reset();
    FOut.reset();
    {
        std::lock_guard<std::mutex> c(FCurrentLock);
        FPictureless = false;
    }
    std::lock_guard<std::mutex> g(FLock);
    FQueue.clear();
    FPlaying = FEnded = FHold = false;
    FLength = FStart = FRangeLength = 0;
}

bool TPlayer::Open(uint32_t videoHandle, uint32_t audioHandle) {
    Close();
    auto video = LookupAs<TVideoStage>(videoHandle);
    auto audio = LookupAs<TAudioStage>(audioHandle);
    if (video && video->CopyMode()) video.reset();
    if (audio && audio->CopyMode()) audio.reset();
    FVideoIn = video;
    FAudioIn = audio;
    int w = 0, h = 0;
    if (video) {
        // The decoder's own layout: each view converts while it scales down, and a view's own
        // processor starts from the pictures a conversion starts from.
        FVideo = std::make_shared<TVideoProcessor>(video, nullptr, -1.0, TPictureLayout::Source);
        FProcessHandle = RegisterHandle(FVideo);
        w = static_cast<int>(video->Info()[viWidth]);
        h = static_cast<int>(video->Info()[viHeight]);
        TVideoInfo info{};
        std::copy_n(video->Info(), info.size(), info.begin());
        const double rate = InfoFrameRate(info);
        FPictureTime = rate > 0 ? std::clamp(1.0 / rate, 1.0 / 60, 0.1) : 0.04;
    }
    if (audio) {
        const uint32_t* info = audio->Info();
        int channels = static_cast<int>(std::min<uint32_t>(info[aiChannels], 2));
        FOut = OpenSoundDevice(static_cast<int>(info[aiSampleRate]), channels);
        if (FOut) {
            FAudio =
                std::make_shared<TAudioProcessor>(audio, FOut->SampleRate(), FOut->Channels(), 16, false);
            FAudio->SetVolume(FVolume);
        }
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FLength = std::max(video ? video->Duration() : 0.0, audio ? audio->Duration() : 0.0);
        FStart = FRangeLength = 0;
        FPlaying = false;
        ResetLocked(0);
    }
    {
        std::lock_guard<std::mutex> g(FCurrentLock);
        FCurrent.reset();
        FPictureless = !video && audio;
    }
    // A sound without pictures shows none: the last source's picture goes. A source with pictures
    // keeps it until its own first comes, and opening nothing (a close) leaves the still shown.
    for (auto& v : Views()) {
        v->SetVideoSize(w, h);
        if (!video && audio) v->Clear();
    }
    if (video || audio) StartThreads();
    return video || audio;
}

void TPlayer::StartThreads() {
    FQuit = false;
    if (FVideo) FVideoThread = std::thread([this] { VideoLoop(); });
    if (FAudio && FOut) FAudioThread = std::thread([this] { AudioLoop(); });
    FPresentThread = std::thread([this] { PresentLoop(); });
}

void TPlayer::StopThreads() {
    {
        std::lock_guard<std::mutex> g(FLock);
        FQuit = true;
        FCond.notify_all();
    }
    for (std::thread* t : {&FVideoThread, &FAudioThread, &FPresentThread})
        if (t->joinable()) t->join();
    std::lock_guard<std::mutex> g(FLock);
    FQuit = false;
}

double TPlayer::EndTime() const {
    if (FRangeLength > 0)
        return FLength > 0 ? std::min(FStart + FRangeLength, FLength) : FStart + FRangeLength;
    return FLength;
}

double TPlayer::NowLocked() {
    // While sound is heard, its clock leads and the silent clock follows it.
    if (FOut && FAudio && !(FAudioEnded && FOut->QueuedSeconds() <= 0)) {
        double t = FOut->Time();
        FClock.Set(t);
        return t;
    }
    return FClock.Now();
}

void TPlayer::ResetLocked(double position) {
    ++FSerial;
    FQueue.clear();
    FVideoSeek = FVideo ? position : -1;
    FAudioSeek = FAudio ? position : -1;
    FVideoEnded = FAudioEnded = FEnded = false;
    FClock.Set(position);
    FNextTick = position;
    FLastPts = position;
    if (FOut) FOut->Clear(position);
    FCond.notify_all();
}

bool TPlayer::ApplyVideoSeek() {
    double t;
    {
        std::lock_guard<std::mutex> g(FLock);
        t = FVideoSeek;
        FVideoSeek = -1;
    }
    if (t < 0) return false;
    if (FVideo) FVideo->Seek(t);
    return true;
}

void TPlayer::VideoLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> l(FLock);
            FCond.wait(l, [&] {
                return FQuit || FVideoSeek >= 0 || (FPlaying && !FVideoEnded && FQueue.size() < QueueSize);
            });
            if (FQuit) return;
        }
        std::lock_guard<std::mutex> stage(FStageLock);
        uint64_t serial;
        {
            std::lock_guard<std::mutex> g(FLock);
            serial = FSerial;
        }
        if (ApplyVideoSeek()) continue;
        TFramePtr f;
        bool ok = FVideo->NextFrame(f);
        if (ok)
            for (auto& v : Views())
                v->Ahead(f.get());
        std::lock_guard<std::mutex> g(FLock);
        if (serial != FSerial) continue; // a seek or a stop came meanwhile
        double pts = ok ? FramePts(f.get(), FLastPts + 0.04) : 0;
        double end = EndTime();
        if (!ok || (end > 0 && pts >= end - 1e-6)) {
            FVideoEnded = true;
        } else {
            ++FStats.Decoded;
            FQueue.push_back({std::move(f), pts});
        }
        FCond.notify_all();
    }
}

void TPlayer::AudioLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> l(FLock);
            auto wanted = [&] {
                return FQuit || FAudioSeek >= 0 || (FPlaying && !FAudioEnded && FOut->QueuedSeconds() < 0.3);
            };
            if (!FCond.wait_for(l, 20ms, wanted)) continue;
            if (FQuit) return;
        }
        std::lock_guard<std::mutex> stage(FAudioStageLock);
        uint64_t serial;
        double seek;
        {
            std::lock_guard<std::mutex> g(FLock);
            serial = FSerial;
            seek = FAudioSeek;
            FAudioSeek = -1;
        }
        if (seek >= 0) {
            FAudio->Seek(seek);
            continue;
        }
        TFramePtr f;
        bool ok = FAudio->NextFrame(f);
        std::lock_guard<std::mutex> g(FLock);
        if (serial != FSerial) continue;
        double end = EndTime();
        double pts = ok ? FramePts(f.get(), FOut->Time()) : 0;
        if (!ok || (end > 0 && pts >= end)) {
            FAudioEnded = true;
        } else {
            FOut->QueueFrame(f.get(), pts);
        }
        FCond.notify_all();
    }
}

void TPlayer::PresentLoop() {
    std::unique_lock<std::mutex> l(FLock);
    while (!FQuit) {
        if (!FPlaying) {
            if (FRedraw)
                RedrawLocked(l);
            else
                FCond.wait(l);
            continue;
        }
        FRedraw = false; // the next picture shows the edits
        if (FHold) { // after a start or a seek the clock waits for the queue to fill
            if (FQueue.size() >= QueueSize || (FVideoEnded && !FQueue.empty())) {
                FClock.Set(FQueue.front().Pts);
                FClock.Run(true);
                FHold = false;
            } else if (FVideoEnded || !FVideo) {
                FClock.Run(true);
                FHold = false;
            } else {
                FCond.wait_for(l, 5ms);
                continue;
            }
        }
        double now = NowLocked();
        // A picture is dropped only when the next one is due too and it is more than LateLimit
        // behind: a picture a little late is still shown, one after the other.
        while (FQueue.size() >= 2 && FQueue[1].Pts <= now - LateLimit) {
            ++FStats.Dropped;
            FQueue.pop_front();
        }
        TFramePtr show;
        if (!FQueue.empty() && FQueue.front().Pts <= now + 0.001) {
            show = std::move(FQueue.front().Frame);
            FLastPts = FQueue.front().Pts;
            FQueue.pop_front();
        }
        if (show) {
            ++FStats.Presented;
            FCond.notify_all();
            uint64_t serial = FSerial;
            l.unlock();
            Present(std::move(show), TShow::InTurn);
            l.lock();
            if (serial != FSerial || !FPlaying) continue;
        }
        double end = EndTime();
        bool streamsDone = (!FVideo || (FVideoEnded && FQueue.empty())) &&
                           (!FAudio || (FAudioEnded && FOut->QueuedSeconds() <= 0));
        bool ended = end > 0 ? now >= end - 1e-6 : streamsDone && now >= FLastPts + 0.04;
        if (ended) {
            FPlaying = false;
            FEnded = true;
            FClock.Set(end > 0 ? end : now);
            FClock.Run(false);
            if (FOut) FOut->SetPaused(true);
            PostMessage(FCallback, WM_PLAYERNOTIFY, NotifyPosition, FSelf);
            PostMessage(FCallback, WM_PLAYERNOTIFY, NotifyEnd, FSelf);
            continue;
        }
        if (now >= FNextTick) {
            PostMessage(FCallback, WM_PLAYERNOTIFY, NotifyPosition, FSelf);
            FNextTick += TickInterval; // steady ticks; after a stall, the next a whole step on
            if (FNextTick <= now) FNextTick = now + TickInterval;
        }
        double wait = 0.02;
        if (!FQueue.empty()) wait = std::min(wait, FQueue.front().Pts - now);
        wait = std::min(wait, FNextTick - now);
        if (end > 0) wait = std::min(wait, end - now);
        if (ClockInjected()) wait = std::min(wait, 0.002);
        wait = std::max(wait, 0.0005);
        FCond.wait_for(l, std::chrono::duration<double>(wait));
    }
}

void TPlayer::RedrawLocked(std::unique_lock<std::mutex>& l) {
    // At most one drawing per picture time: what comes meanwhile is drawn together after it.
    const auto due = FLastRedraw + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(FPictureTime));
    if (std::chrono::steady_clock::now() < due) {
        FCond.wait_until(l, due);
        return;
    }
    FRedraw = false;
    FLastRedraw = std::chrono::steady_clock::now();
    l.unlock();
    auto views = Views();
    for (auto& v : views)
        RenderCurrent(v.get());
    for (auto& v : views)
        v->PostFrame();
    l.lock();
}

void TPlayer::Present(TFramePtr frame, TShow show) {
    auto views = Views();
    {
        std::lock_guard<std::mutex> g(FCurrentLock);
        FCurrent = std::move(frame);
        if (FVideo) FVideo->SetShownFrame(FCurrent.get());
        for (auto& v : views)
            v->Render(FCurrent.get(), show);
    }
    for (auto& v : views) {
        if (show == TShow::Now)
            v->PaintNow();
        else
            v->PostFrame();
    }
}

void TPlayer::RenderCurrent(TPlayerView* view) {
    std::lock_guard<std::mutex> g(FCurrentLock);
    if (FCurrent)
        view->Render(FCurrent.get());
    else if (FPictureless)
        view->Clear(); // a picture kept from before would come back at the view's new size
}

void TPlayer::Play() {
    std::lock_guard<std::mutex> g(FLock);
    if ((!FVideo && !FAudioIn) || FPlaying) return;
    if (FEnded) ResetLocked(FStart);
    FPlaying = true;
    FHold = FVideo && !FOut && FQueue.empty();
    if (!FHold) FClock.Run(true);
    FNextTick = NowLocked();
    if (FOut) FOut->SetPaused(false);
    FCond.notify_all();
}

void TPlayer::Resume() {
    Play();
}

void TPlayer::Pause() {
    std::lock_guard<std::mutex> g(FLock);
    if (!FPlaying) return;
    FPlaying = false;
    FHold = false;
    FClock.Run(false);
    if (FOut) FOut->SetPaused(true);
    FCond.notify_all();
}

void TPlayer::Stop() {
    std::lock_guard<std::mutex> g(FLock);
    FPlaying = false;
    FHold = false;
    FClock.Run(false);
    if (FOut) FOut->SetPaused(true);
    ResetLocked(FStart);
}

void TPlayer::Seek(double seconds, TSeekMode mode) {
    if (!std::isfinite(seconds)) return;
    std::unique_lock<std::mutex> l(FLock);
    double at = FStart + std::max(0.0, seconds);
    double end = EndTime();
    if (end > 0) at = std::min(at, end);
    if (mode == TSeekMode::Async && FPlaying) {
        ResetLocked(at);
        FHold = FVideo && !FOut;
        if (FHold) FClock.Run(false);
        return;
    }
    l.unlock();
    // Synchronously: the picture at the time is shown before the call returns.
    std::lock_guard<std::mutex> stage(FStageLock);
    bool playing;
    {
        std::lock_guard<std::mutex> g(FLock);
        ResetLocked(at);
        FVideoSeek = -1;
        playing = FPlaying;
        if (playing && FVideo && !FOut) FClock.Run(false);
    }
    if (!FVideo) return;
    FVideo->Seek(at);
    TFramePtr f;
    bool ok = FVideo->NextFrame(f);
    {
        std::lock_guard<std::mutex> g(FLock);
        if (ok) FLastPts = FramePts(f.get(), at);
        if (playing && !FOut) {
            FClock.Set(at);
            FClock.Run(true);
        }
        if (!ok) FVideoEnded = true;
    }
    if (ok) Present(std::move(f), TShow::Now);
}

void TPlayer::Forward() {
    std::lock_guard<std::mutex> stage(FStageLock);
    TFramePtr f;
    double pts = 0;
    {
        std::lock_guard<std::mutex> g(FLock);
        if (!FQueue.empty()) {
            f = std::move(FQueue.front().Frame);
            pts = FQueue.front().Pts;
            FQueue.pop_front();
            FCond.notify_all();
        }
    }
    if (!f) {
        ApplyVideoSeek();
        if (!FVideo || !FVideo->NextFrame(f)) return;
        std::lock_guard<std::mutex> g(FLock);
        pts = FramePts(f.get(), FLastPts + 0.04);
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FClock.Set(pts);
        FLastPts = pts;
    }
    Present(std::move(f), TShow::Now);
}

void TPlayer::Update() {
    for (auto& v : Views()) {
        RenderCurrent(v.get());
        v->PaintNow();
    }
}

void TPlayer::UpdateSoon() {
    if (!FPresentThread.joinable()) return Update(); // nothing opened: the views' black
    std::lock_guard<std::mutex> g(FLock);
    FRedraw = true;
    FCond.notify_all();
}

void TPlayer::SetPlayTime(double start, double length) {
    std::lock_guard<std::mutex> g(FLock);
    FStart = std::isfinite(start) ? std::max(0.0, start) : 0.0;
    FRangeLength = std::isfinite(length) ? std::max(0.0, length) : 0.0;
    ResetLocked(FStart);
    if (FPlaying) {
        FHold = FVideo && !FOut;
        if (FHold) FClock.Run(false);
    }
}

double TPlayer::PlayedTime() {
    std::lock_guard<std::mutex> g(FLock);
    return std::max(0.0, NowLocked() - FStart);
}

double TPlayer::PlayPosition() {
    std::lock_guard<std::mutex> g(FLock);
    return FPlaying && !FHold ? NowLocked() : NAN;
}

double TPlayer::MovieLength() {
    std::lock_guard<std::mutex> g(FLock);
    return FLength;
}

void TPlayer::SetVolume(int32_t volume) {
    FVolume = std::clamp(volume, 0, 200);
    if (FAudio) FAudio->SetVolume(FVolume);
}

void TPlayer::SetCallback(HWND wnd) {
    std::lock_guard<std::mutex> g(FLock);
    FCallback = wnd;
}

HWND TPlayer::Callback() {
    std::lock_guard<std::mutex> g(FLock);
    return FCallback;
}

uint32_t TPlayer::AddView(HWND host, const RECT& rect, int32_t mode, const TPlayerViewSize* videoSize) {
    auto view = std::make_shared<TPlayerView>(this, host, rect, mode, videoSize);
    if (!view->Wnd()) return 0;
    if (FVideoIn)
        view->SetVideoSize(static_cast<int>(FVideoIn->Info()[viWidth]),
                           static_cast<int>(FVideoIn->Info()[viHeight]));
    uint32_t h = RegisterHandle(view);
    {
        std::lock_guard<std::mutex> g(FViewLock);
        FViews.emplace_back(h, view);
    }
    RenderCurrent(view.get());
    return h;
}

bool TPlayer::RemoveView(uint32_t handle) {
    std::shared_ptr<TPlayerView> view;
    {
        std::lock_guard<std::mutex> g(FViewLock);
        auto it = std::find_if(FViews.begin(), FViews.end(), [&](auto& p) { return p.first == handle; });
        if (it == FViews.end()) return false;
        view = it->second;
        FViews.erase(it);
    }
    view->Detach();
    view->DestroyWindowNow();
    ReleaseHandle(handle);
    return true;
}

std::shared_ptr<TPlayerView> TPlayer::View(uint32_t handle) {
    std::lock_guard<std::mutex> g(FViewLock);
    for (auto& [h, v] : FViews)
        if (h == handle) return v;
    return nullptr;
}

std::vector<std::shared_ptr<TPlayerView>> TPlayer::Views() {
    std::lock_guard<std::mutex> g(FViewLock);
    std::vector<std::shared_ptr<TPlayerView>> out;
    for (auto& [h, v] : FViews)
        out.push_back(v);
    return out;
}

uint32_t TPlayer::ViewProcessHandle(uint32_t handle) {
    std::shared_ptr<TPlayerView> view;
    bool first = false;
    {
        std::lock_guard<std::mutex> g(FViewLock);
        for (size_t i = 0; i < FViews.size(); ++i)
            if (FViews[i].first == handle) {
                view = FViews[i].second;
                first = i == 0;
            }
    }
    if (!view || first || !FVideo) return FProcessHandle;
    return view->OwnProcessHandle(FVideo);
}

TPlayerStats TPlayer::Stats() {
    std::lock_guard<std::mutex> g(FLock);
    return FStats;
}

} // namespace media::player
