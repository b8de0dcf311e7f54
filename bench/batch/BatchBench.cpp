// A generated 1280x720, 30-second H.264 + AAC clip converted to MP4 (H.264 2 Mbit/s, AAC
// 128 kbit/s) and to AVI (MPEG-4 2 Mbit/s, MP3 128 kbit/s) by the batch library and by the
// ffmpeg program with the same codec settings, side by side; then eight tasks under a limit of
// eight against one task through the scheduler. Prints the throughput ratios at the end.
#include "engine/MediaParallelEncode.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace engine;
using namespace batchtest;
using media::test::RunProgram;

namespace {

std::map<std::string, double> Seconds; // best time of each case

const std::string& Clip() {
    static const std::string path = media::test::GeneratedFile(
        "bench-720p-30s.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=30", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=30", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return path;
}

struct TTarget {
    const char* Name;
    const char* Ext;
    TEncodeSpec Encode;
    std::vector<std::string> FFmpegArgs;
};

const TTarget Targets[] = {
    {"mp4",
     ".mp4",
     {"MMP4", "H264", "AAC ", 0, 0, 0, 2000000, 128000, 44100, 2},
     {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "2000k", "-g", "30", "-pix_fmt", "yuv420p", "-c:a",
      "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2"}},
    {"avi",
     ".avi",
     {"AVI ", "FMP4", "MP3 ", 0, 0, 0, 2000000, 128000, 44100, 2},
     {"-c:v",     "mpeg4",   "-b:v", "2000k",      "-maxrate", "4000k", "-bufsize", "4000k", "-g",  "30",
      "-pix_fmt", "yuv420p", "-c:a", "libmp3lame", "-b:a",     "128k",  "-ar",      "44100", "-ac", "2"}},
};

void Note(const std::string& key, double seconds) {
    auto it = Seconds.find(key);
    if (it == Seconds.end() || seconds < it->second) Seconds[key] = seconds;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs tasks of the clip through the scheduler and the message loop; false when one failed.
bool RunTasks(const std::string& dir, const TTarget& target, int count, int limit) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = dir;
    for (int i = 0; i < count; ++i) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(Clip(), 0), "clip");
        t->OutputName = "ours" + std::to_string(i) + target.Ext;
        TBatchTaskItem item = MakeItem("", "", target.Encode);
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        mgr.Tasks()->Add(t);
    }
    struct TOwner {
        TMediaParallelEncodeTaskList* List;
        bool Failed = false;
        int32_t Event(TMediaEncodeTask*, int32_t state, int32_t, int32_t, int32_t) {
            if (state != bsProgress) {
                Failed = Failed || state != bsDone;
                List->StartNextTasks();
            }
            return 0;
        }
    };
    TMediaParallelEncodeTaskList list(&mgr);
    list.Limit = limit;
    TOwner owner{&list};
    list.OnTaskEvent = MakeEvent<&TOwner::Event>(&owner);
    list.StartNextTasks();
    PumpUntil([&] { return list.Finished(); });
    return !owner.Failed;
}

void BM_Ours(benchmark::State& state, const TTarget* target) {
    Clip();
    std::string dir = media::test::MakeTempFolder("bench-batch");
    for (auto _ : state) {
        double t0 = Now();
        if (!RunTasks(dir, *target, 1, 1)) state.SkipWithError("conversion failed");
        Note(std::string("ours-") + target->Name, Now() - t0);
    }
    media::test::RemoveFolder(dir);
}

void BM_FFmpeg(benchmark::State& state, const TTarget* target) {
    Clip();
    std::string dir = media::test::MakeTempFolder("bench-batch");
    for (auto _ : state) {
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", Clip()};
        argv.insert(argv.end(), target->FFmpegArgs.begin(), target->FFmpegArgs.end());
        argv.push_back(dir + "/ffmpeg" + target->Ext);
        double t0 = Now();
        if (!RunProgram(argv)) state.SkipWithError("ffmpeg failed");
        Note(std::string("ffmpeg-") + target->Name, Now() - t0);
    }
    media::test::RemoveFolder(dir);
}

void BM_Parallel(benchmark::State& state) {
    Clip();
    int tasks = static_cast<int>(state.range(0));
    std::string dir = media::test::MakeTempFolder("bench-batch");
    for (auto _ : state) {
        double t0 = Now();
        if (!RunTasks(dir, Targets[0], tasks, tasks)) state.SkipWithError("conversion failed");
        Note("parallel-" + std::to_string(tasks), Now() - t0);
    }
    media::test::RemoveFolder(dir);
}

} // namespace

// Ours and ffmpeg alternate so both see the same machine.
BENCHMARK_CAPTURE(BM_Ours, mp4, &Targets[0])->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_FFmpeg, mp4, &Targets[0])->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_Ours, avi, &Targets[1])->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_FFmpeg, avi, &Targets[1])->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Parallel)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    WinStartup(TWinBackendKind::Headless);
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {"mp4", "avi"}) {
        std::string ours = std::string("ours-") + name, ff = std::string("ffmpeg-") + name;
        if (Seconds.count(ours) && Seconds.count(ff))
            std::printf(
                "%s: ours %.2f s, ffmpeg %.2f s, throughput ratio (ours / ffmpeg) %.3f (target >= 0.97)\n",
                name, Seconds[ours], Seconds[ff], Seconds[ff] / Seconds[ours]);
    }
    if (Seconds.count("parallel-1") && Seconds.count("parallel-8"))
        std::printf("8 tasks with Limit 8: %.2f s; one task: %.2f s; speed-up %.2f\n", Seconds["parallel-8"],
                    Seconds["parallel-1"], 8 * Seconds["parallel-1"] / Seconds["parallel-8"]);
    WinShutdown();
    return 0;
}
