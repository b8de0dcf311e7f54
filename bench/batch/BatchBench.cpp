// Conversions through the engine's scheduler against the ffmpeg program with the same codec
// settings, on the same generated clips in one run:
//   - one 1080p clip to MP4 (H.264, AAC) and to AVI (MPEG-4, MP3);
//   - eight different 720p clips at a parallel limit of 1 against ffmpeg run one after another,
//     and at a limit of eight against eight ffmpeg processes at once;
//   - one 1080i MPEG-2 clip, which the engine deinterlaces, against ffmpeg with yadif.
//   - the same eight clips at a limit of eight against eight ffmpeg processes at
//     once, while a burner process keeps half the processors busy (a loaded machine);
//   - the 1080p clip to MP4 at 2 Mbit/s with both sides at once, each on half the processors
//     (swapped every iteration), so that other work on the machine weighs on both alike.
//   - 64 short clips (2 s of 640x360) one at a time against ffmpeg run on each in turn, as a
//     shell loop would, quiet and beside a burner on half the processors.
// Each side runs as a process of its own (ours is this program started with --ours), so wall
// time, processor time and peak memory are measured the same way for both. Prints the ratios
// ours / ffmpeg at the end; the memory of eight at once is ours against the eight ffmpeg
// processes together.
#include "bench/common/BurnerThreads.h"
#include "engine/MediaParallelEncode.h"
#include "rtl/Processors.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "tests/platform/media/common/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace engine;
using namespace batchtest;

