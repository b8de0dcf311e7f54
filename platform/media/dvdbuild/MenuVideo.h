#pragma once
// Pictures and menu video: PNG in and out, and a still page with its music encoded as an
// MPEG-2 program stream that dvdauthor takes as a menu.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dvdbuild {

struct TRgbaImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels; // R, G, B, A per pixel, rows top down
    uint8_t* At(int x, int y) { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * 4; }
};

// Empty image and a reason when the bytes are no readable PNG.
bool DecodePng(const std::vector<uint8_t>& png, TRgbaImage& image, std::string& error);
bool WritePng(const std::string& file, const TRgbaImage& image);
TRgbaImage ResizeImage(const TRgbaImage& image, int width, int height);

// A title's video in its frame: a rectangle of the menu picture, in frame pixels.
struct TMenuClip {
    std::string File;
    int X = 0, Y = 0, Width = 0, Height = 0;
    double Duration = 10; // seconds of the title shown before it starts again
    TRgbaImage Overlay;   // the frame drawn over it at the rectangle's size; may be empty
};

struct TMenuVideoSpec {
    TRgbaImage Picture; // the whole page, any size: stretched to the frame
    bool Ntsc = false;
    bool Wide = false; // 16:9
    double Duration = 5;
    std::string Music; // "" for silence
    double MusicDuration = 0;
    int SampleRate = 48000;
    int Channels = 2;
    bool Ac3 = true; // else MPEG-1 layer II
    std::vector<TMenuClip> Clips;
};

// The frame size of a standard.
inline int FrameHeight(bool ntsc) {
    return ntsc ? 480 : 576;
}
constexpr int FrameWidth = 720;

// Writes the menu video to file. keepGoing gets the fraction done and answers whether to go
// on. False with error set on failure or stop; the file is then removed.
bool EncodeMenuVideo(const TMenuVideoSpec& spec, const std::string& file,
                     const std::function<bool(double)>& keepGoing, std::string& error);

} // namespace dvdbuild
