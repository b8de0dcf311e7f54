#pragma once
// Reads back what a player sees of a video file: the display aspect the file states and the
// shape of a test pattern's circle on a decoded picture.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <string>
#include <vector>

namespace media::test {

struct TPictureProbe {
    bool Ok = false;
    int Width = 0, Height = 0;
    AVRational Sar{1, 1};
    std::vector<uint8_t> Luma; // Width x Height
    double DisplayAspect() const { return Width * av_q2d(Sar) / Height; }
    uint8_t At(int x, int y) const { return Luma[static_cast<size_t>(y) * Width + x]; }
};

// The luma of the picture number `nth` (from 0) of the file's first video stream, with the
// sample aspect the file gives it.
inline TPictureProbe ProbePicture(const std::string& path, int nth = 3) {
    TPictureProbe r;
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return r;
    AVCodecContext* cc = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    int vs = -1;
    if (avformat_find_stream_info(fc, nullptr) >= 0)
        vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs >= 0) {
        const AVCodec* dec = avcodec_find_decoder(fc->streams[vs]->codecpar->codec_id);
        cc = avcodec_alloc_context3(dec);
        avcodec_parameters_to_context(cc, fc->streams[vs]->codecpar);
        if (avcodec_open2(cc, dec, nullptr) < 0) vs = -1;
    }
    int seen = 0;
    bool ended = false;
    while (vs >= 0 && !r.Ok) {
        if (!ended) {
            int rd = av_read_frame(fc, pkt);
            if (rd < 0) {
                ended = true;
                avcodec_send_packet(cc, nullptr);
            } else if (pkt->stream_index == vs) {
                avcodec_send_packet(cc, pkt);
            }
            av_packet_unref(pkt);
        }
        int got;
        while ((got = avcodec_receive_frame(cc, f)) == 0) {
            if (seen++ < nth) continue;
            r.Width = f->width;
            r.Height = f->height;
            AVRational sar = av_guess_sample_aspect_ratio(fc, fc->streams[vs], f);
            r.Sar = sar.num > 0 ? sar : AVRational{1, 1};
            r.Luma.resize(static_cast<size_t>(r.Width) * r.Height);
            for (int y = 0; y < r.Height; ++y)
                std::copy_n(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], r.Width,
                            r.Luma.begin() + static_cast<ptrdiff_t>(y) * r.Width);
            r.Ok = true;
            break;
        }
        if (ended && got == AVERROR_EOF) break;
    }
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&cc);
    avformat_close_input(&fc);
    return r;
}

// The bright circle's width over its height as shown (1 when round): its extent through the
// middle row and column counted in fractions of brightness between the background (bg) and
// the circle (fg), so an edge's anti-aliasing counts to a fraction of a pixel.
inline double CircleShape(const TPictureProbe& p, int bg = 128, int fg = 235) {
    auto amount = [&](int x, int y) { return std::clamp((p.At(x, y) - bg) / double(fg - bg), 0.0, 1.0); };
    double across = 0, down = 0;
    for (int x = 0; x < p.Width; ++x)
        across += amount(x, p.Height / 2);
    for (int y = 0; y < p.Height; ++y)
        down += amount(p.Width / 2, y);
    return down > 0 ? across * av_q2d(p.Sar) / down : 0;
}

} // namespace media::test
