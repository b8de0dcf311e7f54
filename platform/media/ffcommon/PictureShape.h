#pragma once
// The shape of output pictures. Pictures are fitted, cropped and turned by how they are
// shown, so every output carries the sample aspect that makes its display aspect right: disc
// formats their 4:3 or 16:9, everything else square pixels.
#include "FFCommon.h"

#include <cstdint>

namespace media::ff {

// Word ewAspect of an encode record.
enum TDiscAspect : uint32_t { daFormat = 0, da4x3 = 2, da16x9 = 3 };

// The sample aspect of width by height pictures written with the encode record: the display
// aspect of a disc format's frame (MPEG-1/2 at a DVD, SVCD or VCD frame size), else 1:1.
AVRational OutputPixelAspect(const uint32_t* record, int width, int height);

// Whether the record makes a DVD title: the DVD container, or a title of a DVD build (it
// carries the aspect the DVD settings chose).
bool IsDvdBound(const uint32_t* record);

// The size of width by height pictures an encoder of 4:2:0 samples takes (every video
// encoder the program writes with): an odd edge loses its last pixel, the nearer of the two
// even sizes that never asks for more picture than there is.
void EvenPictureSize(int& width, int& height);

// A sample aspect that can be trusted: positive and not absurd, else 1:1.
AVRational SaneAspect(AVRational sar);

} // namespace media::ff
