#include "MenuClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace dvdbuild {

// One title's pictures at its rectangle's size, from the start again after Duration.
class TClipReader {
public:
    ~TClipReader() {
        sws_freeContext(FSws);
        av_frame_free(&FFrame);
        av_packet_free(&FPacket);
        avcodec_free_context(&FDec);
        avformat_close_input(&FIn);
    }

    bool Open(const TMenuClip& clip, std::string& error) {
        FClip = &clip;
        if (avformat_open_input(&FIn, clip.File.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(FIn, nullptr) < 0 ||
            (FStream = av_find_best_stream(FIn, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) < 0) {
            error = "the frame's video " + clip.File + " cannot be read";
            return false;
        }
        const AVCodecParameters* par = FIn->streams[FStream]->codecpar;
        const AVCodec* dec = avcodec_find_decoder(par->codec_id);
        FDec = dec ? avcodec_alloc_context3(dec) : nullptr;
        if (FDec && avcodec_parameters_to_context(FDec, par) >= 0) {
            // A small frame needs no full-size decoding.
            while (FDec->lowres < dec->max_lowres && (par->width >> (FDec->lowres + 1)) >= clip.Width &&
                   (par->height >> (FDec->lowres + 1)) >= clip.Height)
                ++FDec->lowres;
        }
        if (!FDec || avcodec_open2(FDec, dec, nullptr) < 0) {
            error = "the frame's video " + clip.File + " cannot be decoded";
            return false;
        }
        FFrame = av_frame_alloc();
        FPacket = av_packet_alloc();
        FPicture = {clip.Width, clip.Height, std::vector<uint8_t>(size_t(clip.Width) * clip.Height * 4, 0)};
        return FFrame && FPacket;
    }

    // The next picture; the last one again when the title gives no more.
    const TRgbaImage& Next() {
        if (!Decode()) {
            Rewind();
            Decode();
        }
        return FPicture;
    }

private:
    bool Decode() {
        for (int guard = 0; guard < 1000; ++guard) {
            int rc = avcodec_receive_frame(FDec, FFrame);
            if (rc == 0) {
                double t = FFrame->best_effort_timestamp == AV_NOPTS_VALUE
                               ? 0
                               : (FFrame->best_effort_timestamp - Start()) *
                                     av_q2d(FIn->streams[FStream]->time_base);
                if (t >= FClip->Duration) return false;
                Convert();
                return true;
            }
            if (rc == AVERROR_EOF) return false;
            rc = av_read_frame(FIn, FPacket);
            if (rc < 0) {
                avcodec_send_packet(FDec, nullptr);
                continue;
            }
            if (FPacket->stream_index == FStream) avcodec_send_packet(FDec, FPacket);
            av_packet_unref(FPacket);
        }
        return false;
    }
    int64_t Start() const {
        int64_t s = FIn->streams[FStream]->start_time;
        return s == AV_NOPTS_VALUE ? 0 : s;
    }
    void Rewind() {
        av_seek_frame(FIn, FStream, Start(), AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(FDec);
    }
    void Convert() {
        FSws = sws_getCachedContext(
            FSws, FFrame->width, FFrame->height, static_cast<AVPixelFormat>(FFrame->format), FPicture.Width,
            FPicture.Height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!FSws) return;
        uint8_t* dst[1] = {FPicture.Pixels.data()};
        int stride[1] = {FPicture.Width * 4};
        sws_scale(FSws, FFrame->data, FFrame->linesize, 0, FFrame->height, dst, stride);
    }

    const TMenuClip* FClip = nullptr;
    AVFormatContext* FIn = nullptr;
    AVCodecContext* FDec = nullptr;
    AVFrame* FFrame = nullptr;
    AVPacket* FPacket = nullptr;
    SwsContext* FSws = nullptr;
    int FStream = -1;
    TRgbaImage FPicture;
};

TMenuClips::TMenuClips() : FClipPicture(av_frame_alloc()) {}
TMenuClips::~TMenuClips() {
    av_frame_free(&FClipPicture);
    sws_freeContext(FSws);
}

bool TMenuClips::Open(const std::vector<TMenuClip>& clips, int width, int height, std::string& error) {
    for (const auto& c : clips) {
        // Clipped to the frame and to even places and sizes (the colour planes are halved);
        // a clip with nothing left inside is left out.
        TMenuClip k = c;
        k.X = std::max(0, c.X) & ~1;
        k.Y = std::max(0, c.Y) & ~1;
        k.Width = (std::min(c.X + c.Width, width) - k.X) & ~1;
        k.Height = (std::min(c.Y + c.Height, height) - k.Y) & ~1;
        if (k.Width < 2 || k.Height < 2) continue;
        if (!k.Overlay.Pixels.empty()) k.Overlay = ResizeImage(c.Overlay, k.Width, k.Height);
        FClips.push_back(std::move(k));
    }
    for (const auto& c : FClips) {
        auto r = std::make_unique<TClipReader>();
        if (!r->Open(c, error)) return false;
        FReaders.push_back(std::move(r));
    }
    return true;
}

void TMenuClips::Draw(AVFrame* frame) {
    for (size_t i = 0; i < FClips.size(); ++i) {
        const TMenuClip& c = FClips[i];
        FPicture = FReaders[i]->Next();
        if (!c.Overlay.Pixels.empty()) {
            uint8_t* p = FPicture.Pixels.data();
            const uint8_t* o = c.Overlay.Pixels.data();
            for (size_t n = size_t(c.Width) * c.Height; n > 0; --n, p += 4, o += 4) {
                const unsigned a = o[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>((o[k] * a + p[k] * (255 - a) + 127) / 255);
            }
        }
        FSws = sws_getCachedContext(FSws, c.Width, c.Height, AV_PIX_FMT_RGBA, c.Width, c.Height,
                                    static_cast<AVPixelFormat>(frame->format), SWS_POINT, nullptr, nullptr,
                                    nullptr);
        if (!FSws) continue;
        // The scaler writes whole vector widths past a line's end: into a picture of the
        // clip's own, then only the clip's pixels into the page.
        av_frame_unref(FClipPicture);
        FClipPicture->format = frame->format;
        FClipPicture->width = c.Width;
        FClipPicture->height = c.Height;
        if (av_frame_get_buffer(FClipPicture, 0) < 0) continue;
        const uint8_t* src[1] = {FPicture.Pixels.data()};
        int stride[1] = {c.Width * 4};
        sws_scale(FSws, src, stride, 0, c.Height, FClipPicture->data, FClipPicture->linesize);
        for (int plane = 0; plane < 3; ++plane) {
            const int shift = plane == 0 ? 0 : 1;
            for (int y = 0; y < c.Height >> shift; ++y)
                std::memcpy(frame->data[plane] + ((c.Y >> shift) + y) * frame->linesize[plane] +
                                (c.X >> shift),
                            FClipPicture->data[plane] + y * FClipPicture->linesize[plane],
                            static_cast<size_t>(c.Width >> shift));
        }
    }
}

} // namespace dvdbuild
