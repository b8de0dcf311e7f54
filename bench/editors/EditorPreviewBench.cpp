// A 4-second 1080p clip played with the player's clock four times as fast as the real one (and
// the editor's once at the real pace), on
// the headless window layer: once into one plain 420x250 view (the main window's preview), and
// once as the video editor shows it, a source view beside an output view at 1280x720 whose own
// processor has every edit on (crop, brightness, contrast, saturation, grey, sharpen, mirror,
// a quarter turn, deinterlacing, a picture watermark and a subtitle file). Pictures per second
// shown by the measured view (each new picture once), and pictures dropped; the editor's must
// reach at least the source's own rate. Then a real-looking 1080p30 source of 301 pictures (moving
// detail under film grain, as a camera gives) at its own pace, quiet and beside two processor
// burners: shown and dropped pictures of the output preview with every edit on (the goal: 95%
// shown beside the burners; run the program pinned to four processors, e.g. taskset -c 0-3).
#include "bench/common/BurnerThreads.h"
#include "bench/player/PlayToTheEnd.h"
#include "media/core/HandleRegistry.h"
#include "tests/platform/media/common/MediaEntries.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace media::test;

VC_MEDIA_ENTRY("QZPlayer.so", uint32_t, VPCreate)
VC_MEDIA_ENTRY("QZPlayer.so", void, VPDestroy, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPOpen, uint32_t, uint32_t, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPPlay, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPSetCallBack, uint32_t, HWND)
VC_MEDIA_ENTRY("QZPlayer.so", uint32_t, VPCreateViewEx, uint32_t, HWND, const RECT*, const int32_t*, int32_t)
VC_MEDIA_ENTRY("QZPlayer.so", uint32_t, VPGetVideoDataProcessHandle, uint32_t, uint32_t)
VC_MEDIA_ENTRY("QZPlayer.so", void, VPSetClockSource, double (*)(void*), void*)
VC_MEDIA_ENTRY("QZPlayer.so", int32_t, VPGetStats, uint32_t, uint32_t, uint64_t*)
VC_MEDIA_ENTRY("QZPlayer.so", uint64_t, VPGetChainBuilds)

