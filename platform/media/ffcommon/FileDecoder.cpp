#include "FileDecoder.h"
#include "ThreadBudget.h"

extern "C" {
#include <libavutil/display.h>
}
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace media::ff {

namespace {
// Effort bounds: a file that keeps failing ends its stream instead of looping.
constexpr int MaxReadFailures = 32;
constexpr int MaxPacketsWithoutFrame = 3000;
} // namespace

double InfoFrameRate(const TVideoInfo& info) {
    double d;
    uint32_t w[2] = {info[viFrameRateLo], info[viFrameRateHi]};
    std::memcpy(&d, w, 8);
    return d;
}

void SetInfoFrameRate(TVideoInfo& info, double fps) {
    uint32_t w[2];
    std::memcpy(w, &fps, 8);
    info[viFrameRateLo] = w[0];
    info[viFrameRateHi] = w[1];
}

bool StreamUsable(const AVStream* st) {
    const AVCodecParameters* p = st->codecpar;
    if (!avcodec_find_decoder(p->codec_id)) return false;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
        if (p->width <= 0 || p->height <= 0 || p->width > MaxPictureEdge || p->height > MaxPictureEdge)
            return false;
        return StreamFrameRate(st) > 0;
    }
    if (p->codec_type == AVMEDIA_TYPE_AUDIO)
        return p->sample_rate > 0 && p->sample_rate <= 768000 && p->ch_layout.nb_channels > 0 &&
               p->ch_layout.nb_channels <= 64;
    return p->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

int ChooseStream(const AVFormatContext* ctx, AVMediaType type, uint32_t programID, uint32_t trackID) {
    if (trackID > 0 && trackID <= ctx->nb_streams) {
        const AVStream* st = ctx->streams[trackID - 1];
        if (st->codecpar->codec_type == type && StreamUsable(st)) return static_cast<int>(trackID - 1);
    }
    const AVProgram* prog = nullptr;
    for (unsigned i = 0; i < ctx->nb_programs; ++i)
        if (static_cast<uint32_t>(ctx->programs[i]->id) == programID) prog = ctx->programs[i];
    auto accept = [&](unsigned idx) {
        const AVStream* st = ctx->streams[idx];
        return st->codecpar->codec_type == type && StreamUsable(st);
    };
    if (prog) {
        for (unsigned i = 0; i < prog->nb_stream_indexes; ++i)
            if (prog->stream_index[i] < ctx->nb_streams && accept(prog->stream_index[i]))
                return static_cast<int>(prog->stream_index[i]);
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (accept(i)) return static_cast<int>(i);
    return -1;
}

int UprightTurns(const AVStream* st) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    int32_t m[9];
    std::memcpy(m, matrix, sizeof m);
    // The matrix turns counter-clockwise; showing the picture takes the opposite turn.
    double clockwise = -av_display_rotation_get(m);
    if (!std::isfinite(clockwise)) return 0;
    clockwise -= 360.0 * std::floor(clockwise / 360.0);
    long turns = std::lround(clockwise / 90.0);
    if (std::fabs(clockwise - turns * 90.0) > 1.0) return 0;
    return static_cast<int>(turns % 4);
}

static uint32_t CodecCode(const AVCodecParameters* p) {
    if (p->codec_tag) return p->codec_tag;
    const char* name = avcodec_get_name(p->codec_id);
    return MakeFourCC(name);
}

static uint32_t DurationMs(const AVFormatContext* ctx, const AVStream* st) {
    double s = 0;
    if (ctx->duration > 0)
        s = UsToSeconds(ctx->duration);
    else if (st->duration > 0)
        s = st->duration * av_q2d(st->time_base);
    return static_cast<uint32_t>(s * 1000.0);
}

static uint32_t InfoFlags(const AVFormatContext* ctx, const AVStream* st) {
    uint32_t flags = 0;
    if (!ctx->pb || !(ctx->pb->seekable & AVIO_SEEKABLE_NORMAL)) flags |= InfoFlagNoSeek;
    if (DurationMs(ctx, st) == 0) flags |= InfoFlagUnknownLength;
    return flags;
}

// The rate a stream states itself: its header's, else the statistics tag muxers write into
// Matroska files ("BPS"); 0 when neither is there.
static int64_t OwnBitRate(const AVStream* st) {
    if (st->codecpar->bit_rate > 0) return st->codecpar->bit_rate;
    const AVDictionaryEntry* tag = av_dict_get(st->metadata, "BPS", nullptr, 0);
    if (!tag) tag = av_dict_get(st->metadata, "BPS-eng", nullptr, 0);
    if (!tag) return 0;
    char* end = nullptr;
    long long bps = std::strtoll(tag->value, &end, 10);
    return end != tag->value && *end == 0 && bps > 0 ? bps : 0;
}

// A stream's bit rate; a stream that states none gets what the container's rate leaves after
// the others' when it is the only one without, or the picture stream (it takes nearly all of
// it). 0 when unknown.
static uint32_t StreamBitRate(const AVFormatContext* ctx, const AVStream* st) {
    int64_t rate = OwnBitRate(st);
    if (rate <= 0 && ctx->bit_rate > 0) {
        int64_t rest = ctx->bit_rate;
        int unknown = 0;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* other = ctx->streams[i];
            AVMediaType type = other->codecpar->codec_type;
            if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
            if (other->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
            int64_t own = OwnBitRate(other);
            rest -= own;
            unknown += own <= 0 ? 1 : 0;
        }
        if (unknown == 1 || st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) rate = rest;
    }
    return static_cast<uint32_t>(rate > 0 && rate < INT32_MAX ? rate : 0);
}

void FillVideoInfo(const AVFormatContext* ctx, const AVStream* st, TVideoInfo& info) {
    info.fill(0);
    const AVCodecParameters* p = st->codecpar;
    info[viWidth] = static_cast<uint32_t>(p->width);
    info[viHeight] = static_cast<uint32_t>(p->height);
    SetInfoFrameRate(info, StreamFrameRate(st));
    info[viBitRate] = StreamBitRate(ctx, st);
    info[viDurationMs] = DurationMs(ctx, st);
    info[viCodec] = CodecCode(p);
    AVRational sar = p->sample_aspect_ratio.num > 0 ? p->sample_aspect_ratio : AVRational{1, 1};
    info[viAspectNum] = static_cast<uint32_t>(sar.num);
    info[viAspectDen] = static_cast<uint32_t>(sar.den);
    info[viFlags] = InfoFlags(ctx, st);
    if (UprightTurns(st) % 2) { // shown turned a quarter: the upright size and pixel shape
        std::swap(info[viWidth], info[viHeight]);
        std::swap(info[viAspectNum], info[viAspectDen]);
    }
}

void FillAudioInfo(const AVFormatContext* ctx, const AVStream* st, TAudioInfo& info) {
    info.fill(0);
    const AVCodecParameters* p = st->codecpar;
    info[aiSampleRate] = static_cast<uint32_t>(p->sample_rate);
    info[aiChannels] = static_cast<uint32_t>(p->ch_layout.nb_channels);
    int bits = p->bits_per_raw_sample;
    if (bits <= 0) bits = av_get_bytes_per_sample(static_cast<AVSampleFormat>(p->format)) * 8;
    if (bits <= 0 || bits > 32) bits = 16;
    info[aiBits] = static_cast<uint32_t>(bits);
    info[aiBitRate] = StreamBitRate(ctx, st);
    info[aiCodec] = CodecCode(p);
    info[aiDurationMs] = DurationMs(ctx, st);
    info[aiFlags] = InfoFlags(ctx, st);
}

// ---- shared file reading ---------------------------------------------------------------------

TFileDecoder::~TFileDecoder() {
    if (FShare) FShare->Leave(FSlot);
}

bool TFileDecoder::OpenFile(const std::string& fileName, AVMediaType type, const uint32_t* params) {
    uint32_t program = params ? params[dpwProgramID] : 0;
    uint32_t track = params && type == AVMEDIA_TYPE_AUDIO ? params[dpwAudioTrack] : 0;
    FCopy = params && params[dpwStreamCopy] == StreamCopyParam;
    FType = type;
    FFileName = fileName;
    if (type == AVMEDIA_TYPE_AUDIO && !FCopy) {
        if (std::shared_ptr<TPacketShare> share = TakeOffer(fileName)) {
            const int si = ChooseStream(share->Input().get(), type, program, track);
            if (si >= 0 && share->Join(si)) {
                FShare = std::move(share);
                FSlot = TPacketShare::Guest;
                FInput = FShare->Input();
            }
        }
    }
    if (!FInput) {
        FInput = OpenInput(fileName, &FDeadline,
                           type == AVMEDIA_TYPE_AUDIO ? TProbeStreams::SoundOnly : TProbeStreams::All);
        if (!FInput) return false;
    }
    int si = ChooseStream(FInput.get(), type, program, track);
    if (si < 0) return false;
    FStream = FInput->streams[si];
    FStreamIndex = si;
    if (!FShare) {
        for (unsigned i = 0; i < FInput->nb_streams; ++i)
            if (static_cast<int>(i) != si) FInput->streams[i]->discard = AVDISCARD_ALL;
        if (type == AVMEDIA_TYPE_VIDEO && !FCopy) {
            FShare = std::make_shared<TPacketShare>(FInput, si);
            FSlot = TPacketShare::Host;
            OfferInput(fileName, FShare);
        }
    }
    FPacket = NewPacket();
    if (FCopy) {
        FCopyInfo.Params = FStream->codecpar;
        FCopyInfo.TimeBase = FStream->time_base;
        FCopyInfo.StartPts = FInput->start_time != AV_NOPTS_VALUE
                                 ? av_rescale_q(FInput->start_time, AV_TIME_BASE_Q, FStream->time_base)
                                 : 0;
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(FStream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        FCopyInfo.DisplayMatrix = matrix && size >= 9 * sizeof(int32_t) ? matrix : nullptr;
        return true;
    }
    return OpenCodec(type);
}

bool TFileDecoder::OpenCodec(AVMediaType type) {
    const AVCodec* dec = avcodec_find_decoder(FStream->codecpar->codec_id);
    FCodec.reset(avcodec_alloc_context3(dec));
    if (!FCodec || avcodec_parameters_to_context(FCodec.get(), FStream->codecpar) < 0) return false;
    FCodec->thread_count = FrameDecoderThreads();
    if (type == AVMEDIA_TYPE_VIDEO && FEncodedPixels >= 0)
        FCodec->thread_count = FeedingDecoderThreads(FCodec->thread_count,
                                                     int64_t{FCodec->width} * FCodec->height, FEncodedPixels);
    FCodec->pkt_timebase = FStream->time_base;
    if (avcodec_open2(FCodec.get(), dec, nullptr) < 0) return false;
    if (type == AVMEDIA_TYPE_VIDEO) {
        double fps = StreamFrameRate(FStream);
        FFrameStepUs = fps > 0 ? static_cast<int64_t>(1e6 / fps) : 40000;
    }
    return true;
}

int64_t TFileDecoder::StartTimeUs() const {
    return FStartKept ? FStartUs : FInput->start_time;
}

int TFileDecoder::ReadPacket(AVPacket* out) {
    for (;;) {
        if (FInputLost) return AVERROR(EIO);
        if (FShare) {
            const int r = FShare->Read(FSlot, out, &FDeadline);
            if (r != TPacketShare::SentAway) return r;
            // Sent away by a reader far ahead: on from the next packet, on an input of its own.
            const int64_t taken = FShare->Delivered(FSlot);
            if (!OwnInput()) return AVERROR(EIO);
            FSkipPackets = taken;
            continue;
        }
        FDeadline.Touch();
        const int r = av_read_frame(FInput.get(), out);
        if (r < 0) return r;
        if (FSkipPackets > 0 && out->stream_index == FStream->index) {
            --FSkipPackets;
            av_packet_unref(out);
            continue;
        }
        return r;
    }
}

bool TFileDecoder::OwnInput() {
    if (FShare) {
        FShare->Leave(FSlot);
        FShare.reset();
    }
    if (!FStartKept) {
        FStartUs = FInput->start_time;
        FStartKept = true;
    }
    FSkipPackets = 0;
    TFormatInput in = OpenInput(FFileName, &FDeadline,
                                FType == AVMEDIA_TYPE_AUDIO ? TProbeStreams::SoundOnly : TProbeStreams::All);
    if (!in || FStreamIndex < 0 || FStreamIndex >= static_cast<int>(in->nb_streams) ||
        in->streams[FStreamIndex]->codecpar->codec_type != FType) {
        FInputLost = true;
        return false;
    }
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (static_cast<int>(i) != FStreamIndex) in->streams[i]->discard = AVDISCARD_ALL;
    FInput = std::move(in);
    FStream = FInput->streams[FStreamIndex];
    return true;
}

double TFileDecoder::FileDuration() const {
    if (!FInput) return 0;
    if (FInput->duration > 0) return UsToSeconds(FInput->duration);
    if (FStream && FStream->duration > 0) return FStream->duration * av_q2d(FStream->time_base);
    return 0;
}

double TFileDecoder::StreamEnd() const {
    const double file = FileDuration();
    if (!FInput || !FStream || FStream->duration <= 0 || FStream->duration == AV_NOPTS_VALUE) return file;
    double end = FStream->duration * av_q2d(FStream->time_base);
    if (FStream->start_time != AV_NOPTS_VALUE && StartTimeUs() != AV_NOPTS_VALUE)
        end += FStream->start_time * av_q2d(FStream->time_base) - UsToSeconds(StartTimeUs());
    return end > 0 && (file <= 0 || end <= file + 0.5) ? end : file;
}

double TFileDecoder::StatedDuration() const {
    // Lengths guessed from a bit rate, or read off the last timestamps (which a cut file moves
    // with it and a timestamp jump can throw off), state nothing.
    if (!FInput || FInput->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) return 0;
    return FileDuration();
}

void TFileDecoder::ReadFailed(int err) {
    if (err == AVERROR_EOF || !FFault.empty()) return;
    FFault = err == AVERROR_EXIT ? "reading the source took too long"
                                 : "reading the source failed: " + ErrorText(err);
}

int64_t TFileDecoder::FrameTimeUs(const AVFrame* f) {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = f->pts;
    int64_t us;
    if (pts == AV_NOPTS_VALUE) {
        us = FLastUs < 0 ? 0 : FLastUs + FFrameStepUs;
    } else {
        us = av_rescale_q(pts, FStream->time_base, AV_TIME_BASE_Q);
        if (StartTimeUs() != AV_NOPTS_VALUE) us -= StartTimeUs();
    }
    FLastUs = us;
    return us;
}

bool TFileDecoder::ReadDecoded(TFramePtr& frame) {
    if (!FCodec || FEnded) return false;
    if (!frame) frame = NewFrame();
    int failures = 0, withoutFrame = 0;
    for (;;) {
        int r = avcodec_receive_frame(FCodec.get(), frame.get());
        if (r == 0) {
            int64_t us = FrameTimeUs(frame.get());
            const int64_t half = FCodec->codec_type == AVMEDIA_TYPE_VIDEO ? FFrameStepUs / 2 : 0;
            if (FSeekTargetUs >= 0) {
                // A file without an index (a transport stream) may put the first picture it can
                // decode past the time asked for: the next key frame, seconds on. Then it is
                // sought again from further back, until the time is reached or the start.
                if (us - half > FSeekTargetUs && SeekBack()) {
                    av_frame_unref(frame.get());
                    withoutFrame = 0;
                    continue;
                }
                FSeekTargetUs = -1;
            }
            if (us + half < FSkipUntilUs) {
                av_frame_unref(frame.get());
                continue;
            }
            frame->pts = us;
            frame->time_base = AV_TIME_BASE_Q;
            return true;
        }
        if (r == AVERROR_EOF || FInputEnded) {
            FEnded = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            // A decoder error: keep feeding, but not forever.
            if (++failures > MaxReadFailures) {
                FEnded = true;
                return false;
            }
        }
        int rr = ReadPacket(FPacket.get());
        if (rr < 0) {
            if (rr != AVERROR_EOF && ++failures <= MaxReadFailures && rr != AVERROR_EXIT) continue;
            // Put past the last key frame, nothing could be decoded before the end.
            if (rr == AVERROR_EOF && FSeekTargetUs >= 0 && SeekBack()) {
                withoutFrame = 0;
                continue;
            }
            ReadFailed(rr);
            avcodec_send_packet(FCodec.get(), nullptr); // drain what is left
            FInputEnded = true;
            FSeekTargetUs = -1;
            // receive the drained frames before ending
            for (;;) {
                int dr = avcodec_receive_frame(FCodec.get(), frame.get());
                if (dr != 0) {
                    FEnded = true;
                    return false;
                }
                int64_t us = FrameTimeUs(frame.get());
                if (us < FSkipUntilUs) {
                    av_frame_unref(frame.get());
                    continue;
                }
                frame->pts = us;
                frame->time_base = AV_TIME_BASE_Q;
                return true;
            }
        }
        if (FPacket->stream_index == FStream->index) {
            FollowTimes(FPacket.get());
            if (avcodec_send_packet(FCodec.get(), FPacket.get()) < 0) ++failures;
            if (++withoutFrame > MaxPacketsWithoutFrame) {
                av_packet_unref(FPacket.get());
                FEnded = true;
                return false;
            }
        }
        av_packet_unref(FPacket.get());
        if (failures > MaxReadFailures) {
            FEnded = true;
            return false;
        }
    }
}

bool TFileDecoder::SeekInput(int64_t us) {
    if (FShare) {
        // The picture decoder keeps the input and seeks it; the sound decoder seeks one of its
        // own, unless it is the only reader left.
        if (FSlot == TPacketShare::Host || !FShare->Holds(TPacketShare::Host)) {
            if (!FShare->KeepAlone(FSlot) && !OwnInput()) return false;
            FShare.reset();
        } else if (!OwnInput()) {
            return false;
        }
    }
    if (FInputLost) return false;
    FSkipPackets = 0;
    const int64_t ts = us + (StartTimeUs() != AV_NOPTS_VALUE ? StartTimeUs() : 0);
    FDeadline.Touch();
    int r = av_seek_frame(FInput.get(), -1, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0 && us > 0) return false;
    if (r < 0) avformat_seek_file(FInput.get(), -1, INT64_MIN, ts, ts, 0);
    if (FCodec) avcodec_flush_buffers(FCodec.get());
    FInputEnded = FEnded = false;
    FLastUs = -1;
    FSeekFromUs = us;
    FJoin.Reset();
    return true;
}

void TFileDecoder::FollowTimes(AVPacket* p) {
    // Formats whose times may jump (joined recordings) are followed as the FFmpeg tools do.
    if (FInput->iformat->flags & AVFMT_TS_DISCONT) FJoin.Follow(p, FStream->time_base);
}

bool TFileDecoder::SeekTo(double seconds) {
    if (!FInput || !FStream) return false;
    if (seconds < 0) seconds = 0;
    int64_t target = SecondsToUs(seconds);
    if (!SeekInput(target)) return false;
    FFault.clear();
    FSkipUntilUs = FCopy ? 0 : target;
    FSeekTargetUs = FCopy ? -1 : target;
    FSeekBackUs = 0;
    return true;
}

bool TFileDecoder::SeekBack() {
    // Put before the file's start already, there is nothing further back.
    if (FSeekFromUs < 0) return false;
    // A second back first, then twice as far each time.
    FSeekBackUs = FSeekBackUs > 0 ? FSeekBackUs * 2 : AV_TIME_BASE;
    const int64_t us = FSeekTargetUs - FSeekBackUs;
    // With B-frames the first key frame is decoded before the file's start time (which is its
    // picture's, or the sound's), so a seek to the start puts the input past it: a time a second
    // before the start puts it on the first packet.
    return SeekInput(us > 0 ? us : -AV_TIME_BASE);
}

bool TFileDecoder::ReadCopyPacket(AVPacket* out) {
    if (!FCopy || !FInput || FEnded) return false;
    int failures = 0;
    for (;;) {
        int r = ReadPacket(out);
        if (r < 0) {
            if (r != AVERROR_EOF && r != AVERROR_EXIT && ++failures <= MaxReadFailures) continue;
            ReadFailed(r);
            FEnded = true;
            return false;
        }
        if (out->stream_index == FStream->index) {
            FollowTimes(out);
            out->time_base = FStream->time_base;
            return true;
        }
        av_packet_unref(out);
    }
}

// ---- video and audio ----------------------------------------------------------------------------

bool TFileVideoDecoder::Open(const std::string& fileName, const uint32_t* params) {
    if (!OpenFile(fileName, AVMEDIA_TYPE_VIDEO, params)) return false;
    FillVideoInfo(FInput.get(), FStream, FInfo);
    FTurns = FCopy ? 0 : UprightTurns(FStream);
    if (params && SubtitleOrdinal(params[dpwSubtitle]) >= 0) FSubtitleID = params[dpwSubtitle];
    return true;
}

int TFileVideoDecoder::SubtitleOrdinal(uint32_t streamID) {
    if (!FInput || streamID == 0 || streamID > FInput->nb_streams) return -1;
    int ordinal = 0;
    for (unsigned i = 0; i < FInput->nb_streams; ++i) {
        if (FInput->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
        if (StreamIndexToID(static_cast<int>(i)) == streamID) return ordinal;
        ++ordinal;
    }
    return -1;
}

bool TFileVideoDecoder::DecodePicture(TFramePtr& frame) {
    if (!ReadDecoded(frame)) return false;
    // A picture whose size differs from the stream's (a corrupt or changing stream) is still
    // passed on; the next stages scale what they get. Absurd sizes end the stream.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > MaxPictureEdge ||
        frame->height > MaxPictureEdge) {
        FEnded = true;
        return false;
    }
    return true;
}

bool TFileVideoDecoder::BuildTurn(const AVFrame* like) {
    auto chain = std::make_unique<TFilterChain>();
    if (!chain->BeginVideo(like)) return false;
    bool ok = FTurns == 2 ? chain->Add("hflip", {}) && chain->Add("vflip", {})
                          : chain->Add("transpose", {{"dir", FTurns == 1 ? "clock" : "cclock"}});
    if (!ok || !chain->Finish(true)) return false;
    FTurn = std::move(chain);
    FTurnW = like->width;
    FTurnH = like->height;
    FTurnFormat = like->format;
    return true;
}

bool TFileVideoDecoder::NextFrame(TFramePtr& frame) {
    if (FTurns == 0) return DecodePicture(frame);
    if (!frame) frame = NewFrame();
    return PullThroughChain(
        FTurn, FTurnInputDone, frame.get(), [&](TFramePtr& in) { return DecodePicture(in); },
        [&](const AVFrame* in) {
            if (FTurn && FTurnW == in->width && FTurnH == in->height && FTurnFormat == in->format)
                return true;
            FTurn.reset();
            return BuildTurn(in);
        });
}

bool TFileVideoDecoder::Seek(double seconds) {
    FTurn.reset();
    FTurnInputDone = false;
    return SeekTo(seconds);
}

bool TFileAudioDecoder::Open(const std::string& fileName, const uint32_t* params) {
    if (!OpenFile(fileName, AVMEDIA_TYPE_AUDIO, params)) return false;
    FillAudioInfo(FInput.get(), FStream, FInfo);
    return true;
}

} // namespace media::ff
