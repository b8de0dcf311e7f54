#pragma once
// The media-information record of a file, in the word layout the engine reads. Pointer slots
// hold registry handles of data blocks (media::BlockData resolves them).
#include "media/core/HandleRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media::ff {

constexpr int InfoRecordWords = 128;
constexpr int ProgramRecordWords = 12;
constexpr int StreamRecordWords = 128;
constexpr int SubtitleRecordWords = 99;

// Main record words.
enum TMediaInfoWord : int {
    miDurationLo = 98,
    miDurationHi = 99,
    miStreamCount = 100,
    miProgramCount = 101,
    miPrograms = 102
};
// Program record words.
enum TProgramWord : int {
    prIndex = 0,
    prID = 1,
    prDurationLo = 2,
    prDurationHi = 3,
    prValue = 4,
    prVideoCount = 5,
    prAudioCount = 6,
    prVideoStreams = 7,
    prAudioStreams = 8,
    prSubtitleCount = 10,
    prSubtitles = 11
};
// Stream record words (video and audio streams alike).
enum TStreamWord : int {
    srIndex = 0,
    srTrackID = 1,
    srName = 4,
    srName2 = 36,
    srStreamID = 102,
    srVideoProps = 104,
    srAudioProps = 114
};
constexpr int StreamNameUnits = 64;   // words 4..35
constexpr int StreamName2Units = 132; // words 36..101
enum TSubtitleWord : int { suID = 1, suName = 35 };
constexpr int SubtitleNameUnits = 128; // words 35..98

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
