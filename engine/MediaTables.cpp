#include "engine/MediaTables.h"

#include "media/converter/Converter.h"
#include "media/core/HandleRegistry.h"
#include "media/decmgr/DecMgr.h"
#include "media/encmgr/EncMgr.h"

#include <cstring>

namespace engine {

// ---- decoder library -----------------------------------------------------------------------------

TDecMgrTable::TDecMgrTable(const char* fileName)
    : TMediaLibraryTable(fileName,
                         {"#30", "#31", "#1", "#2", "QVDCreate", "QVDDestroy", "QVDGetVideoInfo", "QADCreate",
                          "QADDestroy", "QADGetAudioInfo", "QZCreateDVDDecoder", "QZDVDDecoderDestroy",
                          "QZDVDSetDecoderParam", "QZGetVideoDecoder", "QZGetAudioDecoder"}) {}

TDecMgrTable DecMgrTable(DecMgrFileName);
TDecMgrTable SWFDecoderTable(SWFDecoderFileName);

bool EnsureDecoderManager(TDecMgrTable& t, const char* fileName) {
    if (!LoadMediaLibrary(t, fileName)) return false;
    std::lock_guard<std::mutex> g(t.Lock);
    if (!t.Initialised.load()) {
        if (auto init = t.Entry<decltype(&media::decmgr::QZDecMgrInit)>(deInit)) init();
        t.Initialised.exchange(1);
    }
    return t.Initialised.load() != 0;
}

void UnloadDecMgr(TDecMgrTable& t) {
    if (t.Initialised.exchange(0))
        if (auto uninit = t.Entry<decltype(&media::decmgr::QZDecMgrUninit)>(deUninit)) uninit();
    UnloadMediaLibrary(t);
}

const uint32_t* DMGetMediaInfo(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex) {
    auto f = t.Entry<decltype(&media::decmgr::QZGetMediaInfo)>(deGetMediaInfo);
    return f ? f(fileName.c_str(), streamIndex) : nullptr;
}

void DMFreeMediaInfo(TDecMgrTable& t, const uint32_t* record) {
    if (auto f = t.Entry<decltype(&media::decmgr::QZFreeMediaInfo)>(deFreeMediaInfo); f && record) f(record);
}

uint32_t DMVideoCreate(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex, uint32_t* info,
                       const uint32_t* params) {
    auto f = t.Entry<decltype(&media::decmgr::QVDCreate)>(deQVDCreate);
    return f ? f(fileName.c_str(), streamIndex, info, params) : 0;
}

void DMVideoDestroy(TDecMgrTable& t, uint32_t h) {
    if (auto f = t.Entry<decltype(&media::decmgr::QVDDestroy)>(deQVDDestroy); f && h) f(h);
}

const uint32_t* DMGetVideoInfo(TDecMgrTable& t, uint32_t h) {
    auto f = t.Entry<decltype(&media::decmgr::QVDGetVideoInfo)>(deQVDGetVideoInfo);
    return f && h ? f(h) : nullptr;
}

uint32_t DMAudioCreate(TDecMgrTable& t, const std::string& fileName, int32_t streamIndex, uint32_t* info,
                       const uint32_t* params) {
    auto f = t.Entry<decltype(&media::decmgr::QADCreate)>(deQADCreate);
    return f ? f(fileName.c_str(), streamIndex, info, params) : 0;
}

void DMAudioDestroy(TDecMgrTable& t, uint32_t h) {
    if (auto f = t.Entry<decltype(&media::decmgr::QADDestroy)>(deQADDestroy); f && h) f(h);
}

const uint32_t* DMGetAudioInfo(TDecMgrTable& t, uint32_t h) {
    auto f = t.Entry<decltype(&media::decmgr::QADGetAudioInfo)>(deQADGetAudioInfo);
    return f && h ? f(h) : nullptr;
}

uint32_t DMCreateDVDDecoder(TDecMgrTable& t, const std::string& path, const uint32_t* videoParams,
                            const uint32_t* audioParams, uint32_t* info) {
    auto f = t.Entry<decltype(&media::decmgr::QZCreateDVDDecoder)>(deCreateDVDDecoder);
    return f ? f(path.c_str(), videoParams, audioParams, info) : 0;
}

void DMDVDDecoderDestroy(TDecMgrTable& t, uint32_t h) {
    if (auto f = t.Entry<decltype(&media::decmgr::QZDVDDecoderDestroy)>(deDVDDecoderDestroy); f && h) f(h);
}

int32_t DMDVDSetDecoderParam(TDecMgrTable& t, uint32_t h, int32_t param, int32_t value) {
    auto f = t.Entry<decltype(&media::decmgr::QZDVDSetDecoderParam)>(deDVDSetDecoderParam);
    return f ? f(h, param, value, 0) : 0;
}

uint32_t DMGetDVDVideoDecoder(TDecMgrTable& t, uint32_t h) {
    auto f = t.Entry<decltype(&media::decmgr::QZGetVideoDecoder)>(deGetVideoDecoder);
    return f ? f(h) : 0;
}

uint32_t DMGetDVDAudioDecoder(TDecMgrTable& t, uint32_t h) {
    auto f = t.Entry<decltype(&media::decmgr::QZGetAudioDecoder)>(deGetAudioDecoder);
    return f ? f(h) : 0;
}

// ---- segment, processing and encoder libraries -----------------------------------------------------

TMediaLibraryTable SlideDecoderTable("QZ_SlideDecoderEx.so",
                                     {"#1", "#3", "#4", "#6", "#2", "#5", "#7", "#9", "#8", "#10"});
bool LoadSlideDecoder() {
    return LoadMediaLibrary(SlideDecoderTable);
}
void UnloadSlideDecoder() {
    UnloadMediaLibrary(SlideDecoderTable);
}

TMediaLibraryTable DataProcessTable("QZ_DataProcess.so", {"#1",
                                                          "#2",
                                                          "#3",
                                                          "#4",
                                                          "PCGetVideoInfo",
                                                          "PCGetAudioInfo",
                                                          "#5",
                                                          "#23",
                                                          "PCSetVideoBrightness",
                                                          "PCSetContrast",
                                                          "PCSetVideoSaturation",
                                                          "#9",
                                                          "#11",
                                                          "PCSetWatermarkImage",
                                                          "PCSetWatermarkSrcIDAlign",
                                                          "PCSetUserWatermarkImage",
                                                          "PCSetWatermarkImageAlign",
                                                          "PCSetVolum",
                                                          "#12",
                                                          "PCSetExFilterFlag",
                                                          "PCSetFlipFlag",
                                                          "PCSetRotation",
                                                          "PCSetVideoDeintelace",
                                                          "PCSetUserSubPicture",
                                                          "PCSetSubPicEx",
                                                          "PCSetOutputAspectFromRecord"});
bool LoadDataProcess() {
    return LoadMediaLibrary(DataProcessTable);
}
void UnloadDataProcess() {
    UnloadMediaLibrary(DataProcessTable);
}

TMediaLibraryTable ConverterTable("QZ_Converter.so",
                                  {"#1", "#2", "QESetOutputFile", "QESetEncodeParam", "QEGetEncodeParam",
                                   "QEStart", "QEPause", "QEResume", "QEStop", "QEAbort", "QEEnablePreview",
                                   "QESetThreadPriority", "QEGetEstimateDiskSpaceEx", "QESetSplitParam",
                                   "QEGetTargetCount", "QEGetTargetFileName", "QESetEncodeParamEx",
                                   "QEGetEncodeParamEx"});
bool LoadConverter() {
    return LoadMediaLibrary(ConverterTable);
}
void UnloadConverter() {
    UnloadMediaLibrary(ConverterTable);
}

uint64_t QEGetEstimateDiskSpaceEx(const uint32_t* record, double seconds) {
    auto f =
        ConverterTable.Entry<decltype(&media::converter::QEGetEstimateDiskSpaceEx)>(ceGetEstimateDiskSpaceEx);
    return f ? f(record, seconds) : 0;
}

// ---- format library --------------------------------------------------------------------------------

TEncMgrTable::TEncMgrTable()
    : TMediaLibraryTable("QZ_EncMgr.so", {"#5", "#6", "#7", "#1", "#2", "#3", "#4"}) {}
TEncMgrTable EncMgrTable;

uint32_t EnsureEncManager() {
    if (!LoadMediaLibrary(EncMgrTable)) return 0;
    if (EncMgrTable.Manager.load() == 0)
        if (auto create = EncMgrTable.Entry<decltype(&media::encmgr::EMCreateManager)>(emCreate)) {
            uint32_t m = create();
            uint32_t expected = 0;
            if (!EncMgrTable.Manager.compare_exchange_strong(expected, m))
                if (auto destroy = EncMgrTable.Entry<decltype(&media::encmgr::EMDestroyManager)>(emDestroy))
                    destroy(m);
        }
    return EncMgrTable.Manager.load();
}

void FreeEncManager() {
    uint32_t m = EncMgrTable.Manager.exchange(0);
    if (m)
        if (auto destroy = EncMgrTable.Entry<decltype(&media::encmgr::EMDestroyManager)>(emDestroy))
            destroy(m);
}

void UnloadEncMgr() {
    FreeEncManager();
    UnloadMediaLibrary(EncMgrTable);
}

const uint32_t* GetEncFormatTable() {
    auto f = EncMgrTable.Entry<decltype(&media::encmgr::EMGetFormatTable)>(emGetFormatTable);
    return f ? static_cast<const uint32_t*>(f()) : nullptr;
}

namespace {
// The first nonzero codec FourCC of a catalogue codec list (a block of codec-record handles).
uint32_t FirstCodec(uint32_t listHandle, uint32_t count) {
    size_t size = 0;
    auto* handles = static_cast<const uint32_t*>(media::BlockData(listHandle, &size));
    for (uint32_t i = 0; handles && i < count && (i + 1) * 4 <= size; ++i) {
        size_t recSize = 0;
        auto* rec = static_cast<const media::TCodecRecord*>(media::BlockData(handles[i], &recSize));
        if (!rec || recSize < sizeof(media::TCodecRecord)) continue;
        if (rec->FourCC) return rec->FourCC;
    }
    return 0;
}
} // namespace

bool FillMissingCodecs(uint32_t* r) {
    using namespace media;
    if (!r || (r[ewVideoCodec] != 0 && r[ewAudioCodec] != 0)) return false;
    EnsureEncManager();
    const auto* table = reinterpret_cast<const media::TCatalogueRecord*>(GetEncFormatTable());
    if (!table) return false;
    for (const media::TCatalogueRecord* rec = table; rec->FourCC != 0; ++rec) {
        if (rec->FourCC != r[ewFormat]) continue;
        if (r[ewVideoCodec] == 0) r[ewVideoCodec] = FirstCodec(rec->VideoCodecs, rec->VideoCount);
        if (r[ewAudioCodec] == 0) r[ewAudioCodec] = FirstCodec(rec->AudioCodecs, rec->AudioCount);
        return true;
    }
    return false;
}

// ---- bitmap and text libraries -------------------------------------------------------------------

TMediaLibraryTable ImageProcTable("QZ_ImageProc.so", {"DICreate",
                                                      "DICreateIndirect",
                                                      "DIDestroy",
                                                      "DILoadImage",
                                                      "DILoadImageFromResource",
                                                      "DILoadImage32B",
                                                      "DISave",
                                                      "DISaveEx",
                                                      "DISetContent",
                                                      "DIGetBitmapInfo",
                                                      "DIGetBits",
                                                      "DIGetPitch",
                                                      "DIGetBitCount",
                                                      "DIGetWidth",
                                                      "DIGetHeight",
                                                      "DIGetBitmapInfoSize",
                                                      "DIGetDataSize",
                                                      "DIConvertFormat",
                                                      "DICopyImage",
                                                      "DIBltDraw",
                                                      "DIAlphaBlend",
                                                      "DIAlphaBlendEx",
                                                      "DIImageResize",
                                                      "DIImageResizeEx",
                                                      "DIRotate",
                                                      "DIRotateSmooth",
                                                      "DIBltImage",
                                                      "DIBltMask",
                                                      "DIBltMaskEx",
                                                      "DICreateThumbnail",
                                                      "DICreateHBitmap",
                                                      "DIFillColor32",
                                                      "DIFillColor32Ex",
                                                      "DIFillPatchColor32",
                                                      "DIFillPatchColor32Ex",
                                                      "DIImageAlphaResize",
                                                      "DIImageAlphaResizeEx",
                                                      "DIImageStretchMask",
                                                      "DIImageStretchMaskEx",
                                                      "DITransform",
                                                      "DIMaskImage",
                                                      "DIMergeImage"});
bool LoadImageProc() {
    return LoadMediaLibrary(ImageProcTable);
}
void UnloadImageProc() {
    UnloadMediaLibrary(ImageProcTable);
}

TMediaLibraryTable TextTable("QZ_Text.so", {"GetSupportFontCount", "GetSupportFontName", "GenerateNormalText",
                                            "GenerateNormalTextEx", "GetArtTextCount", "GetArtTextInfo",
                                            "GetIndexFromID", "GenerateArtText", "GenerateArtTextEx"});
bool LoadTextLib() {
    return LoadMediaLibrary(TextTable);
}
void UnloadTextLib() {
    UnloadMediaLibrary(TextTable);
}

void RegisterMediaTableUnloads() {
    // In binding order; UnloadAllMediaLibraries runs them backwards.
    RegisterMediaLibraryUnload([] { UnloadEncMgr(); });
    RegisterMediaLibraryUnload([] { UnloadDecMgr(DecMgrTable); });
    RegisterMediaLibraryUnload([] { UnloadDecMgr(SWFDecoderTable); });
    RegisterMediaLibraryUnload(UnloadSlideDecoder);
    RegisterMediaLibraryUnload(UnloadDataProcess);
    RegisterMediaLibraryUnload(UnloadConverter);
    RegisterMediaLibraryUnload(UnloadImageProc);
    RegisterMediaLibraryUnload(UnloadTextLib);
}

} // namespace engine
