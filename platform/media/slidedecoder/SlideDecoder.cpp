// The segment library: several sources read one after another as one stream. Each segment's
// stage (usually a processor the task makes) is asked for through the callback when the
// segment is added and given back when the decoder is destroyed, so task code runs only on
// the thread that builds and frees the chain, never on an encoding thread.
#include "SlideDecoder.h"
#include "media/ffcommon/FileDecoder.h"
#include "media/ffcommon/Stages.h"
#include "rtl/Ordinals.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}
#include <cmath>
#include <cstring>
#include <vector>

using namespace media;
using namespace media::ff;

namespace {

using TRange = TSegmentRange;

template <typename TStage> struct TSegment {
    TRange Range;
    void* UserData;
    uint32_t Handle; // 0: nothing to read (black pictures or silence)
    std::shared_ptr<TStage> Stage;
    bool Made; // the callback was asked (and so must be told when it is given back)
};

template <typename TStage> class TJoinedBase : public TStage {
public:
    TJoinedBase(void* owner, TSegmentCallback cb) : FOwner(owner), FCallback(cb) {}

    bool Add(const TRange& range, void* userData) {
        if (!(range.OutputEnd >= range.OutputStart) || !std::isfinite(range.OutputStart)) return false;
        TSegment<TStage> s{range, userData, 0, nullptr, false};
        if (FCallback) {
            s.Handle = FCallback(FOwner, userData, 1);
            s.Made = true;
        }
        s.Stage = LookupAs<TStage>(s.Handle);
        FSegments.push_back(std::move(s));
        return true;
    }
    // Gives every segment's stage back through the callback.
    void ReleaseAll() {
        for (auto& s : FSegments) {
            s.Stage.reset();
            if (FCallback && s.Made) FCallback(FOwner, s.UserData, 0);
            s.Handle = 0;
            s.Made = false;
        }
        FSegments.clear();
    }
    double Duration() override { return FSegments.empty() ? 0 : FSegments.back().Range.OutputEnd; }
    bool Seek(double seconds) override {
        for (size_t i = 0; i < FSegments.size(); ++i) {
            const TRange& r = FSegments[i].Range;
            if (seconds < r.OutputEnd || i + 1 == FSegments.size()) {
                FIndex = i;
                FEntered = false;
                FSkipTo = std::max(0.0, seconds - r.OutputStart);
                return true;
            }
        }
        return false;
    }

protected:
    // Moves to the current segment's start when it is entered; false at the end of all.
    TSegment<TStage>* Current() {
        while (FIndex < FSegments.size()) {
            auto& s = FSegments[FIndex];
            if (!FEntered) {
                FEntered = true;
                FGenerated = FSkipTo;
                if (s.Stage) s.Stage->Seek(s.Range.SourceStart + FSkipTo);
                FSkipTo = 0;
            }
            return &s;
        }
        return nullptr;
    }
    void NextSegment() {
        ++FIndex;
        FEntered = false;
    }

    void* FOwner;
    TSegmentCallback FCallback;
    std::vector<TSegment<TStage>> FSegments;
    size_t FIndex = 0;
    bool FEntered = false;
    double FSkipTo = 0;
    double FGenerated = 0; // seconds made up for a segment without a stage
};

class TJoinedVideo : public TJoinedBase<TVideoStage> {
public:
    TJoinedVideo(const uint8_t* params, void* owner, TSegmentCallback cb) : TJoinedBase(owner, cb) {
        if (params) std::memcpy(FInfo.data(), params, 16);
        double fps = InfoFrameRate(FInfo);
        if (!(fps > 0 && fps < 1000)) SetInfoFrameRate(FInfo, 25.0);
        if (static_cast<int32_t>(FInfo[viWidth]) <= 0 || FInfo[viWidth] > MaxPictureEdge) FInfo[viWidth] = 0;
        if (static_cast<int32_t>(FInfo[viHeight]) <= 0 || FInfo[viHeight] > MaxPictureEdge)
            FInfo[viHeight] = 0;
        FInfo[viAspectNum] = FInfo[viAspectDen] = 1;
    }
    ~TJoinedVideo() override { sws_freeContext(FSws); }
    const uint32_t* Info() override {
        FInfo[viDurationMs] = static_cast<uint32_t>(Duration() * 1000);
        return FInfo.data();
    }

