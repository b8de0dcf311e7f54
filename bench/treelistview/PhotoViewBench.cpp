// The thumbnail view with 200 generated pictures: a repaint while the worker builds their
// thumbnails (goal: no paint waits for the worker, so the time stays that of a plain repaint).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "controls/FSPhotoView.h"
#include "skin/SkinEngine.h"
#include "vcl/Bitmap.h"
#include "vcl/Forms.h"

#include "SkinnedStart.h"

namespace {
namespace fs = std::filesystem;

void BM_RepaintWhileThumbnailsBuild(benchmark::State& state) {
    StartSkinnedFramework();
    fs::path dir = fs::temp_directory_path() / "fsphoto-bench";
    fs::create_directories(dir);
    for (int i = 0; i < 200; ++i) {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(640, 480);
        b.Canvas()->Brush()->SetColor(static_cast<TColor>(i * 0x010203));
        b.Canvas()->FillRect(TRect(0, 0, 640, 480));
        b.SaveToFile((dir / ("p" + std::to_string(i) + ".bmp")).string());
    }
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    auto* pv = new TFSPhotoView(&form);
    pv->SetParent(&form);
    pv->SetBounds(0, 0, 800, 600);
    pv->SetThumbnailSize(ts120x90);
    form.Show();
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pv->Items()->Clear();
        for (int i = 0; i < 200; ++i)
            pv->Items()->AddFile((dir / ("p" + std::to_string(i) + ".bmp")).string());
        state.ResumeTiming();
        // Repaints while the worker builds: none of them waits for it.
        for (int k = 0; k < 10; ++k) {
            pv->Invalidate();
            UpdateWindow(pv->Handle());
            Application->ProcessMessages();
        }
        state.PauseTiming();
        for (TFSListItem* it : *pv->Items())
            built += it->ImageIndex() >= 0;
        state.ResumeTiming();
    }
    state.counters["repaint_ms"] = benchmark::Counter(
        10.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["built_during_repaints"] = benchmark::Counter(built, benchmark::Counter::kAvgIterations);
    fs::remove_all(dir);
}
BENCHMARK(BM_RepaintWhileThumbnailsBuild)->Unit(benchmark::kMillisecond);

} // namespace
