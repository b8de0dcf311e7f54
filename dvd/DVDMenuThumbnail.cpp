// Title thumbnails for the menu frames: one picture decoded from the title, or a placeholder
// card when the title cannot be decoded.
#include "dvd/DVDMenuPageMgr.h"

#include <algorithm>

#include "foundation/Log.h"
#include "media/still/Still.h"

namespace dvd {

namespace {
// The picture a tenth into the file (the very first is often black), as ARGB fitted into w x h.
TGPBitmapPtr DecodeFrame(const std::string& MediaFile, int w, int h) {
    media::TStill still;
    if (!media::DecodeStill(MediaFile, 0.1, w, h, TStillFit::Fill, still)) return nullptr;
    TGPBitmapPtr img(NewGpImage(w, h, PixelFormat32bppARGB));
    if (!img) return nullptr;
    std::copy(still.Pixels.begin(), still.Pixels.end(), img->Cur().Argb.begin());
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
