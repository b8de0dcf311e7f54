// The whole making of a two-title DVD as the DVD creation window makes it: two 20 s clips
// converted in parallel into DVD-compliant titles (PAL, 16:9, high quality) through the
// engine's scheduler, then the DVD folder built without menus; beside it, in the same run, the
// same work done by two ffmpeg processes at once and dvdauthor. Wall time of both and the ratio
// ours / reference. The goal: a ratio of 1.5 at most.
#include "dvd/DVDBuilder.h"
#include "engine/MediaParallelEncode.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "workspace/dvdcreate/DVDCreateRules.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using namespace media::test;

namespace {

std::vector<std::string> Clips() {
    std::vector<std::string> clips;
    for (const char* src : {"testsrc", "testsrc2"})
        clips.push_back(
            GeneratedFile(std::string("bench-dvdcreate-") + src + ".mp4",
                          {"-f", "lavfi", "-i", std::string(src) + "=size=1280x720:rate=25:duration=20", "-f",
                           "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    return clips;
}

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// The titles converted and the folder built as the window does it; false when a step failed.
bool MakeOurs(const std::string& Dir, const std::vector<std::string>& Clips) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = Dir;
    const TDVDEncodeRecord record = MakeDVDEncodeRecord(TTVSystem::PAL, TDVDAspect::Aspect16x9, vqHigh);
    dvd::TDVDBuildInput input;
    input.HasMenu = false;
    for (size_t i = 0; i < Clips.size(); ++i) {
        auto* t = new TMediaBaseTask(mgr.Tasks(), new TMediaTaskVideoSource(Clips[i], 0), "clip");
        t->OutputName = DVDTitleName(static_cast<int>(i));
        ApplyDVDEncodeRecord(record, t->GetEncodeParams()->GetParams());
        mgr.Tasks()->Add(t);
        input.TitleFiles.push_back(Dir + "/" + t->OutputName);
    }
    if (!batchtest::ConvertAll(mgr, 2)) return false;
    dvd::TDVDBuilderMgr builder(&input);
    builder.SetTVStandard(2);
    builder.SetAspect(3);
    builder.SetAudioSampleRate(48000);
    builder.HasMenu = false;
    return builder.Build(Dir + "/dvd") >= 0;
}

pid_t Spawn(const std::vector<std::string>& Argv) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : Argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bool Wait(pid_t Pid) {
    int status = 0;
    return Pid > 0 && waitpid(Pid, &status, 0) == Pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same titles by two ffmpeg processes at once, then dvdauthor's titles and its table.
bool MakeReference(const std::string& Dir, const std::vector<std::string>& Clips) {
    std::vector<pid_t> encoders;
    std::vector<std::string> titles;
    for (size_t i = 0; i < Clips.size(); ++i) {
        titles.push_back(Dir + "/ref" + std::to_string(i) + ".mpg");
        // The window's settings spelled out: 10112 kbit/s lies above the ceiling "-target pal-dvd" sets.
        // clang-format off
        encoders.push_back(Spawn({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", Clips[i],
                                  "-c:v", "mpeg2video", "-s", "720x576", "-r", "25", "-pix_fmt", "yuv420p",
                                  "-aspect", "16:9", "-b:v", "10112k", "-maxrate", "10112k", "-bufsize", "1835k",
                                  "-g", "15", "-c:a", "ac3", "-b:a", "128k", "-ar", "48000", "-ac", "2",
                                  "-f", "dvd", titles.back()}));
        // clang-format on
    }
    bool ok = true;
    for (pid_t p : encoders)
        ok = Wait(p) && ok;
    if (!ok) return false;
    std::vector<std::string> author = {"dvdauthor", "-o", Dir + "/ref-dvd", "-t"};
    author.insert(author.end(), titles.begin(), titles.end());
    setenv("VIDEO_FORMAT", "PAL", 1);
    return Wait(Spawn(author)) && Wait(Spawn({"dvdauthor", "-o", Dir + "/ref-dvd", "-T"}));
}

double OursTotal = 0, ReferenceTotal = 0;

void BM_MakeDVD(benchmark::State& state) {
    const bool ours = state.range(0) == 0;
    const std::vector<std::string> clips = Clips();
    for (auto _ : state) {
        const std::string dir = MakeTempFolder("bench-dvdcreate");
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ours ? MakeOurs(dir, clips) : MakeReference(dir, clips);
        const double s = Seconds(start);
        state.SetIterationTime(s);
        (ours ? OursTotal : ReferenceTotal) += s;
        RemoveFolder(dir);
        if (!ok) state.SkipWithError(ours ? "our DVD failed" : "ffmpeg or dvdauthor failed");
    }
    state.SetLabel(ours ? "scheduler and builder" : "ffmpeg x2 and dvdauthor");
}
BENCHMARK(BM_MakeDVD)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    InitMainThread();
    SetMediaLibraryFolder(VC_PROGRAM_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ReferenceTotal > 0)
        std::printf("\nours / reference wall time: %.2f (goal <= 1.50)\n", OursTotal / ReferenceTotal);
    return 0;
}
