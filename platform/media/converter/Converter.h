#pragma once
// Entry points of QZ_Converter.so and the 28-word encode record it takes. An encoder reads
// from a video and an audio stage handle (either may be 0) and writes one output file (or
// numbered parts of it) on a thread of its own. Texts are UTF-8. The entry points have C
// linkage; they are declared in a namespace so that callers binding them by name keep their
// own names free.
#include <cstdint>

namespace media {

// Words of the 28-word encode record. The same record goes to the batch library and to the
// size estimate.
enum TEncodeWord : int {
    ewVideoCodec = 0,
    ewWidth = 1,
    ewHeight = 2,
    ewFrameRate = 4, // a double in words 4 and 5
    ewVideoBitrate = 6,
    ewCropMode = 9,
    ewInterpolation = 10,
    ewPictureFormat = 11,
    ewBitsPerPixel = 12,
    ewFormate = 13, // passed on as the output format gives it
    ewNorm = 14,    // likewise
    ewAspect = 15,  // a DVD title's display aspect: 2 4:3, 3 16:9 (0: the format's own)
    ewAudioCodec = 18,
    ewSampleRate = 19,
    ewChannels = 20,
    ewAudioBitrate = 21,
    ewBitsPerSample = 24,
    ewNoVideo = 25,
    ewNoAudio = 26,
    ewFormat = 27
};
constexpr int EncodeRecordWords = 28;
// The longest picture edge words 1 and 2 may ask for; a larger one is not made.
constexpr int EncodeLargestEdge = 8192;

} // namespace media

namespace media::converter {
extern "C" {
// #1 and #2: an encoder over two stage handles (0 when both are 0), and its end (a running
// encode is stopped and its output not kept).
uint32_t QECreate(uint32_t video, uint32_t audio);
void QEDestroy(uint32_t h);
int32_t QESetOutputFile(uint32_t h, const char* fileName);
// The record is copied.
int32_t QESetEncodeParam(uint32_t h, const uint32_t* record);
int32_t QEGetEncodeParam(uint32_t h, uint32_t* record);
// Source range in seconds for the next run (an end of 0: to the end).
int32_t QESetRange(uint32_t h, double start, double end);
int32_t QEStart(uint32_t h);
int32_t QEPause(uint32_t h);
int32_t QEResume(uint32_t h);
int32_t QEStop(uint32_t h);
int32_t QEAbort(uint32_t h);
int32_t QEWait(uint32_t h);
int32_t QEGetState(uint32_t h, int32_t* position);
// Mode 1 every value milliseconds, mode 2 every value KiB.
int32_t QESetSplitParam(uint32_t h, int32_t mode, int32_t value);
int32_t QEGetTargetCount(uint32_t h);
int32_t QEGetTargetFileName(uint32_t h, int32_t index, char* buffer, int32_t size);
int32_t QEEnablePreview(uint32_t h, int32_t enable);
int32_t QESetThreadPriority(uint32_t h, int32_t priority);
// Bytes an output of the record and length would take; 0 when it cannot be told.
uint64_t QEGetEstimateDiskSpaceEx(const uint32_t* record, double seconds);
}
} // namespace media::converter
