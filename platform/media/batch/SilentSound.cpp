#include "SilentSound.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}
#include <algorithm>
#include <cmath>

namespace media::batch {

namespace {
constexpr int SamplesPerFrame = 1024;
}

TSilentSound::TSilentSound(int32_t sampleRate, int32_t channels, double seconds)
    : FRate(sampleRate > 0 && sampleRate <= 384000 ? sampleRate : 44100),
      FChannels(channels > 0 && channels <= 8 ? channels : 2),
      FSeconds(std::isfinite(seconds) && seconds > 0 ? seconds : 0),
      FTotal(static_cast<int64_t>(std::llround(FSeconds * FRate))) {
    FInfo[aiSampleRate] = static_cast<uint32_t>(FRate);
    FInfo[aiChannels] = static_cast<uint32_t>(FChannels);
    FInfo[aiBits] = 16;
    FInfo[aiDurationMs] = static_cast<uint32_t>(std::llround(FSeconds * 1000));
}

bool TSilentSound::NextFrame(ff::TFramePtr& frame) {
    int n = static_cast<int>(std::min<int64_t>(SamplesPerFrame, FTotal - FDone));
    if (n <= 0) return false;
    ff::TFramePtr f = ff::NewFrame();
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = FRate;
    f->nb_samples = n;
    av_channel_layout_default(&f->ch_layout, FChannels);
    if (av_frame_get_buffer(f.get(), 0) < 0) return false;
    av_samples_set_silence(f->extended_data, 0, n, FChannels, AV_SAMPLE_FMT_S16);
    f->pts = av_rescale(FDone, 1000000, FRate);
    FDone += n;
    frame = std::move(f);
    return true;
}

bool TSilentSound::Seek(double seconds) {
    double at = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, FSeconds);
    FDone = static_cast<int64_t>(std::llround(at * FRate));
    return true;
}

} // namespace media::batch
