// The list view's speed on the headless window layer: inserting 10,000 report rows of six
// columns (goal: under 50 ms), repainting the whole view (goal: under 8 ms) and after a page
// down, and owner data, which repaints as fast with 1,000,000 rows as with 100.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "vcl/CommCtrl.h"
#include "vcl/Forms.h"

namespace {

constexpr int kColumns = 6;

LRESULT CALLBACK_BenchParent(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(LParam)->code == LVN_GETDISPINFO) {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(LParam);
        if (di->item.mask & LVIF_TEXT)
            snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "Row %d col %d",
                     di->item.iItem, di->item.iSubItem);
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// A visible parent with a report view of six columns, on the headless display.
struct TBenchView {
    HWND Parent = nullptr, List = nullptr;
    explicit TBenchView(DWORD Style) {
        static bool started = AppStartup(TAppDisplay::Headless, false);
        (void)started;
        InitCommonControls();
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, "ListViewBenchParent", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = CALLBACK_BenchParent;
            wc.lpszClassName = "ListViewBenchParent";
            RegisterClass(&wc);
        }
        Parent = CreateWindowEx(0, "ListViewBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
        List = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | Style, 0, 0, 800, 600,
                              Parent, nullptr, nullptr, nullptr);
        for (int c = 0; c < kColumns; ++c) {
            std::string t = "Column " + std::to_string(c);
            LVCOLUMN col;
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = t.data();
            col.cx = 120;
            SendMessage(List, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        }
        UpdateWindow(Parent);
    }
    ~TBenchView() { DestroyWindow(Parent); }
    void Fill(int Rows) {
        char text[64];
        for (int r = 0; r < Rows; ++r) {
            LVITEM it;
            it.mask = LVIF_TEXT;
            it.iItem = r;
            snprintf(text, sizeof text, "Row %d", r);
            it.pszText = text;
            int at = static_cast<int>(SendMessage(List, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
            for (int c = 1; c < kColumns; ++c) {
                snprintf(text, sizeof text, "Row %d col %d", r, c);
                LVITEM sub;
                sub.iSubItem = c;
                sub.pszText = text;
                SendMessage(List, LVM_SETITEMTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
            }
        }
    }
    void Repaint() {
        InvalidateRect(List, nullptr, TRUE);
        UpdateWindow(List);
    }
};

void BM_Insert10000Rows(benchmark::State& state) {
    TBenchView v(0);
    for (auto _ : state) {
        v.Fill(10000);
        state.PauseTiming();
        SendMessage(v.List, LVM_DELETEALLITEMS, 0, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Insert10000Rows)->Unit(benchmark::kMillisecond);

void BM_FullRepaint10000Rows(benchmark::State& state) {
    TBenchView v(0);
    v.Fill(10000);
    for (auto _ : state)
        v.Repaint();
}
BENCHMARK(BM_FullRepaint10000Rows)->Unit(benchmark::kMillisecond);

void BM_PageDownRepaint10000Rows(benchmark::State& state) {
    TBenchView v(0);
    v.Fill(10000);
    for (auto _ : state) {
        SendMessage(v.List, WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(v.List);
        if (GetScrollPos(v.List, SB_VERT) > 9000) {
            state.PauseTiming();
            SendMessage(v.List, WM_VSCROLL, SB_TOP, 0);
            UpdateWindow(v.List);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDownRepaint10000Rows)->Unit(benchmark::kMillisecond);

void BM_OwnerDataRepaint(benchmark::State& state) {
    TBenchView v(LVS_OWNERDATA);
    SendMessage(v.List, LVM_SETITEMCOUNT, static_cast<WPARAM>(state.range(0)), 0);
    LVITEM sel;
    sel.stateMask = sel.state = LVIS_SELECTED;
    SendMessage(v.List, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&sel));
    SendMessage(v.List, LVM_ENSUREVISIBLE, static_cast<WPARAM>(state.range(0) / 2), FALSE);
    for (auto _ : state)
        v.Repaint();
}
BENCHMARK(BM_OwnerDataRepaint)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
