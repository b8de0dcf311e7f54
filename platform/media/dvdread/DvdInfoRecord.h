#pragma once
// The media-information record of an opened DVD: one program per title, in the same word
// layout as a file's record, so a DVD title is read like any other program.
#include "DvdStructure.h"
#include "media/ffcommon/MediaInfo.h"

#include <memory>

namespace media::dvd {

// Program IDs are the title numbers counted from 1, so a decoder given a program ID knows
// which title to play.
inline uint32_t ProgramIDOfTitle(int title) {
    return static_cast<uint32_t>(title + 1);
}

std::unique_ptr<ff::TMediaInfoRecord> BuildInfoRecord(const TDvdStructure& dvd);

} // namespace media::dvd
