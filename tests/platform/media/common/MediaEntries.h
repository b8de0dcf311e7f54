#pragma once
// The C entries of our media libraries as the tests call them. Each library is opened from
// the program folder the way the program opens it (local symbols), so test programs never
// link several libraries into one symbol space.
#include "media/ffcommon/Dib.h"
#include "media/ffcommon/VideoProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace media::test {

inline void* MediaEntry(const char* library, const char* name) {
    static std::mutex lock;
    static std::map<std::string, void*> modules;
    std::lock_guard<std::mutex> g(lock);
    void*& module = modules[library];
#ifdef VC_PROGRAM_DIR
    if (!module)
        module = dlopen((std::string(VC_PROGRAM_DIR) + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    void* entry = module ? dlsym(module, name) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "missing media entry %s in %s\n", name, library);
        std::abort();
    }
    return entry;
}

} // namespace media::test

#define VC_MEDIA_ENTRY(Library, Ret, Name, ...)                                                              \
    template <typename... A> inline Ret Name(A... args) {                                                    \
        static auto f = reinterpret_cast<Ret (*)(__VA_ARGS__)>(media::test::MediaEntry(Library, #Name));     \
        return f(args...);                                                                                   \
    }

VC_MEDIA_ENTRY("QZ_DecMgr.so", int32_t, QZDecMgrInit)
VC_MEDIA_ENTRY("QZ_DecMgr.so", const uint32_t*, QZGetMediaInfo, const char* fileName, int32_t streamIndex)
VC_MEDIA_ENTRY("QZ_DecMgr.so", void, QZFreeMediaInfo, const uint32_t* record)
VC_MEDIA_ENTRY("QZ_DecMgr.so", uint32_t, QVDCreate, const char* fileName, int32_t streamIndex, uint32_t* info,
               const uint32_t* params)
VC_MEDIA_ENTRY("QZ_DecMgr.so", uint32_t, QADCreate, const char* fileName, int32_t streamIndex, uint32_t* info,
               const uint32_t* params)
VC_MEDIA_ENTRY("QZ_DecMgr.so", void, QVDDestroy, uint32_t h)
VC_MEDIA_ENTRY("QZ_DecMgr.so", void, QADDestroy, uint32_t h)
VC_MEDIA_ENTRY("QZ_DecMgr.so", const uint32_t*, QVDGetVideoInfo, uint32_t h)
VC_MEDIA_ENTRY("QZ_DecMgr.so", const uint32_t*, QADGetAudioInfo, uint32_t h)
VC_MEDIA_ENTRY("QZ_DecMgr.so", int32_t, QVDGetNextFrame, uint32_t h, int32_t bitCount,
               media::ff::TBitmapInfoHeader* header, const uint8_t** bits, double* seconds)
VC_MEDIA_ENTRY("QZ_DecMgr.so", uint32_t, QADGetNextSamples, uint32_t h, const uint8_t** data, double* seconds)
VC_MEDIA_ENTRY("QZ_DecMgr.so", int32_t, QVDSeek, uint32_t h, double seconds)
VC_MEDIA_ENTRY("QZ_DecMgr.so", int32_t, QADSeek, uint32_t h, double seconds)
VC_MEDIA_ENTRY("QZ_DecMgr.so", uint32_t, QZCreateDVDDecoder, const char*, const uint32_t*, const uint32_t*,
               uint32_t*)
VC_MEDIA_ENTRY("QZ_DataProcess.so", uint32_t, PCCreateVideoProcessor, uint32_t source,
               const media::ff::TVideoSizeRecord* size, double frameRate)
VC_MEDIA_ENTRY("QZ_DataProcess.so", void, PCDestroyVideoProcessor, uint32_t h)
VC_MEDIA_ENTRY("QZ_DataProcess.so", uint32_t, PCCreateAudioProcessor, uint32_t source, int32_t sampleRate,
               int32_t channels, int32_t bits, int32_t keepSync)
VC_MEDIA_ENTRY("QZ_DataProcess.so", void, PCDestroyAudioProcessor, uint32_t h)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetCropRectEx, uint32_t h, const int32_t* rect, int32_t mode)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetVideoBrightness, uint32_t h, int32_t v)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetContrast, uint32_t h, int32_t v)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetVideoSaturation, uint32_t h, int32_t v)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetExFilterFlag, uint32_t h, uint32_t flags)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetVideoDeintelace, uint32_t h, int32_t mode)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetRotation, uint32_t h, int32_t degrees, int32_t reserved)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetFlipFlag, uint32_t h, uint32_t flags)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetUserWatermarkImage, uint32_t h, const void* bitmapInfo,
               const void* bits, int32_t opacity, const float* rect)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetVolum, uint32_t h, int32_t volume)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSaveSnapshot, uint32_t h, const char* fileName, int32_t format,
               int32_t flag)
VC_MEDIA_ENTRY("QZ_DataProcess.so", const uint32_t*, PCGetVideoInfo, uint32_t h)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetOutputAspectFromRecord, uint32_t h, const uint32_t* record)
VC_MEDIA_ENTRY("QZ_Converter.so", uint32_t, QECreate, uint32_t video, uint32_t audio)
VC_MEDIA_ENTRY("QZ_Converter.so", void, QEDestroy, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QESetOutputFile, uint32_t h, const char* fileName)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QESetEncodeParam, uint32_t h, const uint32_t* record)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEStart, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QESetSplitParam, uint32_t h, int32_t mode, int32_t value)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEGetTargetCount, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEGetTargetFileName, uint32_t h, int32_t index, char* buffer,
               int32_t size)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEPause, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEStop, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEWait, uint32_t h)
VC_MEDIA_ENTRY("QZ_Converter.so", int32_t, QEGetState, uint32_t h, int32_t* position)
VC_MEDIA_ENTRY("QZ_Converter.so", uint64_t, QEGetEstimateDiskSpaceEx, const uint32_t* record, double seconds)
VC_MEDIA_ENTRY("QZ_EncMgr.so", uint32_t, EMCreateManager)
VC_MEDIA_ENTRY("QZ_EncMgr.so", void, EMDestroyManager, uint32_t h)
VC_MEDIA_ENTRY("QZ_EncMgr.so", const void*, EMGetFormatTable)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetSubPicEx, uint32_t h, const void* record, int32_t opacity)
VC_MEDIA_ENTRY("QZ_DataProcess.so", int32_t, PCSetUserSubPicture, uint32_t h, const void* record,
               int32_t opacity)
VC_MEDIA_ENTRY("QZ_ImageProc.so", uint32_t, DICreate)
VC_MEDIA_ENTRY("QZ_ImageProc.so", void, DIDestroy, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DILoadImage, uint32_t h, const char* fileName)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DILoadImage32B, uint32_t h, const char* fileName)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DICopyImage, uint32_t target, uint32_t source)
VC_MEDIA_ENTRY("QZ_ImageProc.so", const void*, DIGetBitmapInfo, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", const void*, DIGetBits, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DIGetWidth, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DIGetHeight, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DIGetBitCount, uint32_t h)
VC_MEDIA_ENTRY("QZ_ImageProc.so", int32_t, DIGetPitch, uint32_t h)
VC_MEDIA_ENTRY("QZ_Text.so", uint32_t, GenerateNormalTextEx, const void* record, int32_t, int32_t, int32_t)
