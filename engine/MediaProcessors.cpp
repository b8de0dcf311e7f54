#include "engine/MediaProcessors.h"

namespace engine {

namespace {
template <typename Fn> Fn PC(TDataProcessEntry e) {
    return DataProcessTable.Entry<Fn>(e);
}
} // namespace

TVideoMediaProcessor::TVideoMediaProcessor(IVideoDecoder* decoder, const TVideoSizeRecord* size,
                                           double frameRate)
    : FDecoder(decoder) {
    if (decoder && LoadDataProcess())
        if (auto create = PC<uint32_t (*)(uint32_t, const TVideoSizeRecord*, double)>(dpCreateVideo))
            FHandle = create(decoder->GetHandle(), size, frameRate);
}

TVideoMediaProcessor* TVideoMediaProcessor::CreateFromHandle(uint32_t handle, bool owns) {
    auto* p = new TVideoMediaProcessor();
    p->FHandle = handle;
    p->FOwnsHandle = owns;
    return p;
}

TVideoMediaProcessor::~TVideoMediaProcessor() {
    if (FHandle && FOwnsHandle)
        if (auto destroy = PC<void (*)(uint32_t)>(dpDestroyVideo)) destroy(FHandle);
    FDecoder.Reset();
}

const uint32_t* TVideoMediaProcessor::GetInfo() {
    const uint32_t* info = DMGetVideoInfo(DecMgrTable, FHandle);
    return info ? info : FInfo.data();
}

void TVideoMediaProcessor::SetCrop(const TIntRect& rect, int32_t mode) {
    if (auto withMode = PC<int32_t (*)(uint32_t, const TIntRect*, int32_t)>(dpSetCropEx))
        withMode(FHandle, &rect, mode);
    else if (auto plain = PC<int32_t (*)(uint32_t, const TIntRect*)>(dpSetCrop))
        plain(FHandle, &rect);
}

#define VC_PROCESSOR_SETTER(Method, Entry, Type)                                                             \
    void TVideoMediaProcessor::Method(Type value) {                                                          \
        if (auto f = PC<int32_t (*)(uint32_t, Type)>(Entry)) f(FHandle, value);                              \
    }
VC_PROCESSOR_SETTER(SetBrightness, dpSetBrightness, int32_t)
VC_PROCESSOR_SETTER(SetContrast, dpSetContrast, int32_t)
VC_PROCESSOR_SETTER(SetSaturation, dpSetSaturation, int32_t)
VC_PROCESSOR_SETTER(SetExFilterFlag, dpSetExFilterFlag, uint32_t)
VC_PROCESSOR_SETTER(SetDeinterlace, dpSetDeinterlace, int32_t)
#undef VC_PROCESSOR_SETTER

void TVideoMediaProcessor::SetFlipFlag(uint32_t flags) {
    FFlipFlags = flags;
    if (auto f = PC<int32_t (*)(uint32_t, uint32_t)>(dpSetFlipFlag)) f(FHandle, flags);
}

void TVideoMediaProcessor::SetRotation(int32_t degrees, int32_t reserved) {
    if (auto f = PC<int32_t (*)(uint32_t, int32_t, int32_t)>(dpSetRotation)) f(FHandle, degrees, reserved);
}

void TVideoMediaProcessor::SetUserSubPicture(const void* record, int32_t opacity) {
    if (auto f = PC<int32_t (*)(uint32_t, const void*, int32_t)>(dpSetUserSubPicture))
        f(FHandle, record, opacity);
}

bool TVideoMediaProcessor::SetSubPicEx(const void* record, int32_t opacity) {
    auto f = PC<int32_t (*)(uint32_t, const void*, int32_t)>(dpSetSubPicEx);
    if (!f) return false;
    f(FHandle, record, opacity);
    return true;
}

void TVideoMediaProcessor::SetUserWatermarkImage(const void* bitmapInfo, const void* bits, int32_t opacity,
                                                 const float* rect) {
    if (auto f = PC<int32_t (*)(uint32_t, const void*, const void*, int32_t, const float*)>(
            dpSetUserWatermarkImage))
        f(FHandle, bitmapInfo, bits, opacity, rect);
}

bool TVideoMediaProcessor::SaveSnapshot(const std::string& fileName, int32_t format, int32_t flag) {
    auto f = PC<int32_t (*)(uint32_t, const char*, int32_t, int32_t)>(dpSaveSnapshot);
    return f && f(FHandle, fileName.c_str(), format, flag) != 0;
}

TAudioMediaProcessor::TAudioMediaProcessor(IAudioDecoder* decoder, int32_t sampleRate, int32_t channels,
                                           int32_t bitsPerSample, bool keepSync)
    : FDecoder(decoder) {
    if (decoder && LoadDataProcess())
        if (auto create = PC<uint32_t (*)(uint32_t, int32_t, int32_t, int32_t, int32_t)>(dpCreateAudio))
            FHandle = create(decoder->GetHandle(), sampleRate, channels, bitsPerSample, keepSync ? -1 : 0);
}

TAudioMediaProcessor::~TAudioMediaProcessor() {
    if (FHandle)
        if (auto destroy = PC<void (*)(uint32_t)>(dpDestroyAudio)) destroy(FHandle);
    FDecoder.Reset();
}

const uint32_t* TAudioMediaProcessor::GetInfo() {
    const uint32_t* info = DMGetAudioInfo(DecMgrTable, FHandle);
    return info ? info : FInfo.data();
}

void TAudioMediaProcessor::SetVolume(int32_t volume) {
    if (auto f = PC<int32_t (*)(uint32_t, int32_t)>(dpSetVolume)) f(FHandle, volume);
}

TRelativeRect CalcRelativeRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t outputWidth,
                               int32_t outputHeight) {
    if (outputWidth == 0 || outputHeight == 0) return {0, 0, 0, 0};
    float w = static_cast<float>(outputWidth), h = static_cast<float>(outputHeight);
    return {x / w, y / h, (x + width) / w, (y + height) / h};
}

} // namespace engine
