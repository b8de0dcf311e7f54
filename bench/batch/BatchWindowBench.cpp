// The batch window's share of a long run: the same one-second clips converted at a parallel
// limit of 1 through the batch window (rows, progress, time labels, the end box answered) and
// through the engine's scheduler alone, each side a process of its own started from here, so
// wall time, processor time and peak memory are measured alike. The window side also runs with
// ten tasks, for its memory after a short run against a long one.
//   bench_batch_window [--tasks N] [--rounds R] [--limit8-only]   (1,000 tasks, one round)
// Prints window / engine ratios (goal: wall <= 1.03) and the peak memory after 10 and N tasks
// (goal: within 10%). On a shared machine more rounds, sides alternating, give a median ratio
// that the load of the moment moves less.
// Then the engine at a parallel limit of 8 on one-second 640x360 clips (to MP4 at that size):
// its peak memory after 8 tasks and after N (goal: within 15%: tasks side by side must not
// leave the heap higher task after task).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/QZMsgBox.h"
#include "engine/MediaLibs.h"
#include "engine/MediaParallelEncode.h"
#include "engine/MediaTaskPro.h"
#include "engine/MediaTaskSource.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "tests/engine/batch/BatchTestUtil.h"
#include "tests/platform/media/common/MediaFixtures.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/batch/BConverterForm.h"
#include "workspace/start/ProgramStart.h"

