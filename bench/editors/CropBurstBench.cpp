// The video editor on the real display (needs DISPLAY: scripts/xvfb.sh) over a 317x179 clip played
// to its end: the source preview clicked, then 40 x (Shift+Left, Shift+Up), 60 x (Ctrl+Right,
// Ctrl+Down) and 30 x (Shift+Right, Shift+Down) sent by xdotool at its own pace. Reported: the
// longest gap between two runs of a 10 ms timer of the interface thread from the first key until
// the last change is drawn (goal: under 50 ms), the output's picture chains built meanwhile and
// the wall time of the burst.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/MediaEntries.h"
#include "common/MediaFixtures.h"
#include "controls/FSSpinEdit.h"
#include "controls/FSTreeListView.h"
#include "engine/MediaTaskEditParams.h"
#include "engine/MediaTaskPro.h"
#include "rtl/StringList.h"
#include "tests/common/ScreenTestUtil.h"
#include "tests/platform/rtl/TestFiles.h"
#include "tests/workspace/common/MainWindowTestEnv.h"
#include "workspace/editors/VideoEditForm.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/preview/MediaPlayView.h"

VC_MEDIA_ENTRY("QZPlayer.so", uint64_t, VPGetChainBuilds)

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point LastTick;
bool Ticking = false;
double LongestGapMs = 0;
void CALLBACK_Tick(HWND, UINT, UINT_PTR, DWORD) {
    const auto now = Clock::now();
    if (Ticking)
        LongestGapMs =
            std::max(LongestGapMs, std::chrono::duration<double, std::milli>(now - LastTick).count());
    LastTick = now;
    Ticking = true;
}

// xdotool in a child of its own, so the interface thread runs while the keys arrive. Spawned,
// not forked: a fork would leave every page of this process to fault once on its next write,
// which the measure would count as the interface's own.
pid_t StartKeys() {
    std::vector<std::string> args{"xdotool", "key"};
    auto add = [&](int Times, const char* A, const char* B) {
        for (int i = 0; i < Times; ++i) {
            args.push_back(A);
            args.push_back(B);
        }
    };
    add(40, "shift+Left", "shift+Up");
    add(60, "ctrl+Right", "ctrl+Down");
    add(30, "shift+Right", "shift+Down");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

TRect EditsRect(TVideoEditForm* E) {
    const int l = E->seCropLeft->Value(), t = E->seCropTop->Value();
    return {l, t, l + E->seCropWidth->Value(), t + E->seCropHeight->Value()};
}

void BM_CropKeyBurst317x179(benchmark::State& State) {
    if (!std::getenv("DISPLAY")) return State.SkipWithError("no DISPLAY (run under scripts/xvfb.sh)");
    TTestFolder config{"bench-crop-burst"};
    TMainWindowEnv env;
    env.Start(TMainWindowEnvOptions::OnScreen(), config.Path());
    env.ShowProgramWindow();
    const std::string clip = media::test::GeneratedFile(
        "crop-burst-317x179.mp4", {"-f", "lavfi", "-i", "testsrc=size=317x179:rate=25:duration=1", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"});
    TStringList names;
    names.Add(clip);
    MainForm->AddFileList(&names, 0, 0);
    TFSTreeListView* list = MainForm->lvFileList;
    PumpUntil([&] { return list->Items()->Count() == 1 && TMainForm::RowTask(list->Items()->GetItem(0)); },
              20);
    engine::TMediaTask* task = list->Items()->Count() ? TMainForm::RowTask(list->Items()->GetItem(0)) : nullptr;
    if (!task) return State.SkipWithError("the clip was not added");
    for (auto _ : State) {
        std::unique_ptr<TVideoEditForm> editor(new TVideoEditForm(MainForm, task));
        editor->InitInheritedComponent();
        editor->AfterConstruction();
        editor->QuietRefusals = true;
        double burstMs = 0, builds = 0;
        bool done = false;
        ShowModalWith(editor.get(), [&] {
            PumpUntil([&] { return editor->Player() && editor->Player()->State() == engine::psStopped; }, 30);
            workspace::TMediaPlayerView* view = editor->PlayWindow;
            ClickAt(view, view->Width() / 2, view->Height() / 2);
            PumpUntil([&] { return GetFocus() == view->Handle(); });
            Pump(300);
            const uint64_t start = VPGetChainBuilds();
            LongestGapMs = 0;
            Ticking = false;
            const UINT_PTR timer = SetTimer(nullptr, 0, 10, &CALLBACK_Tick);
            const auto t0 = Clock::now();
            const pid_t keys = StartKeys();
            int status = 0;
            PumpUntil([&] { return keys < 0 || waitpid(keys, &status, WNOHANG) == keys; }, 600);
            // The last key taken and its crop drawn: the edits and the output agree, and stay.
            done = PumpUntil([&] { return EditsRect(editor.get()) == editor->WorkingParams()->CropRect; }, 600);
            Pump(200);
            burstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            KillTimer(nullptr, timer);
            builds = static_cast<double>(VPGetChainBuilds() - start);
            editor->SetModalResult(mrCancel);
        });
        State.SetIterationTime(burstMs / 1000.0);
        State.counters["longest_gap_ms"] = LongestGapMs;
        State.counters["goal_gap_ms"] = 50;
        State.counters["chain_builds"] = builds;
        State.counters["steps"] = 260;
        State.counters["settled"] = done ? 1 : 0;
    }
    env.Stop();
}
BENCHMARK(BM_CropKeyBurst317x179)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
