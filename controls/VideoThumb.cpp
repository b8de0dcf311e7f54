#include "controls/VideoThumb.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/ThumbThread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
// A damaged file gives up after this many packets without a picture.
constexpr int MaxPackets = 500;
constexpr int MaxSide = 16384;

struct TInputCloser {
    void operator()(AVFormatContext* C) const { avformat_close_input(&C); }
};
struct TCodecFreer {
    void operator()(AVCodecContext* C) const { avcodec_free_context(&C); }
};
struct TFrameFreer {
    void operator()(AVFrame* F) const { av_frame_free(&F); }
};
struct TPacketFreer {
    void operator()(AVPacket* P) const { av_packet_free(&P); }
};
struct TScalerFreer {
    void operator()(SwsContext* S) const { sws_freeContext(S); }
};
} // namespace

bool DecodeVideoThumb(const std::string& FileName, int Width, int Height, TThumbResult& Result) {
    if (Width <= 0 || Height <= 0) return false;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, FileName.c_str(), nullptr, nullptr) < 0) return false;
    std::unique_ptr<AVFormatContext, TInputCloser> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return false;
    std::unique_ptr<AVCodecContext, TCodecFreer> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), input->streams[stream]->codecpar) < 0) return false;
    if (dec->width <= 0 || dec->height <= 0 || dec->width > MaxSide || dec->height > MaxSide) return false;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0) return false;
    std::unique_ptr<AVFrame, TFrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, TPacketFreer> packet(av_packet_alloc());
    bool got = false;
    for (int n = 0; !got && n < MaxPackets;) {
        int r = av_read_frame(input.get(), packet.get());
        if (r < 0) {
            avcodec_send_packet(dec.get(), nullptr); // drain what the decoder holds
        } else {
            ++n;
            if (packet->stream_index != stream) {
                av_packet_unref(packet.get());
                continue;
            }
            avcodec_send_packet(dec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        got = avcodec_receive_frame(dec.get(), frame.get()) == 0;
        if (r < 0) break;
    }
    if (!got || frame->width <= 0 || frame->height <= 0) return false;
    double scale = std::min(double(Width) / frame->width, double(Height) / frame->height);
    int tw = std::max(1, static_cast<int>(frame->width * scale));
    int th = std::max(1, static_cast<int>(frame->height * scale));
    std::unique_ptr<SwsContext, TScalerFreer> sws(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), tw, th,
                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws) return false;
    Result.Pixels.assign(static_cast<size_t>(tw) * th, 0);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(Result.Pixels.data()), nullptr, nullptr, nullptr};
    int stride[4] = {tw * 4, 0, 0, 0};
    sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, stride);
    for (uint32_t& p : Result.Pixels)
        p |= 0xFF000000u;
    Result.Width = tw;
    Result.Height = th;
    Result.Failed = false;
    return true;
}