namespace {
namespace fs = std::filesystem;
using engine::TMediaTaskMgr;

// 320x240 at 25 frames a second with a tone, one second.
std::string Clip() {
    return media::test::GeneratedFile("bench-320x240-1s.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f",
                                       "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                                       "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-c:a", "aac", "-shortest"});
}

// 640x360 at 25 frames a second with a tone, one second: the limit-8 memory row.
std::string Clip360p() {
    return media::test::GeneratedFile("bench-640x360-1s.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=1", "-f",
                                       "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                                       "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-c:a", "aac", "-shortest"});
}

const batchtest::TEncodeSpec SmallSpec{"MMP4", "H264", "AAC ", 160, 120, 25, 300000, 96000, 44100, 2};
const batchtest::TEncodeSpec Spec360p{"MMP4", "H264", "AAC ", 640, 360, 25, 1000000, 96000, 44100, 2};

// The same records on both sides: MP4 at 160x120 (or the given size).
void AddTasks(TMediaTaskMgr& Mgr, const std::string& Clip, int Count,
              const batchtest::TEncodeSpec& spec = SmallSpec) {
    const engine::TBatchTaskItem item = batchtest::MakeItem("", "", spec);
    for (int i = 0; i < Count; ++i) {
        auto* t = new engine::TMediaBaseTask(Mgr.Tasks(), new engine::TMediaTaskVideoSource(Clip, 0), "clip");
        char name[32];
        std::snprintf(name, sizeof name, "c%04d.mp4", i);
        t->OutputName = name;
        std::memcpy(t->GetEncodeParams()->GetParams(), item.EncodeParam, sizeof item.EncodeParam);
        Mgr.Tasks()->Add(t);
    }
}

// A program folder of its own with the build's languages, so the window shows its own texts.
struct TProgramFolder {
    fs::path Dir = fs::temp_directory_path() / ("vc-batch-bench-" + std::to_string(::getpid()));
    TProgramFolder() {
        fs::create_directories(Dir);
        fs::create_symlink(fs::path(VC_PROGRAM_DIR) / "Languages", Dir / "Languages");
        SetAppFolderOverride(Dir.string());
    }
    ~TProgramFolder() {
        SetAppFolderOverride("");
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
};

// The engine alone: the scheduler started and kept going as the window does it.
bool RunEngine(TMediaTaskMgr& Mgr) {
    return batchtest::ConvertAll(Mgr, 1);
}

// The end box is answered as soon as it shows.
void AnswerTheEndBox(HWND, UINT, UINT_PTR, DWORD) {
    if (TMsgBoxForm* box = CurrentMsgBox(); box && box->ModalResult() == mrNone) box->SetModalResult(mrOk);
}

bool RunWindow(TMediaTaskMgr& Mgr) {
    std::unique_ptr<TBConverterForm> f(CreateBConverterForm(Application, &Mgr, 1, nullptr));
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerTheEndBox);
    const int result = f->ShowModal();
    KillTimer(nullptr, timer);
    return result == mrOk && f->Finished() && !f->AnyFailed();
}

int RunSide(const std::string& Side, int Count) {
    TuneAllocator(); // as the program does, on both sides
    TProgramFolder program;
    if (!AppStartup(TAppDisplay::Headless, false)) return 3;
    InstallTranslationHooks();
    InstallFormLoaders();
    InitLanguages(GetAppFileNameW("Languages/*.dat"));
    SetLanguage("ENU");
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    const std::string out = media::test::MakeTempFolder("bench-batch-window");
    bool ok = false;
    {
        TMediaTaskMgr mgr;
        mgr.OutputFolder = out;
        if (Side == "engine8") {
            AddTasks(mgr, Clip360p(), Count, Spec360p);
            ok = batchtest::ConvertAll(mgr, 8);
        } else {
            AddTasks(mgr, Clip(), Count);
            ok = Side == "window" ? RunWindow(mgr) : RunEngine(mgr);
        }
        mgr.Tasks()->Clear();
    }
    media::test::RemoveFolder(out);
    engine::SetMediaLibraryFolder("");
    RemoveTranslationHooks();
    AppShutdown();
    return ok ? 0 : 1;
}

struct TMeasure {
    bool Ok = false;
    double Wall = 0, Cpu = 0, PeakMB = 0;
};

TMeasure Measure(const std::string& Self, const std::string& Side, int Count) {
    TMeasure m;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        const std::string n = std::to_string(Count);
        execl(Self.c_str(), Self.c_str(), "--side", Side.c_str(), n.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) return m;
    m.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.Cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    m.PeakMB = ru.ru_maxrss / 1024.0;
    return m;
}

} // namespace

// The run of the median wall time.
TMeasure Median(std::vector<TMeasure> Runs) {
    std::sort(Runs.begin(), Runs.end(), [](const TMeasure& A, const TMeasure& B) { return A.Wall < B.Wall; });
    TMeasure m = Runs[Runs.size() / 2];
    for (const TMeasure& r : Runs)
        m.Ok = m.Ok && r.Ok;
    return m;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) return RunSide(argv[2], std::atoi(argv[3]));
    int count = 1000, rounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tasks") == 0) count = std::max(10, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    const std::string Self(self, static_cast<size_t>(n));
    if (Clip().empty() || Clip360p().empty()) return 1; // generated before anything is timed
    bool onlyLimit8 = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--limit8-only") == 0) onlyLimit8 = true;
    // At a limit of 8: the peak after the first 8 tasks against the peak after N.
    const TMeasure eight = Measure(Self, "engine8", 8), many = Measure(Self, "engine8", count);
    auto limitRow = [](const std::string& Name, const TMeasure& M) {
        std::printf("%-28s %s %9.2fs %9.2fs %9.1f MB\n", Name.c_str(), M.Ok ? "ok    " : "FAILED", M.Wall,
                    M.Cpu, M.PeakMB);
    };
    limitRow("engine at limit 8, 8 tasks", eight);
    limitRow("engine at limit 8, " + std::to_string(count) + " tasks", many);
    std::printf("limit-8 peak memory after %d / after 8 tasks: %.3f (goal: <= 1.15)\n", count,
                many.PeakMB / eight.PeakMB);
    if (onlyLimit8) return eight.Ok && many.Ok ? 0 : 1;

    // Alternating sides, so both see the same machine.
    std::vector<TMeasure> engines, windows, windowShorts, engineShorts;
    for (int r = 0; r < rounds; ++r) {
        engines.push_back(Measure(Self, r % 2 ? "window" : "engine", count));
        windows.push_back(Measure(Self, r % 2 ? "engine" : "window", count));
        if (r % 2) std::swap(engines.back(), windows.back());
        windowShorts.push_back(Measure(Self, "window", 10));
        engineShorts.push_back(Measure(Self, "engine", 10));
    }
    // Each round's two sides ran one after the other, so their ratio sees the same machine;
    // the median of those ratios moves less with the load of the moment than a ratio of medians.
    std::vector<double> wallRatios, cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        wallRatios.push_back(windows[r].Wall / engines[r].Wall);
        cpuRatios.push_back(windows[r].Cpu / engines[r].Cpu);
    }
    auto median = [](std::vector<double> V) {
        std::sort(V.begin(), V.end());
        return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
    };
    const TMeasure engineSide = Median(engines), windowSide = Median(windows);
    const TMeasure windowShort = Median(windowShorts), engineShort = Median(engineShorts);
    if (rounds > 1) std::printf("medians of %d rounds\n", rounds);
    auto row = [](const char* Name, const TMeasure& M) {
        std::printf("%-22s %s %9.2fs %9.2fs %9.1f MB\n", Name, M.Ok ? "ok    " : "FAILED", M.Wall, M.Cpu,
                    M.PeakMB);
    };
    std::printf("%-22s %-6s %10s %10s %12s\n", "run", "", "wall", "cpu", "peak memory");
    row(("engine, " + std::to_string(count) + " tasks").c_str(), engineSide);
    row(("window, " + std::to_string(count) + " tasks").c_str(), windowSide);
    row("engine, 10 tasks", engineShort);
    row("window, 10 tasks", windowShort);
    std::printf("window / engine at %d tasks: wall %.3f, cpu %.3f (goal: wall <= 1.03)\n", count,
                median(wallRatios), median(cpuRatios));
    if (rounds > 1) {
        std::printf("  wall ratios of the rounds:");
        for (double r : wallRatios)
            std::printf(" %.3f", r);
        std::printf("\n");
    }
    std::printf("window peak memory after %d / after 10 tasks: %.3f (goal: <= 1.10)\n", count,
                windowSide.PeakMB / windowShort.PeakMB);
    return engineSide.Ok && windowSide.Ok && windowShort.Ok && engineShort.Ok ? 0 : 1;
}
