#include "VclTestInput.h"

#include <atomic>

#include "win/WinSystem.h"

namespace {
class TTestClock : public IWinClock {
public:
    uint64_t NowMs() override { return FNow.load(); }
    std::atomic<uint64_t> FNow{1000};
};
TTestClock GClock;
} // namespace

void VclTestInstallClock() {
    SetWinClock(&GClock);
}
void VclTestRemoveClock() {
    SetWinClock(nullptr);
}
void VclTestAdvanceClock(uint64_t Ms) {
    GClock.FNow += Ms;
}
void VclTestSetScreen() {
    HeadlessSetScreen({0, 0, 1024, 768}, {0, 0, 1024, 740});
}

void VclTestClick(int X, int Y) {
    WinInjectMouseMove(X, Y);
    WinInjectMouseButton(TWinMouseButton::Left, true, X, Y);
    WinInjectMouseButton(TWinMouseButton::Left, false, X, Y);
}
void VclTestMouseMove(int X, int Y) {
    WinInjectMouseMove(X, Y);
}
void VclTestKey(UINT Vk, char32_t Ch) {
    WinInjectKey(Vk, true, Ch);
    WinInjectKey(Vk, false, 0);
}
void VclTestKeyState(UINT Vk, bool Down) {
    WinInjectKey(Vk, Down, 0);
}

uint32_t VclTestPixel(HWND Wnd, int X, int Y) {
    TWinPaintTarget t;
    if (!GetWindowPaintTarget(Wnd, TWinArea::Client, t) || !t.Surface) return 0xFFFFFFFF;
    int px = t.Origin.X + X, py = t.Origin.Y + Y;
    if (px < 0 || py < 0 || px >= t.Surface->Width() || py >= t.Surface->Height()) return 0xFFFFFFFF;
    const uint8_t* p = t.Surface->Bits() + py * t.Surface->Stride() + px * 4;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}
void VclTestButton(bool Down, int X, int Y) {
    WinInjectMouseButton(TWinMouseButton::Left, Down, X, Y);
}

void VclTestWheel(int Delta, int X, int Y) {
    WinInjectMouseWheel(Delta, X, Y);
}
