#pragma once
// How long a test waits for what another process or thread does (the X server, the window
// manager, xdotool, ffmpeg, the program under test, a worker) before it calls the wait failed.
// The wait returns as soon as the event comes, so a long bound costs nothing when all is well; it
// is long because a busy two-core machine may take many seconds to get round to the other side.
// Waits that check something does NOT happen keep short bounds of their own.
inline constexpr int kEventWaitSeconds = 90;
