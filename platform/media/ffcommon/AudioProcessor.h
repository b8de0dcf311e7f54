#pragma once
// Sound processing between an audio stage and its consumer: sample rate, channels, sample
// size and volume on libavfilter.
#include "FilterGraph.h"
#include "Stages.h"

#include <memory>
#include <mutex>

namespace media::ff {

class TAudioProcessor : public TAudioStage {
public:
    // 0 for rate, channels or bits keeps the source's; keepSync stretches sound to its timestamps.
    TAudioProcessor(std::shared_ptr<TAudioStage> input, int32_t sampleRate, int32_t channels, int32_t bits,
                    bool keepSync);
    bool NextFrame(TFramePtr& frame) override;
    const uint32_t* Info() override;
    bool Seek(double seconds) override;
    double Duration() override { return FInput ? FInput->Duration() : 0; }
    double DeclaredLength() override { return FInput ? FInput->DeclaredLength() : 0; }
    std::string EndFault() override { return FInput ? FInput->EndFault() : std::string(); }
    void SetVolume(int32_t percent);

private:
    bool Rebuild(const AVFrame* like);

    std::shared_ptr<TAudioStage> FInput;
    std::mutex FLock;
    int32_t FRate, FChannels, FBits;
    bool FKeepSync;
    int32_t FVolume = 100;
    uint64_t FGeneration = 1, FChainGeneration = 0;
    std::unique_ptr<TFilterChain> FChain;
    int FChainRate = 0, FChainFormat = -1, FChainChannels = 0;
    bool FInputDone = false;
    TAudioInfo FInfo{};
};

} // namespace media::ff
