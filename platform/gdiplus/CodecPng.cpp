#include <png.h>

#include "Codecs.h"

GpImage* DecodePng(const uint8_t* data, size_t size) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
    // The deflated rows (a filter byte and at least a bit a pixel each) cannot pack better than
    // about 1:1032.
    int64_t rowBytes = 1 + (int64_t(img.width) + 7) / 8;
    if (!SizeOk(img.width, img.height) || !FileCanHold(size, rowBytes * img.height, 2048)) {
        png_image_free(&img);
        return nullptr;
    }
    bool alpha = img.format & PNG_FORMAT_FLAG_ALPHA;
    bool grey = !(img.format & PNG_FORMAT_FLAG_COLOR);
    img.format = PNG_FORMAT_BGRA;
    GpImage* out = NewGpImage(static_cast<int>(img.width), static_cast<int>(img.height),
                              alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
    if (!out) {
        png_image_free(&img);
        return nullptr;
    }
    if (!png_image_finish_read(&img, nullptr, out->Frames[0].Argb.data(), static_cast<int>(img.width) * 4,
                               nullptr)) {
        png_image_free(&img);
        GdipDisposeImage(out);
        return nullptr;
    }
    out->RawFormat = ImageFormatPNG;
    out->Flags = (grey ? ImageFlagsColorSpaceGRAY : ImageFlagsColorSpaceRGB) | ImageFlagsHasRealPixelSize |
                 (alpha ? uint32_t(ImageFlagsHasAlpha) : 0u) | ImageFlagsReadOnly;
    return out;
}

bool EncodePng(const GpImage* img, std::vector<uint8_t>& out) {
    const TGpFrame& f = img->Cur();
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(f.W);
    pi.height = static_cast<png_uint_32>(f.H);
    bool alpha = img->Format & PixelFormatAlpha;
    std::vector<uint8_t> rgb;
    const void* buffer = f.Argb.data();
    int stride = f.W * 4;
    if (alpha) {
        pi.format = PNG_FORMAT_BGRA;
    } else {
        pi.format = PNG_FORMAT_BGR;
        rgb.resize(static_cast<size_t>(f.W) * f.H * 3);
        for (size_t i = 0; i < f.Argb.size(); ++i) {
            rgb[3 * i] = f.Argb[i] & 0xFF;
            rgb[3 * i + 1] = (f.Argb[i] >> 8) & 0xFF;
            rgb[3 * i + 2] = (f.Argb[i] >> 16) & 0xFF;
        }
        buffer = rgb.data();
        stride = f.W * 3;
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&pi, nullptr, &size, 0, buffer, stride, nullptr)) return false;
    out.resize(size);
    if (!png_image_write_to_memory(&pi, out.data(), &size, 0, buffer, stride, nullptr)) return false;
    out.resize(size);
    return true;
}
