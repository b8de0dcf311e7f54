#pragma once
// The 4448-byte batch task record, byte for byte, shared by the batch library and the engine
// that fills it. Little-endian, zeroed before it is filled; texts are terminated UTF-16.
// Pointer slots of the watermark record carry registry handles (a bitmap, or a header block
// and a bits block).
#include "media/converter/Converter.h"
#include "media/decmgr/DecMgr.h"

#include <cstddef>
#include <cstdint>

namespace media::batch {

constexpr size_t SourceFileUnits = 512; // 511 characters and the terminator
constexpr size_t OutputFileUnits = 512;
constexpr size_t SubtitleFileUnits = 260; // 259 characters and the terminator
constexpr uint8_t TextLayerOnMark = 0xA1;

// Split modes: by duration (milliseconds), by size (kilobytes).
enum TSplitMode : int32_t { smNone = 0, smByTime = 1, smBySize = 2 };

#pragma pack(push, 1)
struct TWatermarkRecord {
    uint32_t BitmapInfo;            // handle
    uint32_t Bits;                  // handle
    float Left, Top, Right, Bottom; // fractions of the output
    int32_t Opacity;
};
static_assert(sizeof(TWatermarkRecord) == 28);

struct TBatchTaskItem {
    char16_t SourceFile[SourceFileUnits];
    uint32_t VideoDecParams[DecoderParamWords];
    uint32_t AudioDecParams[DecoderParamWords];
    int32_t Volume;
    int32_t Brightness;
    int32_t Contrast;
    int32_t Saturation;
    uint32_t Filter;
    uint32_t Flip;
    int32_t Deinterlace;
    int32_t Crop[4];
    // Records with the same nonzero group are joined into one output, in the order added;
    // 0 stands alone. Two records naming one output are never joined without it.
    int32_t JoinGroup;
    uint8_t Reserved1[2200 - 1144];
    TWatermarkRecord Watermark;
    uint8_t Reserved2[4];
    double RangeStart;
    double RangeEnd;
    double RangeStart2;
    double RangeEnd2;
    int32_t StreamIndex;
    uint8_t Reserved3[4];
    uint32_t EncodeParam[EncodeRecordWords]; // word ewCropMode: the crop mode of the edits
    char16_t OutputFile[OutputFileUnits];
    uint8_t Reserved4[8];
    int32_t SplitMode;
    int32_t SplitValue;
    uint8_t TextLayerOn;
    uint32_t SubtitleID;
    uint8_t SubPicture[316]; // bytes 4 to 319 of the sub-picture record
    int32_t TextOpacity;
    uint8_t SubtitleFile[SubtitleFileUnits * 2]; // UTF-16 at an odd offset: used as bytes
    uint8_t Reserved5[3];
    int32_t Rotation;
    int32_t Zero;
    uint8_t Reserved6[4448 - 4280];
};
#pragma pack(pop)

static_assert(sizeof(TBatchTaskItem) == 4448);
static_assert(offsetof(TBatchTaskItem, VideoDecParams) == 1024);
static_assert(offsetof(TBatchTaskItem, VideoDecParams) + dpwStreamCopy * 4 == 1040);
static_assert(offsetof(TBatchTaskItem, AudioDecParams) == 1060);
static_assert(offsetof(TBatchTaskItem, AudioDecParams) + dpwStreamCopy * 4 == 1076);
static_assert(offsetof(TBatchTaskItem, Volume) == 1096);
static_assert(offsetof(TBatchTaskItem, Brightness) == 1100);
static_assert(offsetof(TBatchTaskItem, Contrast) == 1104);
static_assert(offsetof(TBatchTaskItem, Saturation) == 1108);
static_assert(offsetof(TBatchTaskItem, Filter) == 1112);
static_assert(offsetof(TBatchTaskItem, Flip) == 1116);
static_assert(offsetof(TBatchTaskItem, Deinterlace) == 1120);
static_assert(offsetof(TBatchTaskItem, Crop) == 1124);
static_assert(offsetof(TBatchTaskItem, JoinGroup) == 1140);
static_assert(offsetof(TBatchTaskItem, Watermark) == 2200);
static_assert(offsetof(TBatchTaskItem, RangeStart) == 2232);
static_assert(offsetof(TBatchTaskItem, RangeEnd) == 2240);
static_assert(offsetof(TBatchTaskItem, RangeStart2) == 2248);
static_assert(offsetof(TBatchTaskItem, RangeEnd2) == 2256);
static_assert(offsetof(TBatchTaskItem, StreamIndex) == 2264);
static_assert(offsetof(TBatchTaskItem, EncodeParam) == 2272);
static_assert(offsetof(TBatchTaskItem, EncodeParam) + ewCropMode * 4 == 2308);
static_assert(offsetof(TBatchTaskItem, OutputFile) == 2384);
static_assert(offsetof(TBatchTaskItem, SplitMode) == 3416);
static_assert(offsetof(TBatchTaskItem, SplitValue) == 3420);
static_assert(offsetof(TBatchTaskItem, TextLayerOn) == 3424);
static_assert(offsetof(TBatchTaskItem, SubtitleID) == 3425);
static_assert(offsetof(TBatchTaskItem, SubPicture) == 3429);
static_assert(offsetof(TBatchTaskItem, TextOpacity) == 3745);
static_assert(offsetof(TBatchTaskItem, SubtitleFile) == 3749);
static_assert(offsetof(TBatchTaskItem, Rotation) == 4272);
static_assert(offsetof(TBatchTaskItem, Zero) == 4276);

// Messages the library posts to the window given to BCRun.
constexpr uint32_t BCM_PROGRESS = 0x83A2; // low word of LParam: position out of 10000
constexpr uint32_t BCM_DONE = 0x83A3;
constexpr uint32_t BCM_FAILED = 0x83A4;

// How the library posts: the window layer's PostMessage, handed over by BCSetPostProc.
using TBatchPostProc = int32_t (*)(void* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// BCWait results.
enum TBatchRunState : int32_t { brIdle = 0, brRunning = 1, brDone = 2, brFailed = 5 };

} // namespace media::batch
