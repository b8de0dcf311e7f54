#pragma once
// The encoder of the encoder library over two decoder interfaces, and the steps of building a
// task's encoder chain (decoders -> processors -> encoder, or decoders -> encoder for copy).
#include "engine/MediaInterfaces.h"
#include "engine/MediaProcessors.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace engine {

using TEncodeRecord = std::array<uint32_t, 28>;

class TMediaEncoder {
public:
    // Either interface may be null (its handle is then 0).
    TMediaEncoder(IVideoDecoder* video, IAudioDecoder* audio);
    virtual ~TMediaEncoder();
    TMediaEncoder(const TMediaEncoder&) = delete;
    TMediaEncoder& operator=(const TMediaEncoder&) = delete;

    void SetOutputFile(const std::string& fileName);
    void SetEncodeParam(const uint32_t* record); // also kept in Record
    uint32_t Handle() const { return FHandle; }
    bool Created() const { return FCreated; }
    const TEncodeRecord& Record() const { return FRecord; }
    IVideoDecoder* Video() const { return FVideo.Get(); }
    IAudioDecoder* Audio() const { return FAudio.Get(); }

protected:
    TMediaEncoder() = default;
    void CreateHandle(IVideoDecoder* video, IAudioDecoder* audio);
    uint32_t FHandle = 0;
    TEncodeRecord FRecord{};
    TIntf<IVideoDecoder> FVideo;
    TIntf<IAudioDecoder> FAudio;
    bool FCreated = false;
};

class TMediaProcessEncoder : public TMediaEncoder {
public:
    TMediaProcessEncoder(TVideoMediaProcessor* video, TAudioMediaProcessor* audio);
    // Processors over the decoders (no size record, rate 0; sound as the source), then as above.
    static std::unique_ptr<TMediaProcessEncoder> CreateOver(IVideoDecoder* video, IAudioDecoder* audio);
    TVideoMediaProcessor* VideoProcessor() const { return FVideoProcessor.Get(); }
    TAudioMediaProcessor* AudioProcessor() const { return FAudioProcessor.Get(); }

private:
    TIntf<TVideoMediaProcessor> FVideoProcessor;
    TIntf<TAudioMediaProcessor> FAudioProcessor;
};

// ---- chain steps ------------------------------------------------------------------------------------

// Word 4 of a decoder parameter block: all bits set for stream copy, else 0.
void SetStreamCopyFlag(uint32_t* decoderParams9, bool copy);
bool IsStreamCopyRecord(const uint32_t* record);
// "flv " and "avm2" keep a frame rate of their own (and keep sound in step).
bool KeepsFrameRate(uint32_t formatFourCC);

struct TEncoderChainSource {
    IVideoDecoder* Video = nullptr; // opened by the source in the encoding mode
    IAudioDecoder* Audio = nullptr;
    double FrameRate = 0;          // the source's
    int32_t Width = 0, Height = 0; // the source's
};

// How the processors of a chain are shaped: to the record (size, rate and sound of the
// output), or as the source (a merge, whose segment decoders already deliver the output).
enum class TChainShape : uint8_t { ToRecord, AsSource };

struct TEncoderChainTarget {
    const uint32_t* Record = nullptr;          // the task's 28 words, codecs completed
    int32_t OutputWidth = 0, OutputHeight = 0; // GetOutputSize
    int32_t CropMode = 1;
    std::string OutputFileName;
    // Applies the edit parameters to the new processors (null: the task has none).
    std::function<void(TVideoMediaProcessor*, TAudioMediaProcessor*)> ApplyEdits;
    TChainShape Shape = TChainShape::ToRecord;
};

// Steps 4 to 8 of building a task's encoder: copy encoder or processors and encoder, the
// output file, and the record with the source's rate and size put in for zeros. Every task
// kind builds its chain here.
std::unique_ptr<TMediaEncoder> BuildEncoderChain(const TEncoderChainSource& source,
                                                 const TEncoderChainTarget& target);
// The record the encoder receives: a zero frame rate becomes the source's, a zero width or
// height makes both the source's.
TEncodeRecord FixUpEncodeRecord(const uint32_t* record, double sourceFrameRate, int32_t sourceWidth,
                                int32_t sourceHeight);

double GetRecordFrameRate(const uint32_t* record);
void SetRecordFrameRate(uint32_t* record, double fps);

} // namespace engine
