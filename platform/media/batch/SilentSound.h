#pragma once
// Silence of a given length as an audio stage: the sound of a joined member that has none, so
// the joined file keeps its sound from start to end.
#include "media/ffcommon/Stages.h"

namespace media::batch {

class TSilentSound : public ff::TAudioStage {
public:
    // 0 or an unusable rate or channel count takes 44.1 kHz stereo.
    TSilentSound(int32_t sampleRate, int32_t channels, double seconds);
    bool NextFrame(ff::TFramePtr& frame) override;
    const uint32_t* Info() override { return FInfo.data(); }
    bool Seek(double seconds) override;
    double Duration() override { return FSeconds; }

private:
    int32_t FRate, FChannels;
    double FSeconds;
    int64_t FTotal, FDone = 0; // samples
    ff::TAudioInfo FInfo{};
};

} // namespace media::batch
