// The player library: players over any video and audio stage handles (decoders, processors,
// segment decoders), shown in view windows of their own inside host windows.
#include "Player.h"
#include "rtl/Ordinals.h"

using namespace media;
using namespace media::player;

namespace {
std::shared_ptr<TPlayer> Player(uint32_t h) {
    return LookupAs<TPlayer>(h);
}
std::shared_ptr<TPlayerView> ViewOf(uint32_t player, uint32_t view) {
    auto p = Player(player);
    return p ? p->View(view) : nullptr;
}
} // namespace

namespace media::player {
extern "C" {

uint32_t VPCreate() {
    ff::QuietLogs();
    auto p = std::make_shared<TPlayer>();
    uint32_t h = RegisterHandle(p);
    p->SetSelf(h);
    return h;
}

void VPDestroy(uint32_t h) {
    if (Player(h)) ReleaseHandle(h); // the last holder stops the threads and closes the views
}

// Either handle may be 0. True when something opened.
int32_t VPOpen(uint32_t h, uint32_t video, uint32_t audio) {
    auto p = Player(h);
    return p && p->Open(video, audio) ? 1 : 0;
}

// start and length in seconds; length 0 plays to the end.
int32_t VPSetPlayTime(uint32_t h, double start, double length) {
    auto p = Player(h);
    if (!p) return 0;
    p->SetPlayTime(start, length);
    return 1;
}

#define VC_VP_CALL(Entry, Call)                                                                              \
    int32_t Entry(uint32_t h) {                                                                              \
        auto p = Player(h);                                                                                  \
        if (!p) return 0;                                                                                    \
        p->Call();                                                                                           \
        return 1;                                                                                            \
    }
VC_VP_CALL(VPPlay, Play)
VC_VP_CALL(VPStop, Stop)
VC_VP_CALL(VPPause, Pause)
VC_VP_CALL(VPResume, Resume)
VC_VP_CALL(VPForward, Forward)
VC_VP_CALL(VPSyncForward, Forward)
VC_VP_CALL(VPUpdate, Update)
VC_VP_CALL(VPUpdateSoon, UpdateSoon)
#undef VC_VP_CALL

// seconds from the start of the play range; both are accurate to the picture, the synchronous
// one shows it before returning.
int32_t VPSeek(uint32_t h, double seconds, int32_t /*flags*/) {
    auto p = Player(h);
    if (!p) return 0;
    p->Seek(seconds, TPlayer::TSeekMode::Async);
    return 1;
}

int32_t VPSyncSeek(uint32_t h, double seconds, int32_t /*flags*/) {
    auto p = Player(h);
    if (!p) return 0;
    p->Seek(seconds, TPlayer::TSeekMode::Sync);
    return 1;
}

int32_t VPSetCallBack(uint32_t h, HWND wnd) {
    auto p = Player(h);
    if (!p) return 0;
    p->SetCallback(wnd);
    return 1;
}

HWND VPGetPlayerHwnd(uint32_t h, uint32_t view) {
    auto v = ViewOf(h, view);
    return v ? v->Wnd() : nullptr;
}

// Seconds played since the start of the play range.
double VPGetPlayedTime(uint32_t h) {
    auto p = Player(h);
    return p ? p->PlayedTime() : 0.0;
}

// 0 (silent) to 200; 100 leaves the sound as it is.
int32_t VPSetVolume(uint32_t h, int32_t volume) {
    auto p = Player(h);
    if (!p) return 0;
    p->SetVolume(volume);
    return 1;
}

double VPGetMovieLength(uint32_t h) {
    auto p = Player(h);
    return p ? p->MovieLength() : 0.0;
}

// rect: left, top, right, bottom in the host's client area.
uint32_t VPCreateView(uint32_t h, HWND host, const RECT* rect, int32_t mode) {
    auto p = Player(h);
    if (!p || !rect || !IsWindow(host)) return 0;
    return p->AddView(host, *rect, mode, nullptr);
}

// size: video width, video height, 0, 1.
uint32_t VPCreateViewEx(uint32_t h, HWND host, const RECT* rect, const TPlayerViewSize* size, int32_t mode) {
    auto p = Player(h);
    if (!p || !rect || !IsWindow(host)) return 0;
    return p->AddView(host, *rect, mode, size);
}

int32_t VPDestroyView(uint32_t h, uint32_t view) {
    auto p = Player(h);
    return p && p->RemoveView(view) ? 1 : 0;
}

int32_t VPGetDisplayResizeMode(uint32_t h, uint32_t view) {
    auto v = ViewOf(h, view);
    return v ? v->Mode() : 0;
}

int32_t VPSetDisplayResizeMode(uint32_t h, uint32_t view, int32_t mode) {
    auto v = ViewOf(h, view);
    if (!v || mode < drStretch || mode > drPanAndScan) return 0;
    v->SetMode(mode);
    return 1;
}

// The crop rectangle in picture pixels (the whole picture until one is set).
int32_t VPGetCropRect(uint32_t h, uint32_t view, RECT* rect) {
    auto v = ViewOf(h, view);
    if (!v || !rect) return 0;
    *rect = v->CropRect();
    return 1;
}

// A new crop rectangle for the view; the callback window hears of it.
int32_t VPSetCropRect(uint32_t h, uint32_t view, const RECT* rect) {
    auto p = Player(h);
    auto v = ViewOf(h, view);
    if (!v || !rect) return 0;
    v->SetCropRect(*rect);
    if (HWND cb = p->Callback()) PostMessage(cb, WM_PLAYERCROPCHANGED, 0, p->Self());
    return 1;
}

// The picture processor a view of the player shows; every processing setter works on it while
// playing. The first view shows the player's own; each further view a processor of its own at
// the size it was created for, fed with the first's pictures (an editor's output beside its
// source). 0 without video.
uint32_t VPGetVideoDataProcessHandle(uint32_t h, uint32_t view) {
    auto p = Player(h);
    if (!p || (view && !p->View(view))) return 0;
    return view ? p->ViewProcessHandle(view) : p->VideoProcessHandle();
}

// Ours, for tests and measures: the clock every player reads from now on (null: the system's
// monotonic clock). With a clock of their own, players open no sound device.
void VPSetClockSource(TClockSource source, void* user) {
    SetClockSource(source, user);
}

// Ours, for tests and measures: a sound device run by the injected clock, heard by the sink.
void VPSetSoundSink(TSoundSink sink, void* user, int32_t rate, int32_t channels) {
    SetSoundSink(sink, user, rate, channels);
}

// Ours, for measures: pictures decoded, presented and dropped, and shown by a view.
int32_t VPGetStats(uint32_t h, uint32_t view, uint64_t* out4) {
    auto p = Player(h);
    if (!p || !out4) return 0;
    TPlayerStats s = p->Stats();
    out4[0] = s.Decoded;
    out4[1] = s.Presented;
    out4[2] = s.Dropped;
    auto v = p->View(view);
    out4[3] = v ? v->FramesShown() : 0;
    return 1;
}

// Ours, for tests and measures: picture chains built by this library's processors so far.
uint64_t VPGetChainBuilds() {
    return ff::VideoChainBuilds();
}

} // extern "C"
} // namespace media::player

VC_EXPORT_ORDINALS({3, "VPOpen"});