    bool NextFrame(TFramePtr& frame) override {
        if (!frame) frame = NewFrame();
        while (auto* s = Current()) {
            double length = s->Range.OutputEnd - s->Range.OutputStart;
            if (!s->Stage) { // no pictures: black ones at the output rate
                if (FGenerated >= length || !MakeBlack(frame)) {
                    NextSegment();
                    continue;
                }
                frame->pts = SecondsToUs(s->Range.OutputStart + FGenerated);
                FGenerated += 1.0 / InfoFrameRate(FInfo);
                return true;
            }
            av_frame_unref(frame.get());
            if (!s->Stage->NextFrame(frame)) {
                NextSegment();
                continue;
            }
            double t = UsToSeconds(frame->pts) - s->Range.SourceStart;
            if (t >= length) {
                NextSegment();
                continue;
            }
            if (t < -0.001) continue;
            if (!FitSize(frame)) return false;
            frame->pts = SecondsToUs(s->Range.OutputStart + std::max(0.0, t));
            return true;
        }
        return false;
    }

private:
    int Width() const { return static_cast<int>(FInfo[viWidth]); }
    int Height() const { return static_cast<int>(FInfo[viHeight]); }

    bool MakeBlack(TFramePtr& frame) {
        if (Width() <= 0 || Height() <= 0) return false;
        av_frame_unref(frame.get());
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = Width();
        frame->height = Height();
        if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
        for (int y = 0; y < Height(); ++y) {
            uint8_t* row = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
            for (int x = 0; x < Width(); ++x)
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0, row[4 * x + 3] = 255;
        }
        return true;
    }

    // Every picture leaves at the joined size (the first segment's when none was given).
    bool FitSize(TFramePtr& frame) {
        if (Width() <= 0 || Height() <= 0) {
            FInfo[viWidth] = static_cast<uint32_t>(frame->width);
            FInfo[viHeight] = static_cast<uint32_t>(frame->height);
        }
        if (frame->width == Width() && frame->height == Height()) return true;
        FSws =
            sws_getCachedContext(FSws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 Width(), Height(), AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!FSws) return false;
        TFramePtr out = NewFrame();
        out->format = AV_PIX_FMT_BGRA;
        out->width = Width();
        out->height = Height();
        if (av_frame_get_buffer(out.get(), 0) < 0) return false;
        sws_scale(FSws, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
        out->pts = frame->pts;
        frame = std::move(out);
        return true;
    }

    TVideoInfo FInfo{};
    SwsContext* FSws = nullptr;
};

class TJoinedAudio : public TJoinedBase<TAudioStage> {
public:
    TJoinedAudio(const uint32_t* params, void* owner, TSegmentCallback cb) : TJoinedBase(owner, cb) {
        if (params) {
            FInfo[aiSampleRate] = params[0];
            FInfo[aiChannels] = params[1];
            FInfo[aiBits] = params[2];
        }
        if (FInfo[aiSampleRate] == 0 || FInfo[aiSampleRate] > 384000) FInfo[aiSampleRate] = 44100;
        if (FInfo[aiChannels] == 0 || FInfo[aiChannels] > 8) FInfo[aiChannels] = 2;
        if (FInfo[aiBits] == 0) FInfo[aiBits] = 16;
    }
    const uint32_t* Info() override {
        FInfo[aiDurationMs] = static_cast<uint32_t>(Duration() * 1000);
        return FInfo.data();
    }

