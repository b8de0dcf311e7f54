#include "BlackPicture.h"

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <algorithm>
#include <cmath>
#include <cstring>

namespace media::batch {

namespace {
constexpr uint32_t MaxEdge = 16384;
}

TBlackPicture::TBlackPicture(const uint32_t* like, double seconds)
    : FFps(25), FSeconds(std::isfinite(seconds) && seconds > 0 ? seconds : 0) {
    if (like) std::copy(like, like + FInfo.size(), FInfo.begin());
    if (FInfo[viWidth] == 0 || FInfo[viHeight] == 0 || FInfo[viWidth] > MaxEdge ||
        FInfo[viHeight] > MaxEdge) {
        FInfo[viWidth] = 640;
        FInfo[viHeight] = 480;
    }
    const double fps = ff::InfoFrameRate(FInfo);
    if (fps > 0 && fps < 1000) FFps = fps;
    ff::SetInfoFrameRate(FInfo, FFps);
    FInfo[viBitRate] = 0;
    FInfo[viDurationMs] = static_cast<uint32_t>(std::llround(FSeconds * 1000));
    FTotal = static_cast<int64_t>(std::ceil(FSeconds * FFps - 1e-6));
    ff::TFramePtr f = ff::NewFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = static_cast<int>(FInfo[viWidth]);
    f->height = static_cast<int>(FInfo[viHeight]);
    if (FInfo[viAspectNum] > 0 && FInfo[viAspectDen] > 0)
        f->sample_aspect_ratio = {static_cast<int>(FInfo[viAspectNum]), static_cast<int>(FInfo[viAspectDen])};
    if (av_frame_get_buffer(f.get(), 0) < 0) return;
    // Black in the video range: luma 16, no colour.
    const int chromaH = (f->height + 1) / 2, chromaW = (f->width + 1) / 2;
    for (int y = 0; y < f->height; ++y)
        std::memset(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], 16, f->width);
    for (int plane : {1, 2})
        for (int y = 0; y < chromaH; ++y)
            std::memset(f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane], 128, chromaW);
    FBlack = std::move(f);
}

bool TBlackPicture::NextFrame(ff::TFramePtr& frame) {
    if (!FBlack || FNext >= FTotal) return false;
    ff::TFramePtr f(av_frame_clone(FBlack.get()));
    if (!f) return false;
    f->pts = ff::SecondsToUs(static_cast<double>(FNext) / FFps);
    ++FNext;
    frame = std::move(f);
    return true;
}

bool TBlackPicture::Seek(double seconds) {
    const double at = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, FSeconds);
    FNext = static_cast<int64_t>(std::ceil(at * FFps - 1e-6));
    return true;
}

} // namespace media::batch
