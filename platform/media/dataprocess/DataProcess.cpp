// The processing library: picture and sound processors over any stage handle (decoder,
// processor, segment decoder, the player's stage).
#include "DataProcess.h"
#include "media/ffcommon/AudioProcessor.h"
#include "media/ffcommon/ChainBuilder.h"
#include "media/ffcommon/FFCommon.h"
#include "media/ffcommon/VideoProcessor.h"
#include "rtl/Ordinals.h"

#include <array>
#include <cstring>

using namespace media;
using namespace media::ff;

namespace {
std::shared_ptr<TVideoProcessor> Video(uint32_t h) {
    return LookupAs<TVideoProcessor>(h);
}
std::shared_ptr<TAudioProcessor> Audio(uint32_t h) {
    return LookupAs<TAudioProcessor>(h);
}
std::array<int32_t, 4> CropWords(const TCropRect* rect) {
    return rect ? std::array<int32_t, 4>{rect->Left, rect->Top, rect->Right, rect->Bottom}
                : std::array<int32_t, 4>{};
}
} // namespace

namespace media::dataprocess {
extern "C" {

// size: output width, height, interpolation, crop mode (null: as the source); frameRate of 0
// or below keeps the source's rate.
uint32_t PCCreateVideoProcessor(uint32_t source, const TVideoSizeRecord* size, double frameRate) {
    auto in = LookupAs<TVideoStage>(source);
    if (!in || in->CopyMode()) return 0;
    return RegisterHandle(std::make_shared<TVideoProcessor>(in, size, frameRate));
}

void PCDestroyVideoProcessor(uint32_t h) {
    if (Video(h)) ReleaseHandle(h);
}

uint32_t PCCreateAudioProcessor(uint32_t source, int32_t sampleRate, int32_t channels, int32_t bits,
                                int32_t keepSync) {
    auto in = LookupAs<TAudioStage>(source);
    if (!in || in->CopyMode()) return 0;
    return RegisterHandle(std::make_shared<TAudioProcessor>(in, sampleRate, channels, bits, keepSync != 0));
}

void PCDestroyAudioProcessor(uint32_t h) {
    if (Audio(h)) ReleaseHandle(h);
}

const uint32_t* PCGetVideoInfo(uint32_t h) {
    auto s = LookupAs<TVideoStage>(h);
    return s ? s->Info() : nullptr;
}

const uint32_t* PCGetAudioInfo(uint32_t h) {
    auto s = LookupAs<TAudioStage>(h);
    return s ? s->Info() : nullptr;
}

// rect: left, top, right, bottom in source pixels (all 0: no crop).
int32_t PCSetCropRect(uint32_t h, const TCropRect* rect) {
    auto p = Video(h);
    if (!p) return 0;
    p->SetCrop(CropWords(rect).data());
    return 1;
}

int32_t PCSetCropRectEx(uint32_t h, const TCropRect* rect, int32_t mode) {
    auto p = Video(h);
    if (!p) return 0;
    p->SetCrop(CropWords(rect).data(), mode);
    return 1;
}

#define VC_PC_SETTER(Entry, Method, Type)                                                                    \
    int32_t Entry(uint32_t h, Type v) {                                                                      \
        auto p = Video(h);                                                                                   \
        if (!p) return 0;                                                                                    \
        p->Method(v);                                                                                        \
        return 1;                                                                                            \
    }
VC_PC_SETTER(PCSetVideoBrightness, SetBrightness, int32_t)
VC_PC_SETTER(PCSetContrast, SetContrast, int32_t)
VC_PC_SETTER(PCSetVideoSaturation, SetSaturation, int32_t)
VC_PC_SETTER(PCSetExFilterFlag, SetExFilter, uint32_t)
VC_PC_SETTER(PCSetFlipFlag, SetFlip, uint32_t)
VC_PC_SETTER(PCSetVideoDeintelace, SetDeinterlace, int32_t)
#undef VC_PC_SETTER

int32_t PCSetRotation(uint32_t h, int32_t degrees, int32_t /*reserved*/) {
    auto p = Video(h);
    if (!p) return 0;
    p->SetRotation(degrees);
    return 1;
}

// A record without a size of its own keeps the source's size and shape: nothing to learn.
int32_t PCSetOutputAspectFromRecord(uint32_t h, const uint32_t* encodeRecord) {
    auto p = Video(h);
    if (!p || !encodeRecord) return 0;
    const TChainTarget t = ChainTargetOf(encodeRecord);
    if (t.Size.Width > 0 && t.Size.Height > 0) p->SetOutputAspect(t.PixelAspect);
    return 1;
}

// bitmapInfo: a 40-byte DIB header (24 or 32 bits); opacity 0..100; rect: four fractions of
// the output (left, top, right, bottom). A null picture removes the watermark.
int32_t PCSetUserWatermarkImage(uint32_t h, const void* bitmapInfo, const void* bits, int32_t opacity,
                                const float* rect) {
    auto p = Video(h);
    if (!p) return 0;
    p->SetWatermark(bitmapInfo, bits, opacity, rect);
    return 1;
}

// The 324-byte sub-picture record (null: none) with its opacity.
int32_t PCSetUserSubPicture(uint32_t h, const void* record, int32_t opacity) {
    auto p = Video(h);
    if (!p) return 0;
    p->SetTextLayer("", record, opacity); // the new layer replaces a subtitle file's
    return 1;
}

// The 320-byte subtitle-file record: its first word is the handle of a data block holding the
// terminated UTF-16 file name; the rest is the sub-picture record from byte 4.
int32_t PCSetSubPicEx(uint32_t h, const void* record, int32_t opacity) {
    auto p = Video(h);
    if (!p) return 0;
    std::string file;
    if (record) {
        uint32_t nameBlock;
        std::memcpy(&nameBlock, record, 4);
        size_t size = 0;
        if (void* data = BlockData(nameBlock, &size)) file = GetUtf16(data, size / 2);
        std::vector<uint8_t> sub(324, 0);
        std::memcpy(sub.data() + 4, static_cast<const uint8_t*>(record) + 4, 316);
        p->SetTextLayer(file, sub.data(), opacity);
    } else {
        p->SetTextLayer(file, nullptr, opacity);
    }
    return 1;
}

int32_t PCSetVolum(uint32_t h, int32_t volume) {
    auto p = Audio(h);
    if (!p) return 0;
    p->SetVolume(volume);
    return 1;
}

// The last picture the processor gave: format 1 JPEG, 0 BMP.
int32_t PCSaveSnapshot(uint32_t h, const char* fileName, int32_t format, int32_t /*flag*/) {
    auto p = Video(h);
    return p && fileName && p->SaveSnapshot(fileName, format) ? 1 : 0;
}

} // extern "C"
} // namespace media::dataprocess

VC_EXPORT_ORDINALS({1, "PCCreateVideoProcessor"}, {2, "PCDestroyVideoProcessor"},
                   {3, "PCCreateAudioProcessor"}, {4, "PCDestroyAudioProcessor"}, {5, "PCSetCropRect"},
                   {23, "PCSetCropRectEx"}, {12, "PCSaveSnapshot"});
