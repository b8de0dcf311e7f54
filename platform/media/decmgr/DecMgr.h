#pragma once
// Entry points of QZ_DecMgr.so (and of the Flash decoder library, which answers the same
// calls), the decoder parameter block and the media-information record. Decoders are stage
// handles; texts are UTF-8. The entry points have C linkage and live in a namespace so that
// callers binding them by name keep their own names free.
#include "media/core/BitmapInfoHeader.h"

#include <cstdint>

namespace media {

// Words of the nine-word decoder parameter block.
enum TDecoderParamWord : int { dpwProgramID = 1, dpwAudioTrack = 2, dpwSubtitle = 3, dpwStreamCopy = 4 };
constexpr int DecoderParamWords = 9;
// Word dpwStreamCopy: all bits set passes packets through unchanged.
constexpr uint32_t StreamCopyParam = 0xFFFFFFFFu;

// Information words of a video stage (ten) and an audio stage (eight), as QVDGetVideoInfo and
// QADGetAudioInfo answer them (and the stream records of the media information hold them).
enum TVideoInfoWord : int {
    viWidth = 0,
    viHeight = 1,
    viFrameRateLo = 2,
    viFrameRateHi = 3,
    viBitRate = 4,
    viDurationMs = 5,
    viCodec = 6,
    viAspectNum = 7,
    viAspectDen = 8,
    viFlags = 9
};
enum TAudioInfoWord : int {
    aiSampleRate = 0,
    aiChannels = 1,
    aiBits = 2,
    aiBitRate = 3,
    aiCodec = 4,
    aiDurationMs = 5,
    aiFlags = 6
};
// Flag bits of both: the source cannot seek; its length (and so an output size) is unknown.
constexpr uint32_t InfoFlagNoSeek = 1;
constexpr uint32_t InfoFlagUnknownLength = 2;
constexpr int VideoInfoWords = 10;
constexpr int AudioInfoWords = 8;

// The media-information record, in 32-bit words. Pointer slots hold registry handles of data
// blocks: the programs (ProgramRecordWords each), and per program its video and audio streams
// (StreamRecordWords each) and subtitles (SubtitleRecordWords each).
constexpr int InfoRecordWords = 128;
constexpr int ProgramRecordWords = 12;
constexpr int StreamRecordWords = 128;
constexpr int SubtitleRecordWords = 99;
enum TMediaInfoWord : int {
    miDuration = 98, // a double in words 98 and 99
    miStreamCount = 100,
    miProgramCount = 101,
    miPrograms = 102
};
enum TProgramWord : int {
    prIndex = 0,
    prID = 1,
    prDuration = 2, // a double in words 2 and 3
    prValue = 4,
    prVideoCount = 5,
    prAudioCount = 6,
    prVideoStreams = 7,
    prAudioStreams = 8,
    prSubtitleCount = 10,
    prSubtitles = 11
};
// Video and audio stream records alike.
enum TStreamWord : int {
    srIndex = 0,
    srTrackID = 1,
    srName = 4,   // UTF-16, StreamNameUnits
    srName2 = 36, // UTF-16, StreamName2Units
    srStreamID = 102,
    srVideoProps = 104, // the ten information words of a video stage
    srAudioProps = 114  // the eight of an audio stage
};
constexpr int StreamNameUnits = (srName2 - srName) * 2;
constexpr int StreamName2Units = (srStreamID - srName2) * 2;
enum TSubtitleWord : int { suID = 1, suName = 35 };
constexpr int SubtitleNameUnits = (SubtitleRecordWords - suName) * 2;

} // namespace media

namespace media::decmgr {
extern "C" {
// #30 and #31.
int32_t QZDecMgrInit();
void QZDecMgrUninit();
// #1: the record of a file (null when it is no media this build decodes), owned by the
// library until #2.
const uint32_t* QZGetMediaInfo(const char* fileName, int32_t streamIndex);
void QZFreeMediaInfo(const uint32_t* record);
// Decoders of a file; info (when given) receives the stage's information words; params is the
// nine-word block (may be null).
uint32_t QVDCreate(const char* fileName, int32_t streamIndex, uint32_t* info, const uint32_t* params);
uint32_t QADCreate(const char* fileName, int32_t streamIndex, uint32_t* info, const uint32_t* params);
void QVDDestroy(uint32_t h);
void QADDestroy(uint32_t h);
const uint32_t* QVDGetVideoInfo(uint32_t h);
const uint32_t* QADGetAudioInfo(uint32_t h);
int32_t QVDSeek(uint32_t h, double seconds);
int32_t QADSeek(uint32_t h, double seconds);
// The next picture of any stage handle, 24 or 32 bits per pixel; bits stay valid until the
// next call on the handle. 1 when there was one.
int32_t QVDGetNextFrame(uint32_t h, int32_t bitCount, TBitmapInfoHeader* header, const uint8_t** bits,
                        double* seconds);
// The next sound of any audio stage handle; its byte count (0 at the end).
uint32_t QADGetNextSamples(uint32_t h, const uint8_t** data, double* seconds);
// The DVD decoder: one handle with a video and an audio stage.
uint32_t QZCreateDVDDecoder(const char* path, const uint32_t* videoParams, const uint32_t* audioParams,
                            uint32_t* info);
void QZDVDDecoderDestroy(uint32_t h);
int32_t QZDVDSetDecoderParam(uint32_t h, int32_t param, int32_t value, int32_t reserved);
uint32_t QZGetVideoDecoder(uint32_t h);
uint32_t QZGetAudioDecoder(uint32_t h);
}
} // namespace media::decmgr
