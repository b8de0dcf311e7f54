// Title thumbnails for the menu frames: one picture decoded from the title, or a placeholder
// card when the title cannot be decoded.
#include "dvd/DVDMenuPageMgr.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "foundation/Log.h"
#include "media/ffcommon/FileDecoder.h"

namespace dvd {

namespace {
// The picture a tenth into the file (the very first is often black), as ARGB fitted into w x h.
TGPBitmapPtr DecodeFrame(const std::string& MediaFile, int w, int h) {
    media::ff::TFileVideoDecoder dec;
    if (!dec.Open(MediaFile, nullptr)) return nullptr;
    double d = dec.Duration();
    if (d > 1) dec.Seek(d / 10);
    media::ff::TFramePtr frame;
    if (!dec.NextFrame(frame) || !frame || frame->width <= 0 || frame->height <= 0) return nullptr;
    TGPBitmapPtr img(NewGpImage(w, h, PixelFormat32bppARGB));
    if (!img) return nullptr;
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                     AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) return nullptr;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(img->Cur().Argb.data()), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    sws_freeContext(sws);
    for (ARGB& p : img->Cur().Argb)
        p |= 0xFF000000u;
    return img;
}

TGPBitmapPtr Placeholder(int TitleNumber, int w, int h) {
    TGPBitmapPtr img(NewGpImage(w, h, PixelFormat32bppARGB));
    GpGraphics* g = nullptr;
    if (!img || GdipGetImageGraphicsContext(img.get(), &g) != Ok) return nullptr;
    GdipGraphicsClear(g, 0xFF2B2F36);
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);
    GpSolidFill* b = nullptr;
    GdipCreateSolidFill(0xFFE8ECF2, &b);
    GpStringFormat* f = nullptr;
    GdipCreateStringFormat(0, 0, &f);
    GdipSetStringFormatAlign(f, StringAlignmentCenter);
    GdipSetStringFormatLineAlign(f, StringAlignmentCenter);
    try {
        TGPFont font("DejaVu Sans", h / 3.0f, FontStyleBold, UnitPixel);
        GpRectF r{0, 0, float(w), float(h)};
        std::string text = std::to_string(TitleNumber);
        GdipDrawString(g, text.c_str(), -1, font.Native(), &r, f, b);
    } catch (const GDIPlusException&) {
    }
    GdipDeleteStringFormat(f);
    GdipDeleteBrush(b);
    GdipDeleteGraphics(g);
    return img;
}
} // namespace

bool MakeTitleThumbnail(const std::string& MediaFile, const std::string& PngFile, int TitleNumber, int Width,
                        int Height) {
    TGPBitmapPtr img = DecodeFrame(MediaFile, Width, Height);
    bool decoded = img != nullptr;
    if (!decoded) {
        WriteLog("DVD menu: no picture could be decoded from \"" + MediaFile +
                 "\"; its frame shows a placeholder");
        img = Placeholder(TitleNumber, Width, Height);
    }
    std::vector<uint8_t> png = EncodePng(img.get());
    FILE* out = png.empty() ? nullptr : std::fopen(PngFile.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(PngFile.c_str());
    return decoded && ok;
}

} // namespace dvd
