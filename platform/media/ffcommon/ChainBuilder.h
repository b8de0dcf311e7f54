#pragma once
// The one way a conversion chain is put together over decoder stages: a video processor with
// the edits when the pictures need work, an audio processor with the volume when the sound is
// re-encoded. Decoders in stream copy pass through unchanged.
#include "AudioProcessor.h"
#include "Dib.h"
#include "VideoProcessor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace media::ff {

// What a conversion does to the pictures and the sound of one source.
struct TChainEdits {
    int32_t Brightness = 0, Contrast = 0, Saturation = 0;
    uint32_t Filter = 0, Flip = 0;
    int32_t Deinterlace = 0; // the source's marks can still refuse it (whole frames)
    int32_t Crop[4] = {0, 0, 0, 0};
    int32_t Rotation = 0;
    int32_t Volume = 100; // percent; 0 mutes
    // A picture layer: the header and bits of an uncompressed bitmap, its place as fractions
    // of the output (left, top, right, bottom) and its opacity.
    TBitmapInfoHeader MarkHeader{};
    std::vector<uint8_t> MarkBits;
    float MarkRect[4] = {0, 0, 0, 0};
    int32_t MarkOpacity = 100;
    // A text layer: a subtitle file, or the 324-byte sub-picture record naming a subtitle
    // stream of the source and its style.
    bool TextLayer = false;
    std::string SubtitleFile;
    std::array<uint8_t, 324> SubPicture{};
    int32_t TextOpacity = 100;
};

// What the chain must deliver to the encoder.
struct TChainTarget {
    TVideoSizeRecord Size{0, 0, 0, cmLetterbox}; // 0 x 0 keeps the source's size
    AVRational PixelAspect{1, 1};                // of the output pictures when Size gives their size
    double FrameRate = -1.0;                     // 0 or below keeps the source's
    int32_t SampleRate = 0, Channels = 0;
    enum class TSoundSync { Free, KeepSync } SoundSync = TSoundSync::Free;
};

// What the encoder of a 28-word encode record is to receive from the chain.
TChainTarget ChainTargetOf(const uint32_t* record);

// The stage the encoder reads pictures from: the decoder itself when nothing is to be done to
// them, else a processor with the edits.
std::shared_ptr<TVideoStage> BuildVideoChain(std::shared_ptr<TVideoStage> decoder, const TChainTarget& target,
                                             const TChainEdits& edits);
std::shared_ptr<TAudioStage> BuildAudioChain(std::shared_ptr<TAudioStage> decoder, const TChainTarget& target,
                                             const TChainEdits& edits);

} // namespace media::ff