namespace {

constexpr int BatchClips = 8;

// ---- clips -----------------------------------------------------------------------------------

std::string Clip1080p() {
    return media::test::GeneratedFile(
        "bench-1080p-10s.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10,noise=alls=6:allf=t", "-f",
         "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2", "-c:v", "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

std::string Clip1080i() {
    return media::test::GeneratedFile(
        "bench-1080i-mpeg2-10s.mpg",
        {"-f",       "lavfi", "-i",       "testsrc2=size=1920x1080:rate=25:duration=10,noise=alls=6:allf=t",
         "-f",       "lavfi", "-i",       "sine=frequency=440:sample_rate=48000:duration=10",
         "-ac",      "2",     "-c:v",     "mpeg2video",
         "-b:v",     "15M",   "-flags",   "+ilme+ildct",
         "-top",     "1",     "-pix_fmt", "yuv420p",
         "-c:a",     "mp2",   "-b:a",     "192k",
         "-shortest"});
}

// A clip of its own for index i: its hue, noise seed and tone step with i.
std::string NoisyClip(const std::string& Name, const std::string& Size, int Rate, int Seconds, int HueStep,
                      int ToneStep, std::vector<std::string> Preset, int i) {
    std::string n = std::to_string(i), secs = std::to_string(Seconds);
    std::vector<std::string> args = {
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=" + Size + ":rate=" + std::to_string(Rate) + ":duration=" + secs +
            ",hue=h=" + std::to_string(i * HueStep) + ",noise=alls=6:allf=t:all_seed=" + n,
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=" + std::to_string(300 + ToneStep * i) + ":sample_rate=44100:duration=" + secs,
        "-ac",
        "2",
        "-c:v",
        "libx264"};
    args.insert(args.end(), Preset.begin(), Preset.end());
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return media::test::GeneratedFile(Name + n + ".mp4", args);
}

// Eight different 720p clips.
std::string Clip720p(int i) {
    return NoisyClip("bench-720p-", "1280x720", 30, 10, 45, 50, {"-preset", "ultrafast"}, i);
}

// Short clips as a batch of many small files holds: two seconds of 640x360, each its own.
constexpr int ShortClips = 64;
std::string ShortClip(int i) {
    return NoisyClip("bench-360p-2s-", "640x360", 25, 2, 5, 10, {}, i);
}

// ---- targets ----------------------------------------------------------------------------------

struct TTarget {
    const char* Name;
    const char* Ext;
    TEncodeSpec Encode;
    std::vector<std::string> FFmpegArgs;
};

const TTarget Mp4{"mp4",
                  ".mp4",
                  {"MMP4", "H264", "AAC ", 0, 0, 0, 4000000, 128000, 44100, 2},
                  {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "4000k", "-pix_fmt", "yuv420p", "-c:a",
                   "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2"}};
// MP4 at 2 Mbit/s: a single job's cost against the program's.
const TTarget Mp4At2M{"mp4-2M",
                      ".mp4",
                      {"MMP4", "H264", "AAC ", 0, 0, 0, 2000000, 128000, 44100, 2},
                      {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "2000k", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", "-b:a", "128k", "-ar", "44100", "-ac", "2"}};
const TTarget Avi{"avi",
                  ".avi",
                  {"AVI ", "FMP4", "MP3 ", 0, 0, 0, 4000000, 128000, 44100, 2},
                  {"-c:v", "mpeg4", "-b:v", "4000k", "-maxrate", "8000k", "-bufsize", "8000k", "-pix_fmt",
                   "yuv420p", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"}};

// Key frames once a second, as the engine writes them.
std::vector<std::string> FFmpegCommand(const std::string& clip, const TTarget& t, int fps,
                                       const std::string& out, bool deinterlace) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", clip};
    if (deinterlace) argv.insert(argv.end(), {"-vf", "yadif"});
    argv.insert(argv.end(), t.FFmpegArgs.begin(), t.FFmpegArgs.end());
    argv.insert(argv.end(), {"-g", std::to_string(fps), out});
    return argv;
}

// ---- our side, in a process of its own ---------------------------------------------------------

// Runs the clips through the scheduler under the limit; false when one failed.
bool RunTasks(const std::string& dir, const TTarget& target, const std::vector<std::string>& clips,
              int limit) {
    TMediaTaskMgr mgr;
    mgr.OutputFolder = dir;
    for (size_t i = 0; i < clips.size(); ++i)
        batchtest::AddConversion(mgr, clips[i], "ours" + std::to_string(i) + target.Ext, target.Encode);
    return batchtest::ConvertAll(mgr, limit);
}

// The cases, by name, as both sides run them.
struct TCase {
    const char* Name;
    const TTarget* Target;
    int Limit; // 0: every clip at once
    bool Deinterlace;
    std::vector<std::string> (*Clips)();
    bool Burner = false; // half the processors kept busy meanwhile
    // Both sides at once, each on its own half of the processors (swapped every iteration):
    // other work on the machine then weighs on both alike.
    bool Together = false;
};

std::vector<std::string> One1080p() {
    return {Clip1080p()};
}
std::vector<std::string> One1080i() {
    return {Clip1080i()};
}
std::vector<std::string> Eight720p() {
    std::vector<std::string> v;
    for (int i = 0; i < BatchClips; ++i)
        v.push_back(Clip720p(i));
    return v;
}

std::vector<std::string> ManyShort() {
    std::vector<std::string> v;
    for (int i = 0; i < ShortClips; ++i)
        v.push_back(ShortClip(i));
    return v;
}

const TCase Cases[] = {
    {"1080p-mp4", &Mp4, 1, false, One1080p},
    {"1080p-avi", &Avi, 1, false, One1080p},
    {"1080p-mp4-2M", &Mp4At2M, 1, false, One1080p},
    {"1080p-mp4-2M-burner", &Mp4At2M, 1, false, One1080p, true},
    {"1080p-mp4-2M-together", &Mp4At2M, 1, false, One1080p, false, true},
    {"720p-x8-limit1", &Mp4, 1, false, Eight720p},
    {"720p-x8-limitN", &Mp4, 0, false, Eight720p},
    {"1080i-deint-mp4", &Mp4, 1, true, One1080i},
    {"720p-x8-limitN-burner", &Mp4, 0, false, Eight720p, true},
    // The program's batch converts one at a time; the peer is a shell loop over the files.
    {"360p-x64-limit1", &Mp4, 1, false, ManyShort},
    {"360p-x64-limit1-burner", &Mp4, 1, false, ManyShort, true},
};

int LimitOf(const TCase& c) {
    return c.Limit > 0 ? c.Limit : BatchClips;
}

// Keep: a folder the outputs stay in (for comparing them), else a temporary one.
int RunOurs(const char* name, const char* keep = nullptr) {
    for (const TCase& c : Cases) {
        if (std::strcmp(c.Name, name) != 0) continue;
        WinStartup(TWinBackendKind::Headless);
        SetMediaLibraryFolder(VC_PROGRAM_DIR);
        std::string dir = keep ? std::string(keep) : media::test::MakeTempFolder("bench-ours");
        bool ok = RunTasks(dir, *c.Target, c.Clips(), LimitOf(c));
        if (!keep) media::test::RemoveFolder(dir);
        WinShutdown();
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "no case %s\n", name);
    return 2;
}

// ---- measuring processes ----------------------------------------------------------------------

struct TMeasure {
    bool Ok = true;
    double Wall = 0, Cpu = 0;
    double PeakMB = 0; // the one process's peak, or the sum of processes running together
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t Spawn(const std::vector<std::string>& argv, const cpu_set_t* Cpus = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        if (Cpus) sched_setaffinity(0, sizeof *Cpus, Cpus);
        std::vector<char*> a;
        for (const auto& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        if (FILE* devnull = std::fopen("/dev/null", "w")) dup2(fileno(devnull), 1);
        execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

// Measures one finished process.
TMeasure Reap(pid_t Pid, double Started) {
    TMeasure m;
    int status = 0;
    rusage ru{};
    if (Pid < 0 || wait4(Pid, &status, 0, &ru) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        m.Ok = false;
    m.Wall = Now() - Started;
    m.Cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    m.PeakMB = ru.ru_maxrss / 1024.0;
    return m;
}

// Starts groups of processes one group after another, the processes of a group at once.
TMeasure RunGroups(const std::vector<std::vector<std::vector<std::string>>>& groups) {
    TMeasure m;
    double t0 = Now();
    for (const auto& group : groups) {
        std::vector<pid_t> pids;
        for (const auto& argv : group)
            pids.push_back(Spawn(argv));
        double groupMB = 0;
        for (pid_t pid : pids) {
            const TMeasure one = Reap(pid, t0);
            m.Ok = m.Ok && one.Ok;
            m.Cpu += one.Cpu;
            groupMB += one.PeakMB;
        }
        m.PeakMB = std::max(m.PeakMB, groupMB);
    }
    m.Wall = Now() - t0;
    return m;
}

std::string Self;

// A burner on half the processors while it lives.
class TBurner {
public:
    explicit TBurner(bool On) {
        if (!On) return;
        // Half of what this process may run on: under taskset the machine's count would
        // spin on every processor the sides share.
        const int half = std::max(1, UsableProcessorCount() / 2);
        FPid = Spawn({Self, "--burn", std::to_string(half)});
    }
    ~TBurner() {
        if (FPid <= 0) return;
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }

private:
    pid_t FPid = -1;
};

TMeasure MeasureOurs(const TCase& c) {
    TBurner burner(c.Burner);
    return RunGroups({{{Self, "--ours", c.Name}}});
}

TMeasure MeasureFFmpeg(const TCase& c, const std::string& dir) {
    std::vector<std::string> clips = c.Clips();
    int fps = c.Clips == Eight720p ? 30 : 25;
    std::vector<std::vector<std::string>> commands;
    for (size_t i = 0; i < clips.size(); ++i)
        commands.push_back(FFmpegCommand(clips[i], *c.Target, fps,
                                         dir + "/ffmpeg" + std::to_string(i) + c.Target->Ext, c.Deinterlace));
    std::vector<std::vector<std::vector<std::string>>> groups;
    if (c.Limit == 1) {
        for (auto& cmd : commands)
            groups.push_back({cmd});
    } else {
        groups.push_back(commands);
    }
    TBurner burner(c.Burner);
    return RunGroups(groups);
}

// Both sides of a single-clip case at once, ours on one half of the usable processors and the
// peer on the other; Swap trades the halves.
std::pair<TMeasure, TMeasure> MeasureTogether(const TCase& c, const std::string& dir, bool Swap) {
    cpu_set_t usable, halves[2];
    CPU_ZERO(&usable);
    CPU_ZERO(&halves[0]);
    CPU_ZERO(&halves[1]);
    sched_getaffinity(0, sizeof usable, &usable);
    const int count = CPU_COUNT(&usable);
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &usable)) CPU_SET(cpu, &halves[seen++ < count / 2 ? 0 : 1]);
    const std::vector<std::string> clips = c.Clips();
    const double t0 = Now();
    const pid_t ours = Spawn({Self, "--ours", c.Name}, &halves[Swap ? 1 : 0]);
    const pid_t peer =
        Spawn(FFmpegCommand(clips[0], *c.Target, 25, dir + "/ffmpeg0" + c.Target->Ext, c.Deinterlace),
              &halves[Swap ? 0 : 1]);
    TMeasure o = Reap(ours, t0);
    TMeasure f = Reap(peer, t0);
    return {o, f};
}

struct TRow {
    std::vector<TMeasure> Ours, FFmpeg;
};
std::map<std::string, TRow> Rows;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One iteration runs both sides in turn, so both see the same machine, and the side that goes
// first changes every iteration. The first conversion after a pause pays for faulting in pages
// that the next one finds ready (about 6% more processor time on a 1080p job), so an untimed
// run of the peer comes first and no timed side follows a pause.
void BM_Case(benchmark::State& state, const TCase* c) {
    c->Clips(); // generated before timing
    std::string dir = media::test::MakeTempFolder("bench-ffmpeg");
    if (!c->Together) MeasureFFmpeg(*c, dir);
    TRow& row = Rows[c->Name];
    bool swap = false;
    for (auto _ : state) {
        TMeasure ours, ff;
        if (c->Together) {
            std::tie(ours, ff) = MeasureTogether(*c, dir, swap);
        } else if (swap) {
            ff = MeasureFFmpeg(*c, dir);
            ours = MeasureOurs(*c);
        } else {
            ours = MeasureOurs(*c);
            ff = MeasureFFmpeg(*c, dir);
        }
        swap = !swap;
        if (!ours.Ok) state.SkipWithError("our conversion failed");
        if (!ff.Ok) state.SkipWithError("ffmpeg failed");
        row.Ours.push_back(ours);
        row.FFmpeg.push_back(ff);
        state.SetIterationTime(ours.Wall);
        state.counters["wall_ratio"] = ours.Wall / ff.Wall;
        state.counters["cpu_ratio"] = ours.Cpu / ff.Cpu;
        state.counters["mem_MB"] = ours.PeakMB;
        state.counters["ffmpeg_mem_MB"] = ff.PeakMB;
    }
    media::test::RemoveFolder(dir);
}

void PrintSummary() {
    std::printf("\n%-18s %9s %9s %7s %9s %9s %7s %9s %9s\n", "case", "wall", "ffmpeg", "ratio", "cpu",
                "ffmpeg", "ratio", "mem MB", "ffmpeg");
    for (const TCase& c : Cases) {
        auto it = Rows.find(c.Name);
        if (it == Rows.end() || it->second.Ours.empty()) continue;
        const TRow& r = it->second;
        auto med = [](const std::vector<TMeasure>& v, double TMeasure::*f) {
            std::vector<double> x;
            for (const auto& m : v)
                x.push_back(m.*f);
            return Median(x);
        };
        std::vector<double> wallRatio, cpuRatio;
        for (size_t i = 0; i < r.Ours.size(); ++i) {
            wallRatio.push_back(r.Ours[i].Wall / r.FFmpeg[i].Wall);
            cpuRatio.push_back(r.Ours[i].Cpu / r.FFmpeg[i].Cpu);
        }
        std::printf("%-18s %8.2fs %8.2fs %7.2f %8.2fs %8.2fs %7.2f %9.0f %9.0f\n", c.Name,
                    med(r.Ours, &TMeasure::Wall), med(r.FFmpeg, &TMeasure::Wall), Median(wallRatio),
                    med(r.Ours, &TMeasure::Cpu), med(r.FFmpeg, &TMeasure::Cpu), Median(cpuRatio),
                    med(r.Ours, &TMeasure::PeakMB), med(r.FFmpeg, &TMeasure::PeakMB));
        // Each pair, and the spread of the ratios, since one median hides how the load moved them.
        for (size_t i = 0; i < r.Ours.size(); ++i)
            std::printf("  pair %zu: wall %.2fs / %.2fs = %.2f, cpu %.2fs / %.2fs = %.2f\n", i + 1,
                        r.Ours[i].Wall, r.FFmpeg[i].Wall, wallRatio[i], r.Ours[i].Cpu, r.FFmpeg[i].Cpu,
                        cpuRatio[i]);
        std::printf("  spread: wall %.2f-%.2f, cpu %.2f-%.2f\n",
                    *std::min_element(wallRatio.begin(), wallRatio.end()),
                    *std::max_element(wallRatio.begin(), wallRatio.end()),
                    *std::min_element(cpuRatio.begin(), cpuRatio.end()),
                    *std::max_element(cpuRatio.begin(), cpuRatio.end()));
    }
    std::printf(
        "ratios are ours / ffmpeg (medians of the pairs); memory of the limit-N row is our one process "
        "against the eight ffmpeg processes together; the burner row ran beside a process spinning on "
        "half the processors; the together row ran both sides at once on halves of the processors; goal: "
        "every wall ratio <= 1.00\n");
    // Other work on the machine moves the burner row most: the ratios hold for this load.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f; processors usable: %d\n", load[0], load[1],
                    load[2], UsableProcessorCount());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--ours") == 0) return RunOurs(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--ours") == 0) return RunOurs(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--burn") == 0) SpinUntilKilled(std::atoi(argv[2]));
    // The peer's command line for a single-clip case, for timing both sides from outside.
    if (argc == 4 && std::strcmp(argv[1], "--ffmpeg-command") == 0) {
        for (const TCase& c : Cases) {
            if (std::strcmp(c.Name, argv[2]) != 0 || c.Limit != 1) continue;
            const std::vector<std::string> clips = c.Clips();
            if (clips.size() != 1) break;
            for (const std::string& a : FFmpegCommand(clips[0], *c.Target, 25, argv[3], c.Deinterlace))
                std::printf("%s ", a.c_str());
            std::printf("\n");
            return 0;
        }
        return 2;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    Self.assign(self, static_cast<size_t>(n));
    for (const TCase& c : Cases)
        benchmark::RegisterBenchmark(c.Name, BM_Case, &c)
            ->Unit(benchmark::kSecond)
            ->UseManualTime()
            ->Iterations(c.Together ? 10 : 4); // even: each side first as often
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
