#include "ChainBuilder.h"

#include "EncodeJob.h"
#include "PictureShape.h"

#include <algorithm>

namespace media::ff {

namespace {

bool HasLayer(const TChainEdits& e) {
    return !e.MarkBits.empty() || e.TextLayer;
}

// Whether the pictures need the processor: edits, a crop, a layer, or an output of another
// shape (the crop mode then decides). Plain size and rate changes are the encoder's.
bool NeedsPictureWork(const TChainEdits& e, const TChainTarget& t, TVideoStage& decoder) {
    bool deinterlace = e.Deinterlace != 0 && !decoder.MarkedProgressive();
    if (e.Brightness || e.Contrast || e.Saturation || e.Filter || e.Flip || deinterlace || e.Rotation)
        return true;
    if (e.Crop[0] || e.Crop[1] || e.Crop[2] || e.Crop[3] || HasLayer(e)) return true;
    if (decoder.SelectedSubtitleID() != 0) return true;
    // A plain resize keeps the shape as shown: the encoder's. Another shape needs the crop mode.
    const uint32_t* info = decoder.Info();
    int64_t w = t.Size.Width, h = t.Size.Height;
    int64_t sw = info[viWidth], sh = info[viHeight];
    if (w <= 0 || h <= 0) return false;
    if (sw <= 0 || sh <= 0) return true;
    AVRational sar = SaneAspect({static_cast<int>(info[viAspectNum]), static_cast<int>(info[viAspectDen])});
    AVRational out = SaneAspect(t.PixelAspect);
    return sw * sar.num * h * out.den != w * out.num * sh * sar.den;
}

void ApplyLayers(TVideoProcessor& p, const TChainEdits& e) {
    // As the editor's preview sets it: a file keeps the record's style and place.
    if (e.TextLayer) p.SetTextLayer(e.SubtitleFile, e.SubPicture.data(), e.TextOpacity);
    if (!e.MarkBits.empty()) p.SetWatermark(&e.MarkHeader, e.MarkBits.data(), e.MarkOpacity, e.MarkRect);
}

} // namespace

TChainTarget ChainTargetOf(const uint32_t* enc) {
    TChainTarget t;
    t.Size = {static_cast<int32_t>(enc[ewWidth]), static_cast<int32_t>(enc[ewHeight]),
              static_cast<int32_t>(enc[ewInterpolation]), static_cast<int32_t>(enc[ewCropMode])};
    t.PixelAspect = OutputPixelAspect(enc, t.Size.Width, t.Size.Height);
    t.FrameRate = RecordFrameRate(enc);
    t.SampleRate = IsDvdBound(enc) ? 48000 : static_cast<int32_t>(enc[ewSampleRate]);
    t.Channels = static_cast<int32_t>(enc[ewChannels]);
    return t;
}

std::shared_ptr<TVideoStage> BuildVideoChain(std::shared_ptr<TVideoStage> decoder, const TChainTarget& target,
                                             const TChainEdits& edits) {
    if (!decoder || decoder->CopyMode() || !NeedsPictureWork(edits, target, *decoder)) return decoder;
    auto p = std::make_shared<TVideoProcessor>(decoder, &target.Size, target.FrameRate);
    p->SetOutputAspect(target.PixelAspect);
    p->SetCrop(edits.Crop, target.Size.CropMode);
    p->SetBrightness(edits.Brightness);
    p->SetContrast(edits.Contrast);
    p->SetSaturation(edits.Saturation);
    p->SetExFilter(edits.Filter);
    p->SetFlip(edits.Flip);
    p->SetDeinterlace(edits.Deinterlace);
    p->SetRotation(edits.Rotation);
    ApplyLayers(*p, edits);
    return p;
}

std::shared_ptr<TAudioStage> BuildAudioChain(std::shared_ptr<TAudioStage> decoder, const TChainTarget& target,
                                             const TChainEdits& edits) {
    if (!decoder || decoder->CopyMode()) return decoder;
    // The sound keeps the decoder's precision: the encoder converts it to the samples it writes
    // in one step, where narrowing it here first (to 16 bits) only adds noise a lossy encoder
    // then spends its time on.
    auto p = std::make_shared<TAudioProcessor>(decoder, target.SampleRate, target.Channels, 0,
                                               target.SoundSync == TChainTarget::TSoundSync::KeepSync);
    p->SetVolume(std::max(edits.Volume, 0));
    return p;
}

} // namespace media::ff
