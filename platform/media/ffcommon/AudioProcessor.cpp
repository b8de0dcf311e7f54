#include "AudioProcessor.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}
#include <cstring>

namespace media::ff {

TAudioProcessor::TAudioProcessor(std::shared_ptr<TAudioStage> input, int32_t sampleRate, int32_t channels,
                                 int32_t bits, bool keepSync)
    : FInput(std::move(input)), FRate(sampleRate > 0 && sampleRate <= 384000 ? sampleRate : 0),
      FChannels(channels > 0 && channels <= 8 ? channels : 0), FBits(bits), FKeepSync(keepSync) {}

static const char* SampleFormatFor(int bits) {
    switch (bits) {
    case 8:
        return "u8";
    case 16:
        return "s16";
    case 24:
    case 32:
        return "s32";
    default:
        return nullptr;
    }
}

const uint32_t* TAudioProcessor::Info() {
    std::lock_guard<std::mutex> g(FLock);
    TAudioInfo info{};
    if (FInput) std::memcpy(info.data(), FInput->Info(), sizeof info);
    if (FRate) info[aiSampleRate] = static_cast<uint32_t>(FRate);
    if (FChannels) info[aiChannels] = static_cast<uint32_t>(FChannels);
    if (SampleFormatFor(FBits)) info[aiBits] = FBits == 24 ? 32 : static_cast<uint32_t>(FBits);
    FInfo = info;
    return FInfo.data();
}

void TAudioProcessor::SetVolume(int32_t percent) {
    std::lock_guard<std::mutex> g(FLock);
    if (percent < 0) percent = 0;
    if (percent != FVolume) {
        FVolume = percent;
        ++FGeneration;
    }
}

bool TAudioProcessor::Rebuild(const AVFrame* like) {
    auto chain = std::make_unique<TFilterChain>();
    if (!chain->BeginAudio(like)) return false;
    if (FRate || FKeepSync) {
        if (!chain->Add("aresample", {{"out_sample_rate", std::to_string(FRate ? FRate : like->sample_rate)},
                                      {"async", FKeepSync ? "1000" : "0"}}))
            return false;
    }
    std::string layout;
    if (FChannels) {
        AVChannelLayout ch{}; // the default leaves the mask unset for unusual channel counts
        av_channel_layout_default(&ch, FChannels);
        char buf[64] = {};
        av_channel_layout_describe(&ch, buf, sizeof buf);
        av_channel_layout_uninit(&ch);
        layout = buf;
    }
    // Volume first: the volume filter works in floats, so the format is pinned after it.
    if (FVolume != 100) chain->Add("volume", {{"volume", std::to_string(FVolume / 100.0)}});
    const char* fmt = SampleFormatFor(FBits);
    if (!fmt && FVolume != 100) fmt = av_get_sample_fmt_name(static_cast<AVSampleFormat>(like->format));
    if (fmt || !layout.empty()) {
        if (fmt && !layout.empty())
            chain->Add("aformat", {{"sample_fmts", fmt}, {"channel_layouts", layout}});
        else if (fmt)
            chain->Add("aformat", {{"sample_fmts", fmt}});
        else
            chain->Add("aformat", {{"channel_layouts", layout}});
    }
    if (!chain->Finish(false)) return false;
    FChain = std::move(chain);
    FChainGeneration = FGeneration;
    FChainRate = like->sample_rate;
    FChainFormat = like->format;
    FChainChannels = like->ch_layout.nb_channels;
    return true;
}

bool TAudioProcessor::NextFrame(TFramePtr& frame) {
    if (!FInput) return false;
    if (!frame) frame = NewFrame();
    return PullThroughChain(
        FChain, FInputDone, frame.get(), [&](TFramePtr& in) { return FInput->NextFrame(in); },
        [&](const AVFrame* in) {
            std::lock_guard<std::mutex> g(FLock);
            if (FChain && FChainGeneration == FGeneration && FChainRate == in->sample_rate &&
                FChainFormat == in->format && FChainChannels == in->ch_layout.nb_channels)
                return true;
            FChain.reset();
            return Rebuild(in);
        });
}

bool TAudioProcessor::Seek(double seconds) {
    if (!FInput || !FInput->Seek(seconds)) return false;
    FChain.reset();
    FInputDone = false;
    return true;
}

} // namespace media::ff
