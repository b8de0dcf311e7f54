// Adding 1,000 generated files (copies of one short clip under 1,000 names) to the main window's
// task list on the headless window layer. Reported: the wall time of the whole add, the number
// of times a 20 ms timer of the interface thread ran meanwhile (the window keeps repainting while
// the worker reads), and the longest gap between two of those runs, with a processor burner
// (a spinning thread on every processor the program may use) running beside: the machine of a
// user who converts while adding.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BurnerThreads.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaLibs.h"
#include "engine/MediaTaskPro.h"
#include "foundation/LangMgr.h"
#include "foundation/WideFileUtils.h"
#include "rtl/Processors.h"
#include "skin/SkinEngine.h"
#include "vcl/Application.h"
#include "win/WinApi.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/start/ProgramStart.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 1000;

fs::path MakeFiles() {
    fs::path dir = fs::temp_directory_path() / ("vc-add-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path clip = dir / "source.mp4";
    pid_t pid = fork();
    if (pid == 0) {
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
               "testsrc=size=320x240:rate=25:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
               "-pix_fmt", "yuv420p", clip.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    for (int i = 0; i < kFiles; ++i)
        fs::copy_file(clip, dir / ("clip " + std::to_string(i) + ".mp4"));
    fs::remove(clip);
    return dir;
}

Clock::time_point LastTick;
int Ticks = 0;
double LongestGapMs = 0;
void CALLBACK_Tick(HWND, UINT, UINT_PTR, DWORD) {
    auto now = Clock::now();
    if (Ticks++ > 0)
        LongestGapMs =
            std::max(LongestGapMs, std::chrono::duration<double, std::milli>(now - LastTick).count());
    LastTick = now;
}

void BM_AddThousandFiles(benchmark::State& State) {
    AppStartup(TAppDisplay::Headless, false);
    engine::SetMediaLibraryFolder(VC_PROGRAM_DIR);
    SetAppFolderOverride(VC_PROGRAM_DIR);
    InitSkinEngine();
    SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
    InstallFormLoaders();
    fs::path dir = MakeFiles();
    TStringList names;
    for (int i = 0; i < kFiles; ++i)
        names.Add((dir / ("clip " + std::to_string(i) + ".mp4")).string());
    for (auto _ : State) {
        auto* form = CreateForm<TMainForm>(Application);
        MainForm = form;
        form->Show();
        Ticks = 0;
        LongestGapMs = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, &CALLBACK_Tick);
        auto start = Clock::now();
        {
            TBurnerThreads burner(UsableProcessorCount());
            form->AddFileList(&names, 0, 0);
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        KillTimer(nullptr, timer);
        State.SetIterationTime(ms / 1000.0);
        State.counters["rows"] = form->lvFileList->Items()->GetTotalCount();
        State.counters["timer_runs"] = Ticks;
        State.counters["longest_gap_ms"] = LongestGapMs;
        State.counters["goal_gap_ms"] = 50;
        delete form;
    }
    fs::remove_all(dir);
    FinalizeSkinEngine();
    SetAppFolderOverride("");
    AppShutdown();
}
BENCHMARK(BM_AddThousandFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
