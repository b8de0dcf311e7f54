#pragma once
// Stages that play parts of several stages one after another, as one stream: each part is a
// range of its stage, and its frames are shifted so the parts follow without a gap.
#include "media/ffcommon/Stages.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace media::batch {

template <typename TStage> struct TJoinedPart {
    std::shared_ptr<TStage> Stage; // null: the part has no such stream (its time stays empty)
    double Start = 0;              // seconds in the part's source
    double Length = 0;             // seconds taken from there
};

template <typename TStage> class TJoinedStage : public TStage {
public:
    ~TJoinedStage() override { av_channel_layout_uninit(&FShape.Layout); }
    TJoinedStage(const TJoinedStage&) = delete;
    TJoinedStage& operator=(const TJoinedStage&) = delete;
    explicit TJoinedStage(std::vector<TJoinedPart<TStage>> parts) : FParts(std::move(parts)) {
        double at = 0;
        for (const auto& p : FParts) {
            FOffsets.push_back(at);
            at += p.Length;
        }
        FLength = at;
        FCopy = !FParts.empty();
        for (const auto& p : FParts)
            FCopy =
                FCopy && p.Stage && p.Stage->CopyMode() && p.Stage->CopyInfo() && p.Stage->CopyInfo()->Params;
        if (FCopy)
            FCopyInfo = {FParts[0].Stage->CopyInfo()->Params, FParts[0].Stage->CopyInfo()->TimeBase, 0};
    }

    // Stream copy: packets of every part on one time line (in the first part's time base).
    bool CopyMode() override { return FCopy; }
    const ff::TCopySource* CopyInfo() override { return FCopy ? &FCopyInfo : nullptr; }
    // Whether every part is coded alike, so their packets can follow each other in one stream.
    bool SameCoding() const {
        if (!FCopy) return false;
        const AVCodecParameters* a = FCopyInfo.Params;
        for (const auto& part : FParts) {
            const AVCodecParameters* b = part.Stage->CopyInfo()->Params;
            if (a->codec_id != b->codec_id || a->width != b->width || a->height != b->height ||
                a->sample_rate != b->sample_rate || a->ch_layout.nb_channels != b->ch_layout.nb_channels ||
                a->extradata_size != b->extradata_size ||
                (a->extradata_size > 0 && std::memcmp(a->extradata, b->extradata, a->extradata_size) != 0))
                return false;
        }
        return true;
    }
    bool NextPacket(AVPacket* p) override {
        while (FCopy && FIndex < FParts.size()) {
            TJoinedPart<TStage>& part = FParts[FIndex];
            if (!FPositioned) {
                part.Stage->Seek(part.Start + FSkip);
                FSkip = 0;
                FPositioned = true;
            }
            av_packet_unref(p);
            if (!part.Stage->NextPacket(p)) {
                NextPart();
                continue;
            }
            const ff::TCopySource* src = part.Stage->CopyInfo();
            int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            if (ts != AV_NOPTS_VALUE &&
                (ts - src->StartPts) * av_q2d(src->TimeBase) - part.Start >= part.Length) {
                av_packet_unref(p);
                NextPart();
                continue;
            }
            int64_t shift = av_rescale_q(ff::SecondsToUs(FOffsets[FIndex] - part.Start), AV_TIME_BASE_Q,
                                         FCopyInfo.TimeBase);
            for (int64_t* v : {&p->pts, &p->dts})
                if (*v != AV_NOPTS_VALUE)
                    *v = av_rescale_q(*v - src->StartPts, src->TimeBase, FCopyInfo.TimeBase) + shift;
            p->duration = av_rescale_q(p->duration, src->TimeBase, FCopyInfo.TimeBase);
            // Where parts meet, decoding times must still rise.
            if (p->dts != AV_NOPTS_VALUE) {
                if (FLastDts != AV_NOPTS_VALUE && p->dts <= FLastDts) p->dts = FLastDts + 1;
                if (p->pts != AV_NOPTS_VALUE && p->pts < p->dts) p->pts = p->dts;
                FLastDts = p->dts;
            }
            return true;
        }
        return false;
    }

    bool NextFrame(ff::TFramePtr& frame) override {
        if constexpr (std::is_same_v<TStage, ff::TAudioStage>)
            return NextSound(frame);
        else
            return NextPicture(frame);
    }
    const uint32_t* Info() override {
        for (auto& p : FParts)
            if (p.Stage) return p.Stage->Info();
        return FEmpty;
    }
    bool Seek(double seconds) override {
        FIndex = 0;
        FLastDts = AV_NOPTS_VALUE;
        while (FIndex + 1 < FParts.size() && seconds >= FOffsets[FIndex] + FParts[FIndex].Length)
            ++FIndex;
        FSkip = FParts.empty() ? 0 : std::max(0.0, seconds - FOffsets[FIndex]);
        FPositioned = false;
        FPartEnded = false;
        FPartDone = 0;
        FHeld.reset();
        return true;
    }
    double Duration() override { return FLength; }

private:
    bool NextPicture(ff::TFramePtr& frame) {
        while (FIndex < FParts.size()) {
            TJoinedPart<TStage>& part = FParts[FIndex];
            if (!part.Stage) {
                NextPart();
                continue;
            }
            Position(part);
            if (!part.Stage->NextFrame(frame)) {
                NextPart();
                continue;
            }
            double t = ff::UsToSeconds(frame->pts) - part.Start;
            if (t >= part.Length) {
                NextPart();
                continue;
            }
            if (t < -0.0005) continue; // before the range (seeks land on key frames)
            frame->pts = ff::SecondsToUs(t + FOffsets[FIndex]);
            return true;
        }
        return false;
    }

    // Each part gives sound for exactly its length: what its stage has, cut to the sample at
    // its end, with silence where the stage's sound is missing (late, gapped, short or
    // absent), so every part begins where the parts before it end.
    bool NextSound(ff::TFramePtr& frame) {
        while (FIndex < FParts.size()) {
            TJoinedPart<TStage>& part = FParts[FIndex];
            if (part.Stage) Position(part);
            if (!FHeld && part.Stage && !FPartEnded) {
                if (!part.Stage->NextFrame(frame)) {
                    FPartEnded = true;
                    continue;
                }
                double t = ff::UsToSeconds(frame->pts) - part.Start;
                if (t >= part.Length) {
                    FPartEnded = true;
                } else if (TrimSound(frame, t, part.Length)) {
                    FHeld = std::move(frame);
                    FHeldAt = std::max(t, 0.0);
                    KeepShape(FHeld.get());
                }
                continue;
            }
            const double until = FHeld ? FHeldAt : part.Length;
            if (until - FPartDone > (FHeld ? GapSeconds : 0.5 / std::max(FShape.Rate, 1))) {
                if (MakeSilence(frame, until)) return true;
                FPartDone = until; // no shape known to make silence in
                continue;
            }
            if (FHeld) {
                frame = std::move(FHeld);
                frame->pts = ff::SecondsToUs(FHeldAt + FOffsets[FIndex]);
                FPartDone = FHeldAt + static_cast<double>(frame->nb_samples) / frame->sample_rate;
                return true;
            }
            NextPart();
        }
        return false;
    }

    // Seeks the part's stage to where the joined stream stands in it, once per part.
    void Position(TJoinedPart<TStage>& part) {
        if (FPositioned) return;
        part.Stage->Seek(part.Start + FSkip);
        FPartDone = FSkip;
        FSkip = 0;
        FPositioned = true;
    }

    // The sound's sample layout, for silence in the same shape.
    struct TSoundShape {
        int Format = AV_SAMPLE_FMT_S16, Rate = 0;
        AVChannelLayout Layout{};
    };
    void KeepShape(const AVFrame* f) {
        if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0) return;
        FShape.Format = f->format;
        FShape.Rate = f->sample_rate;
        av_channel_layout_uninit(&FShape.Layout);
        if (av_channel_layout_copy(&FShape.Layout, &f->ch_layout) < 0) FShape.Rate = 0;
    }
    // Silence from where the part stands up to until (seconds in the part), a frame at a time;
    // false when no shape is known (no part gave sound or stated its format).
    bool MakeSilence(ff::TFramePtr& frame, double until) {
        if (FShape.Rate <= 0)
            for (auto& p : FParts)
                if (p.Stage) {
                    const uint32_t* info = p.Stage->Info();
                    if (info[aiSampleRate] > 0 && info[aiSampleRate] <= 384000 && info[aiChannels] > 0 &&
                        info[aiChannels] <= 8) {
                        FShape.Rate = static_cast<int>(info[aiSampleRate]);
                        av_channel_layout_uninit(&FShape.Layout);
                        av_channel_layout_default(&FShape.Layout, static_cast<int>(info[aiChannels]));
                        break;
                    }
                }
        if (FShape.Rate <= 0) return false;
        constexpr int64_t SilenceFrame = 1024;
        const int64_t n = std::min<int64_t>(SilenceFrame, std::llround((until - FPartDone) * FShape.Rate));
        if (n <= 0) return false;
        ff::TFramePtr f = ff::NewFrame();
        f->format = FShape.Format;
        f->sample_rate = FShape.Rate;
        f->nb_samples = static_cast<int>(n);
        if (av_channel_layout_copy(&f->ch_layout, &FShape.Layout) < 0 || av_frame_get_buffer(f.get(), 0) < 0)
            return false;
        av_samples_set_silence(f->extended_data, 0, f->nb_samples, f->ch_layout.nb_channels,
                               static_cast<AVSampleFormat>(f->format));
        f->pts = ff::SecondsToUs(FPartDone + FOffsets[FIndex]);
        FPartDone += static_cast<double>(n) / FShape.Rate;
        frame = std::move(f);
        return true;
    }

    // Keeps the samples of a sound frame at t (seconds from the part's start) that fall in
    // [0, length); false when none do.
    static bool TrimSound(ff::TFramePtr& frame, double t, double length) {
        int rate = frame->sample_rate;
        if (rate <= 0 || frame->nb_samples <= 0) return t >= 0;
        int64_t skip = t < 0 ? static_cast<int64_t>(std::llround(-t * rate)) : 0;
        int64_t keep = static_cast<int64_t>(std::llround((length - std::max(t, 0.0)) * rate));
        keep = std::min<int64_t>(keep, frame->nb_samples - skip);
        if (keep <= 0) return false;
        if (skip == 0 && keep == frame->nb_samples) return true;
        ff::TFramePtr cut = ff::NewFrame();
        cut->format = frame->format;
        cut->sample_rate = rate;
        cut->nb_samples = static_cast<int>(keep);
        if (av_channel_layout_copy(&cut->ch_layout, &frame->ch_layout) < 0 ||
            av_frame_get_buffer(cut.get(), 0) < 0)
            return false;
        av_samples_copy(cut->extended_data, frame->extended_data, 0, static_cast<int>(skip),
                        static_cast<int>(keep), frame->ch_layout.nb_channels,
                        static_cast<AVSampleFormat>(frame->format));
        cut->pts = frame->pts;
        frame = std::move(cut);
        return true;
    }

    void NextPart() {
        ++FIndex;
        FPositioned = false;
        FSkip = 0;
        FPartEnded = false;
        FPartDone = 0;
        FHeld.reset();
    }

    std::vector<TJoinedPart<TStage>> FParts;
    std::vector<double> FOffsets;
    double FLength = 0;
    size_t FIndex = 0;
    bool FPositioned = false;
    double FSkip = 0;
    uint32_t FEmpty[10] = {};
    bool FCopy = false;
    ff::TCopySource FCopyInfo;
    int64_t FLastDts = AV_NOPTS_VALUE;
    // Sound: how far the current part has been given, a frame read ahead of a gap, whether the
    // part's stage has ended, and the shape silence is made in.
    static constexpr double GapSeconds = 0.002; // time stamps of the sound's own frames jitter
    double FPartDone = 0;
    ff::TFramePtr FHeld;
    double FHeldAt = 0;
    bool FPartEnded = false;
    TSoundShape FShape;
};

using TJoinedVideo = TJoinedStage<ff::TVideoStage>;
using TJoinedAudio = TJoinedStage<ff::TAudioStage>;

} // namespace media::batch
