// Nine-grid drawing of a 1280 x 800 frame and a full-screen 32-bit alpha blend, measured
// against a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "skin/ARGBBlend.h"
#include "skin/BitmapUtils.h"

namespace {
constexpr int kW = 1280, kH = 800;

struct TSection {
    HBITMAP Bmp;
    HDC DC;
    HGDIOBJ Old;
    uint32_t* Bits;
    TSection(int w, int h, uint32_t fill) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint32_t*>(bits);
        std::fill(Bits, Bits + static_cast<size_t>(w) * h, fill);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bmp);
    }
    ~TSection() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bmp);
    }
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()) * 4);
}
BENCHMARK(BM_Memcpy);

void NineGrid(benchmark::State& state, uint8_t method) {
    TSection skin(64, 64, 0xC0808080), frame(kW, kH, 0xFF000000);
    TBorderMargins m{16, 16, 24, 16, false};
    for (auto _ : state) {
        DrawNineGrid(frame.DC, TRect{0, 0, kW, kH}, skin.DC, TRect{0, 0, 64, 64}, m, m, method, clNone, 0,
                     nullptr);
        benchmark::DoNotOptimize(frame.Bits);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kW) * kH * 4);
}
void BM_NineGridOpaque(benchmark::State& s) {
    NineGrid(s, 0);
}
void BM_NineGridAlpha(benchmark::State& s) {
    NineGrid(s, 2);
}
BENCHMARK(BM_NineGridOpaque);
BENCHMARK(BM_NineGridAlpha);

void BM_AlphaBlendFullScreen(benchmark::State& state) {
    TSection src(kW, kH, 0x80FF8040), dst(kW, kH, 0xFF000000);
    for (auto _ : state) {
        AlphaBlendDC(dst.DC, 0, 0, kW, kH, src.DC, 0, 0, kW, kH, BlendFunctionValue(0, 0, 255, AC_SRC_ALPHA));
        benchmark::DoNotOptimize(dst.Bits);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kW) * kH * 4);
}
BENCHMARK(BM_AlphaBlendFullScreen);

void BM_BlendRowFullScreen(benchmark::State& state) {
    std::vector<uint32_t> s(static_cast<size_t>(kW) * kH, 0x80FF8040), d(s.size(), 0xFF000000);
    for (auto _ : state) {
        BlendRow(s.data(), d.data(), static_cast<int>(s.size()));
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()) * 4);
}
BENCHMARK(BM_BlendRowFullScreen);
} // namespace
