// Encoder chains of tasks, and the per-task callbacks through which a merge's segment
// decoders ask the member tasks for their processors.
#include "engine/MediaTaskPro.h"

#include "engine/MediaTables.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// The tasks segment decoders may call back, by token. The lock is held across a callback,
// so a task is never freed in the middle of one (the segment library calls from its threads).
struct TSegmentTasks {
    std::recursive_mutex Lock;
    std::unordered_map<uintptr_t, TMediaBaseTask*> Tasks;
    uintptr_t LastToken = 0;
};

TSegmentTasks& SegmentTasks() {
    static TSegmentTasks tasks;
    return tasks;
}

template <typename TDecoder, typename TMake>
uint32_t CallSegmentTask(void* token, TDecoder* decoder, int32_t mode, TMake make) {
    TSegmentTasks& all = SegmentTasks();
    std::lock_guard<std::recursive_mutex> g(all.Lock);
    auto it = all.Tasks.find(reinterpret_cast<uintptr_t>(token));
    return it == all.Tasks.end() ? 0 : (it->second->*make)(decoder, mode);
}

uint32_t VideoSegmentCallback(void* token, TVideoSlideDecoderEx* decoder, int32_t mode) {
    return CallSegmentTask(token, decoder, mode, &TMediaBaseTask::CreateVideoProcessor);
}

uint32_t AudioSegmentCallback(void* token, TAudioSlideDecoderEx* decoder, int32_t mode) {
    return CallSegmentTask(token, decoder, mode, &TMediaBaseTask::CreateAudioProcessor);
}

// Drops the references segment decoders still hold on a processor; the library keeps the
// stages it reads from.
template <typename T> void ReleaseAll(T*& cached) {
    T* p = std::exchange(cached, nullptr);
    for (int32_t n = p ? p->RefCount() : 0; n > 0; --n)
        p->_Release();
}

// A segment decoder lets go of a member's processor: the last reference makes the task forget
// it and the DVD decoder it shared.
template <typename T> void ReleaseCached(T*& cached, TDVDDecoder*& dvd) {
    T* p = cached;
    if (!p) return;
    if (p->RefCount() == 1) {
        cached = nullptr;
        dvd = nullptr;
    }
    p->_Release();
}

} // namespace

std::unique_ptr<TMediaEncoder> TMediaTask::CreateEncoder() {
    TMediaTaskEncodeParams* params = GetEncodeParams();
    TMediaTaskMediaSource* source = GetSource();
    TMediaTaskEditParams* edit = GetEditParams();
    if (!source) return nullptr;
    bool copy = params->IsStreamCopy();
    SetStreamCopyFlag(source->VideoDecoderParams.data(), copy);
    SetStreamCopyFlag(source->AudioDecoderParams.data(), copy);
    TIntf<IAudioDecoder> audio;
    TIntf<IVideoDecoder> video;
    source->OpenDecoders(nullptr, dmEncode, audio, video);

    TEncoderChainSource from;
    from.Video = video.Get();
    from.Audio = audio.Get();
    from.FrameRate = source->VideoFrameRate();
    from.Width = source->VideoWidth();
    from.Height = source->VideoHeight();
    TEncoderChainTarget to;
    to.Record = params->GetParams();
    GetOutputSize(to.OutputWidth, to.OutputHeight);
    to.CropMode = edit ? edit->CropMode : 1;
    to.OutputFileName = GetOutputFileName();
    if (edit)
        to.ApplyEdits = [edit, w = from.Width, h = from.Height](TVideoMediaProcessor* v,
                                                                TAudioMediaProcessor* a) {
            edit->ApplyToConversion(v, w, h);
            edit->ApplyVolume(a);
        };
    return BuildEncoderChain(from, to);
}

std::unique_ptr<TMediaEncoder> TMediaMergeTask::CreateEncoder() {
    TMediaTaskMergeSource* source = MergeSource();
    source->Refresh(); // the fix-ups below read the members' current rate and size
    TIntf<IAudioDecoder> audio;
    TIntf<IVideoDecoder> video;
    source->OpenDecoders(nullptr, dmEncode, audio, video);
    TEncoderChainSource from{video.Get(), audio.Get(), source->VideoFrameRate(), source->VideoWidth(),
                             source->VideoHeight()};
    TEncoderChainTarget to;
    to.Record = GetEncodeParams()->GetParams();
    to.Shape = TChainShape::AsSource;
    to.OutputFileName = GetOutputFileName();
    return BuildEncoderChain(from, to);
}

