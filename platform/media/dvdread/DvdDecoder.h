#pragma once
// The DVD decoder: one title of a DVD as a video stage and an audio stage, for the decoder
// library's DVD entries. The title is the program ID of the video parameter block (titles
// counted from 1 as the reader's media-information record gives them); the audio track is
// the track ID of the audio parameter block (0: the title's first track). The subtitle drawn
// into the pictures is the subtitle ID of the video parameter block: 0x20 + the number of a
// sub-picture stream the title lists; 0 or an ID the title does not have draws none.
#include "media/core/HandleRegistry.h"

#include <cstdint>

namespace media::dvd {

// Parameters of SetDvdDecoderParam.
constexpr int32_t DvdParamAudioTrack = 1010;
constexpr int32_t DvdParamSubtitle = 1011;

// A handle of the decoder, 0 when the title cannot be opened. info (when given) receives the
// ten video information words.
QZHandle CreateDvdDecoder(const char* path, const uint32_t* videoParams, const uint32_t* audioParams,
                          uint32_t* info);
void DestroyDvdDecoder(QZHandle h);
// 1 when the parameter was taken. A subtitle ID holds from the next picture on; any ID is taken.
int32_t SetDvdDecoderParam(QZHandle h, int32_t param, int32_t value);
// Handles of the two stages (usable with every call that takes a video or audio stage).
QZHandle DvdVideoDecoder(QZHandle h);
QZHandle DvdAudioDecoder(QZHandle h);

} // namespace media::dvd
