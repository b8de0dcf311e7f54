#include "engine/MediaDecoders.h"
#include "media/slidedecoder/SlideDecoder.h"

#include <cstring>
#include <strings.h>

namespace engine {

bool IsFlashFile(const std::string& fileName) {
    return fileName.size() >= 4 && strcasecmp(fileName.c_str() + fileName.size() - 4, ".swf") == 0;
}

// ---- file decoders ---------------------------------------------------------------------------------

TVideoDecoder::TVideoDecoder(const std::string& fileName, int32_t streamIndex, const uint32_t* params) {
    FLibrary = IsFlashFile(fileName) ? &SWFDecoderTable : &DecMgrTable;
    if (EnsureDecoderManager(*FLibrary))
        FHandle = DMVideoCreate(*FLibrary, fileName, streamIndex, FInfo.data(), params);
}

TVideoDecoder::~TVideoDecoder() {
    if (FHandle) DMVideoDestroy(*FLibrary, FHandle);
}

const uint32_t* TVideoDecoder::GetInfo() {
    const uint32_t* info = DMGetVideoInfo(*FLibrary, FHandle);
    return info ? info : FInfo.data();
}

TAudioDecoder::TAudioDecoder(const std::string& fileName, int32_t streamIndex, const uint32_t* params) {
    FLibrary = IsFlashFile(fileName) ? &SWFDecoderTable : &DecMgrTable;
    if (EnsureDecoderManager(*FLibrary))
        FHandle = DMAudioCreate(*FLibrary, fileName, streamIndex, FInfo.data(), params);
}

TAudioDecoder::~TAudioDecoder() {
    if (FHandle) DMAudioDestroy(*FLibrary, FHandle);
}

const uint32_t* TAudioDecoder::GetInfo() {
    const uint32_t* info = DMGetAudioInfo(*FLibrary, FHandle);
    return info ? info : FInfo.data();
}

// ---- DVD decoder -------------------------------------------------------------------------------------

namespace {
constexpr int32_t DVDParamAudioTrack = 1010;
constexpr int32_t DVDParamSubtitle = 1011;
} // namespace

TDVDDecoder::TDVDDecoder(const std::string& path, const uint32_t* videoParams, const uint32_t* audioParams) {
    if (EnsureDecoderManager(DecMgrTable))
        FHandle = DMCreateDVDDecoder(DecMgrTable, path, videoParams, audioParams, FInfo.data());
}

TDVDDecoder::~TDVDDecoder() {
    if (OnRelease.Assigned()) OnRelease(this);
    if (FHandle) DMDVDDecoderDestroy(DecMgrTable, FHandle);
}

void TDVDDecoder::SetAudioTrack(int32_t id) {
    DMDVDSetDecoderParam(DecMgrTable, FHandle, DVDParamAudioTrack, id);
}
void TDVDDecoder::SetSubtitle(int32_t id) {
    DMDVDSetDecoderParam(DecMgrTable, FHandle, DVDParamSubtitle, id);
}

uint32_t TDVDDecoder::GetVideoHandle() {
    return FHandle ? DMGetDVDVideoDecoder(DecMgrTable, FHandle) : 0;
}
uint32_t TDVDDecoder::GetAudioHandle() {
    return FHandle ? DMGetDVDAudioDecoder(DecMgrTable, FHandle) : 0;
}

const uint32_t* TDVDDecoder::GetVideoInfo() {
    const uint32_t* info = DMGetVideoInfo(DecMgrTable, GetVideoHandle());
    return info ? info : FInfo.data();
}

const uint32_t* TDVDDecoder::GetAudioInfo() {
    const uint32_t* info = DMGetAudioInfo(DecMgrTable, GetAudioHandle());
    return info ? info : FInfo.data();
}

// ---- segment decoders ----------------------------------------------------------------------------

uint32_t TVideoSlideDecoderEx::SegmentCallback(void* decoder, void* userData, int32_t mode) {
    auto* self = static_cast<TVideoSlideDecoderEx*>(decoder);
    return self && self->FCallback ? self->FCallback(userData, self, mode) : 0;
}

TVideoSlideDecoderEx::TVideoSlideDecoderEx(const uint8_t* params1088, TVideoSegmentTaskCallback callback)
    : FCallback(callback) {
    FLibrary = &DecMgrTable;
    LoadSlideDecoder();
    if (params1088) std::memcpy(FParams.data(), params1088, FParams.size());
    std::memcpy(FInfo.data(), FParams.data(), 16); // width, height, frame rate until the library answers
    if (auto create =
            SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDCreateVideoDecoder)>(slVideoCreate))
        FHandle = create(FParams.data(), this, &SegmentCallback);
    else if (auto fallback =
                 SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDCreateVideoDecoderDefault)>(
                     slVideoCreateDefault))
        FHandle = fallback();
}

TVideoSlideDecoderEx::~TVideoSlideDecoderEx() {
    if (FHandle)
        if (auto destroy = SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDDestroyVideoDecoder)>(
                slVideoDestroy))
            destroy(FHandle);
    FHandle = 0; // the base must not hand it to the decoder library
}

int32_t TVideoSlideDecoderEx::OutputWidth() const {
    int32_t v;
    std::memcpy(&v, FParams.data() + media::svpWidth, 4);
    return v;
}

int32_t TVideoSlideDecoderEx::OutputHeight() const {
    int32_t v;
    std::memcpy(&v, FParams.data() + media::svpHeight, 4);
    return v;
}

bool TVideoSlideDecoderEx::AddVideoSegment(const uint32_t* videoInfo, const TSegmentRange& range,
                                           void* task) {
    auto add = SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDAddVideoSegment)>(slVideoAddSegment);
    return add && FHandle && add(FHandle, videoInfo, &range, task) != 0;
}

uint32_t TAudioSlideDecoderEx::SegmentCallback(void* decoder, void* userData, int32_t mode) {
    auto* self = static_cast<TAudioSlideDecoderEx*>(decoder);
    return self && self->FCallback ? self->FCallback(userData, self, mode) : 0;
}

TAudioSlideDecoderEx::TAudioSlideDecoderEx(const uint32_t* params4, TAudioSegmentTaskCallback callback)
    : FCallback(callback) {
    FLibrary = &DecMgrTable;
    LoadSlideDecoder();
    if (params4) std::memcpy(FParams.data(), params4, sizeof FParams);
    std::memcpy(FInfo.data(), FParams.data(), 12); // rate, channels, bits until the library answers
    if (auto create =
            SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDCreateAudioDecoder)>(slAudioCreate))
        FHandle = create(FParams.data(), this, &SegmentCallback);
    else if (auto fallback =
                 SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDCreateAudioDecoderDefault)>(
                     slAudioCreateDefault))
        FHandle = fallback();
}

TAudioSlideDecoderEx::~TAudioSlideDecoderEx() {
    if (FHandle)
        if (auto destroy = SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDDestroyAudioDecoder)>(
                slAudioDestroy))
            destroy(FHandle);
    FHandle = 0;
}

bool TAudioSlideDecoderEx::AddAudioSegment(const uint32_t* audioInfo, const TSegmentRange& range,
                                           void* task) {
    auto add = SlideDecoderTable.Entry<decltype(&media::slidedecoder::SDAddAudioSegment)>(slAudioAddSegment);
    return add && FHandle && add(FHandle, audioInfo, &range, task) != 0;
}

} // namespace engine
