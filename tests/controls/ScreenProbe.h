#pragma once
// Reads the screen back through a connection of its own (Xlib stays out of the framework's units:
// its names clash with the framework's).
#include <cstdint>
#include <string>

class TScreenProbe {
public:
    ~TScreenProbe();
    bool Open();
    // 0xRRGGBB of a screen point.
    uint32_t Pixel(int X, int Y);
    bool SavePng(int X, int Y, int W, int H, const std::string& Path);

private:
    void* FDisplay = nullptr;
};
