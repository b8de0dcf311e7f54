#pragma once
// Entry points of QZ_DataProcess.so: picture and sound processors over any stage handle
// (decoder, processor, segment decoder, the player's stage). A processor is a stage handle
// itself. The entry points have C linkage and live in a namespace so that callers binding
// them by name keep their own names free.
#include <cstdint>

namespace media {

// Output width, output height, resize interpolation, crop mode.
struct TVideoSizeRecord {
    int32_t Width, Height, Interpolation, CropMode;
};
static_assert(sizeof(TVideoSizeRecord) == 16);

// A crop rectangle in source pixels cut from each edge: left, top, right, bottom.
struct TCropRect {
    int32_t Left, Top, Right, Bottom;
};
static_assert(sizeof(TCropRect) == 16);

} // namespace media

namespace media::dataprocess {
extern "C" {
// #1: size null keeps the source's; a frame rate of 0 or below keeps the source's rate.
uint32_t PCCreateVideoProcessor(uint32_t source, const TVideoSizeRecord* size, double frameRate);
void PCDestroyVideoProcessor(uint32_t h);
// #3: 0 for rate, channels or bits keeps the source's; keepSync nonzero stretches sound to its
// timestamps.
uint32_t PCCreateAudioProcessor(uint32_t source, int32_t sampleRate, int32_t channels, int32_t bits,
                                int32_t keepSync);
void PCDestroyAudioProcessor(uint32_t h);
const uint32_t* PCGetVideoInfo(uint32_t h);
const uint32_t* PCGetAudioInfo(uint32_t h);
// #5 and #23 (with the crop mode).
int32_t PCSetCropRect(uint32_t h, const TCropRect* rect);
int32_t PCSetCropRectEx(uint32_t h, const TCropRect* rect, int32_t mode);
int32_t PCSetVideoBrightness(uint32_t h, int32_t value);
int32_t PCSetContrast(uint32_t h, int32_t value);
int32_t PCSetVideoSaturation(uint32_t h, int32_t value);
int32_t PCSetExFilterFlag(uint32_t h, uint32_t flags);
int32_t PCSetFlipFlag(uint32_t h, uint32_t flags);
int32_t PCSetVideoDeintelace(uint32_t h, int32_t mode);
int32_t PCSetRotation(uint32_t h, int32_t degrees, int32_t reserved);
// A picture layer: a 40-byte bitmap header and its bits (copied), its opacity and its place
// as fractions of the output (left, top, right, bottom).
int32_t PCSetUserWatermarkImage(uint32_t h, const void* bitmapInfo, const void* bits, int32_t opacity,
                                const float* rect);
// The 324-byte sub-picture record; PCSetSubPicEx takes the 320-byte record whose first slot
// holds the handle of a block with a subtitle file name.
int32_t PCSetUserSubPicture(uint32_t h, const void* record, int32_t opacity);
int32_t PCSetSubPicEx(uint32_t h, const void* record, int32_t opacity);
int32_t PCSetVolum(uint32_t h, int32_t volume);
// Ours: the output's pixel shape from the 28-word encode record the output is written with,
// as a conversion gives it (so a preview fits its pictures as the output will).
int32_t PCSetOutputAspectFromRecord(uint32_t h, const uint32_t* encodeRecord);
// #12: the last picture handed out; format 1 JPEG, 0 BMP.
int32_t PCSaveSnapshot(uint32_t h, const char* fileName, int32_t format, int32_t flag);
}
} // namespace media::dataprocess
