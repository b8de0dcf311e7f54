// Window effects: layered windows (whole-window opacity and a colour key whose pixels become
// holes in the window's shape) and AnimateWindow, which really slides, rolls or blends a window
// in or out in a bounded number of frames. Animations can be switched off (tests do).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "win/Internal.h"

namespace win {
namespace {
std::atomic<bool> GAnimations{true};
constexpr DWORD MaxAnimationMs = 1000;
constexpr int FrameMs = 16, MaxFrames = 60;

// The region of the window's pixels that are not the key colour, in window coordinates.
TWinRegion OpaqueRegion(TWnd* w) {
    TWinRegion out;
    TSurface* s = w->Surface.get();
    if (!s) return out;
    uint32_t key = ((w->ColorKey & 0xFF) << 16) | (w->ColorKey & 0xFF00) | ((w->ColorKey >> 16) & 0xFF);
    int width = std::min(s->Width(), w->Rect.Width()), height = std::min(s->Height(), w->Rect.Height());
    std::vector<std::pair<int, int>> prev, runs;
    int prevTop = 0;
    auto flush = [&](int bottom) {
        for (auto [a, b] : prev)
            out.Add(TRect(a, prevTop, b, bottom));
    };
    for (int y = 0; y < height; ++y) {
        runs.clear();
        const uint32_t* row = s->Row(y);
        for (int x = 0; x < width;) {
            while (x < width && (row[x] & 0xFFFFFF) == key)
                ++x;
            int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != key)
                ++x;
            if (x > start) runs.emplace_back(start, x);
        }
        // Rows with the same runs make one band.
        if (runs != prev) {
            flush(y);
            prev = runs;
            prevTop = y;
        }
    }
    flush(height);
    return out;
}

void Frame() {
    FlushSurfaces();
    if (State().Kind == TWinBackendKind::X11) std::this_thread::sleep_for(std::chrono::milliseconds(FrameMs));
}

// The part of the window shown at progress t (0..1) for a slide or roll.
TRect Revealed(const TRect& full, DWORD flags, double t) {
    int w = full.Width(), h = full.Height();
    int cw = static_cast<int>(w * t + 0.5), ch = static_cast<int>(h * t + 0.5);
    if (flags & AW_CENTER) return TRect((w - cw) / 2, (h - ch) / 2, (w - cw) / 2 + cw, (h - ch) / 2 + ch);
    TRect r(0, 0, w, h);
    if (flags & AW_HOR_POSITIVE)
        r.Right = cw;
    else if (flags & AW_HOR_NEGATIVE)
        r.Left = w - cw;
    if (flags & AW_VER_POSITIVE)
        r.Bottom = ch;
    else if (flags & AW_VER_NEGATIVE)
        r.Top = h - ch;
    return r;
}
} // namespace

void UpdateColorKeyShape(TWnd* w) {
    if (!(w->AlphaFlags & LWA_COLORKEY) || !w->Surface) return;
    auto shape = std::make_unique<TWinRegion>(OpaqueRegion(w));
    if (w->KeyShape && *w->KeyShape == *shape) return;
    w->KeyShape = std::move(shape);
    if (w->Native && Backend()) Backend()->ShapeNative(*w);
}
} // namespace win

using namespace win;

void WinSetAnimations(bool on) {
    GAnimations = on;
}

bool WinColorKeyShape(HWND wnd, TWinRegion& out) {
    TWnd* w = Find(wnd);
    if (!w || !(w->AlphaFlags & LWA_COLORKEY)) return false;
    UpdateColorKeyShape(w);
    if (!w->KeyShape) return false;
    out = *w->KeyShape;
    return true;
}

