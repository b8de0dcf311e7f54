#pragma once
// The media-information record of a file, in the word layout the engine reads. Pointer slots
// hold registry handles of data blocks (media::BlockData resolves them).
#include "media/core/HandleRegistry.h"
#include "media/decmgr/DecMgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media::ff {

class TMediaInfoRecord {
public:
    ~TMediaInfoRecord();
    std::array<uint32_t, InfoRecordWords> Words{};
    std::vector<QZHandle> Blocks; // released with the record
};

// Reads a file's media information; null when it is not media this build can decode
// (unreadable, truncated beyond use, absurd picture sizes, a video stream without frame rate).
std::unique_ptr<TMediaInfoRecord> ReadMediaInfo(const std::string& fileName, int streamIndex);

double GetDouble(const uint32_t* words, int at);
void PutDouble(uint32_t* words, int at, double value);

} // namespace media::ff
