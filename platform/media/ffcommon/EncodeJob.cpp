#include "EncodeJob.h"

#include "FourCCTable.h"
#include "FramePrefetch.h"
#include "PictureShape.h"
#include "ThreadBudget.h"
#include "VideoProcessor.h"
#include "rtl/OutputFiles.h"
#include "rtl/OwnTempFile.h"
#include "rtl/TestPause.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace media::ff {

double RecordFrameRate(const uint32_t* record) {
    double d;
    std::memcpy(&d, record + ewFrameRate, 8);
    return std::isfinite(d) && d > 0 && d < 1000 ? d : 0;
}

TEncodeJob::TEncodeJob(std::shared_ptr<TVideoStage> video, std::shared_ptr<TAudioStage> audio)
    : FVideo(std::move(video)), FAudio(std::move(audio)) {}

void TEncodeJob::SetRecord(const uint32_t* words) {
    if (words)
        std::memcpy(FRecord.data(), words, sizeof FRecord);
    else
        FRecord.fill(0);
}

namespace {

// DVD-Video's limits on a title's video: key frames at most 15 (PAL) or 18 (NTSC) frames apart
// and the 1,835 kbit decoder buffer. Every second of the title, its sound with it, must pass the
// disc's 10.08 Mbit/s multiplex, of which packs, packet headers and navigation take about 2.8%.
// A second may carry the peak rate plus a whole buffer (full at its start, empty at its end), so
// the peak is what is left once the sound and the buffer are taken off.
constexpr int DvdGopPal = 15, DvdGopNtsc = 18;
constexpr int64_t DvdPayloadRate = 9800000;
constexpr int DvdVbvBits = 1835008;
// Pictures a gap in the source is bridged with at most (ten seconds at 25 frames a second).
constexpr int64_t MaxRepeatedPictures = 250;

struct TOutputCloser {
    void operator()(AVFormatContext* oc) const {
        if (oc->pb && !(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
};
using TOutput = std::unique_ptr<AVFormatContext, TOutputCloser>;
struct TSwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct TSwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct TFifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// The encoder for a codec FourCC inside a format: the named one when the format can hold it,
// else the format's first codec this build writes.
const AVCodec* PickEncoder(const TFormatMap* format, uint32_t fourcc, TCodecKind kind,
                           const AVOutputFormat* mux, const TCodecMap** chosen) {
    *chosen = nullptr;
    const TCodecMap* want = FindCodec(fourcc, kind);
    if (want && (!format || CanWrite(*format, *want))) {
        *chosen = want;
        return avcodec_find_encoder_by_name(want->Encoder);
    }
    if (want && !format) return avcodec_find_encoder_by_name(want->Encoder);
    if (format) {
        for (const char* cc : kind == TCodecKind::Video ? format->VideoCodecs : format->AudioCodecs) {
            const TCodecMap* c = FindCodec(MakeFourCC(cc), kind);
            if (c && CanWrite(*format, *c)) {
                *chosen = c;
                return avcodec_find_encoder_by_name(c->Encoder);
            }
        }
        return nullptr;
    }
    AVCodecID id = kind == TCodecKind::Video ? mux->video_codec : mux->audio_codec;
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
}

struct TStreamOut {
    AVStream* Stream = nullptr;
    TCodecContext Codec; // null for stream copy
    const TCopySource* Copy = nullptr;
    int64_t NextPts = 0; // next pts in codec time base (video: frame number; audio: samples)
    int64_t LastPts = -1;
    bool Done = false;
    double LastTime = 0; // seconds of output reached
};

class TRunner {
public:
    TRunner(TEncodeJob& job, std::shared_ptr<TVideoStage> v, std::shared_ptr<TAudioStage> a,
            std::string& error, std::atomic<bool>& stop, std::atomic<bool>& paused)
        : FJob(job), FVideoIn(std::move(v)), FAudioIn(std::move(a)), FError(error), FStop(stop),
          FPaused(paused) {}

    // newTemp makes the temporary file of the next part (empty on failure).
    bool Run(const std::string& target, const std::function<std::string()>& newTemp, const TEncodeRecord& rec,
             double start, double end, int32_t splitMode, int64_t splitValue,
             const std::function<void(int)>& progress);

private:
    bool OpenPart(const std::string& temp);
    bool ClosePart(bool last);
    bool OpenVideo(const TEncodeRecord& rec, const TFormatMap* format);
    bool OpenAudio(const TEncodeRecord& rec, const TFormatMap* format);
    bool OpenCopy(TStreamOut& s, TMediaStage* stage);
    bool WritePackets(TStreamOut& s);
    bool EncodeVideo(AVFrame* f);
    bool FinishVideo(double end);
    bool EncodeAudio(AVFrame* f);
    bool FlushAudio();
    bool SourceComplete(double rangeStart, double stopAt, double reached);
    void WrittenPoint();
    bool Fail(const std::string& why) {
        if (FError.empty()) FError = why;
        return false;
    }

    TEncodeJob& FJob;
    std::shared_ptr<TVideoStage> FVideoIn;
    std::shared_ptr<TAudioStage> FAudioIn;
    std::string& FError;
    std::atomic<bool>& FStop;
    std::atomic<bool>& FPaused;
    TOutput FOut;
    TStreamOut FV, FA;
    bool FHasV = false, FHasA = false;
    double FFps = 25;
    std::unique_ptr<SwsContext, TSwsFree> FSws;
    int FSwsW = 0, FSwsH = 0, FSwsFmt = -1;
    std::unique_ptr<SwrContext, TSwrFree> FSwr;
    int FSwrRate = 0, FSwrFormat = -1, FSwrChannels = 0;
    std::unique_ptr<AVAudioFifo, TFifoFree> FFifo;
    TFramePtr FScaled;
    TFramePtr FShared = NewFrame();           // a decoded picture the encoder takes unconverted
    AVFrame* FLastOut = nullptr;              // the latest picture given to the encoder (FScaled or FShared)
    double FSourceTime = -1, FSourceStep = 0; // the latest source picture's time and spacing
    double FStartSec = 0;                     // source time of the current part's start
    int64_t FPackets = 0;
    bool FWrittenPointPassed = false;
    // What every part is made of.
    const TEncodeRecord* FRec = nullptr;
    const TFormatMap* FFormat = nullptr;
    const AVOutputFormat* FMux = nullptr;
    bool FCopy = false, FWantVideo = false, FWantAudio = false;
    std::string FTarget;
};

bool TRunner::WritePackets(TStreamOut& s) {
    TPacketPtr pkt = NewPacket();
    for (;;) {
        int r = avcodec_receive_packet(s.Codec.get(), pkt.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail("encoding failed: " + ErrorText(r));
        av_packet_rescale_ts(pkt.get(), s.Codec->time_base, s.Stream->time_base);
        pkt->stream_index = s.Stream->index;
        r = av_interleaved_write_frame(FOut.get(), pkt.get());
        if (r < 0) return Fail("writing failed: " + ErrorText(r));
        ++FPackets;
        WrittenPoint();
    }
}

// The run's first bytes go to the file at once: a test may hold the run there, while it converts,
// and kill it.
void TRunner::WrittenPoint() {
    if (FWrittenPointPassed || !FOut->pb || avio_tell(FOut->pb) <= 0) return;
    FWrittenPointPassed = true;
    avio_flush(FOut->pb);
    TestPausePoint("encode-written");
}

static_assert(MaxPictureEdge == EncodeLargestEdge, "the encoder makes what the record may ask for");

bool TRunner::OpenVideo(const TEncodeRecord& rec, const TFormatMap* format) {
    const uint32_t* info = FVideoIn->Info();
    const TCodecMap* map = nullptr;
    const AVCodec* enc = PickEncoder(format, rec[ewVideoCodec], TCodecKind::Video, FOut->oformat, &map);
    if (!enc) return Fail("no video encoder for this format");
    int w = static_cast<int>(rec[ewWidth]), h = static_cast<int>(rec[ewHeight]);
    if (w <= 0 || h <= 0 || w > MaxPictureEdge || h > MaxPictureEdge) {
        w = static_cast<int>(info[viWidth]);
        h = static_cast<int>(info[viHeight]);
    }
    if (w <= 0 || h <= 0 || w > MaxPictureEdge || h > MaxPictureEdge) return Fail("no picture size");
    TVideoInfo vi;
    std::memcpy(vi.data(), info, sizeof vi);
    FFps = RecordFrameRate(rec.data());
    if (FFps <= 0) FFps = InfoFrameRate(vi);
    if (!(FFps > 0 && FFps < 1000)) FFps = 25;
    FV.Codec.reset(avcodec_alloc_context3(enc));
    AVCodecContext* c = FV.Codec.get();
    AVPixelFormat pf = AV_PIX_FMT_NONE;
    if (enc->pix_fmts) {
        pf = enc->pix_fmts[0];
        for (const AVPixelFormat* p = enc->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
            if (*p == AV_PIX_FMT_YUV420P) pf = *p;
    } else {
        pf = AV_PIX_FMT_YUV420P;
    }
    if (pf == AV_PIX_FMT_YUV420P || pf == AV_PIX_FMT_YUVJ420P) EvenPictureSize(w, h);
    c->width = w;
    c->height = h;
    c->pix_fmt = pf;
    const bool ownSize = static_cast<int>(rec[ewWidth]) > 0 && static_cast<int>(rec[ewHeight]) > 0;
    const AVRational sar =
        ownSize ? OutputPixelAspect(rec.data(), w, h)
                : SaneAspect({static_cast<int>(info[viAspectNum]), static_cast<int>(info[viAspectDen])});
    // A processor in front fits its pictures to the shape they will be shown in.
    if (auto* processor = dynamic_cast<TVideoProcessor*>(FVideoIn.get()); processor && ownSize)
        processor->SetOutputAspect(sar);
    const bool dvd = IsDvdBound(rec.data()) && enc->id == AV_CODEC_ID_MPEG2VIDEO;
    AVRational rate = av_d2q(FFps, 1001000);
    // MPEG-1/2 take only their standard rates.
    if (enc->supported_framerates) {
        int idx = av_find_nearest_q_idx(rate, enc->supported_framerates);
        rate = enc->supported_framerates[idx];
        FFps = av_q2d(rate);
    }
    c->framerate = rate;
    c->time_base = av_inv_q(rate);
    c->sample_aspect_ratio = sar;
    c->thread_count = FrameCodecThreads();
    int64_t br = rec[ewVideoBitrate];
    if (dvd) {
        // What a DVD player takes: a peak within the disc's rate and its decoder buffer.
        // The record's sound, as its encoder will be given it (at most a DVD's 1,536 kbit/s).
        const int64_t sound =
            rec[ewAudioBitrate] > 0 ? std::min<int64_t>(rec[ewAudioBitrate], 1536000) : 128000;
        const int64_t peak = (DvdPayloadRate - sound - DvdVbvBits) / 1000 * 1000;
        c->bit_rate = br > 0 ? std::min<int64_t>(br, peak) : peak / 2;
        c->rc_max_rate = peak;
        c->rc_buffer_size = DvdVbvBits;
        c->rc_initial_buffer_occupancy = DvdVbvBits;
    } else if (br > 0) {
        c->bit_rate = br;
        if (enc->id == AV_CODEC_ID_MPEG1VIDEO || enc->id == AV_CODEC_ID_MPEG2VIDEO) {
            // MPEG program streams are played by bit rate: constant rate within the
            // standard's decoder buffer.
            c->rc_min_rate = c->rc_max_rate = br;
            c->rc_buffer_size = static_cast<int>(std::min<int64_t>(br / 2, 1835008));
        } else if (std::strncmp(enc->name, "lib", 3) != 0) {
            c->rc_max_rate = br * 2;
            c->rc_buffer_size = static_cast<int>(std::min<int64_t>(br * 2, INT32_MAX));
        }
    }
    if (enc->id == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
    c->gop_size = static_cast<int>(std::lround(FFps)) > 0 ? static_cast<int>(std::lround(FFps)) : 12;
    if (dvd) c->gop_size = FFps > 26 ? DvdGopNtsc : DvdGopPal;
    if (FOut->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (std::strcmp(enc->name, "libx264") == 0) av_dict_set(&opts, "preset", "veryfast", 0);
    // A DVD title may spend its rate on a picture that needs it (noise, grain): the finest
    // quantiser is allowed, or such a picture stops at a fraction of the rate asked.
    if (dvd) av_dict_set_int(&opts, "lmin", FF_QP2LAMBDA, 0);
    if (dvd) {
        // And the coarsest one a picture of noise needs to keep within the rate: the non-linear
        // scale reaches steps of 112 where the linear one stops at 62 (the encoder takes it up
        // to 28, 88, and goes past that only to keep its buffer). Its intra table codes such
        // pictures shorter too.
        av_dict_set_int(&opts, "non_linear_quant", 1, 0);
        av_dict_set_int(&opts, "intra_vlc", 1, 0);
        c->qmax = 28;
    }
    if (std::strncmp(enc->name, "libvpx", 6) == 0) {
        av_dict_set(&opts, "deadline", "realtime", 0);
        av_dict_set(&opts, "cpu-used", "8", 0);
    }
    int r = avcodec_open2(c, enc, &opts);
    av_dict_free(&opts);
    if (r < 0) return Fail("video encoder refused the settings: " + ErrorText(r));
    FV.Stream = avformat_new_stream(FOut.get(), nullptr);
    if (!FV.Stream || avcodec_parameters_from_context(FV.Stream->codecpar, c) < 0)
        return Fail("no video stream");
    FV.Stream->time_base = c->time_base;
    FV.Stream->avg_frame_rate = rate;
    FV.Stream->sample_aspect_ratio = sar;
    if (map && map->Tag) {
        uint32_t tag = MakeFourCC(map->Tag);
        const AVCodecTag* const* tags = FOut->oformat->codec_tag;
        if (tags && av_codec_get_id(tags, tag) == enc->id) FV.Stream->codecpar->codec_tag = tag;
    }
    FScaled = NewFrame();
    FScaled->format = pf;
    FScaled->width = w;
    FScaled->height = h; // its picture is made when a source picture first needs converting
    return true;
}

bool TRunner::OpenAudio(const TEncodeRecord& rec, const TFormatMap* format) {
    const uint32_t* info = FAudioIn->Info();
    const TCodecMap* map = nullptr;
    const AVCodec* enc = PickEncoder(format, rec[ewAudioCodec], TCodecKind::Audio, FOut->oformat, &map);
    if (!enc) return Fail("no audio encoder for this format");
    int rate = static_cast<int>(rec[ewSampleRate]);
    if (rate <= 0 || rate > 384000) rate = static_cast<int>(info[aiSampleRate]);
    if (rate <= 0 || rate > 384000) rate = 44100;
    if (IsDvdBound(rec.data())) rate = 48000; // the only rate a DVD's sound has
    if (enc->supported_samplerates) {
        int best = enc->supported_samplerates[0];
        for (const int* p = enc->supported_samplerates; *p; ++p)
            if (std::abs(*p - rate) < std::abs(best - rate)) best = *p;
        rate = best;
    }
    int channels = static_cast<int>(rec[ewChannels]);
    if (channels <= 0 || channels > 8) channels = static_cast<int>(info[aiChannels]);
    if (channels <= 0 || channels > 8) channels = 2;
    FA.Codec.reset(avcodec_alloc_context3(enc));
    AVCodecContext* c = FA.Codec.get();
    av_channel_layout_default(&c->ch_layout, channels);
    if (enc->ch_layouts) {
        bool ok = false;
        for (const AVChannelLayout* l = enc->ch_layouts; l->nb_channels; ++l)
            if (l->nb_channels == channels) ok = true;
        if (!ok) {
            av_channel_layout_uninit(&c->ch_layout);
            av_channel_layout_copy(&c->ch_layout, &enc->ch_layouts[0]);
        }
    }
    c->sample_rate = rate;
    c->sample_fmt = enc->sample_fmts ? enc->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = {1, rate};
    int64_t br = rec[ewAudioBitrate];
    if (br > 0)
        c->bit_rate = br;
    else if (!(enc->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || enc->id != AV_CODEC_ID_PCM_S16LE)
        c->bit_rate = 128000;
    if (FOut->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, enc, nullptr);
    if (r < 0) return Fail("audio encoder refused the settings: " + ErrorText(r));
    FA.Stream = avformat_new_stream(FOut.get(), nullptr);
    if (!FA.Stream || avcodec_parameters_from_context(FA.Stream->codecpar, c) < 0)
        return Fail("no audio stream");
    FA.Stream->time_base = c->time_base;
    // Samples left over at a part's end open the next part.
    if (!FFifo) FFifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, 4096));
    return FFifo != nullptr || Fail("out of memory");
}

bool TRunner::OpenCopy(TStreamOut& s, TMediaStage* stage) {
    s.Copy = stage->CopyInfo();
    if (!s.Copy || !s.Copy->Params) return Fail("stream copy needs a decoder in copy mode");
    s.Stream = avformat_new_stream(FOut.get(), nullptr);
    if (!s.Stream || avcodec_parameters_copy(s.Stream->codecpar, s.Copy->Params) < 0)
        return Fail("no stream");
    uint32_t tag = s.Stream->codecpar->codec_tag;
    const AVCodecTag* const* tags = FOut->oformat->codec_tag;
    if (!tags || av_codec_get_id(tags, tag) != s.Stream->codecpar->codec_id)
        s.Stream->codecpar->codec_tag = 0;
    s.Stream->time_base = s.Copy->TimeBase;
    if (s.Copy->DisplayMatrix) {
        uint8_t* m = av_stream_new_side_data(s.Stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        if (m) std::memcpy(m, s.Copy->DisplayMatrix, 9 * sizeof(int32_t));
    }
    return true;
}

// Pictures already of the encoder's size and layout go to it as they are: a reference to the
// decoder's buffers with none of the source's properties, so the encoder sees what a converted
// copy would have given it.
bool ShareFrame(const AVFrame* f, const AVCodecContext* c, AVFrame* shared) {
    av_frame_unref(shared);
    if (f->width != c->width || f->height != c->height || f->format != c->pix_fmt || !f->buf[0] ||
        f->extended_buf || f->hw_frames_ctx)
        return false;
    shared->format = f->format;
    shared->width = f->width;
    shared->height = f->height;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        shared->data[i] = f->data[i];
        shared->linesize[i] = f->linesize[i];
        if (f->buf[i] && !(shared->buf[i] = av_buffer_ref(f->buf[i]))) {
            av_frame_unref(shared);
            return false;
        }
    }
    return true;
}

bool TRunner::EncodeVideo(AVFrame* f) {
    AVCodecContext* c = FV.Codec.get();
    if (!FSws || FSwsW != f->width || FSwsH != f->height || FSwsFmt != f->format) {
        FSws.reset(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), c->width,
                                  c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
        FSwsW = f->width;
        FSwsH = f->height;
        FSwsFmt = f->format;
        if (!FSws) return Fail("cannot convert pictures");
    }
    double t = UsToSeconds(f->pts) - FStartSec;
    if (FSourceTime >= 0 && t > FSourceTime) FSourceStep = t - FSourceTime;
    FSourceTime = t;
    int64_t pts = std::llround(t * FFps);
    if (pts < 0) return true;
    if (pts <= FV.LastPts) return true; // too early for the output rate: dropped
    AVFrame* out = FScaled.get();
    if (!ShareFrame(f, c, FShared.get())) {
        if ((!FScaled->buf[0] ? av_frame_get_buffer(FScaled.get(), 0)
                              : av_frame_make_writable(FScaled.get())) < 0)
            return Fail("out of memory");
        sws_scale(FSws.get(), f->data, f->linesize, 0, f->height, FScaled->data, FScaled->linesize);
    } else {
        out = FShared.get();
    }
    // Gaps in the source, and a first picture that comes late, are filled by repeating the
    // picture (bounded), so every output frame stands at its time.
    int64_t from = std::max(FV.LastPts + 1, pts - MaxRepeatedPictures);
    for (int64_t p = from; p <= pts; ++p) {
        out->pts = p;
        if (avcodec_send_frame(c, out) < 0) return Fail("video encoding failed");
        if (!WritePackets(FV)) return false;
    }
    FLastOut = out;
    FV.LastPts = pts;
    FV.LastTime = t;
    return true;
}

// The last picture lasts as long as the source shows it: it fills the output's frames up to
// the end of its time (a spacing of the source's pictures after it begins), or to the range's
// end, so the output lasts what the source does at any frame rate.
bool TRunner::FinishVideo(double end) {
    if (!FLastOut || FV.LastPts < 0) return true;
    double step = FSourceStep > 0 ? FSourceStep : 1.0 / FFps;
    double until = FSourceTime + step;
    if (end > 0) until = std::min(until, end);
    const int64_t frames =
        std::min<int64_t>(std::llround(until * FFps), FV.LastPts + 1 + MaxRepeatedPictures);
    for (int64_t p = FV.LastPts + 1; p < frames; ++p) {
        FLastOut->pts = p;
        if (avcodec_send_frame(FV.Codec.get(), FLastOut) < 0) return Fail("video encoding failed");
        if (!WritePackets(FV)) return false;
        FV.LastPts = p;
    }
    return true;
}

bool TRunner::EncodeAudio(AVFrame* f) {
    AVCodecContext* c = FA.Codec.get();
    bool first = !FSwr;
    if (FSwr &&
        (FSwrRate != f->sample_rate || FSwrFormat != f->format || FSwrChannels != f->ch_layout.nb_channels))
        FSwr.reset(); // joined sources may change their sound format
    if (!FSwr) {
        FSwrRate = f->sample_rate;
        FSwrFormat = f->format;
        FSwrChannels = f->ch_layout.nb_channels;
        SwrContext* swr = nullptr;
        AVChannelLayout in{}; // copy frees what the target held first
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, f->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &f->ch_layout);
        int r = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                                    static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return Fail("cannot convert sound");
        }
        FSwr.reset(swr);
        // Sound that starts late is led in with silence so pictures and sound stay together.
        double t = UsToSeconds(f->pts) - FStartSec;
        if (first && t > 0.02 && t < 3600) {
            int pad = static_cast<int>(t * c->sample_rate);
            uint8_t** data = nullptr;
            if (av_samples_alloc_array_and_samples(&data, nullptr, c->ch_layout.nb_channels, pad,
                                                   c->sample_fmt, 0) >= 0) {
                av_samples_set_silence(data, 0, pad, c->ch_layout.nb_channels, c->sample_fmt);
                av_audio_fifo_write(FFifo.get(), reinterpret_cast<void**>(data), pad);
                av_freep(&data[0]);
                av_freep(&data);
            }
        }
    }
    int maxOut = swr_get_out_samples(FSwr.get(), f->nb_samples);
    if (maxOut < 0) return Fail("cannot convert sound");
    uint8_t** data = nullptr;
    if (av_samples_alloc_array_and_samples(&data, nullptr, c->ch_layout.nb_channels, maxOut + 1,
                                           c->sample_fmt, 0) < 0)
        return Fail("out of memory");
    int got = swr_convert(FSwr.get(), data, maxOut + 1, const_cast<const uint8_t**>(f->extended_data),
                          f->nb_samples);
    if (got > 0) av_audio_fifo_write(FFifo.get(), reinterpret_cast<void**>(data), got);
    av_freep(&data[0]);
    av_freep(&data);
    int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    while (av_audio_fifo_size(FFifo.get()) >= frameSize) {
        TFramePtr out = NewFrame();
        out->nb_samples = frameSize;
        out->format = c->sample_fmt;
        out->sample_rate = c->sample_rate;
        av_channel_layout_copy(&out->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(out.get(), 0) < 0) return Fail("out of memory");
        av_audio_fifo_read(FFifo.get(), reinterpret_cast<void**>(out->data), frameSize);
        out->pts = FA.NextPts;
        FA.NextPts += frameSize;
        if (avcodec_send_frame(c, out.get()) < 0) return Fail("audio encoding failed");
        if (!WritePackets(FA)) return false;
    }
    FA.LastTime = UsToSeconds(f->pts) - FStartSec;
    return true;
}

bool TRunner::FlushAudio() {
    AVCodecContext* c = FA.Codec.get();
    int left = av_audio_fifo_size(FFifo.get());
    if (left > 0) {
        bool variable = c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        int n = variable || c->frame_size <= 0 ? left : c->frame_size;
        TFramePtr out = NewFrame();
        out->nb_samples = n;
        out->format = c->sample_fmt;
        out->sample_rate = c->sample_rate;
        av_channel_layout_copy(&out->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(out.get(), 0) < 0) return Fail("out of memory");
        av_samples_set_silence(out->data, 0, n, c->ch_layout.nb_channels, c->sample_fmt);
        av_audio_fifo_read(FFifo.get(), reinterpret_cast<void**>(out->data), left);
        out->pts = FA.NextPts;
        FA.NextPts += n;
        if (avcodec_send_frame(c, out.get()) < 0) return Fail("audio encoding failed");
        if (!WritePackets(FA)) return false;
    }
    avcodec_send_frame(c, nullptr);
    return WritePackets(FA);
}

bool TRunner::OpenPart(const std::string& temp) {
    if (temp.empty()) return Fail("cannot write beside " + FTarget);
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, FMux, nullptr, temp.c_str()) < 0 || !oc)
        return Fail("no container");
    FOut.reset(oc);
    FV.Codec.reset();
    FA.Codec.reset();
    FV.LastPts = -1;
    FA.NextPts = 0;
    FSws.reset();
    FLastOut = nullptr;
    FHasV = FHasA = false;
    if (FWantVideo) {
        if (FVideoIn->CopyMode())
            FHasV = OpenCopy(FV, FVideoIn.get());
        else if (FCopy)
            return Fail("stream copy needs a decoder in copy mode");
        else
            FHasV = OpenVideo(*FRec, FFormat);
        if (!FHasV) return false;
    }
    if (FWantAudio) {
        if (FAudioIn->CopyMode())
            FHasA = OpenCopy(FA, FAudioIn.get());
        else if (FCopy)
            return Fail("stream copy needs a decoder in copy mode");
        else
            FHasA = OpenAudio(*FRec, FFormat);
        if (!FHasA) return false;
    }
    if (!FHasV && !FHasA) return Fail("nothing to encode");
    if (!(FMux->flags & AVFMT_NOFILE) && avio_open(&FOut->pb, temp.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail("cannot write " + FTarget);
    AVDictionary* muxOptions = nullptr;
    if (IsDvdBound(FRec->data()) && av_opt_find(FOut->priv_data, "packetsize", nullptr, 0, 0)) {
        // A DVD's program stream is made of sectors.
        av_dict_set(&muxOptions, "packetsize", "2048", 0);
        av_dict_set(&muxOptions, "muxrate", "10080000", 0);
    }
    int written = avformat_write_header(FOut.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (written < 0) return Fail("container refused: " + ErrorText(written));
    return true;
}

// A run whose stages all ended must also have read its source to the end: a stage that ended
// on a read error, or a source that ends well short of the length its header states, is a
// damaged file and never a finished conversion.
bool TRunner::SourceComplete(double rangeStart, double stopAt, double reached) {
    TMediaStage* stages[2] = {FHasV ? FVideoIn.get() : nullptr, FHasA ? FAudioIn.get() : nullptr};
    double stated = 0;
    for (TMediaStage* s : stages) {
        if (!s) continue;
        if (std::string why = s->EndFault(); !why.empty()) return Fail(why);
        stated = std::max(stated, s->DeclaredLength());
    }
    if (!(stated > 0)) return true;
    double until = stopAt > 0 ? std::min(stopAt, stated) : stated;
    // Streams of one file rarely end together to the frame: only a clear shortfall counts.
    constexpr double SlackSeconds = 2.0, SlackShare = 0.05;
    if (until - reached <= std::max(SlackSeconds, (until - rangeStart) * SlackShare)) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "the source ends at %.1f s of its %.1f s: the file is cut short or damaged", reached,
                  stated);
    return Fail(text);
}

// Drains the encoders and finishes the file. Sound samples short of a frame stay for the next
// part unless this is the last.
bool TRunner::ClosePart(bool last) {
    if (FHasV && !FV.Copy) {
        avcodec_send_frame(FV.Codec.get(), nullptr);
        if (!WritePackets(FV)) return false;
    }
    if (FHasA && !FA.Copy) {
        if (last) {
            if (!FlushAudio()) return false;
        } else {
            avcodec_send_frame(FA.Codec.get(), nullptr);
            if (!WritePackets(FA)) return false;
        }
    }
    if (FPackets == 0) return Fail("the source gave nothing to write");
    if (int r = av_write_trailer(FOut.get()); r < 0)
        return Fail("finishing the file failed: " + ErrorText(r));
    if (FOut->pb && !(FOut->oformat->flags & AVFMT_NOFILE) && avio_closep(&FOut->pb) < 0)
        return Fail("closing the file failed");
    return true;
}

bool TRunner::Run(const std::string& target, const std::function<std::string()>& newTemp,
                  const TEncodeRecord& rec, double start, double end, int32_t splitMode, int64_t splitValue,
                  const std::function<void(int)>& progress) {
    FTarget = target;
    FRec = &rec;
    uint32_t fmtCode = rec[ewFormat];
    FCopy = fmtCode == CopyFourCC();
    FFormat = FCopy ? nullptr : FindFormat(fmtCode);
    if (FFormat)
        FMux = av_guess_format(FFormat->Muxer, nullptr, nullptr);
    else
        FMux = av_guess_format(nullptr, target.c_str(), nullptr); // stream copy or an unknown code: by name
    if (!FMux) return Fail("no container for this output");
    // A container chosen by name takes only the kinds of streams it can hold.
    FWantVideo = FVideoIn && rec[ewNoVideo] == 0 &&
                 (FFormat ? !FFormat->VideoCodecs.empty() : FMux->video_codec != AV_CODEC_ID_NONE);
    FWantAudio = FAudioIn && rec[ewNoAudio] == 0 &&
                 (FFormat ? !FFormat->AudioCodecs.empty() : FMux->audio_codec != AV_CODEC_ID_NONE);
    if (!OpenPart(newTemp())) return false;
    // Packets cannot be cut anywhere: stream copy makes one file.
    bool splitting = !FV.Copy && !FA.Copy && splitValue > 0 && (splitMode == 1 || splitMode == 2);

    FStartSec = start > 0 ? start : 0;
    const double rangeStart = FStartSec;
    if (FStartSec > 0) {
        if (FHasV) FVideoIn->Seek(FStartSec);
        if (FHasA) FAudioIn->Seek(FStartSec);
    }
    double sourceLen = 0;
    if (FHasV) sourceLen = FVideoIn->Duration();
    if (FHasA) sourceLen = std::max(sourceLen, FAudioIn->Duration());
    double stopAt = end > 0 ? end : 0;
    double length = (stopAt > 0 ? stopAt : sourceLen) - rangeStart;

    // Pictures are decoded and filtered a few ahead, beside the encoding, unless the decoder's
    // own threads run ahead already: a thread more then only adds hand-offs, which cost a 1080p
    // conversion about 1% more processor time and 1-2% more wall.
    constexpr size_t PrefetchDepth = 3;
    std::unique_ptr<TFramePrefetch> prefetch;
    if (FHasV && !FV.Copy && !FVideoIn->DecodesAhead())
        prefetch = std::make_unique<TFramePrefetch>(*FVideoIn, PrefetchDepth);
    TFramePtr vf = NewFrame(), af = NewFrame();
    TPacketPtr vp = NewPacket(), ap = NewPacket();
    bool vReady = false, aReady = false;
    double reached = rangeStart; // source time of the latest frame or packet taken
    FV.Done = !FHasV;
    FA.Done = !FHasA;
    int lastReported = -1;
    auto timeOf = [&](bool video) -> double {
        if (video)
            return FV.Copy
                       ? (vp->pts == AV_NOPTS_VALUE ? (vp->dts == AV_NOPTS_VALUE ? 0 : vp->dts) : vp->pts) *
                             av_q2d(FV.Copy->TimeBase)
                       : UsToSeconds(vf->pts);
        return FA.Copy ? (ap->pts == AV_NOPTS_VALUE ? (ap->dts == AV_NOPTS_VALUE ? 0 : ap->dts) : ap->pts) *
                             av_q2d(FA.Copy->TimeBase)
                       : UsToSeconds(af->pts);
    };
    auto fetch = [&](bool video) {
        TStreamOut& s = video ? FV : FA;
        bool ok;
        if (s.Copy) {
            AVPacket* p = video ? vp.get() : ap.get();
            av_packet_unref(p);
            ok = (video ? static_cast<TMediaStage*>(FVideoIn.get()) : FAudioIn.get())->NextPacket(p);
        } else if (video) {
            if (prefetch) {
                ok = prefetch->Next(vf);
            } else {
                av_frame_unref(vf.get());
                ok = FVideoIn->NextFrame(vf);
            }
        } else {
            av_frame_unref(af.get());
            ok = FAudioIn->NextFrame(af);
        }
        if (ok && stopAt > 0) {
            double t = s.Copy ? timeOf(video) - UsToSeconds(0) : timeOf(video);
            if (s.Copy) t -= s.Copy->StartPts * av_q2d(s.Copy->TimeBase);
            if (t >= stopAt) ok = false;
        }
        if (!ok) s.Done = true;
        return ok;
    };
    auto writeCopy = [&](bool video) -> bool {
        TStreamOut& s = video ? FV : FA;
        AVPacket* p = video ? vp.get() : ap.get();
        int64_t offset =
            s.Copy->StartPts + av_rescale_q(SecondsToUs(FStartSec), AV_TIME_BASE_Q, s.Copy->TimeBase);
        if (p->pts != AV_NOPTS_VALUE) p->pts -= offset;
        if (p->dts != AV_NOPTS_VALUE) p->dts -= offset;
        av_packet_rescale_ts(p, s.Copy->TimeBase, s.Stream->time_base);
        p->stream_index = s.Stream->index;
        p->pos = -1;
        s.LastTime = timeOf(video);
        int r = av_interleaved_write_frame(FOut.get(), p);
        if (r < 0) return Fail("writing failed: " + ErrorText(r));
        ++FPackets;
        WrittenPoint();
        return true;
    };

    while (!FV.Done || !FA.Done || vReady || aReady) {
        while (FPaused && !FStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (FStop) return Fail("stopped");
        if (!vReady && !FV.Done) vReady = fetch(true);
        if (!aReady && !FA.Done) aReady = fetch(false);
        if (!vReady && !aReady) break;
        bool takeVideo = vReady && (!aReady || timeOf(true) <= timeOf(false));
        // A new part begins with a picture when there are pictures, so it opens on a key frame.
        if (splitting && (takeVideo || !FHasV)) {
            double at = timeOf(takeVideo);
            bool full = splitMode == 1 ? at - FStartSec >= splitValue / 1000.0
                                       : FOut->pb && avio_tell(FOut->pb) >= splitValue * 1024;
            if (full && at > FStartSec) {
                if (!ClosePart(false)) return false;
                FStartSec = at;
                if (!OpenPart(newTemp())) return false;
            }
        }
        double t;
        double source = timeOf(takeVideo);
        if (const TCopySource* copy = (takeVideo ? FV : FA).Copy)
            source -= copy->StartPts * av_q2d(copy->TimeBase);
        reached = std::max(reached, source);
        if (takeVideo) {
            t = timeOf(true);
            if (!(FV.Copy ? writeCopy(true) : EncodeVideo(vf.get()))) return false;
            vReady = false;
        } else {
            t = timeOf(false);
            if (!(FA.Copy ? writeCopy(false) : EncodeAudio(af.get()))) return false;
            aReady = false;
        }
        if (progress && length > 0) {
            int pos = static_cast<int>(std::clamp((t - rangeStart) / length, 0.0, 1.0) * 10000);
            if (pos != lastReported) progress(lastReported = pos);
        }
    }
    if (!SourceComplete(rangeStart, stopAt, reached)) return false;
    if (FHasV && !FV.Copy && !FinishVideo(stopAt > 0 ? stopAt - FStartSec : 0)) return false;
    if (!ClosePart(true)) return false;
    if (progress) progress(10000);
    return true;
}

// Puts every part in place, or none. A file already at a part's name (the user agreed to its
// replacement) keeps a second name until every part is in: a part that cannot be put in brings
// those files back, and only the parts this run made are removed.
bool CommitAll(std::vector<TOwnTempFile>& temps, const std::vector<std::string>& targets) {
    struct TPlaced {
        std::string Target, Aside;
        bool Replaced = false;
    };
    std::vector<TPlaced> placed;
    // A kill half way leaves this note: the next start puts the replaced files back.
    std::vector<TOwnCommitNote::TPart> parts;
    for (size_t i = 0; i < temps.size(); ++i)
        parts.push_back({targets[i], temps[i].Path()});
    TOwnCommitNote note(parts);
    bool ok = true;
    for (size_t i = 0; ok && i < temps.size(); ++i) {
        if (i > 0) TestPausePoint("between-parts");
        struct stat st {};
        TPlaced p{targets[i], {}, lstat(targets[i].c_str(), &st) == 0};
        if (p.Replaced) p.Aside = KeepAsideName(targets[i]);
        ok = temps[i].Commit(targets[i]);
        if (ok) {
            placed.push_back(std::move(p));
        } else if (!p.Aside.empty()) {
            unlink(p.Aside.c_str()); // the target is still the user's file
        }
    }
    for (const TPlaced& p : placed) {
        if (ok) {
            if (!p.Aside.empty()) unlink(p.Aside.c_str());
        } else if (!p.Aside.empty()) {
            rename(p.Aside.c_str(), p.Target.c_str());
        } else if (!p.Replaced) {
            unlink(p.Target.c_str());
        } // a replaced file with no second name (no hard links there) stays as this run left it
    }
    return ok;
}

} // namespace

bool TEncodeJob::Run(const std::function<void(int)>& progress) {
    TRunSlot run(TRunCounting::UnlessCovered);
    FError.clear();
    FTargets.clear();
    QuietLogs();
    if (FOutput.empty()) {
        FError = "no output file";
        return false;
    }
    // Temporaries of ours beside the output, created exclusively: the renames at the end are
    // then atomic, the usual permissions apply, and a killed run's parts are removed at the
    // next start.
    std::vector<TOwnTempFile> temps;
    auto newTemp = [&]() -> std::string {
        TOwnTempFile temp(FOutput);
        if (!temp.Valid() || !temp.Close()) return {};
        temps.push_back(std::move(temp));
        return temps.back().Path();
    };
    bool ok;
    {
        TRunner runner(*this, FVideo, FAudio, FError, FStop, FPaused);
        ok = runner.Run(FOutput, newTemp, FRecord, FStart, FEnd, FSplitMode, FSplitValue, progress);
    } // the runner closes the files here
    std::vector<std::string> targets;
    for (size_t i = 0; i < temps.size(); ++i)
        targets.push_back(temps.size() == 1 ? FOutput : PartFileName(FOutput, i + 1));
    if (ok && !CommitAll(temps, targets)) {
        FError = "cannot rename the finished file";
        ok = false;
    }
    if (!ok) return false; // the temporaries remove themselves
    FTargets = targets;
    return true;
}

uint64_t EstimateDiskSpace(const uint32_t* r, double seconds) {
    if (!r || !(seconds > 0) || !std::isfinite(seconds)) return 0;
    if (r[ewFormat] == CopyFourCC()) return 0;
    const TFormatMap* format = FindFormat(r[ewFormat]);
    bool video = r[ewNoVideo] == 0 && (!format || !format->VideoCodecs.empty());
    bool audio = r[ewNoAudio] == 0 && (!format || !format->AudioCodecs.empty());
    double bits = 0;
    if (video) {
        double vb = r[ewVideoBitrate];
        if (vb <= 0) {
            double w = r[ewWidth] ? r[ewWidth] : 640, h = r[ewHeight] ? r[ewHeight] : 480;
            double fps = RecordFrameRate(r) > 0 ? RecordFrameRate(r) : 25;
            vb = w * h * fps * 0.1; // a typical compressed picture: a tenth of a bit per pixel
        }
        bits += vb;
    }
    if (audio) {
        double ab = r[ewAudioBitrate];
        const TCodecMap* c = FindCodec(r[ewAudioCodec], TCodecKind::Audio);
        if (c && std::strncmp(c->Encoder, "pcm_", 4) == 0) {
            double rate = r[ewSampleRate] ? r[ewSampleRate] : 44100, ch = r[ewChannels] ? r[ewChannels] : 2;
            ab = rate * ch * 16;
        } else if (ab <= 0) {
            ab = 128000;
        }
        bits += ab;
    }
    const double overhead = 1.02; // container headers and indexes
    return static_cast<uint64_t>(bits / 8.0 * seconds * overhead);
}

} // namespace media::ff
