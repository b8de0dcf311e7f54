#include "engine/MediaProcessors.h"

#include "media/dataprocess/DataProcess.h"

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
        if (auto create = PC<decltype(&media::dataprocess::PCCreateVideoProcessor)>(dpCreateVideo))
            FHandle = create(decoder->GetHandle(), size, frameRate);
}

TVideoMediaProcessor* TVideoMediaProcessor::CreateFromHandle(uint32_t handle, THandleOwnership ownership) {
    auto* p = new TVideoMediaProcessor();
    p->FHandle = handle;
    p->FOwnsHandle = ownership == THandleOwnership::Owned;
    return p;
}

TVideoMediaProcessor::~TVideoMediaProcessor() {
    if (FHandle && FOwnsHandle)
        if (auto destroy = PC<decltype(&media::dataprocess::PCDestroyVideoProcessor)>(dpDestroyVideo))
            destroy(FHandle);
    FDecoder.Reset();
}

const uint32_t* TVideoMediaProcessor::GetInfo() {
    const uint32_t* info = DMGetVideoInfo(DecMgrTable, FHandle);
    return info ? info : FInfo.data();
}

void TVideoMediaProcessor::SetCrop(const TIntRect& rect, int32_t mode) {
    if (auto withMode = PC<decltype(&media::dataprocess::PCSetCropRectEx)>(dpSetCropEx))
        withMode(FHandle, &rect, mode);
    else if (auto plain = PC<decltype(&media::dataprocess::PCSetCropRect)>(dpSetCrop))
        plain(FHandle, &rect);
}

#define VC_PROCESSOR_SETTER(Method, Entry, Function, Type)                                                   \
    void TVideoMediaProcessor::Method(Type value) {                                                          \
        if (auto f = PC<decltype(&media::dataprocess::Function)>(Entry)) f(FHandle, value);                  \
    }
VC_PROCESSOR_SETTER(SetBrightness, dpSetBrightness, PCSetVideoBrightness, int32_t)
VC_PROCESSOR_SETTER(SetContrast, dpSetContrast, PCSetContrast, int32_t)
VC_PROCESSOR_SETTER(SetSaturation, dpSetSaturation, PCSetVideoSaturation, int32_t)
VC_PROCESSOR_SETTER(SetExFilterFlag, dpSetExFilterFlag, PCSetExFilterFlag, uint32_t)
VC_PROCESSOR_SETTER(SetDeinterlace, dpSetDeinterlace, PCSetVideoDeintelace, int32_t)
VC_PROCESSOR_SETTER(SetOutputAspectFromRecord, dpSetOutputAspectFromRecord, PCSetOutputAspectFromRecord,
                    const uint32_t*)
#undef VC_PROCESSOR_SETTER

void TVideoMediaProcessor::SetFlipFlag(uint32_t flags) {
    FFlipFlags = flags;
    if (auto f = PC<decltype(&media::dataprocess::PCSetFlipFlag)>(dpSetFlipFlag)) f(FHandle, flags);
}

void TVideoMediaProcessor::SetRotation(int32_t degrees, int32_t reserved) {
    if (auto f = PC<decltype(&media::dataprocess::PCSetRotation)>(dpSetRotation))
        f(FHandle, degrees, reserved);
}

void TVideoMediaProcessor::SetUserSubPicture(const void* record, int32_t opacity) {
    if (auto f = PC<decltype(&media::dataprocess::PCSetUserSubPicture)>(dpSetUserSubPicture))
        f(FHandle, record, opacity);
}

bool TVideoMediaProcessor::SetSubPicEx(const void* record, int32_t opacity) {
    auto f = PC<decltype(&media::dataprocess::PCSetSubPicEx)>(dpSetSubPicEx);
    if (!f) return false;
    f(FHandle, record, opacity);
    return true;
}

void TVideoMediaProcessor::SetUserWatermarkImage(const void* bitmapInfo, const void* bits, int32_t opacity,
                                                 const float* rect) {
    if (auto f = PC<decltype(&media::dataprocess::PCSetUserWatermarkImage)>(dpSetUserWatermarkImage))
        f(FHandle, bitmapInfo, bits, opacity, rect);
}

bool TVideoMediaProcessor::SaveSnapshot(const std::string& fileName, int32_t format, int32_t flag) {
    auto f = PC<decltype(&media::dataprocess::PCSaveSnapshot)>(dpSaveSnapshot);
    return f && f(FHandle, fileName.c_str(), format, flag) != 0;
}

TAudioMediaProcessor::TAudioMediaProcessor(IAudioDecoder* decoder, int32_t sampleRate, int32_t channels,
                                           int32_t bitsPerSample, TSoundSync sync)
    : FDecoder(decoder) {
    if (decoder && LoadDataProcess())
        if (auto create = PC<decltype(&media::dataprocess::PCCreateAudioProcessor)>(dpCreateAudio))
            FHandle = create(decoder->GetHandle(), sampleRate, channels, bitsPerSample,
                             sync == TSoundSync::KeepSync ? -1 : 0);
}

TAudioMediaProcessor::~TAudioMediaProcessor() {
    if (FHandle)
        if (auto destroy = PC<decltype(&media::dataprocess::PCDestroyAudioProcessor)>(dpDestroyAudio))
            destroy(FHandle);
    FDecoder.Reset();
}

const uint32_t* TAudioMediaProcessor::GetInfo() {
    const uint32_t* info = DMGetAudioInfo(DecMgrTable, FHandle);
    return info ? info : FInfo.data();
}

void TAudioMediaProcessor::SetVolume(int32_t volume) {
    if (auto f = PC<decltype(&media::dataprocess::PCSetVolum)>(dpSetVolume)) f(FHandle, volume);
}

TRelativeRect CalcRelativeRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t outputWidth,
                               int32_t outputHeight) {
    if (outputWidth == 0 || outputHeight == 0) return {0, 0, 0, 0};
    float w = static_cast<float>(outputWidth), h = static_cast<float>(outputHeight);
    return {x / w, y / h, (x + width) / w, (y + height) / h};
}

} // namespace engine