bool TMediaTaskMergeSource::OpenDecoders(TDVDDecoder**, int32_t mode, TIntf<IAudioDecoder>& audio,
                                         TIntf<IVideoDecoder>& video, TDecoderStreams streams) {
    audio.Reset();
    video.Reset();
    if (!FMergeTask) return false;
    Owner = FMergeTask;
    const uint32_t* rec = FMergeTask->GetEncodeParams()->GetParams();
    if (streams != dsVideo && rec[ewNoAudio] == 0 && (rec[ewAudioCodec] != 0 || mode != dmEncode)) {
        uint32_t params[media::SegmentAudioParamWords] = {};
        params[media::sapSampleRate] = rec[ewSampleRate];
        params[media::sapChannels] = rec[ewChannels];
        params[media::sapBits] = rec[ewBitsPerSample];
        auto* decoder = new TAudioSlideDecoderEx(params, &AudioSegmentCallback);
        audio = decoder;
        decoder->Mode = mode;
        double offset = 0;
        for (TMediaTask* member : *FMembers) {
            if (auto* base = dynamic_cast<TMediaBaseTask*>(member)) base->AddAudioSegment(decoder, offset);
            offset += member->GetDuration();
        }
    }
    if (streams != dsAudio && rec[ewNoVideo] == 0 && !(rec[ewVideoCodec] == 0 && mode == dmEncode)) {
        uint8_t params[media::SegmentVideoParamBytes] = {};
        uint32_t size[2] = {rec[ewWidth], rec[ewHeight]};
        if (size[0] == 0 && size[1] == 0) {
            size[0] = VideoProps[media::viWidth];
            size[1] = VideoProps[media::viHeight];
        }
        double rate;
        std::memcpy(&rate, rec + ewFrameRate, 8);
        if (rate == 0) rate = VideoFrameRate();
        std::memcpy(params + media::svpWidth, &size[0], 4);
        std::memcpy(params + media::svpHeight, &size[1], 4);
        std::memcpy(params + media::svpFrameRate, &rate, 8);
        std::memcpy(params + media::svpPictureFormat, rec + ewPictureFormat, 8); // FourCC, bits per pixel
        auto* decoder = new TVideoSlideDecoderEx(params, &VideoSegmentCallback);
        video = decoder;
        decoder->Mode = mode;
        double offset = 0;
        for (TMediaTask* member : *FMembers) {
            if (auto* base = dynamic_cast<TMediaBaseTask*>(member)) base->AddVideoSegment(decoder, offset);
            offset += member->GetDuration();
        }
    }
    return video || audio;
}

void* TMediaBaseTask::SegmentToken() {
    TSegmentTasks& all = SegmentTasks();
    std::lock_guard<std::recursive_mutex> g(all.Lock);
    if (!FSegmentToken) {
        FSegmentToken = ++all.LastToken;
        all.Tasks[FSegmentToken] = this;
    }
    return reinterpret_cast<void*>(FSegmentToken);
}

void TMediaBaseTask::ForgetSegments() {
    TSegmentTasks& all = SegmentTasks();
    std::lock_guard<std::recursive_mutex> g(all.Lock);
    if (FSegmentToken) all.Tasks.erase(FSegmentToken);
    FSegmentToken = 0;
    ReleaseAll(FVideoProcessor);
    ReleaseAll(FAudioProcessor);
}

bool TMediaBaseTask::AddVideoSegment(TVideoSlideDecoderEx* decoder, double offset) {
    TMediaTaskMediaSource* source = GetSource();
    if (!decoder || !source) return false;
    double d = GetDuration();
    TSegmentRange range{offset, offset + d, source->StartTime, source->StartTime + d};
    return decoder->AddVideoSegment(source->VideoProps.data(), range, SegmentToken());
}

bool TMediaBaseTask::AddAudioSegment(TAudioSlideDecoderEx* decoder, double offset) {
    TMediaTaskMediaSource* source = GetSource();
    if (!decoder || !source) return false;
    double d = GetDuration();
    TSegmentRange range{offset, offset + d, source->StartTime, source->StartTime + d};
    return decoder->AddAudioSegment(source->AudioProps.data(), range, SegmentToken());
}

uint32_t TMediaBaseTask::CreateVideoProcessor(TVideoSlideDecoderEx* decoder, int32_t mode) {
    if (mode == 0) {
        ReleaseCached(FVideoProcessor, FDVDDecoder);
        return 0;
    }
    if (!FVideoProcessor) {
        TMediaTaskMediaSource* source = GetSource();
        if (!source || !decoder) return 0;
        TIntf<IAudioDecoder> audio;
        TIntf<IVideoDecoder> video;
        source->OpenDecoders(&FDVDDecoder, decoder->Mode, audio, video, dsVideo);
        if (!video) return 0;
        TMediaTaskEditParams* edit = GetEditParams();
        TVideoSizeRecord size{decoder->OutputWidth(), decoder->OutputHeight(),
                              static_cast<int32_t>(FEncodeParams->GetParams()[ewInterpolation]),
                              edit ? edit->CropMode : 1};
        FVideoProcessor = new TVideoMediaProcessor(video.Get(), &size, 0.0);
        if ((decoder->Mode == 1 || decoder->Mode == 2) && edit) edit->ApplyToVideoProcessor(FVideoProcessor);
    }
    FVideoProcessor->_AddRef();
    return FVideoProcessor->GetHandle();
}

uint32_t TMediaBaseTask::CreateAudioProcessor(TAudioSlideDecoderEx* decoder, int32_t mode) {
    if (mode == 0) {
        ReleaseCached(FAudioProcessor, FDVDDecoder);
        return 0;
    }
    if (!FAudioProcessor) {
        TMediaTaskMediaSource* source = GetSource();
        if (!source || !decoder) return 0;
        TIntf<IAudioDecoder> audio;
        TIntf<IVideoDecoder> video;
        source->OpenDecoders(&FDVDDecoder, decoder->Mode, audio, video, dsAudio);
        if (!audio) return 0;
        const uint32_t* p = decoder->Params();
        FAudioProcessor =
            new TAudioMediaProcessor(audio.Get(), static_cast<int32_t>(p[media::sapSampleRate]),
                                     static_cast<int32_t>(p[media::sapChannels]),
                                     static_cast<int32_t>(p[media::sapBits]), TSoundSync::KeepSync);
        if (TMediaTaskEditParams* edit = GetEditParams()) edit->ApplyVolume(FAudioProcessor);
    }
    FAudioProcessor->_AddRef();
    return FAudioProcessor->GetHandle();
}

} // namespace engine
