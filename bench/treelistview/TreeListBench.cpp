// The tree-list task view on the headless window layer, with the Default skin: filling 10,000
// rows with a progress column (goal: under 100 ms), a full repaint (goal: under 8 ms), one row's
// progress update (goal: only that row repainted; counted as rows_painted) and scrolling through
// all rows by the wheel (goal: at least 60 repaints a second); with group view, one row moved to
// another group.
#include <benchmark/benchmark.h>

#include <string>

#include "controls/FSTreeListView.h"
#include "skin/SkinEngine.h"
#include "vcl/Forms.h"

#include "SkinnedStart.h"

namespace {

constexpr int kRows = 10000;

struct TBench {
    TForm* Form = nullptr;
    TFSTreeListView* View = nullptr;
    int Painted = 0;
    TBench() {
        StartSkinnedFramework();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 800, 600);
        View = new TFSTreeListView(Form);
        View->SetParent(Form);
        View->SetBounds(0, 0, 800, 600);
        View->SetProgressColumn(2);
        View->SetProgressSkin("ProgressBar");
        for (const char* c : {"Task", "Size", "Progress", "Output"}) {
            TFSListColumn* col = View->Columns()->Add();
            col->SetCaption(c);
            col->SetWidth(180);
        }
        Form->Show();
        UpdateWindow(View->Handle());
    }
    ~TBench() { delete Form; }
    void Fill() {
        View->Items()->BeginUpdate();
        for (int r = 0; r < kRows; ++r) {
            TFSTreeListItem* it = View->Items()->Add();
            it->SetCaption("clip" + std::to_string(r) + ".mp4");
            it->SubItems()->Add(std::to_string(r % 900) + " MB");
            it->SubItems()->Add(std::to_string(r % 101) + "%");
            it->SubItems()->Add("/videos/out" + std::to_string(r) + ".mkv");
        }
        View->Items()->EndUpdate();
    }
    void Repaint() {
        View->Invalidate();
        UpdateWindow(View->Handle());
    }
    void Count(TFSCustomListView*, TFSListItem*, TCustomDrawState, TCustomDrawStage Stage, bool&) {
        if (Stage == cdPrePaint) ++Painted;
    }
};

void BM_Fill10000Rows(benchmark::State& state) {
    TBench b;
    for (auto _ : state) {
        b.Fill();
        state.PauseTiming();
        b.View->Items()->Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Fill10000Rows)->Unit(benchmark::kMillisecond);

void BM_FullRepaint10000Rows(benchmark::State& state) {
    TBench b;
    b.Fill();
    b.View->TFSCustomListView::Items()->GetItem(kRows / 2)->MakeVisible(false);
    for (auto _ : state)
        b.Repaint();
}
BENCHMARK(BM_FullRepaint10000Rows)->Unit(benchmark::kMillisecond);

void BM_ProgressUpdateOneRow(benchmark::State& state) {
    TBench b;
    b.Fill();
    b.Repaint();
    b.View->OnAdvancedCustomDrawItem = MakeEvent<&TBench::Count>(&b);
    TFSListItem* row = b.View->TFSCustomListView::Items()->GetItem(5);
    int p = 0;
    b.Painted = 0;
    for (auto _ : state) {
        row->SubItems()->Put(1, std::to_string(p++ % 101) + "%");
        UpdateWindow(b.View->Handle());
    }
    state.counters["rows_painted"] = benchmark::Counter(b.Painted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProgressUpdateOneRow)->Unit(benchmark::kMicrosecond);

void BM_WheelScrollThroughAllRows(benchmark::State& state) {
    TBench b;
    b.Fill();
    int repaints = 0;
    for (auto _ : state) {
        SendMessage(b.View->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        UpdateWindow(b.View->Handle());
        ++repaints;
        if (GetScrollPos(b.View->Handle(), SB_VERT) >= kRows - 40) {
            state.PauseTiming();
            SendMessage(b.View->Handle(), WM_VSCROLL, SB_TOP, 0);
            UpdateWindow(b.View->Handle());
            state.ResumeTiming();
        }
    }
    state.counters["repaints_per_s"] = benchmark::Counter(repaints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WheelScrollThroughAllRows)->Unit(benchmark::kMillisecond);

// Group view: one row moved to another group (only that row is asked for again) lays the rows out
// again before the repaint.
void BM_RegroupOneRowAndRepaint(benchmark::State& state) {
    TBench b;
    for (const char* header : {"Converting", "Finished", "Waiting"})
        b.View->Groups()->Add()->SetHeader(header);
    b.Fill();
    auto* items = b.View->TFSCustomListView::Items();
    for (int r = 0; r < kRows; ++r)
        items->GetItem(r)->SetGroupID(r % 3);
    b.View->SetGroupView(true);
    b.Repaint();
    TFSListItem* row = items->GetItem(5);
    int g = 0;
    for (auto _ : state) {
        row->SetGroupID(++g % 3);
        UpdateWindow(b.View->Handle());
    }
}
BENCHMARK(BM_RegroupOneRowAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
