// The skin's hot path: one full repaint of a 900 x 600 window drawn from the Default skin
// (frame and caption, caption buttons, 30 buttons, a progress bar, both scroll bars), and
// loading the Default skin's three start-up files. Goals: under 4 ms and under 50 ms.
#include <benchmark/benchmark.h>

#include "skin/SkinDraw.h"
#include "skin/SkinEngine.h"

namespace {
const std::string DefaultSkin = std::string(VC_PROGRAM_DIR) + "/Skin/Default";

void LoadDefault(TFSSkinEngine& E) {
    E.SetSkinFolder(DefaultSkin);
    for (const char* f : {"Controls", "Pictures", "SkinForm"})
        E.LoadSkinFile(f);
}

void BM_WindowRepaint(benchmark::State& state) {
    TFSSkinEngine e;
    LoadDefault(e);
    TBitmap window;
    window.SetPixelFormat(pf32bit);
    window.SetSize(900, 600);
    TCanvas* c = window.Canvas();
    TSkinItemPart* frame = e.FindPart("SkinForm", 0);
    TSkinItemPart* button = e.FindPart("Button", 0);
    TSkinItemPart* progress = e.FindPart("ProgressBar", 0);
    TSkinItem* sb = e.FindItem("ScrollBar");
    TSkinItem* form = e.FindItem("SkinForm");
    if (!frame || !button || !progress || !sb || !form) {
        state.SkipWithError("the Default skin is not built");
        return;
    }
    const TRect all = Rect(0, 0, 900, 600);
    for (auto _ : state) {
        frame->GetStateFor(true, true, false)->Draw(c, all);
        for (int id = 3; id <= 6; ++id) {
            TSkinItemPart* p = form->FindPartById(id);
            p->GetStateFor(true, id == 6, false)->Draw(c, p->FPos.GetRect(all));
        }
        for (int i = 0; i < 30; ++i) {
            TRect r = Bounds(20 + (i % 6) * 140, 60 + (i / 6) * 40, 120, 28);
            button->GetStateForEx(i != 7, i == 3, i == 5, i == 0)->Draw(c, r);
        }
        DrawSkinProgress(c, Rect(20, 280, 860, 296), progress, 40, 0, 100, false);
        // Vertical bar: track, arrows with glyphs, thumb; then the horizontal one.
        sb->GetState(10, 0)->Draw(c, Rect(887, 33, 899, 587));
        sb->GetPartStateFor(7, true, false, false)->Draw(c, Rect(887, 33, 899, 45));
        sb->GetPartStateFor(11, true, false, false)->Draw(c, Rect(887, 33, 899, 45));
        sb->GetPartStateFor(9, true, false, false)->Draw(c, Rect(887, 575, 899, 587));
        sb->GetPartStateFor(12, true, false, false)->Draw(c, Rect(887, 575, 899, 587));
        sb->GetPartStateFor(8, true, true, false)->Draw(c, Rect(887, 120, 899, 300));
        sb->GetState(3, 0)->Draw(c, Rect(1, 587, 887, 599));
        sb->GetPartStateFor(0, true, false, false)->Draw(c, Rect(1, 587, 13, 599));
        sb->GetPartStateFor(4, true, false, false)->Draw(c, Rect(1, 587, 13, 599));
        sb->GetPartStateFor(2, true, false, false)->Draw(c, Rect(875, 587, 887, 599));
        sb->GetPartStateFor(5, true, false, false)->Draw(c, Rect(875, 587, 887, 599));
        sb->GetPartStateFor(1, true, false, false)->Draw(c, Rect(100, 587, 400, 599));
        benchmark::DoNotOptimize(window.ScanLine(0));
    }
}
BENCHMARK(BM_WindowRepaint)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultSkin(benchmark::State& state) {
    for (auto _ : state) {
        TFSSkinEngine e;
        LoadDefault(e);
        // A skin is loaded once its pictures are decoded: the first draw of each fetches them.
        for (const char* item : {"Button", "ProgressBar", "ScrollBar", "SkinForm", "Edit", "CheckBox"})
            if (TSkinItemPart* p = e.FindPart(item, 0))
                if (TSkinItemState* s = p->GetState(0)) s->GetImage();
        benchmark::DoNotOptimize(e.ItemCount());
    }
}
BENCHMARK(BM_LoadDefaultSkin)->Unit(benchmark::kMillisecond);
} // namespace