    bool NextFrame(TFramePtr& frame) override {
        if (!frame) frame = NewFrame();
        while (auto* s = Current()) {
            double length = s->Range.OutputEnd - s->Range.OutputStart;
            if (!s->Stage) { // no sound: silence
                if (FGenerated >= length || !MakeSilence(frame, length - FGenerated)) {
                    NextSegment();
                    continue;
                }
                frame->pts = SecondsToUs(s->Range.OutputStart + FGenerated);
                FGenerated += static_cast<double>(frame->nb_samples) / FInfo[aiSampleRate];
                return true;
            }
            av_frame_unref(frame.get());
            if (!s->Stage->NextFrame(frame)) {
                NextSegment();
                continue;
            }
            double t = UsToSeconds(frame->pts) - s->Range.SourceStart;
            if (t >= length) {
                NextSegment();
                continue;
            }
            if (t + static_cast<double>(frame->nb_samples) / std::max(1, frame->sample_rate) < 0) continue;
            frame->pts = SecondsToUs(s->Range.OutputStart + std::max(0.0, t));
            return true;
        }
        return false;
    }

private:
    bool MakeSilence(TFramePtr& frame, double left) {
        int rate = static_cast<int>(FInfo[aiSampleRate]);
        int n = static_cast<int>(std::min(1024.0, std::ceil(left * rate)));
        if (n <= 0) return false;
        av_frame_unref(frame.get());
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = rate;
        frame->nb_samples = n;
        av_channel_layout_default(&frame->ch_layout, static_cast<int>(FInfo[aiChannels]));
        if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
        av_samples_set_silence(frame->data, 0, n, frame->ch_layout.nb_channels, AV_SAMPLE_FMT_S16);
        return true;
    }

    TAudioInfo FInfo{};
};

template <typename T> void Destroy(uint32_t h) {
    if (auto j = LookupAs<T>(h)) {
        j->ReleaseAll();
        ReleaseHandle(h);
    }
}

} // namespace

namespace media::slidedecoder {
extern "C" {

// params: the 1088-byte block (width, height, frame rate double, picture FourCC, bits).
uint32_t SDCreateVideoDecoder(const uint8_t* params, void* owner, TSegmentCallback callback) {
    return RegisterHandle(std::make_shared<TJoinedVideo>(params, owner, callback));
}

uint32_t SDCreateVideoDecoderDefault() {
    return SDCreateVideoDecoder(nullptr, nullptr, nullptr);
}

void SDDestroyVideoDecoder(uint32_t h) {
    Destroy<TJoinedVideo>(h);
}

int32_t SDAddVideoSegment(uint32_t h, const uint32_t* /*videoInfo*/, const TRange* range, void* userData) {
    auto j = LookupAs<TJoinedVideo>(h);
    return j && range && j->Add(*range, userData) ? 1 : 0;
}

// params: sample rate, channels, bits per sample, 0.
uint32_t SDCreateAudioDecoder(const uint32_t* params, void* owner, TSegmentCallback callback) {
    return RegisterHandle(std::make_shared<TJoinedAudio>(params, owner, callback));
}

uint32_t SDCreateAudioDecoderDefault() {
    return SDCreateAudioDecoder(nullptr, nullptr, nullptr);
}

void SDDestroyAudioDecoder(uint32_t h) {
    Destroy<TJoinedAudio>(h);
}

int32_t SDAddAudioSegment(uint32_t h, const uint32_t* /*audioInfo*/, const TRange* range, void* userData) {
    auto j = LookupAs<TJoinedAudio>(h);
    return j && range && j->Add(*range, userData) ? 1 : 0;
}

} // extern "C"
} // namespace media::slidedecoder

VC_EXPORT_ORDINALS({1, "SDCreateVideoDecoderDefault"}, {3, "SDDestroyVideoDecoder"},
                   {4, "SDCreateAudioDecoderDefault"}, {6, "SDDestroyAudioDecoder"},
                   {7, "SDCreateVideoDecoder"}, {9, "SDCreateAudioDecoder"}, {8, "SDAddVideoSegment"},
                   {10, "SDAddAudioSegment"});
