#include "MenuVideo.h"

#include "MenuClips.h"
#include "media/ffcommon/FFCommon.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace dvdbuild {

namespace {

struct TOutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct TSwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct TFifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using TFrame = media::ff::TFramePtr;
using TPacket = media::ff::TPacketPtr;
using TCodec = media::ff::TCodecContext;

std::string AvError(int code) {
    return media::ff::ErrorText(code);
}

// The music decoded to the encoder's sample layout, read as the encoder asks for it.
class TMusicReader {
public:
    bool Open(const std::string& file, const AVCodecContext* enc, std::string& error) {
        AVFormatContext* fc = nullptr;
        int rc = avformat_open_input(&fc, file.c_str(), nullptr, nullptr);
        if (rc < 0) {
            error = "the menu music " + file + " cannot be opened: " + AvError(rc);
            return false;
        }
        FIn.reset(fc);
        if (avformat_find_stream_info(fc, nullptr) < 0 ||
            (FStream = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) < 0) {
            error = "the menu music " + file + " holds no sound";
            return false;
        }
        const AVCodecParameters* par = fc->streams[FStream]->codecpar;
        const AVCodec* dec = avcodec_find_decoder(par->codec_id);
        FDec.reset(avcodec_alloc_context3(dec));
        if (!dec || !FDec || avcodec_parameters_to_context(FDec.get(), par) < 0 ||
            avcodec_open2(FDec.get(), dec, nullptr) < 0) {
            error = "the sound of " + file + " cannot be decoded";
            return false;
        }
        SwrContext* swr = nullptr;
        AVChannelLayout inLayout;
        if (FDec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, FDec->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &FDec->ch_layout);
        rc =
            swr_alloc_set_opts2(&swr, const_cast<AVChannelLayout*>(&enc->ch_layout), enc->sample_fmt,
                                enc->sample_rate, &inLayout, FDec->sample_fmt, FDec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        FSwr.reset(swr);
        if (rc < 0 || swr_init(swr) < 0) {
            error = "the sound of " + file + " cannot be resampled";
            return false;
        }
        FFifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 4096));
        FChannels = enc->ch_layout.nb_channels;
        FFormat = enc->sample_fmt;
        return FFifo != nullptr;
    }