namespace {

constexpr int Seconds = 4, Rate = 25;
double Speed = 4.0; // of the clock the players read

const std::string& Clip() {
    static const std::string path =
        GeneratedFile("player-1080p.mp4", {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=4",
                                           "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
    return path;
}

// Moving detail with grain on every picture: the decoder works as on a camera's clip.
const std::string& RealClip() {
    static const std::string path = GeneratedFile(
        "editor-1080p30-grain.mp4",
        {"-f", "lavfi", "-i", "mandelbrot=size=1920x1080:rate=30", "-vf",
         "noise=alls=18:allf=t,eq=saturation=0.8", "-frames:v", "301", "-c:v", "libx264", "-preset", "veryfast",
         "-crf", "20", "-pix_fmt", "yuv420p"});
    return path;
}

const std::string& Subtitle() {
    static const std::string path = [] {
        std::string p = std::string(VC_PROGRAM_DIR) + "/../bench-editors.srt";
        if (FILE* f = std::fopen(p.c_str(), "w")) {
            std::fputs("1\n00:00:00,000 --> 00:00:04,000\nA LINE OF SUBTITLE\n", f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

double FastClock(void*) {
    return Speed * std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every edit the editor offers, on the output view's processor.
void AllEdits(uint32_t p, uint32_t nameBlock) {
    const int32_t crop[4] = {160, 90, 1760, 990};
    PCSetCropRectEx(p, crop, 1);
    PCSetVideoBrightness(p, 20);
    PCSetContrast(p, 10);
    PCSetVideoSaturation(p, -10);
    PCSetExFilterFlag(p, 32); // old film: the effect of most steps
    PCSetFlipFlag(p, 1);
    PCSetRotation(p, 90, 0);
    PCSetVideoDeintelace(p, 1);
    // A 200x60 half-transparent picture at the lower right.
    struct {
        uint32_t Size;
        int32_t Width, Height;
        uint16_t Planes, Bits;
        uint32_t Compression, SizeImage;
        int32_t XPels, YPels;
        uint32_t Used, Important;
    } header{40, 200, 60, 1, 32, 0, 200 * 60 * 4, 0, 0, 0, 0};
    std::vector<uint8_t> bits(200 * 60 * 4, 0xC0);
    const float rect[4] = {0.6f, 0.8f, 0.9f, 0.9f};
    PCSetUserWatermarkImage(p, &header, bits.data(), 60, rect);
    uint8_t record[320] = {};
    std::memcpy(record, &nameBlock, 4);
    const int32_t filesStyle = -1;
    std::memcpy(record + 4, &filesStyle, 4);
    PCSetSubPicEx(p, record, 100);
}

enum class TLayout { Plain, Editor };

struct TSource {
    const std::string& (*File)();
    int Seconds, Rate, Frames;
};
const TSource TestPattern{&Clip, Seconds, Rate, Seconds * Rate};
const TSource RealLooking{&RealClip, 10, 30, 301};

void Play(benchmark::State& state, TLayout layout, double speed = 4.0, const TSource& src = TestPattern,
          int burners = 0) {
    Speed = speed;
    const std::string& file = src.File();
    if (file.empty()) return state.SkipWithError("no clip");
    WinStartup(TWinBackendKind::Headless);
    VPSetClockSource(&FastClock, nullptr);
    playbench::RegisterHostClass();
    std::u16string name(Subtitle().begin(), Subtitle().end());
    name.push_back(0);
    const uint32_t nameBlock = media::RegisterBlock(name.data(), name.size() * 2);
    uint64_t stats[4] = {};
    double seconds = 0;
    for (auto _ : state) {
        HWND host = CreateWindowEx(0, "BenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 880, 260, nullptr,
                                   nullptr, nullptr, nullptr);
        uint32_t video = QVDCreate(file.c_str(), 0, nullptr, nullptr);
        uint32_t player = VPCreate();
        VPOpen(player, video, 0u);
        RECT source{0, 0, 420, 250}, output{440, 0, 860, 250};
        uint32_t view = VPCreateViewEx(player, host, &source, nullptr, 0);
        if (layout == TLayout::Editor) {
            const int32_t size[4] = {1280, 720, 0, 1};
            view = VPCreateViewEx(player, host, &output, size, 1);
            AllEdits(VPGetVideoDataProcessHandle(player, view), nameBlock);
        }
        VPSetCallBack(player, host);
        const uint64_t builds = VPGetChainBuilds();
        {
            TBurnerThreads burn(burners);
            seconds += playbench::PlayToTheEnd([&] { VPPlay(player); });
        }
        state.counters["chain_builds"] = static_cast<double>(VPGetChainBuilds() - builds);
        VPGetStats(player, view, stats);
        VPDestroy(player);
        QVDDestroy(video);
        DestroyWindow(host);
    }
    media::ReleaseHandle(nameBlock);
    state.counters["shown"] = static_cast<double>(stats[3]);
    state.counters["dropped"] = static_cast<double>(stats[2]);
    // Pictures of the source the measured view never showed (processed too late, or skipped).
    state.counters["not_shown"] = static_cast<double>(src.Frames) - static_cast<double>(stats[3]);
    state.counters["fps"] = static_cast<double>(stats[3]) * state.iterations() / seconds;
    state.counters["clock_fps"] = Speed * src.Rate; // every picture at the clock's pace
    state.counters["source_fps"] = src.Rate;        // the goal: at least the source's own rate
    state.counters["frames"] = src.Frames;
    state.counters["burners"] = burners;
    VPSetClockSource(nullptr, nullptr);
    WinShutdown();
}

void BM_PlainPreview1080pAt4x(benchmark::State& state) {
    Play(state, TLayout::Plain);
}

void BM_EditorOutputPreview1080pEveryEditAt4x(benchmark::State& state) {
    Play(state, TLayout::Editor);
}

// At the source's own pace: every picture is due once, so fps is the rate a user sees.
void BM_EditorOutputPreview1080pEveryEditAt1x(benchmark::State& state) {
    Play(state, TLayout::Editor, 1.0);
}

// A real-looking 1080p30 source at its own pace, quiet and beside two burners.
void BM_EditorOutputPreview1080p30RealLookingQuiet(benchmark::State& state) {
    Play(state, TLayout::Editor, 1.0, RealLooking, 0);
}

void BM_EditorOutputPreview1080p30RealLookingTwoBurners(benchmark::State& state) {
    Play(state, TLayout::Editor, 1.0, RealLooking, 2);
}

void BM_PlainPreview1080p30RealLookingTwoBurners(benchmark::State& state) {
    Play(state, TLayout::Plain, 1.0, RealLooking, 2);
}

} // namespace

BENCHMARK(BM_PlainPreview1080pAt4x)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_EditorOutputPreview1080pEveryEditAt4x)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_EditorOutputPreview1080pEveryEditAt1x)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_EditorOutputPreview1080p30RealLookingQuiet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_EditorOutputPreview1080p30RealLookingTwoBurners)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_PlainPreview1080p30RealLookingTwoBurners)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_MAIN();
