// The skinned file dialog with a folder of 5,000 files on the headless window layer: reading
// and sorting the folder, and the whole dialog opening on it and painting (goal: well under
// one second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/FileChooserForm.h"
#include "skin/SkinEngine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;

// The folder, made once for the run.
const std::string& Folder() {
    static std::string dir = [] {
        fs::path d = fs::temp_directory_path() / ("vc-chooser-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(d / ("clip " + std::to_string(i) + (i % 3 ? ".mp4" : ".mkv"))) << i;
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("vc-chooser-bench-" + std::to_string(getpid())));
        });
        return d.string();
    }();
    return dir;
}

void BM_ListAndSort(benchmark::State& State) {
    TFileFilter video{"Video", {"*.mp4", "*.mkv"}};
    for (auto _ : State) {
        auto e = ListChooserFolder(Folder(), TFileDialogKind::Open, video, THiddenFiles::Hide);
        SortChooserEntries(e, TChooserSort::Modified, true);
        benchmark::DoNotOptimize(e.data());
    }
}
BENCHMARK(BM_ListAndSort)->Unit(benchmark::kMillisecond);

void BM_OpenAndPaint(benchmark::State& State) {
    static bool started = AppStartup(TAppDisplay::Headless, false);
    (void)started;
    static bool skin = [] {
        InitSkinEngine();
        SkinEngine->SetSkinFolder(std::string(VC_PROGRAM_DIR) + "/Skin/Default");
        for (const char* f : {"Controls", "Pictures", "SkinForm"})
            SkinEngine->LoadSkinFile(f);
        return true;
    }();
    (void)skin;
    TFileChooserRequest q;
    q.Filters = ParseFileFilter("Video|*.mp4;*.mkv");
    q.Multiple = TMultiSelect::Yes;
    for (auto _ : State) {
        TFileChooserForm f(q);
        f.Open(Folder());
        f.Show();
        UpdateWindow(f.Handle());
        Application->ProcessMessages();
        benchmark::DoNotOptimize(f.Entries().size());
    }
}
BENCHMARK(BM_OpenAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
