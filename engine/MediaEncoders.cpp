#include "engine/MediaEncoders.h"

#include "engine/MediaTables.h"
#include "media/converter/Converter.h"
#include "media/decmgr/DecMgr.h"

#include <cstring>

namespace engine {

using enum media::TEncodeWord;

namespace {
template <typename Fn> Fn CE(TConverterEntry e) {
    return ConverterTable.Entry<Fn>(e);
}
} // namespace

TMediaEncoder::TMediaEncoder(IVideoDecoder* video, IAudioDecoder* audio) {
    CreateHandle(video, audio);
}

void TMediaEncoder::CreateHandle(IVideoDecoder* video, IAudioDecoder* audio) {
    FVideo = video;
    FAudio = audio;
    LoadConverter();
    if (auto create = CE<decltype(&media::converter::QECreate)>(ceCreate))
        FHandle = create(video ? video->GetHandle() : 0, audio ? audio->GetHandle() : 0);
    FCreated = FHandle != 0;
}

TMediaEncoder::~TMediaEncoder() {
    if (FHandle)
        if (auto destroy = CE<decltype(&media::converter::QEDestroy)>(ceDestroy)) destroy(FHandle);
    FVideo.Reset();
    FAudio.Reset();
}

void TMediaEncoder::SetOutputFile(const std::string& fileName) {
    if (auto f = CE<decltype(&media::converter::QESetOutputFile)>(ceSetOutputFile))
        f(FHandle, fileName.c_str());
}

void TMediaEncoder::SetEncodeParam(const uint32_t* record) {
    if (!record) return;
    std::memcpy(FRecord.data(), record, sizeof FRecord);
    if (auto f = CE<decltype(&media::converter::QESetEncodeParam)>(ceSetEncodeParam))
        f(FHandle, FRecord.data());
}

TMediaProcessEncoder::TMediaProcessEncoder(TVideoMediaProcessor* video, TAudioMediaProcessor* audio)
    : FVideoProcessor(video), FAudioProcessor(audio) {
    CreateHandle(video, audio);
}

std::unique_ptr<TMediaProcessEncoder> TMediaProcessEncoder::CreateOver(IVideoDecoder* video,
                                                                       IAudioDecoder* audio) {
    TIntf<TVideoMediaProcessor> vp(video ? new TVideoMediaProcessor(video, nullptr, 0.0) : nullptr);
    TIntf<TAudioMediaProcessor> ap(audio ? new TAudioMediaProcessor(audio, 0, 0, 0, TSoundSync::Free)
                                         : nullptr);
    return std::make_unique<TMediaProcessEncoder>(vp.Get(), ap.Get());
}

void SetStreamCopyFlag(uint32_t* params, bool copy) {
    if (params) params[media::dpwStreamCopy] = copy ? media::StreamCopyParam : 0;
}

bool IsStreamCopyRecord(const uint32_t* record) {
    return record && record[ewFormat] == StrToFourCC("COPY");
}

bool KeepsFrameRate(uint32_t format) {
    return format == StrToFourCC("flv ") || format == StrToFourCC("avm2");
}

double GetRecordFrameRate(const uint32_t* record) {
    double d;
    std::memcpy(&d, record + ewFrameRate, 8);
    return d;
}

void SetRecordFrameRate(uint32_t* record, double fps) {
    std::memcpy(record + ewFrameRate, &fps, 8);
}

TEncodeRecord FixUpEncodeRecord(const uint32_t* record, double sourceFrameRate, int32_t sourceWidth,
                                int32_t sourceHeight) {
    TEncodeRecord r{};
    std::memcpy(r.data(), record, sizeof r);
    if (GetRecordFrameRate(r.data()) == 0) SetRecordFrameRate(r.data(), sourceFrameRate);
    if (r[ewWidth] == 0 || r[ewHeight] == 0) {
        r[ewWidth] = static_cast<uint32_t>(sourceWidth);
        r[ewHeight] = static_cast<uint32_t>(sourceHeight);
    }
    return r;
}

std::unique_ptr<TMediaEncoder> BuildEncoderChain(const TEncoderChainSource& source,
                                                 const TEncoderChainTarget& target) {
    const uint32_t* rec = target.Record;
    std::unique_ptr<TMediaEncoder> encoder;
    if (target.Shape == TChainShape::AsSource) {
        encoder = TMediaProcessEncoder::CreateOver(source.Video, source.Audio);
    } else if (IsStreamCopyRecord(rec)) {
        encoder = std::make_unique<TMediaEncoder>(source.Video, source.Audio);
    } else {
        TVideoSizeRecord size{target.OutputWidth, target.OutputHeight,
                              static_cast<int32_t>(rec[ewInterpolation]), target.CropMode};
        bool keep = KeepsFrameRate(rec[ewFormat]);
        double rate = -1.0;
        if (keep) {
            rate = GetRecordFrameRate(rec);
            if (rate == 0) rate = source.FrameRate;
        }
        TIntf<TVideoMediaProcessor> vp(source.Video ? new TVideoMediaProcessor(source.Video, &size, rate)
                                                    : nullptr);
        TIntf<TAudioMediaProcessor> ap(
            source.Audio ? new TAudioMediaProcessor(source.Audio, static_cast<int32_t>(rec[ewSampleRate]),
                                                    static_cast<int32_t>(rec[ewChannels]),
                                                    static_cast<int32_t>(rec[ewBitsPerSample]),
                                                    keep ? TSoundSync::KeepSync : TSoundSync::Free)
                         : nullptr);
        if (target.ApplyEdits) target.ApplyEdits(vp.Get(), ap.Get());
        encoder = std::make_unique<TMediaProcessEncoder>(vp.Get(), ap.Get());
    }
    encoder->SetOutputFile(target.OutputFileName);
    if (encoder->Created()) {
        EnsureEncManager();
        TEncodeRecord fixed = FixUpEncodeRecord(rec, source.FrameRate, source.Width, source.Height);
        encoder->SetEncodeParam(fixed.data());
    }
    return encoder;
}

} // namespace engine
