// The caret: one per interface thread, owned by a window, drawn by inverting the back buffer
// under it so that drawing it twice takes it away. Painting a window of the same top level
// takes the caret off first and puts it back after, so paint never mixes with the inversion.
#include <atomic>

#include "win/Internal.h"

namespace win {
namespace {
constexpr UINT_PTR CaretTimerId = 0xFFFF0CA7;

struct TCaret {
    HWND Owner = nullptr;
    int Width = 1, Height = 1;
    bool Gray = false;
    TPoint Pos;
    int HideLevel = 1; // a new caret starts hidden
    bool Drawn = false;
    bool BlinkOff = false; // the blink phase says off
    UINT BlinkMs = 530;
    int PaintNest = 0; // paints of the owner's top level in progress
};
TCaret& Caret() {
    static auto* c = new TCaret;
    return *c;
}
std::atomic<UINT> GBlinkMs{530}; // the system's blink time, also the first delay of auto-repeats

// Inverts the caret's rectangle in the owner's back buffer, inside its visible client part.
void InvertCaret() {
    TCaret& c = Caret();
    TWinPaintTarget t;
    if (!c.Owner || !GetWindowPaintTarget(c.Owner, TWinArea::Client, t) || !t.Surface) return;
    TRect r(t.Origin.X + c.Pos.X, t.Origin.Y + c.Pos.Y, t.Origin.X + c.Pos.X + c.Width,
            t.Origin.Y + c.Pos.Y + c.Height);
    TWinRegion area(r);
    area.Intersect(t.Clip);
    area.Intersect(TRect(0, 0, t.Surface->Width(), t.Surface->Height()));
    const uint32_t mask = c.Gray ? 0x00808080u : 0x00FFFFFFu;
    for (const TRect& a : area.Rects()) {
        for (int y = a.Top; y < a.Bottom; ++y) {
            uint32_t* row = t.Surface->Row(y);
            for (int x = a.Left; x < a.Right; ++x)
                row[x] ^= mask;
        }
    }
    if (!area.IsEmpty()) WinSurfaceChanged(TopLevelOf(c.Owner), area.Bounds());
}

bool ShouldShow() {
    TCaret& c = Caret();
    return c.Owner && c.HideLevel == 0 && !c.BlinkOff && c.PaintNest == 0 && IsReallyVisible(c.Owner);
}

void Refresh() {
    TCaret& c = Caret();
    bool want = ShouldShow();
    if (want != c.Drawn) {
        InvertCaret();
        c.Drawn = want;
    }
}

void TakeOff() {
    TCaret& c = Caret();
    if (c.Drawn) {
        InvertCaret();
        c.Drawn = false;
    }
}

void BlinkProc(HWND, UINT, UINT_PTR, DWORD) {
    TCaret& c = Caret();
    if (!c.Owner) return;
    c.BlinkOff = !c.BlinkOff;
    Refresh();
}

void RestartBlink() {
    TCaret& c = Caret();
    if (!c.Owner) return;
    c.BlinkOff = false;
    if (c.BlinkMs != 0 && c.BlinkMs != INFINITE) SetTimer(c.Owner, CaretTimerId, c.BlinkMs, BlinkProc);
}
} // namespace

// Called around painting: a paint anywhere in the caret owner's top level takes the caret off.
void CaretPaintBegin(HWND wnd) {
    TCaret& c = Caret();
    if (!c.Owner || TopLevelOf(wnd) != TopLevelOf(c.Owner)) return;
    TakeOff();
    ++c.PaintNest;
}
void CaretPaintEnd(HWND wnd) {
    TCaret& c = Caret();
    if (!c.Owner || TopLevelOf(wnd) != TopLevelOf(c.Owner) || c.PaintNest == 0) return;
    --c.PaintNest;
    Refresh();
}
void CaretWindowGone(HWND wnd) {
    if (Caret().Owner == wnd) DestroyCaret();
}
} // namespace win

using namespace win;

extern "C" {

BOOL CreateCaret(HWND wnd, HANDLE bitmap, int width, int height) {
    if (!Find(wnd)) return FALSE;
    DestroyCaret();
    TCaret& c = Caret();
    c = TCaret{};
    c.Owner = wnd;
    c.Gray = bitmap == reinterpret_cast<HANDLE>(uintptr_t{1});
    c.Width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.Height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.BlinkMs = GBlinkMs;
    return TRUE;
}

BOOL DestroyCaret() {
    TCaret& c = Caret();
    if (!c.Owner) return FALSE;
    TakeOff();
    if (Find(c.Owner)) KillTimer(c.Owner, CaretTimerId);
    c.Owner = nullptr;
    return TRUE;
}

BOOL ShowCaret(HWND wnd) {
    TCaret& c = Caret();
    if (!c.Owner || (wnd && wnd != c.Owner) || c.HideLevel == 0) return FALSE;
    if (--c.HideLevel == 0) {
        RestartBlink();
        Refresh();
    }
    return TRUE;
}

BOOL HideCaret(HWND wnd) {
    TCaret& c = Caret();
    if (!c.Owner || (wnd && wnd != c.Owner)) return FALSE;
    ++c.HideLevel;
    Refresh();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    TCaret& c = Caret();
    if (!c.Owner) return FALSE;
    TakeOff();
    c.Pos = TPoint(x, y);
    RestartBlink();
    Refresh();
    return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
    TCaret& c = Caret();
    if (!pt) return FALSE;
    *pt = c.Owner ? POINT{c.Pos.X, c.Pos.Y} : POINT{0, 0};
    return c.Owner ? TRUE : FALSE;
}

BOOL SetCaretBlinkTime(UINT ms) {
    TCaret& c = Caret();
    GBlinkMs = ms;
    c.BlinkMs = ms;
    if (c.Owner && c.HideLevel == 0) {
        KillTimer(c.Owner, CaretTimerId);
        RestartBlink();
        Refresh();
    }
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return GBlinkMs;
}

// The caret owner (for tests and for controls that ask whether theirs still exists).
HWND GetCaretOwner() {
    return Caret().Owner;
}

} // extern "C"
