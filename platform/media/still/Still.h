#pragma once
// One picture of a video file as 32-bit BGRA pixels (opaque), scaled into a given area.
//
// The decoding lives in "VcStill.so" in the media core's folder; media::DecodeStill (in the
// media core) loads it on its first call, so neither the program nor a control pays for the
// media libraries before a thumbnail is needed.
#include <cstdint>
#include <string>
#include <vector>

// How the picture is fitted into Width x Height.
enum class TStillFit : int32_t {
    KeepAspect = 0, // scaled to fit inside, the aspect kept; the result may be smaller
    Fill = 1,       // stretched to exactly Width x Height
};

extern "C" {
// Decodes the picture at AtFraction of the file's length (0: the first picture) and writes
// it to Pixels, which has room for Width * Height values, row after row without gaps.
// *OutWidth and *OutHeight get the size written. Returns 1, or 0 when the file has no
// decodable video stream or the area is empty; nothing is kept between calls.
int32_t VcDecodeStill(const char* FileName, double AtFraction, int32_t Width, int32_t Height, TStillFit Fit,
                      uint32_t* Pixels, int32_t* OutWidth, int32_t* OutHeight);
}
using TVcDecodeStill = decltype(&VcDecodeStill);

namespace media {

struct TStill {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // Width * Height, BGRA
};

// Loads "VcStill.so" on first use (once, from any thread) and decodes with it. False when
// the library cannot be loaded or the file gives no picture.
bool DecodeStill(const std::string& FileName, double AtFraction, int Width, int Height, TStillFit Fit,
                 TStill& Still);

} // namespace media
