// A 4-second 1080p clip played into a 960x540 view on the headless window layer with the
// player's clock running four times as fast as the real one: pictures per second decoded and
// shown, and pictures dropped (the goal is none). Beside it, the ffmpeg program decoding the
// same clip to nothing.
#include "bench/player/PlayToTheEnd.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace media::test;

VC_MEDIA_ENTRY("QZPlayer.so", uint32_t, VPCreate)
VC_MEDIA_ENTRY("QZPlayer.so", void, VPDestroy, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPOpen, uint32_t, uint32_t, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPPlay, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPSetCallBack, uint32_t, HWND)
VC_MEDIA_ENTRY("QZPlayer.so", uint32_t, VPCreateView, uint32_t, HWND, const RECT*, int32_t)
VC_MEDIA_ENTRY("QZPlayer.so", void, VPSetClockSource, double (*)(void*), void*)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPGetStats, uint32_t, uint32_t, uint64_t*)

namespace {

constexpr int Seconds = 4, Rate = 25, Frames = Seconds * Rate;
constexpr double Speed = 4.0;

const std::string& Clip() {
    static const std::string path =
        GeneratedFile("player-1080p.mp4", {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=4",
                                           "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
    return path;
}

double FastClock(void*) {
    return Speed * std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_PlayerPresent1080pAt4x(benchmark::State& state) {
    if (Clip().empty()) return state.SkipWithError("no clip");
    WinStartup(TWinBackendKind::Headless);
    VPSetClockSource(&FastClock, nullptr);
    playbench::RegisterHostClass();
    uint64_t stats[4] = {};
    double seconds = 0;
    for (auto _ : state) {
        HWND host = CreateWindowEx(0, "BenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 960, 540, nullptr,
                                   nullptr, nullptr, nullptr);
        uint32_t video = QVDCreate(Clip().c_str(), 0, nullptr, nullptr);
        uint32_t player = VPCreate();
        VPOpen(player, video, 0u);
        RECT rc{0, 0, 960, 540};
        uint32_t view = VPCreateView(player, host, &rc, 1);
        VPSetCallBack(player, host);
        seconds += playbench::PlayToTheEnd([&] { VPPlay(player); });
        VPGetStats(player, view, stats);
        VPDestroy(player);
        QVDDestroy(video);
        DestroyWindow(host);
    }
    state.counters["decoded"] = static_cast<double>(stats[0]);
    state.counters["presented"] = static_cast<double>(stats[1]);
    state.counters["dropped"] = static_cast<double>(stats[2]);
    state.counters["shown"] = static_cast<double>(stats[3]);
    state.counters["fps"] = static_cast<double>(stats[1]) * state.iterations() / seconds;
    state.counters["goal_fps"] = Speed * Rate;
    if (stats[2] != 0 || stats[1] != static_cast<uint64_t>(Frames)) state.SetLabel("dropped pictures");
    VPSetClockSource(nullptr, nullptr);
    WinShutdown();
}

void BM_FFmpegProgramDecode1080p(benchmark::State& state) {
    if (Clip().empty()) return state.SkipWithError("no clip");
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", Clip(), "-f", "null", "-"}))
            state.SkipWithError("ffmpeg failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = Frames * static_cast<double>(state.iterations()) / seconds;
}

} // namespace

BENCHMARK(BM_PlayerPresent1080pAt4x)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FFmpegProgramDecode1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
