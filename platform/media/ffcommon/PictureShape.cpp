#include "PictureShape.h"

#include "FourCCTable.h"
#include "media/converter/Converter.h"

#include <cstring>

namespace media::ff {

namespace {

struct TDiscFrame {
    int Width, Height;
    bool Wide; // may be 16:9 (DVD frames); the others are always 4:3
};

// Frame sizes of DVD (full and half width), SVCD and VCD, PAL and NTSC.
constexpr TDiscFrame DiscFrames[] = {
    {720, 576, true},  {720, 480, true},  {704, 576, true},  {704, 480, true},  {352, 576, false},
    {352, 480, false}, {480, 576, false}, {480, 480, false}, {352, 288, false}, {352, 240, false},
};

bool MpegVideo(const uint32_t* r) {
    const TCodecMap* c = FindCodec(r[ewVideoCodec], TCodecKind::Video);
    if (c) return std::strcmp(c->Encoder, "mpeg2video") == 0 || std::strcmp(c->Encoder, "mpeg1video") == 0;
    // No codec named: the container's first.
    const TFormatMap* f = FindFormat(r[ewFormat]);
    if (!f || f->VideoCodecs.empty()) return false;
    c = FindCodec(MakeFourCC(f->VideoCodecs.front()), TCodecKind::Video);
    return c && (std::strcmp(c->Encoder, "mpeg2video") == 0 || std::strcmp(c->Encoder, "mpeg1video") == 0);
}

} // namespace

AVRational OutputPixelAspect(const uint32_t* record, int width, int height) {
    if (!record || width <= 0 || height <= 0 || !MpegVideo(record)) return {1, 1};
    for (const TDiscFrame& f : DiscFrames) {
        if (f.Width != width || f.Height != height) continue;
        const bool wide = f.Wide && record[ewAspect] == da16x9;
        AVRational sar;
        av_reduce(&sar.num, &sar.den, static_cast<int64_t>(wide ? 16 : 4) * height,
                  static_cast<int64_t>(wide ? 9 : 3) * width, 1 << 16);
        return sar;
    }
    return {1, 1};
}

bool IsDvdBound(const uint32_t* record) {
    if (!record) return false;
    const uint32_t a = record[ewAspect];
    return record[ewFormat] == MakeFourCC("mpg2") || a == da4x3 || a == da16x9;
}

void EvenPictureSize(int& width, int& height) {
    if (width > 1) width &= ~1;
    if (height > 1) height &= ~1;
}

AVRational SaneAspect(AVRational sar) {
    if (sar.num <= 0 || sar.den <= 0) return {1, 1};
    const double v = av_q2d(sar);
    return v > 0.1 && v < 10 ? sar : AVRational{1, 1};
}

} // namespace media::ff