    // Fills count samples of frame from the music; silence once it has ended.
    void Fill(AVFrame* frame, int count) {
        while (!FEnded && av_audio_fifo_size(FFifo.get()) < count)
            DecodeMore();
        int got = av_audio_fifo_read(FFifo.get(), reinterpret_cast<void**>(frame->data), count);
        if (got < 0) got = 0;
        if (got < count) av_samples_set_silence(frame->data, got, count - got, FChannels, FFormat);
    }

private:
    void DecodeMore() {
        TPacket pkt(av_packet_alloc());
        TFrame f(av_frame_alloc());
        for (;;) {
            int rc = avcodec_receive_frame(FDec.get(), f.get());
            if (rc == 0) {
                Convert(f.get());
                return;
            }
            if (rc == AVERROR_EOF) {
                FEnded = true;
                return;
            }
            rc = av_read_frame(FIn.get(), pkt.get());
            if (rc < 0) {
                avcodec_send_packet(FDec.get(), nullptr);
                continue;
            }
            if (pkt->stream_index == FStream) avcodec_send_packet(FDec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
    }
    void Convert(const AVFrame* in) {
        int outCount = swr_get_out_samples(FSwr.get(), in->nb_samples);
        if (outCount <= 0) return;
        uint8_t** buf = nullptr;
        if (av_samples_alloc_array_and_samples(&buf, nullptr, FChannels, outCount, FFormat, 0) < 0) return;
        int n = swr_convert(FSwr.get(), buf, outCount, const_cast<const uint8_t**>(in->extended_data),
                            in->nb_samples);
        if (n > 0) av_audio_fifo_write(FFifo.get(), reinterpret_cast<void**>(buf), n);
        av_freep(&buf[0]);
        av_freep(&buf);
    }

    media::ff::TFormatInput FIn;
    TCodec FDec;
    std::unique_ptr<SwrContext, TSwrFree> FSwr;
    std::unique_ptr<AVAudioFifo, TFifoFree> FFifo;
    int FStream = -1;
    int FChannels = 2;
    AVSampleFormat FFormat = AV_SAMPLE_FMT_FLTP;
    bool FEnded = false;
};

class TMenuEncoder {
public:
    TMenuEncoder(const TMenuVideoSpec& spec, const std::string& file) : FSpec(spec), FFile(file) {}
    bool Run(const std::function<bool(double)>& keepGoing, std::string& error);

private:
    bool Open(std::string& error);
    bool Write(AVCodecContext* c, AVStream* s, AVFrame* f);

    const TMenuVideoSpec& FSpec;
    std::string FFile;
    std::unique_ptr<AVFormatContext, TOutputFree> FOut;
    TCodec FVideo, FAudio;
    AVStream *FVStream = nullptr, *FAStream = nullptr;
    TPacket FPacket{av_packet_alloc()};
    std::string FWriteError;
};

bool TMenuEncoder::Open(std::string& error) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "dvd", FFile.c_str()) < 0 || !oc) {
        error = "the menu video cannot be made: no DVD muxer";
        return false;
    }
    FOut.reset(oc);
    const int height = FrameHeight(FSpec.Ntsc);

    const AVCodec* venc = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    FVideo.reset(venc ? avcodec_alloc_context3(venc) : nullptr);
    if (!FVideo) {
        error = "no MPEG-2 video encoder";
        return false;
    }
    AVCodecContext* v = FVideo.get();
    v->width = FrameWidth;
    v->height = height;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = FSpec.Ntsc ? AVRational{1001, 30000} : AVRational{1, 25};
    v->framerate = av_inv_q(v->time_base);
    v->gop_size = FSpec.Ntsc ? 18 : 15;
    v->max_b_frames = 2;
    v->bit_rate = 4000000;
    v->rc_max_rate = 8000000;
    v->rc_buffer_size = 1835008;
    // Pixel shape from the display shape: 4:3 or 16:9 over 720 x 576 or 480.
    AVRational dar = FSpec.Wide ? AVRational{16, 9} : AVRational{4, 3};
    v->sample_aspect_ratio = av_div_q(dar, AVRational{FrameWidth, height});
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(v, venc, nullptr) < 0) {
        error = "the MPEG-2 video encoder cannot be opened";
        return false;
    }
    FVStream = avformat_new_stream(oc, nullptr);
    avcodec_parameters_from_context(FVStream->codecpar, v);
    FVStream->time_base = v->time_base;
    FVStream->sample_aspect_ratio = v->sample_aspect_ratio;
    // The muxer sizes its buffer model from these.
    if (auto* cpb = reinterpret_cast<AVCPBProperties*>(
            av_stream_new_side_data(FVStream, AV_PKT_DATA_CPB_PROPERTIES, sizeof(AVCPBProperties)))) {
        std::memset(cpb, 0, sizeof *cpb);
        cpb->max_bitrate = v->rc_max_rate;
        cpb->avg_bitrate = v->bit_rate;
        cpb->buffer_size = v->rc_buffer_size;
    }

    const AVCodec* aenc = avcodec_find_encoder(FSpec.Ac3 ? AV_CODEC_ID_AC3 : AV_CODEC_ID_MP2);
    FAudio.reset(aenc ? avcodec_alloc_context3(aenc) : nullptr);
    if (!FAudio) {
        error = "no menu sound encoder";
        return false;
    }
    AVCodecContext* a = FAudio.get();
    a->sample_rate = FSpec.SampleRate > 0 ? FSpec.SampleRate : 48000;
    av_channel_layout_default(&a->ch_layout, FSpec.Channels > 0 && FSpec.Channels <= 6 ? FSpec.Channels : 2);
    a->sample_fmt = aenc->sample_fmts ? aenc->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    a->bit_rate = 192000;
    a->time_base = AVRational{1, a->sample_rate};
    if (avcodec_open2(a, aenc, nullptr) < 0) {
        error = "the menu sound encoder cannot be opened";
        return false;
    }
    FAStream = avformat_new_stream(oc, nullptr);
    avcodec_parameters_from_context(FAStream->codecpar, a);
    FAStream->time_base = a->time_base;

    int rc = avio_open(&oc->pb, FFile.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0 || (rc = avformat_write_header(oc, nullptr)) < 0) {
        error = "the menu video " + FFile + " cannot be written: " + AvError(rc);
        return false;
    }
    return true;
}