extern "C" {

BOOL SetLayeredWindowAttributes(HWND wnd, COLORREF key, Byte alpha, DWORD flags) {
    TWnd* w = Find(wnd);
    if (!w || !(w->ExStyle & WS_EX_LAYERED)) return FALSE;
    w->AlphaFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
    w->Alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->ColorKey = key & 0xFFFFFF;
    if (!(flags & LWA_COLORKEY) && w->KeyShape) {
        w->KeyShape.reset();
        if (w->Native && Backend()) Backend()->ShapeNative(*w);
    }
    if (flags & LWA_COLORKEY) UpdateColorKeyShape(w);
    if (w->Native && Backend()) Backend()->TitleNative(*w);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND wnd, COLORREF* key, Byte* alpha, DWORD* flags) {
    TWnd* w = Find(wnd);
    if (!w || !(w->ExStyle & WS_EX_LAYERED)) return FALSE;
    if (key) *key = w->ColorKey;
    if (alpha) *alpha = w->Alpha;
    if (flags) *flags = w->AlphaFlags;
    return TRUE;
}

BOOL IsDesktopComposited() {
    return Backend() && Backend()->OpacityShown() ? TRUE : FALSE;
}

BOOL AnimateWindow(HWND wnd, DWORD timeMs, DWORD flags) {
    TWnd* w = Find(wnd);
    if (!w) return FALSE;
    bool hide = flags & AW_HIDE;
    if (hide != IsWindowVisible(wnd)) return FALSE; // already as asked
    auto finish = [&] {
        if (hide)
            ShowWindow(wnd, SW_HIDE);
        else
            ShowWindow(wnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
        return TRUE;
    };
    bool blend = flags & AW_BLEND;
    if (!GAnimations || timeMs == 0 || (blend && w->Parent) ||
        (blend && Backend() && !Backend()->OpacityShown()) ||
        (!blend &&
         !(flags & (AW_CENTER | AW_HOR_POSITIVE | AW_HOR_NEGATIVE | AW_VER_POSITIVE | AW_VER_NEGATIVE))))
        return finish();
    int frames = std::clamp(static_cast<int>(std::min(timeMs, MaxAnimationMs) / FrameMs), 1, MaxFrames);
    if (blend) {
        Byte alpha = w->Alpha;
        DWORD alphaFlags = w->AlphaFlags;
        auto setAlpha = [&](double t) {
            if (!(w = Find(wnd))) return false;
            w->Alpha = static_cast<Byte>(alpha * std::clamp(t, 0.0, 1.0));
            w->AlphaFlags |= LWA_ALPHA;
            if (w->Native && Backend()) Backend()->TitleNative(*w);
            return true;
        };
        if (!hide) {
            setAlpha(0);
            ShowWindow(wnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
            UpdateWindow(wnd);
        }
        for (int i = 1; i <= frames; ++i) {
            if (!setAlpha(hide ? 1.0 - double(i) / frames : double(i) / frames)) return FALSE;
            Frame();
        }
        if (hide) ShowWindow(wnd, SW_HIDE);
        if ((w = Find(wnd))) {
            w->Alpha = alpha;
            w->AlphaFlags = alphaFlags;
            if (w->Native && Backend()) Backend()->TitleNative(*w);
        }
        return TRUE;
    }
    // Slide or roll: the window region grows (or shrinks) from the given side.
    TWinRegion saved;
    bool hadShape = GetWindowRegion(wnd, saved);
    TRect full(0, 0, w->Rect.Width(), w->Rect.Height());
    auto reveal = [&](double t) {
        TWinRegion r(Revealed(full, flags, t));
        if (hadShape) r.Intersect(saved);
        SetWindowRegion(wnd, &r, TRUE);
    };
    if (!hide) {
        reveal(0);
        ShowWindow(wnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    }
    for (int i = 1; i <= frames; ++i) {
        if (!IsWindow(wnd)) return FALSE;
        reveal(hide ? 1.0 - double(i) / frames : double(i) / frames);
        UpdateWindow(wnd);
        Frame();
    }
    if (!IsWindow(wnd)) return FALSE;
    if (hide) ShowWindow(wnd, SW_HIDE);
    SetWindowRegion(wnd, hadShape ? &saved : nullptr, TRUE);
    return TRUE;
}

} // extern "C"
