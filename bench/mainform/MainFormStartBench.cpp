// Cold start to the painted main window: the program's own start sequence (configuration, log,
// languages, skin, display, splash with its wait, mutex, main window) timed from the units'
// set-up to the end of the main window's first paint. The program folder is a private one that
// links to the built program's skin, languages and log library.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/MediaLibs.h"
#include "engine/MediaTables.h"
#include "foundation/IniConfig.h"
#include "foundation/WideFileUtils.h"
#include "gdiplus/Image.h"
#include "skin/ARGBBlend.h"
#include "skin/GPGraphic.h"
#include "skin/SkinEngine.h"
#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "win/WinSystem.h"
#include "workspace/mainwin/MainForm.h"
#include "workspace/start/ProgramStart.h"

namespace {
namespace fs = std::filesystem;

// A program folder of its own, so the bench writes no configuration of the build's program.
struct TBenchProgram {
    fs::path Dir;
    TBenchProgram() {
        Dir = fs::temp_directory_path() / ("vc-start-bench-" + std::to_string(::getpid()));
        fs::create_directories(Dir / "run");
        const fs::path program = VC_PROGRAM_DIR;
        for (const char* name : {"Skin", "Languages", "QZ_Log.so"})
            fs::create_symlink(program / name, Dir / name);
        fs::copy_file(program / "videoconverter.ini", Dir / "videoconverter.ini");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        SetAppFolderOverride(Dir.string());
    }
    ~TBenchProgram() {
        SetAppFolderOverride("");
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
};

// Marks the end of the main window's first paint.
struct TFirstPaint {
    bool Painted = false;
    TWndMethod Old;
    std::chrono::steady_clock::time_point At;
    void Proc(TMessage& M) {
        Old(M);
        if (M.Msg == WM_PAINT && !Painted) {
            Painted = true;
            At = std::chrono::steady_clock::now();
        }
    }
};

void BM_ColdStartToPaintedMainWindow(benchmark::State& State) {
    TBenchProgram program;
    const bool screen = std::getenv("DISPLAY") != nullptr;
    // Argument 0 switches the forms' fade-in off: the splash's 200 ms fade and the main window's
    // then cost nothing, which leaves the program's own work (and the splash's 100 ms hold).
    const bool fades = State.range(0) != 0;
    WinSetAnimations(fades);
    for (auto _ : State) {
        TFirstPaint paint;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point painted = start;
        // The units' set-up, as the program's main does it.
        InitBlendFunctions();
        RegisterPictureFormats();
        InitSkinEngine();
        uintptr_t gdiplusToken = 0;
        GdiplusStartupInput gdiplusInput{};
        GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
        TProgramParts parts;
        parts.OpenDisplay = [screen] {
            AppStartup(screen ? TAppDisplay::X11 : TAppDisplay::Headless, false);
        };
        parts.CloseDisplay = [] { AppShutdown(); };
        parts.CreateMainForm = [&paint] {
            Application->CreateForm(MainForm);
            paint.Old = MainForm->WindowProc;
            MainForm->WindowProc = MakeEvent<&TFirstPaint::Proc>(&paint);
            MainForm->Show();
        };
        parts.RunMessageLoop = [&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!paint.Painted && std::chrono::steady_clock::now() < limit) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
                Application->ProcessMessages();
            }
            painted = paint.Painted ? paint.At : std::chrono::steady_clock::now();
            MainForm->WindowProc = paint.Old;
            MainForm->Close();
            Application->ProcessMessages();
        };
        TStartSequence sequence;
        AddProgramSteps(sequence, parts);
        sequence.Run([&parts] { RunProgramBody(parts); });
        engine::UnloadAllMediaLibraries();
        FinalizeSkinEngine();
        UnregisterPictureFormats();
        GdiplusShutdown(gdiplusToken);
        if (!paint.Painted) {
            State.SkipWithError("the main window did not paint");
            break;
        }
        State.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    WinSetAnimations(true);
    State.SetLabel(std::string(screen ? "X11" : "headless") + (fades ? ", fade-in" : ", no fade-in"));
}
BENCHMARK(BM_ColdStartToPaintedMainWindow)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
