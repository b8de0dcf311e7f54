#include "TimeJumps.h"

#include <algorithm>
#include <vector>

namespace media::ff {

namespace {

constexpr int64_t JumpForwardUs = 10 * AV_TIME_BASE; // as the FFmpeg tools take it
constexpr int64_t JumpBackUs = AV_TIME_BASE / 10;
constexpr int Samples = 32;            // points spread over the file
constexpr int64_t TailBytes = 4 << 20; // read to the end for the last time
constexpr int PacketsPerSample = 4000;

struct TSample {
    int64_t Pos;
    double Seconds;
};

// The first decode time of the stream at or after a byte position; false when none is found.
bool TimeAt(AVFormatContext* ctx, int stream, int64_t pos, AVPacket* p, TSample& out) {
    if (av_seek_frame(ctx, -1, pos, AVSEEK_FLAG_BYTE) < 0) return false;
    for (int i = 0; i < PacketsPerSample; ++i) {
        if (av_read_frame(ctx, p) < 0) return false;
        const bool found = p->stream_index == stream && p->dts != AV_NOPTS_VALUE && p->pos >= 0;
        if (found) out = {p->pos, p->dts * av_q2d(ctx->streams[stream]->time_base)};
        av_packet_unref(p);
        if (found) return true;
    }
    return false;
}

// The end time of the stream's last packet, read from near the file's end.
bool LastTime(AVFormatContext* ctx, int stream, int64_t size, AVPacket* p, TSample& out) {
    if (av_seek_frame(ctx, -1, std::max<int64_t>(0, size - TailBytes), AVSEEK_FLAG_BYTE) < 0) return false;
    bool any = false;
    while (av_read_frame(ctx, p) >= 0) {
        if (p->stream_index == stream && p->dts != AV_NOPTS_VALUE && p->pos >= 0) {
            out = {p->pos,
                   (p->dts + std::max<int64_t>(0, p->duration)) * av_q2d(ctx->streams[stream]->time_base)};
            any = true;
        }
        av_packet_unref(p);
    }
    return any;
}

} // namespace

void MeasureJumpedLength(AVFormatContext* ctx) {
    if (!ctx->iformat || !(ctx->iformat->flags & AVFMT_TS_DISCONT)) return;
    if (ctx->duration_estimation_method != AVFMT_DURATION_FROM_PTS) return;
    if (!ctx->pb || !(ctx->pb->seekable & AVIO_SEEKABLE_NORMAL)) return;
    const int64_t size = avio_size(ctx->pb);
    int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) stream = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (size <= 0 || stream < 0) return;
    std::vector<AVDiscard> kept;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        kept.push_back(ctx->streams[i]->discard);
        ctx->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    TPacketPtr packet = NewPacket();
    std::vector<TSample> samples;
    for (int k = 0; k < Samples; ++k) {
        TSample s{};
        if (TimeAt(ctx, stream, size * k / Samples, packet.get(), s) &&
            (samples.empty() || s.Pos > samples.back().Pos))
            samples.push_back(s);
    }
    TSample last{};
    if (LastTime(ctx, stream, size, packet.get(), last) &&
        (samples.empty() || last.Pos >= samples.back().Pos))
        samples.push_back(last);
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        ctx->streams[i]->discard = kept[i];
    av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BYTE);
    if (samples.size() < 2) return;

    // Bytes a second where the times run on: the middle of the spans' rates.
    std::vector<double> rates;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double dt = samples[i].Seconds - samples[i - 1].Seconds;
        if (dt > 0) rates.push_back((samples[i].Pos - samples[i - 1].Pos) / dt);
    }
    if (rates.empty()) return;
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    const double rate = rates[rates.size() / 2];
    if (rate <= 0) return;
    // A span whose times jump lasts what its bytes take at that rate.
    double seconds = 0;
    bool jumped = false;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double dt = samples[i].Seconds - samples[i - 1].Seconds;
        const double byBytes = (samples[i].Pos - samples[i - 1].Pos) / rate;
        if (dt < -UsToSeconds(JumpBackUs) || dt > 3 * byBytes + UsToSeconds(JumpForwardUs)) {
            jumped = true;
            seconds += byBytes;
        } else {
            seconds += std::max(0.0, dt);
        }
    }
    if (!jumped) return;
    seconds += samples.front().Pos / rate; // before the first time found
    ctx->duration = static_cast<int64_t>(seconds * AV_TIME_BASE);
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        ctx->streams[i]->duration = AV_NOPTS_VALUE;
}

void TTimeJoin::Follow(AVPacket* p, AVRational timeBase) {
    if (p->dts == AV_NOPTS_VALUE) {
        if (p->pts != AV_NOPTS_VALUE) p->pts += FOffset;
        return;
    }
    int64_t dts = p->dts + FOffset;
    // A packet without its own presentation time has a decode time the reader guessed, which
    // after a seek may lie a few pictures back: it shows no jump.
    if (FNextDts != AV_NOPTS_VALUE && p->pts != AV_NOPTS_VALUE) {
        const int64_t delta = dts - FNextDts;
        if (delta > av_rescale_q(JumpForwardUs, AV_TIME_BASE_Q, timeBase) ||
            delta < -av_rescale_q(JumpBackUs, AV_TIME_BASE_Q, timeBase)) {
            FOffset -= delta;
            dts -= delta;
        }
    }
    p->dts = dts;
    if (p->pts != AV_NOPTS_VALUE) p->pts += FOffset;
    FNextDts = dts + std::max<int64_t>(0, p->duration);
}

} // namespace media::ff
