#pragma once
// A small 32-bit top-down DIB selected into a memory context, for pixel tests.
#include <cstring>
#include <string>

#include "gdi/Gdi.h"

struct TTestCanvas {
    HDC DC = nullptr;
    HBITMAP Bmp = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Bits = nullptr;
    int W, H;
    TTestCanvas(int w, int h, COLORREF fill = 0xFFFFFF, int bpp = 32) : W(w), H(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = static_cast<uint16_t>(bpp);
        if (bpp == 1) bi.bmiColors[1] = {255, 255, 255, 0};
        if (bpp == 4 || bpp == 8)
            for (int i = 0; i < (1 << bpp); ++i) {
                uint8_t v = static_cast<uint8_t>(i * 255 / ((1 << bpp) - 1));
                bi.bmiColors[i] = {v, v, v, 0};
            }
        void* bits = nullptr;
        Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint32_t*>(bits);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bmp);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(DC, &r, b);
        DeleteObject(b);
    }
    ~TTestCanvas() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bmp);
    }
    COLORREF At(int x, int y) const { return PixelToColor(Bits[y * W + x]); }
    // Rows of '#' (given colour) and '.' (anything else).
    std::string Map(COLORREF c) const {
        std::string s;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                s += At(x, y) == c ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};
