#include "media/still/Still.h"

#include <algorithm>

#include "media/ffcommon/FileDecoder.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {
struct TScalerFree {
    void operator()(SwsContext* S) const { sws_freeContext(S); }
};
} // namespace

int32_t VcDecodeStill(const char* FileName, double AtFraction, int32_t Width, int32_t Height, TStillFit Fit,
                      uint32_t* Pixels, int32_t* OutWidth, int32_t* OutHeight) {
    if (!FileName || !Pixels || Width <= 0 || Height <= 0) return 0;
    media::ff::TFileVideoDecoder dec;
    if (!dec.Open(FileName, nullptr)) return 0;
    const double length = dec.Duration();
    if (AtFraction > 0 && length > 1) dec.Seek(length * AtFraction);
    media::ff::TFramePtr frame;
    if (!dec.NextFrame(frame) || !frame || frame->width <= 0 || frame->height <= 0) return 0;
    int w = Width, h = Height;
    if (Fit == TStillFit::KeepAspect) {
        const double scale = std::min(double(Width) / frame->width, double(Height) / frame->height);
        w = std::clamp(static_cast<int>(frame->width * scale), 1, Width);
        h = std::clamp(static_cast<int>(frame->height * scale), 1, Height);
    }
    std::unique_ptr<SwsContext, TScalerFree> sws(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w, h,
                       AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws) return 0;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(Pixels), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, stride) <= 0) return 0;
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        Pixels[i] |= 0xFF000000u;
    if (OutWidth) *OutWidth = w;
    if (OutHeight) *OutHeight = h;
    return 1;
}