bool TMenuEncoder::Write(AVCodecContext* c, AVStream* s, AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    for (;;) {
        int rc = avcodec_receive_packet(c, FPacket.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        av_packet_rescale_ts(FPacket.get(), c->time_base, s->time_base);
        FPacket->stream_index = s->index;
        rc = av_interleaved_write_frame(FOut.get(), FPacket.get());
        if (rc < 0) {
            FWriteError = AvError(rc);
            return false;
        }
    }
}

bool TMenuEncoder::Run(const std::function<bool(double)>& keepGoing, std::string& error) {
    if (!Open(error)) return false;
    AVCodecContext* v = FVideo.get();
    AVCodecContext* a = FAudio.get();

    TFrame picture(av_frame_alloc());
    picture->format = v->pix_fmt;
    picture->width = v->width;
    picture->height = v->height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        error = "out of memory";
        return false;
    }
    {
        SwsContext* sws = sws_getContext(FSpec.Picture.Width, FSpec.Picture.Height, AV_PIX_FMT_RGBA, v->width,
                                         v->height, v->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!sws) {
            error = "the page picture cannot be scaled";
            return false;
        }
        const uint8_t* src[1] = {FSpec.Picture.Pixels.data()};
        int stride[1] = {FSpec.Picture.Width * 4};
        sws_scale(sws, src, stride, 0, FSpec.Picture.Height, picture->data, picture->linesize);
        sws_freeContext(sws);
    }

    // Moving title frames: the still page, then every clip's next picture in its frame.
    TMenuClips clips;
    const bool moving = !FSpec.Clips.empty();
    TFrame still;
    if (moving) {
        still.reset(av_frame_clone(picture.get()));
        if (!still || av_frame_make_writable(still.get()) < 0 ||
            !clips.Open(FSpec.Clips, v->width, v->height, error)) {
            if (error.empty()) error = "out of memory";
            return false;
        }
    }

    TMusicReader music;
    bool hasMusic = !FSpec.Music.empty() && FSpec.MusicDuration > 0;
    if (hasMusic && !music.Open(FSpec.Music, a, error)) return false;
    const int64_t musicSamples = hasMusic ? static_cast<int64_t>(FSpec.MusicDuration * a->sample_rate) : 0;

    const double fps = av_q2d(v->framerate);
    const int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(FSpec.Duration * fps + 0.5));
    const int64_t samples = static_cast<int64_t>(frames / fps * a->sample_rate);
    const int frameSize = a->frame_size > 0 ? a->frame_size : 1152;
    TFrame sound(av_frame_alloc());
    sound->format = a->sample_fmt;
    sound->nb_samples = frameSize;
    av_channel_layout_copy(&sound->ch_layout, &a->ch_layout);
    sound->sample_rate = a->sample_rate;
    if (av_frame_get_buffer(sound.get(), 0) < 0) {
        error = "out of memory";
        return false;
    }

    int64_t vNext = 0, aNext = 0;
    while (vNext < frames || aNext < samples) {
        // Keep both streams close in time: whichever is behind goes next.
        bool videoTurn =
            aNext >= samples || (vNext < frames && vNext / fps <= double(aNext) / a->sample_rate);
        bool ok;
        if (videoTurn) {
            if (av_frame_make_writable(picture.get()) < 0) return false;
            if (moving) {
                av_frame_copy(picture.get(), still.get());
                clips.Draw(picture.get());
            }
            picture->pts = vNext++;
            ok = Write(v, FVStream, picture.get());
            if (keepGoing && vNext % 25 == 0 && !keepGoing(double(vNext) / frames)) {
                error = "stopped";
                return false;
            }
        } else {
            if (av_frame_make_writable(sound.get()) < 0) return false;
            if (aNext < musicSamples) {
                music.Fill(sound.get(), frameSize);
                int64_t over = aNext + frameSize - musicSamples;
                if (over > 0) // the music stops at its duration; the page goes on silent
                    av_samples_set_silence(sound->data, frameSize - static_cast<int>(over),
                                           static_cast<int>(over), a->ch_layout.nb_channels, a->sample_fmt);
            } else {
                av_samples_set_silence(sound->data, 0, frameSize, a->ch_layout.nb_channels, a->sample_fmt);
            }
            sound->pts = aNext;
            aNext += frameSize;
            ok = Write(a, FAStream, sound.get());
        }
        if (!ok) {
            error = "the menu video cannot be written" + (FWriteError.empty() ? "" : ": " + FWriteError);
            return false;
        }
    }
    if (!Write(v, FVStream, nullptr) || !Write(a, FAStream, nullptr)) {
        error = "the menu video cannot be written" + (FWriteError.empty() ? "" : ": " + FWriteError);
        return false;
    }
    int rc = av_write_trailer(FOut.get());
    if (rc >= 0) rc = avio_closep(&FOut->pb);
    if (rc < 0) {
        error = "the menu video cannot be written: " + AvError(rc);
        return false;
    }
    return true;
}

} // namespace

