#pragma once
// Entry points of QZPlayer.so: players over any video and audio stage handles (decoders,
// processors, segment decoders), shown in view windows of their own inside host windows, and
// the messages they send the callback window. The entry points have C linkage and live in a
// namespace so that callers binding them by name keep their own names free.
#include "win/WinTypes.h"

#include <cstdint>

namespace media::player {

// Messages to the callback window; LParam carries the player's handle, so players sharing a
// host window tell their messages apart.
constexpr UINT WM_PLAYERNOTIFY = 3025; // WParam: NotifyPosition or NotifyEnd
constexpr UINT WM_PLAYERCROPCHANGED = 5350;
constexpr WPARAM NotifyPosition = 1;
constexpr WPARAM NotifyEnd = 2;

// The size record of a view: video width, video height, 0, 1.
struct TPlayerViewSize {
    int32_t Width, Height, Reserved, One;
};
static_assert(sizeof(TPlayerViewSize) == 16);

// Where a player reads the time (tests and measures); null: the system's monotonic clock.
using TClockSource = double (*)(void* user);
// What a sound device run by that clock plays: interleaved signed 16-bit samples, their count
// per channel, and the clock's time when the first of them is heard. Called on player threads.
using TSoundSink = void (*)(void* user, const int16_t* samples, uint32_t frames, int32_t channels,
                            int32_t rate, double heardAt);

extern "C" {
uint32_t VPCreate();
void VPDestroy(uint32_t h);
// #3: either handle may be 0; 1 when something opened.
int32_t VPOpen(uint32_t h, uint32_t video, uint32_t audio);
// Start and length in seconds; a length of 0 plays to the end.
int32_t VPSetPlayTime(uint32_t h, double start, double length);
int32_t VPPlay(uint32_t h);
int32_t VPStop(uint32_t h);
int32_t VPPause(uint32_t h);
int32_t VPResume(uint32_t h);
int32_t VPForward(uint32_t h);
int32_t VPSyncForward(uint32_t h);
int32_t VPUpdate(uint32_t h);
// Ours: the update drawn on the player's thread, merged with others that come before it is.
int32_t VPUpdateSoon(uint32_t h);
int32_t VPSeek(uint32_t h, double seconds, int32_t flags);
// Shows the picture at the time before it returns.
int32_t VPSyncSeek(uint32_t h, double seconds, int32_t flags);
int32_t VPSetCallBack(uint32_t h, HWND wnd);
HWND VPGetPlayerHwnd(uint32_t h, uint32_t view);
double VPGetPlayedTime(uint32_t h);
int32_t VPSetVolume(uint32_t h, int32_t volume);
double VPGetMovieLength(uint32_t h);
// rect: left, top, right, bottom in the host's client area.
uint32_t VPCreateView(uint32_t h, HWND host, const RECT* rect, int32_t mode);
uint32_t VPCreateViewEx(uint32_t h, HWND host, const RECT* rect, const TPlayerViewSize* size, int32_t mode);
int32_t VPDestroyView(uint32_t h, uint32_t view);
int32_t VPGetDisplayResizeMode(uint32_t h, uint32_t view);
int32_t VPSetDisplayResizeMode(uint32_t h, uint32_t view, int32_t mode);
int32_t VPGetCropRect(uint32_t h, uint32_t view, RECT* rect);
int32_t VPSetCropRect(uint32_t h, uint32_t view, const RECT* rect);
// The picture processor every view shows (a processing-library handle); 0 without video.
uint32_t VPGetVideoDataProcessHandle(uint32_t h, uint32_t view);
// Ours, for tests and measures.
void VPSetClockSource(TClockSource source, void* user);
// Ours, for tests and measures: with a clock of their own, players opened from now on play their
// sound into the sink at the given rate and channels, as fast as the clock runs (null: no sound).
void VPSetSoundSink(TSoundSink sink, void* user, int32_t rate, int32_t channels);
// Ours, for measures: pictures decoded, presented, dropped, and shown by the view.
int32_t VPGetStats(uint32_t h, uint32_t view, uint64_t* out4);
// Ours, for tests and measures: picture chains built by the library's processors so far.
uint64_t VPGetChainBuilds();
}

} // namespace media::player
