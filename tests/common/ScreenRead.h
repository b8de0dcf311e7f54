#pragma once
// The root window's pixels, read over an X connection (Xlib stays out of this header: its names
// clash with the framework's).
#include <cstdint>
#include <string>
#include <vector>

struct TRootPixels {
    int Width = 0, Height = 0;
    // 0xRRGGBB, row by row.
    std::vector<uint32_t> Rgb;
};

// A rectangle of the root window cut to the screen (empty when nothing of it can be read), over
// Display (an X Display*), or over a connection of its own when that is null.
TRootPixels ReadRoot(void* Display, int X, int Y, int Width, int Height);
bool SavePng(const TRootPixels& Pixels, const std::string& Path);
// The whole screen as a PNG at Path.
bool SaveScreen(const std::string& Path);
