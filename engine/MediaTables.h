#pragma once
// The tables of the decoder, segment, processing, encoder, format, bitmap and text libraries,
// their loading and unloading, and one wrapper per entry the engine calls. Every wrapper
// answers 0 (or does nothing) when its entry is missing; texts go to the libraries as UTF-8.
#include "engine/MediaLibs.h"
#include "media/slidedecoder/SlideDecoder.h"

#include <cstdint>
#include <string>

namespace engine {

// ---- decoder library ("QZ_DecMgr.so"; "QZ_SWFDecoder.so" in a second table) -----------------
enum TDecMgrEntry : size_t {
    deInit,
    deUninit,
    deGetMediaInfo,
    deFreeMediaInfo,
    deQVDCreate,
    deQVDDestroy,
    deQVDGetVideoInfo,
    deQADCreate,
    deQADDestroy,
    deQADGetAudioInfo,
    deCreateDVDDecoder,
    deDVDDecoderDestroy,
    deDVDSetDecoderParam,
    deGetVideoDecoder,
    deGetAudioDecoder
};
struct TDecMgrTable : TMediaLibraryTable {
    explicit TDecMgrTable(const char* fileName);
    std::atomic<int32_t> Initialised{0};
};
extern TDecMgrTable DecMgrTable;
extern TDecMgrTable SWFDecoderTable;
constexpr const char* DecMgrFileName = "QZ_DecMgr.so";
constexpr const char* SWFDecoderFileName = "QZ_SWFDecoder.so";

// Loads the decoder library (the table's own file when fileName is null) and starts it once.
bool EnsureDecoderManager(TDecMgrTable& table, const char* fileName = nullptr);
void UnloadDecMgr(TDecMgrTable& table);

const uint32_t* DMGetMediaInfo(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex);
void DMFreeMediaInfo(TDecMgrTable& t, const uint32_t* record);
uint32_t DMVideoCreate(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex, uint32_t* info,
                       const uint32_t* params);
void DMVideoDestroy(TDecMgrTable& t, uint32_t h);
const uint32_t* DMGetVideoInfo(TDecMgrTable& t, uint32_t h);
uint32_t DMAudioCreate(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex, uint32_t* info,
                       const uint32_t* params);
void DMAudioDestroy(TDecMgrTable& t, uint32_t h);
const uint32_t* DMGetAudioInfo(TDecMgrTable& t, uint32_t h);
uint32_t DMCreateDVDDecoder(TDecMgrTable& t, const std::string& path, const uint32_t* videoParams,
                            const uint32_t* audioParams, uint32_t* info);
void DMDVDDecoderDestroy(TDecMgrTable& t, uint32_t h);
int32_t DMDVDSetDecoderParam(TDecMgrTable& t, uint32_t h, int32_t param, int32_t value);
uint32_t DMGetDVDVideoDecoder(TDecMgrTable& t, uint32_t h);
uint32_t DMGetDVDAudioDecoder(TDecMgrTable& t, uint32_t h);

// ---- segment library ("QZ_SlideDecoderEx.so") ----------------------------------------------------
enum TSlideEntry : size_t {
    slVideoCreateDefault,
    slVideoDestroy,
    slAudioCreateDefault,
    slAudioDestroy,
    slReserved2,
    slReserved5,
    slVideoCreate,
    slAudioCreate,
    slVideoAddSegment,
    slAudioAddSegment
};
// The segment callback: the decoder object given at creation, the user data given with the
// segment (the task's token), a mode (1 make a processor, 0 release it).
using media::TSegmentCallback;
extern TMediaLibraryTable SlideDecoderTable;
bool LoadSlideDecoder();
void UnloadSlideDecoder();

// ---- processing library ("QZ_DataProcess.so") ----------------------------------------------------
enum TDataProcessEntry : size_t {
    dpCreateVideo,
    dpDestroyVideo,
    dpCreateAudio,
    dpDestroyAudio,
    dpGetVideoInfo,
    dpGetAudioInfo,
    dpSetCrop,
    dpSetCropEx,
    dpSetBrightness,
    dpSetContrast,
    dpSetSaturation,
    dpReserved9,
    dpReserved11,
    dpSetWatermarkImage,
    dpSetWatermarkSrcIDAlign,
    dpSetUserWatermarkImage,
    dpSetWatermarkImageAlign,
    dpSetVolume,
    dpSaveSnapshot,
    dpSetExFilterFlag,
    dpSetFlipFlag,
    dpSetRotation,
    dpSetDeinterlace,
    dpSetUserSubPicture,
    dpSetSubPicEx,
    dpSetOutputAspectFromRecord // ours
};
extern TMediaLibraryTable DataProcessTable;
bool LoadDataProcess();
void UnloadDataProcess();

// ---- encoder library ("QZ_Converter.so") ---------------------------------------------------------
enum TConverterEntry : size_t {
    ceCreate,
    ceDestroy,
    ceSetOutputFile,
    ceSetEncodeParam,
    ceGetEncodeParam,
    ceStart,
    cePause,
    ceResume,
    ceStop,
    ceAbort,
    ceEnablePreview,
    ceSetThreadPriority,
    ceGetEstimateDiskSpaceEx,
    ceSetSplitParam,
    ceGetTargetCount,
    ceGetTargetFileName,
    ceSetEncodeParamEx,
    ceGetEncodeParamEx
};
extern TMediaLibraryTable ConverterTable;
bool LoadConverter();
void UnloadConverter();
uint64_t QEGetEstimateDiskSpaceEx(const uint32_t* record, double seconds);

// ---- format library ("QZ_EncMgr.so") -------------------------------------------------------------
enum TEncMgrEntry : size_t {
    emCreate,
    emDestroy,
    emGetFormatTable,
    emReserved1,
    emReserved2,
    emReserved3,
    emReserved4
};
struct TEncMgrTable : TMediaLibraryTable {
    TEncMgrTable();
    std::atomic<uint32_t> Manager{0};
};
extern TEncMgrTable EncMgrTable;
// Loads the format library and creates its one manager; the manager (0 when missing).
uint32_t EnsureEncManager();
void FreeEncManager();
void UnloadEncMgr();
// The catalogue: 424-byte records ending with a zero FourCC; null when there is none.
const uint32_t* GetEncFormatTable();
// Completes words 0 and 18 of an encode record from the catalogue entry of word 27.
bool FillMissingCodecs(uint32_t* record);

// ---- bitmap and text libraries ("QZ_ImageProc.so", "QZ_Text.so") ---------------------------------
enum TImageProcEntry : size_t {
    diCreate,
    diCreateIndirect,
    diDestroy,
    diLoadImage,
    diLoadImageFromResource,
    diLoadImage32B,
    diSave,
    diSaveEx,
    diSetContent,
    diGetBitmapInfo,
    diGetBits,
    diGetPitch,
    diGetBitCount,
    diGetWidth,
    diGetHeight,
    diGetBitmapInfoSize,
    diGetDataSize,
    diConvertFormat,
    diCopyImage
};
extern TMediaLibraryTable ImageProcTable;
bool LoadImageProc();
void UnloadImageProc();
enum TTextEntry : size_t {
    txGetSupportFontCount,
    txGetSupportFontName,
    txGenerateNormalText,
    txGenerateNormalTextEx
};
extern TMediaLibraryTable TextTable;
bool LoadTextLib();
void UnloadTextLib();

// Registers every unload above with UnloadAllMediaLibraries (called once at start).
void RegisterMediaTableUnloads();

} // namespace engine
