#include "Dib.h"

#include "FFCommon.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <cstdlib>
#include <cstring>

namespace media::ff {

TDib::TDib(int width, int height, int bitCount) {
    FHeader.biWidth = width;
    FHeader.biHeight = height;
    FHeader.biBitCount = static_cast<uint16_t>(bitCount);
    // swscale's packed 24-bit writers may store a few bytes past a row's end: keep a margin
    // behind the rows (the last row written bottom-up is the last one in memory).
    FBits.assign(static_cast<size_t>(Pitch()) * Height() + ScaleMargin, 0);
    FHeader.biSizeImage = static_cast<uint32_t>(DataSize());
}

uint8_t* TDib::Row(int y) {
    int row = FHeader.biHeight > 0 ? Height() - 1 - y : y;
    return FBits.data() + static_cast<size_t>(row) * Pitch();
}

void TDib::Assign(const TDib& other) {
    FHeader = other.FHeader;
    FBits = other.FBits;
}

bool TDib::LoadFile(const std::string& fileName, int bitCount) {
    TInputDeadline deadline;
    TFormatInput in = OpenInput(fileName, &deadline);
    if (!in) return false;
    int si = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (si < 0) return false;
    AVStream* st = in->streams[si];
    const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!dec) return false;
    TCodecContext cc(avcodec_alloc_context3(dec));
    if (!cc || avcodec_parameters_to_context(cc.get(), st->codecpar) < 0 ||
        avcodec_open2(cc.get(), dec, nullptr) < 0)
        return false;
    TPacketPtr pkt = NewPacket();
    TFramePtr frame = NewFrame();
    bool got = false;
    for (int tries = 0; tries < 64 && !got; ++tries) {
        deadline.Touch();
        int r = av_read_frame(in.get(), pkt.get());
        if (r < 0) {
            avcodec_send_packet(cc.get(), nullptr);
        } else if (pkt->stream_index != si) {
            av_packet_unref(pkt.get());
            continue;
        } else {
            avcodec_send_packet(cc.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
        got = avcodec_receive_frame(cc.get(), frame.get()) >= 0;
        if (r < 0) break;
    }
    if (!got || frame->width <= 0 || frame->height <= 0 || frame->width > MaxPictureEdge ||
        frame->height > MaxPictureEdge)
        return false;
    int w = frame->width, h = frame->height;
    AVPixelFormat dst = bitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    SwsContext* sws = sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), w, h, dst, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    if (!sws) return false;
    TDib dib(w, h, bitCount);
    // Bottom-up: start at the last row and step backwards.
    uint8_t* dstData[4] = {dib.Row(0), nullptr, nullptr, nullptr};
    int dstStride[4] = {-dib.Pitch(), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, h, dstData, dstStride);
    sws_freeContext(sws);
    Assign(dib);
    return true;
}

std::vector<uint8_t> DibToBgra(const TBitmapInfoHeader* header, const void* bits, int& width, int& height) {
    width = height = 0;
    if (!header || !bits || header->biWidth <= 0 || header->biHeight == 0 ||
        (header->biBitCount != 24 && header->biBitCount != 32) || header->biWidth > MaxPictureEdge ||
        std::abs(header->biHeight) > MaxPictureEdge)
        return {};
    int w = header->biWidth, h = std::abs(header->biHeight);
    int pitch = ((w * header->biBitCount + 31) / 32) * 4;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src + static_cast<size_t>(header->biHeight > 0 ? h - 1 - y : y) * pitch;
        uint8_t* o = out.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (header->biBitCount == 32) {
                std::memcpy(o + 4 * x, row + 4 * x, 4);
            } else {
                o[4 * x] = row[3 * x];
                o[4 * x + 1] = row[3 * x + 1];
                o[4 * x + 2] = row[3 * x + 2];
                o[4 * x + 3] = 255;
            }
        }
    }
    width = w;
    height = h;
    return out;
}

} // namespace media::ff
