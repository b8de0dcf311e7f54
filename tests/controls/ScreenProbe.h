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
    // The 0xRRGGBB pixels of a screen rectangle, row by row (empty when it cannot be read):
    // read in the test's own process, so sampling does not stall the loop under test.
    std::string Pixels(int X, int Y, int W, int H);
    bool SavePng(int X, int Y, int W, int H, const std::string& Path);

private:
    void* FDisplay = nullptr;
};