bool DecodePng(const std::vector<uint8_t>& png, TRgbaImage& image, std::string& error) {
    image = {};
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&pi, png.data(), png.size())) {
        error = png.empty() ? "the picture is empty" : std::string("the picture is no PNG: ") + pi.message;
        return false;
    }
    pi.format = PNG_FORMAT_RGBA;
    if (pi.width == 0 || pi.height == 0 || pi.width > 8192 || pi.height > 8192) {
        png_image_free(&pi);
        error = "the picture's size is out of range";
        return false;
    }
    TRgbaImage r;
    r.Width = static_cast<int>(pi.width);
    r.Height = static_cast<int>(pi.height);
    r.Pixels.resize(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, r.Pixels.data(), 0, nullptr)) {
        error = std::string("the picture is damaged: ") + pi.message;
        png_image_free(&pi);
        return false;
    }
    image = std::move(r);
    return true;
}

bool WritePng(const std::string& file, const TRgbaImage& image) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(image.Width);
    pi.height = static_cast<png_uint_32>(image.Height);
    pi.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&pi, file.c_str(), 0, image.Pixels.data(), 0, nullptr) != 0;
}

TRgbaImage ResizeImage(const TRgbaImage& image, int width, int height) {
    TRgbaImage r;
    if (width <= 0 || height <= 0 || image.Width <= 0 || image.Height <= 0) return r;
    r.Width = width;
    r.Height = height;
    r.Pixels.resize(static_cast<size_t>(width) * height * 4);
    SwsContext* sws = sws_getContext(image.Width, image.Height, AV_PIX_FMT_RGBA, width, height,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return {};
    const uint8_t* src[1] = {image.Pixels.data()};
    int sstride[1] = {image.Width * 4};
    uint8_t* dst[1] = {r.Pixels.data()};
    int dstride[1] = {width * 4};
    sws_scale(sws, src, sstride, 0, image.Height, dst, dstride);
    sws_freeContext(sws);
    return r;
}

bool EncodeMenuVideo(const TMenuVideoSpec& spec, const std::string& file,
                     const std::function<bool(double)>& keepGoing, std::string& error) {
    bool ok;
    {
        TMenuEncoder enc(spec, file);
        ok = enc.Run(keepGoing, error);
    }
    if (!ok) std::remove(file.c_str());
    return ok;
}

} // namespace dvdbuild
