#pragma once
// A skin folder made by the test (XML texts and PNG pictures drawn pixel by pixel), an engine
// reading it, and a small 32-bit bitmap to draw states into and read pixels back.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "skin/SkinEngine.h"

struct TTempSkin {
    std::string Dir;
    TTempSkin() {
        std::string t = testing::TempDir() + "/skinXXXXXX";
        Dir = mkdtemp(t.data()) ? t : std::string();
    }
    ~TTempSkin() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    std::string Write(const std::string& Name, const std::string& Text) const {
        std::string path = Dir + "/" + Name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << Text;
        return path;
    }
    // A PNG whose pixel (x, y) is Argb(x, y) (0xAARRGGBB, not premultiplied).
    void WritePng(const std::string& Name, int W, int H,
                  const std::function<uint32_t(int, int)>& Argb) const {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t p = Argb(x, y), a = p >> 24;
                auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
                reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                    (a << 24) | (pm((p >> 16) & 255) << 16) | (pm((p >> 8) & 255) << 8) | pm(p & 255);
            }
        cairo_surface_mark_dirty(s);
        cairo_surface_write_to_png(s, (Dir + "/" + Name).c_str());
        cairo_surface_destroy(s);
    }
};

// "<Skin>" + Body + "</Skin>"
inline std::string SkinXml(const std::string& Body) {
    return "<?xml version=\"1.0\"?>\n<Skin>" + Body + "</Skin>";
}

struct TTestBitmap {
    TBitmap B;
    TTestBitmap(int W, int H, uint32_t Fill = 0xFFFFFF) {
        B.SetPixelFormat(pf32bit);
        B.SetSize(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                reinterpret_cast<uint32_t*>(B.ScanLine(y))[x] = 0xFF000000u | Fill;
    }
    TCanvas* Canvas() { return B.Canvas(); }
    HDC DC() { return B.Canvas()->GetHandle(); }
    // 0xRRGGBB
    uint32_t At(int X, int Y) { return reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X] & 0xFFFFFF; }
};
