#pragma once
// Stages that play parts of several stages one after another, as one stream: each part is a
// range of its stage, and its frames are shifted so the parts follow without a gap.
#include "media/ffcommon/Stages.h"

extern "C" {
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
        while (FIndex < FParts.size()) {
            TJoinedPart<TStage>& part = FParts[FIndex];
            if (!part.Stage) {
                ++FIndex;
                FPositioned = false;
                continue;
            }
            if (!FPositioned) {
                part.Stage->Seek(part.Start + FSkip);
                FSkip = 0;
                FPositioned = true;
            }
            if (!part.Stage->NextFrame(frame)) {
                NextPart();
                continue;
            }
            double t = ff::UsToSeconds(frame->pts) - part.Start;
            if (t >= part.Length) {
                NextPart();
                continue;
            }
            if constexpr (std::is_same_v<TStage, ff::TAudioStage>) {
                // Sound is cut to the sample so the joined length is the sum of the parts.
                if (!TrimSound(frame, t, part.Length)) continue;
                if (t < 0) t = 0;
            } else {
                if (t < -0.0005) continue; // before the range (seeks land on key frames)
            }
            frame->pts = ff::SecondsToUs(t + FOffsets[FIndex]);
            return true;
        }
        return false;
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
        return true;
    }
    double Duration() override { return FLength; }

private:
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
};

using TJoinedVideo = TJoinedStage<ff::TVideoStage>;
using TJoinedAudio = TJoinedStage<ff::TAudioStage>;

} // namespace media::batch
