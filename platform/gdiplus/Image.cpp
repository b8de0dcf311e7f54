#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "Codecs.h"
#include "gdi/Bitmap.h"
#include "rtl/MathUtils.h"
#include "rtl/OwnTempFile.h"

bool IsIndexed(PixelFormat f) {
    return (f & PixelFormatIndexed) != 0;
}

GpImage* NewGpImage(int w, int h, PixelFormat format) {
    if (!SizeOk(w, h)) return nullptr;
    auto* img = new GpImage;
    img->Format = format;
    img->RawFormat = ImageFormatMemoryBMP;
    TGpFrame f;
    f.W = w;
    f.H = h;
    try {
        f.Argb.assign(static_cast<size_t>(w) * h, format & PixelFormatAlpha ? 0 : 0xFF000000);
        if (IsIndexed(format)) f.Index.assign(static_cast<size_t>(w) * h, 0);
    } catch (const std::bad_alloc&) {
        delete img;
        return nullptr;
    }
    img->Frames.push_back(std::move(f));
    if (IsIndexed(format)) {
        int n = 1 << GetPixelFormatSize(format);
        for (int i = 0; i < n; ++i) { // a grey ramp until a palette is set
            uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
            img->Palette.push_back(MakeARGB(255, v, v, v));
        }
        ExpandIndexed(img, img->Frames[0]);
    }
    if (format & PixelFormatAlpha) img->Flags |= ImageFlagsHasAlpha;
    return img;
}

void ExpandIndexed(GpImage* img, TGpFrame& f) {
    if (f.Index.size() != f.Argb.size()) return;
    for (size_t i = 0; i < f.Index.size(); ++i)
        f.Argb[i] = f.Index[i] < img->Palette.size() ? img->Palette[f.Index[i]] : 0xFF000000;
}

// ---- Loading --------------------------------------------------------------------------------

GpStatus GdipLoadImageFromStream(const void* data, size_t size, GpImage** image) {
    if (!image) return InvalidParameter;
    *image = nullptr;
    if (!data || size == 0) return InvalidParameter;
    const auto* p = static_cast<const uint8_t*>(data);
    GpImage* img = nullptr;
    bool known = true;
    if (size >= 8 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
        img = DecodePng(p, size);
    else if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        img = DecodeJpeg(p, size);
    else if (size >= 6 && (std::equal(p, p + 6, "GIF87a") || std::equal(p, p + 6, "GIF89a")))
        img = DecodeGif(p, size);
    else if (size >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                           (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)))
        img = DecodeTiff(p, size);
    else if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        img = DecodeBmp(p, size);
    else if (size >= 6 && p[0] == 0 && p[1] == 0 && (p[2] == 1 || p[2] == 2) && p[3] == 0)
        img = DecodeIco(p, size);
    else
        known = false;
    if (!img) return known ? OutOfMemory : UnknownImageFormat; // the platform's answer to a damaged file
    *image = img;
    return Ok;
}

GpStatus GdipLoadImageFromFile(const char* fileName, GpImage** image) {
    if (!image || !fileName) return InvalidParameter;
    *image = nullptr;
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return FileNotFound;
    // No picture within the limits needs more bytes than its pixels take.
    std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxImageBytes) return OutOfMemory;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return OutOfMemory;
    return GdipLoadImageFromStream(bytes.data(), bytes.size(), image);
}

GpStatus GdipCreateBitmapFromFile(const char* f, GpBitmap** b) {
    GpStatus s = GdipLoadImageFromFile(f, b);
    if (s == Ok) (*b)->Flags &= ~ImageFlagsReadOnly;
    return s;
}

GpStatus GdipCreateBitmapFromStream(const void* d, size_t n, GpBitmap** b) {
    GpStatus s = GdipLoadImageFromStream(d, n, b);
    if (s == Ok) (*b)->Flags &= ~ImageFlagsReadOnly;
    return s;
}

GpStatus GdipCreateBitmapFromScan0(int w, int h, int stride, PixelFormat format, uint8_t* scan0,
                                   GpBitmap** bitmap) {
    if (!bitmap) return InvalidParameter;
    *bitmap = nullptr;
    if (!SizeOk(w, h)) return InvalidParameter;
    int bpp = GetPixelFormatSize(format);
    if (bpp == 0 || format == PixelFormatUndefined) return InvalidParameter;
    GpImage* img = NewGpImage(w, h, format);
    if (!img) return OutOfMemory;
    if (scan0) {
        TGpFrame& f = img->Frames[0];
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = scan0 + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                ARGB& c = f.Argb[static_cast<size_t>(y) * w + x];
                switch (format) {
                case PixelFormat32bppARGB:
                    std::memcpy(&c, row + 4 * x, 4);
                    break;
                case PixelFormat32bppPARGB: {
                    ARGB v;
                    std::memcpy(&v, row + 4 * x, 4);
                    uint32_t a = v >> 24;
                    c = a ? MakeARGB(a, std::min(255u, ((v >> 16) & 0xFF) * 255 / a),
                                     std::min(255u, ((v >> 8) & 0xFF) * 255 / a),
                                     std::min(255u, (v & 0xFF) * 255 / a))
                          : 0;
                    break;
                }
                case PixelFormat32bppRGB:
                    std::memcpy(&c, row + 4 * x, 4), c |= 0xFF000000;
                    break;
                case PixelFormat24bppRGB:
                    c = MakeARGB(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                case PixelFormat8bppIndexed:
                    f.Index[static_cast<size_t>(y) * w + x] = row[x];
                    break;
                default:
                    break;
                }
            }
        }
        if (IsIndexed(format)) ExpandIndexed(img, f);
    }
    *bitmap = img;
    return Ok;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap) {
    if (!bitmap) return InvalidParameter;
    *bitmap = nullptr;
    auto* b = GdiCast<TGdiBitmap>(hbm, OBJ_BITMAP);
    if (!b) return InvalidParameter;
    PixelFormat fmt = b->FBpp == 1    ? PixelFormat1bppIndexed
                      : b->FBpp == 4  ? PixelFormat4bppIndexed
                      : b->FBpp == 8  ? PixelFormat8bppIndexed
                      : b->FBpp == 16 ? PixelFormat16bppRGB555
                      : b->FBpp == 24 ? PixelFormat24bppRGB
                                      : PixelFormat32bppRGB;
    GpImage* img = NewGpImage(b->FWidth, b->FHeight, fmt);
    if (!img) return OutOfMemory;
    TGpFrame& f = img->Frames[0];
    std::vector<uint32_t> row(b->FWidth);
    for (int y = 0; y < b->FHeight; ++y) {
        BitmapReadRow(b, y, row.data());
        for (int x = 0; x < b->FWidth; ++x)
            f.Argb[static_cast<size_t>(y) * b->FWidth + x] = row[x] | 0xFF000000;
    }
    if (IsIndexed(fmt)) {
        img->Palette.clear();
        for (auto& q : b->FColors)
            img->Palette.push_back(MakeARGB(255, q.rgbRed, q.rgbGreen, q.rgbBlue));
        for (size_t i = 0; i < f.Argb.size(); ++i) {
            std::vector<RGBQUAD> pal = b->FColors;
            f.Index[i] = static_cast<uint8_t>(NearestColorIndex(pal, f.Argb[i] & 0xFFFFFF));
        }
    }
    *bitmap = img;
    return Ok;
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background) {
    if (!bitmap || !hbm || bitmap->Frames.empty()) return InvalidParameter;
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = bitmap->Width();
    bi.bmiHeader.biHeight = -bitmap->Height();
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    *hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!*hbm) return OutOfMemory;
    auto* out = static_cast<uint32_t*>(bits);
    uint32_t ba = background >> 24;
    for (size_t i = 0; i < bitmap->Cur().Argb.size(); ++i) {
        ARGB c = bitmap->Cur().Argb[i];
        uint32_t a = c >> 24;
        if (ba == 0) { // a transparent background keeps the alpha, premultiplied as the platform hands it out
            out[i] = (a << 24) | ((((c >> 16) & 0xFF) * a / 255) << 16) |
                     ((((c >> 8) & 0xFF) * a / 255) << 8) | ((c & 0xFF) * a / 255);
        } else {
            uint32_t v = 0xFF000000;
            for (int s = 0; s < 24; s += 8)
                v |= ((((c >> s) & 0xFF) * a + ((background >> s) & 0xFF) * (255 - a) + 127) / 255) << s;
            out[i] = v;
        }
    }
    return Ok;
}

GpStatus GdipCloneImage(GpImage* image, GpImage** clone) {
    if (!image || !clone) return InvalidParameter;
    auto* c = new GpImage(*image);
    c->Locked = false;
    c->LockBuffer.clear();
    *clone = c;
    return Ok;
}

GpStatus GdipCloneBitmapAreaI(int x, int y, int w, int h, PixelFormat format, GpBitmap* src, GpBitmap** dst) {
    if (!src || !dst || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > src->Width() || y + h > src->Height())
        return InvalidParameter;
    GpImage* img = NewGpImage(w, h, format ? format : src->Format);
    if (!img) return OutOfMemory;
    for (int j = 0; j < h; ++j)
        std::copy_n(&src->Cur().Argb[static_cast<size_t>(y + j) * src->Width() + x], w,
                    &img->Frames[0].Argb[static_cast<size_t>(j) * w]);
    img->Frames[0].Index.clear();
    if (IsIndexed(img->Format)) {
        img->Palette = src->Palette;
        img->Frames[0].Index.assign(static_cast<size_t>(w) * h, 0);
        if (src->Cur().Index.size() == src->Cur().Argb.size())
            for (int j = 0; j < h; ++j)
                std::copy_n(&src->Cur().Index[static_cast<size_t>(y + j) * src->Width() + x], w,
                            &img->Frames[0].Index[static_cast<size_t>(j) * w]);
    }
    img->DpiX = src->DpiX;
    img->DpiY = src->DpiY;
    *dst = img;
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
    if (!image) return InvalidParameter;
    delete image;
    return Ok;
}

// ---- Properties -----------------------------------------------------------------------------

#define IMG_GET(Name, Type, Expr)                                                                            \
    GpStatus Name(GpImage* image, Type* out) {                                                               \
        if (!image || !out) return InvalidParameter;                                                         \
        *out = Expr;                                                                                         \
        return Ok;                                                                                           \
    }
IMG_GET(GdipGetImageWidth, uint32_t, static_cast<uint32_t>(image->Width()))
IMG_GET(GdipGetImageHeight, uint32_t, static_cast<uint32_t>(image->Height()))
IMG_GET(GdipGetImageFlags, uint32_t, image->Flags)
IMG_GET(GdipGetImageRawFormat, GUID, image->RawFormat)
IMG_GET(GdipGetImagePixelFormat, PixelFormat, image->Format)
IMG_GET(GdipGetImageHorizontalResolution, float, static_cast<float>(image->DpiX))
IMG_GET(GdipGetImageVerticalResolution, float, static_cast<float>(image->DpiY))
#undef IMG_GET

GpStatus GdipGetImageDimension(GpImage* image, float* w, float* h) {
    if (!image || !w || !h) return InvalidParameter;
    *w = static_cast<float>(image->Width());
    *h = static_cast<float>(image->Height());
    return Ok;
}

GpStatus GdipBitmapSetResolution(GpBitmap* b, float x, float y) {
    if (!b || x <= 0 || y <= 0) return InvalidParameter;
    b->DpiX = x;
    b->DpiY = y;
    return Ok;
}

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, uint32_t* count) {
    if (!image || !count) return InvalidParameter;
    *count = 1;
    return Ok;
}

GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* list, uint32_t count) {
    if (!image || !list || count < 1) return InvalidParameter;
    list[0] = image->FrameDimension;
    return Ok;
}

GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dim, uint32_t* count) {
    if (!image || !dim || !count) return InvalidParameter;
    if (*dim != image->FrameDimension) return InvalidParameter;
    *count = static_cast<uint32_t>(image->Frames.size());
    return Ok;
}

GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dim, uint32_t index) {
    if (!image || !dim || *dim != image->FrameDimension || index >= image->Frames.size())
        return InvalidParameter;
    if (image->Locked) return WrongState;
    image->Active = static_cast<int>(index);
    return Ok;
}

GpStatus GdipGetPropertyItemSize(GpImage* image, uint32_t id, uint32_t* size) {
    if (!image || !size) return InvalidParameter;
    if (id != PropertyTagFrameDelay || !image->HasDelays) return PropertyNotFound;
    *size = static_cast<uint32_t>(sizeof(PropertyItem) + 4 * image->Frames.size());
    return Ok;
}

GpStatus GdipGetPropertyItem(GpImage* image, uint32_t id, uint32_t size, PropertyItem* item) {
    uint32_t need = 0;
    GpStatus s = GdipGetPropertyItemSize(image, id, &need);
    if (s != Ok) return s;
    if (!item || size < need) return InvalidParameter;
    item->id = id;
    item->type = PropertyTagTypeLong;
    item->length = static_cast<uint32_t>(4 * image->Frames.size());
    auto* values = reinterpret_cast<uint32_t*>(item + 1);
    for (size_t i = 0; i < image->Frames.size(); ++i)
        values[i] = image->Frames[i].DelayCs;
    item->value = values;
    return Ok;
}

GpStatus GdipGetImageThumbnail(GpImage* image, uint32_t w, uint32_t h, GpImage** thumb,
                               GetThumbnailImageAbort, void*) {
    if (!image || !thumb || image->Frames.empty()) return InvalidParameter;
    if (w == 0) w = 120;
    if (h == 0) h = 120;
    GpImage* t = NewGpImage(static_cast<int>(w), static_cast<int>(h), PixelFormat32bppPARGB);
    if (!t) return OutOfMemory;
    // Box filter: each target pixel averages the source area it covers.
    const TGpFrame& s = image->Cur();
    TGpFrame& d = t->Frames[0];
    for (uint32_t y = 0; y < h; ++y) {
        int y0 = static_cast<int>(static_cast<int64_t>(y) * s.H / h),
            y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * s.H / h));
        for (uint32_t x = 0; x < w; ++x) {
            int x0 = static_cast<int>(static_cast<int64_t>(x) * s.W / w),
                x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * s.W / w));
            uint64_t acc[4] = {0, 0, 0, 0}, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    ARGB c = s.Argb[static_cast<size_t>(yy) * s.W + xx];
                    uint32_t a = c >> 24;
                    acc[3] += a;
                    for (int k = 0; k < 3; ++k)
                        acc[k] += ((c >> (8 * k)) & 0xFF) * a;
                    ++n;
                }
            ARGB out = 0;
            uint64_t a = acc[3];
            if (a) {
                out = static_cast<ARGB>((a + n / 2) / n) << 24;
                for (int k = 0; k < 3; ++k)
                    out |= static_cast<ARGB>(std::min<uint64_t>(255, (acc[k] + a / 2) / a)) << (8 * k);
            }
            d.Argb[static_cast<size_t>(y) * w + x] = out;
        }
    }
    *thumb = t;
    return Ok;
}

// ---- Bits and palettes ----------------------------------------------------------------------

GpStatus GdipBitmapLockBits(GpBitmap* b, const GpRect* rect, uint32_t flags, PixelFormat format,
                            BitmapData* data) {
    if (!b || !data || b->Frames.empty()) return InvalidParameter;
    if (b->Locked) return WrongState;
    GpRect r = rect ? *rect : GpRect{0, 0, b->Width(), b->Height()};
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > b->Width() ||
        r.Y + r.Height > b->Height())
        return InvalidParameter;
    int bpp;
    switch (format) {
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
    case PixelFormat32bppRGB:
        bpp = 32;
        break;
    case PixelFormat24bppRGB:
        bpp = 24;
        break;
    case PixelFormat8bppIndexed:
        bpp = 8;
        break;
    default:
        return NotImplemented;
    }
    int stride = ((r.Width * bpp + 31) / 32) * 4;
    b->LockBuffer.assign(static_cast<size_t>(stride) * r.Height, 0);
    TGpFrame& f = b->Cur();
    if (flags & ImageLockModeRead) {
        for (int y = 0; y < r.Height; ++y) {
            uint8_t* row = &b->LockBuffer[static_cast<size_t>(y) * stride];
            for (int x = 0; x < r.Width; ++x) {
                size_t k = static_cast<size_t>(r.Y + y) * f.W + r.X + x;
                ARGB c = f.Argb[k];
                if (bpp == 32) {
                    if (format == PixelFormat32bppPARGB) {
                        uint32_t a = c >> 24;
                        c = (a << 24) | ((((c >> 16) & 0xFF) * a / 255) << 16) |
                            ((((c >> 8) & 0xFF) * a / 255) << 8) | ((c & 0xFF) * a / 255);
                    }
                    std::memcpy(row + 4 * x, &c, 4);
                } else if (bpp == 24) {
                    row[3 * x] = c & 0xFF, row[3 * x + 1] = (c >> 8) & 0xFF,
                            row[3 * x + 2] = (c >> 16) & 0xFF;
                } else {
                    if (f.Index.size() == f.Argb.size()) {
                        row[x] = f.Index[k];
                    } else {
                        std::vector<RGBQUAD> pal;
                        for (ARGB p : b->Palette)
                            pal.push_back(
                                {uint8_t(p & 0xFF), uint8_t((p >> 8) & 0xFF), uint8_t((p >> 16) & 0xFF), 0});
                        row[x] = static_cast<uint8_t>(NearestColorIndex(pal, c & 0xFFFFFF));
                    }
                }
            }
        }
    }
    b->Locked = true;
    b->LockRect = r;
    b->LockFlags = flags;
    b->LockFormat = format;
    data->Width = static_cast<uint32_t>(r.Width);
    data->Height = static_cast<uint32_t>(r.Height);
    data->Stride = stride;
    data->PixelFormat = format;
    data->Scan0 = b->LockBuffer.data();
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* b, BitmapData* data) {
    if (!b || !data) return InvalidParameter;
    if (!b->Locked) return WrongState;
    if (b->LockFlags & ImageLockModeWrite) {
        TGpFrame& f = b->Cur();
        const GpRect& r = b->LockRect;
        int stride = data->Stride;
        if (b->LockFormat == PixelFormat8bppIndexed && f.Index.size() != f.Argb.size())
            f.Index.assign(f.Argb.size(), 0);
        for (int y = 0; y < r.Height; ++y) {
            const uint8_t* row = &b->LockBuffer[static_cast<size_t>(y) * stride];
            for (int x = 0; x < r.Width; ++x) {
                size_t k = static_cast<size_t>(r.Y + y) * f.W + r.X + x;
                switch (b->LockFormat) {
                case PixelFormat8bppIndexed:
                    f.Index[k] = row[x];
                    break;
                case PixelFormat24bppRGB:
                    f.Argb[k] = MakeARGB(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                case PixelFormat32bppRGB:
                    std::memcpy(&f.Argb[k], row + 4 * x, 4), f.Argb[k] |= 0xFF000000;
                    break;
                case PixelFormat32bppPARGB: {
                    ARGB v;
                    std::memcpy(&v, row + 4 * x, 4);
                    uint32_t a = v >> 24;
                    f.Argb[k] = a ? MakeARGB(a, std::min(255u, ((v >> 16) & 0xFF) * 255 / a),
                                             std::min(255u, ((v >> 8) & 0xFF) * 255 / a),
                                             std::min(255u, (v & 0xFF) * 255 / a))
                                  : 0;
                    break;
                }
                default:
                    std::memcpy(&f.Argb[k], row + 4 * x, 4);
                    break;
                }
            }
        }
        if (b->LockFormat == PixelFormat8bppIndexed) ExpandIndexed(b, f);
    }
    b->Locked = false;
    b->LockBuffer.clear();
    return Ok;
}

GpStatus GdipBitmapGetPixel(GpBitmap* b, int x, int y, ARGB* c) {
    if (!b || !c || x < 0 || y < 0 || x >= b->Width() || y >= b->Height()) return InvalidParameter;
    *c = b->Cur().Argb[static_cast<size_t>(y) * b->Width() + x];
    return Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* b, int x, int y, ARGB c) {
    if (!b || x < 0 || y < 0 || x >= b->Width() || y >= b->Height()) return InvalidParameter;
    if (IsIndexed(b->Format)) return InvalidParameter;
    b->Cur().Argb[static_cast<size_t>(y) * b->Width() + x] = c;
    return Ok;
}

GpStatus GdipGetImagePaletteSize(GpImage* image, int* size) {
    if (!image || !size) return InvalidParameter;
    *size = static_cast<int>(sizeof(ColorPalette) +
                             sizeof(ARGB) * (std::max<size_t>(image->Palette.size(), 1) - 1));
    return Ok;
}

GpStatus GdipGetImagePalette(GpImage* image, ColorPalette* pal, int size) {
    int need = 0;
    if (GdipGetImagePaletteSize(image, &need) != Ok || !pal || size < need) return InvalidParameter;
    pal->Flags = image->PaletteFlags;
    pal->Count = static_cast<uint32_t>(image->Palette.size());
    for (size_t i = 0; i < image->Palette.size(); ++i)
        pal->Entries[i] = image->Palette[i];
    return Ok;
}

GpStatus GdipSetImagePalette(GpImage* image, const ColorPalette* pal) {
    if (!image || !pal || pal->Count > 256) return InvalidParameter;
    image->Palette.assign(pal->Entries, pal->Entries + pal->Count);
    image->PaletteFlags = pal->Flags;
    for (auto& f : image->Frames)
        ExpandIndexed(image, f);
    return Ok;
}

GpStatus GdipImageRotateFlip(GpImage* image, int type) {
    if (!image || type < 0 || type > 7) return InvalidParameter;
    for (auto& f : image->Frames) {
        bool swap = type & 1;
        // Types: 1 rotate 90, 2 rotate 180, 3 rotate 270, 4 flip x, 5 = 90 + flip x, 6 = 180 + flip x (flip
        // y), 7 = 270 + flip x.
        int W = f.W, H = f.H, nw = swap ? H : W, nh = swap ? W : H;
        std::vector<ARGB> out(f.Argb.size());
        std::vector<uint8_t> outIdx(f.Index.size());
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                int sx, sy;
                RotateFlipSource(static_cast<TRotateFlip>(type), x, y, W, H, sx, sy);
                out[static_cast<size_t>(y) * nw + x] = f.Argb[static_cast<size_t>(sy) * W + sx];
                if (!outIdx.empty())
                    outIdx[static_cast<size_t>(y) * nw + x] = f.Index[static_cast<size_t>(sy) * W + sx];
            }
        f.Argb = std::move(out);
        f.Index = std::move(outIdx);
        f.W = nw;
        f.H = nh;
    }
    return Ok;
}

// ---- Encoders -------------------------------------------------------------------------------

namespace {
const ImageCodecInfo kCodecs[] = {
    {EncoderClsidBMP, ImageFormatBMP, "Built-in BMP Codec", "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp"},
    {EncoderClsidJPEG, ImageFormatJPEG, "Built-in JPEG Codec", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF",
     "image/jpeg"},
    {EncoderClsidGIF, ImageFormatGIF, "Built-in GIF Codec", "GIF", "*.GIF", "image/gif"},
    {EncoderClsidTIFF, ImageFormatTIFF, "Built-in TIFF Codec", "TIFF", "*.TIF;*.TIFF", "image/tiff"},
    {EncoderClsidPNG, ImageFormatPNG, "Built-in PNG Codec", "PNG", "*.PNG", "image/png"},
};
const ImageCodecInfo kIco = {EncoderClsidICO, ImageFormatIcon, "Built-in ICO Codec",
                             "ICO",           "*.ICO",         "image/x-icon"};
} // namespace

GpStatus GdipGetImageEncodersSize(uint32_t* count, uint32_t* size) {
    if (!count || !size) return InvalidParameter;
    *count = 5;
    *size = sizeof kCodecs;
    return Ok;
}

GpStatus GdipGetImageEncoders(uint32_t count, uint32_t size, ImageCodecInfo* encoders) {
    if (!encoders || count < 5 || size < sizeof kCodecs) return InvalidParameter;
    std::copy(std::begin(kCodecs), std::end(kCodecs), encoders);
    return Ok;
}

GpStatus GdipGetImageDecodersSize(uint32_t* count, uint32_t* size) {
    if (!count || !size) return InvalidParameter;
    *count = 6;
    *size = sizeof kCodecs + sizeof kIco;
    return Ok;
}

GpStatus GdipGetImageDecoders(uint32_t count, uint32_t size, ImageCodecInfo* decoders) {
    if (!decoders || count < 6 || size < sizeof kCodecs + sizeof kIco) return InvalidParameter;
    std::copy(std::begin(kCodecs), std::end(kCodecs), decoders);
    decoders[5] = kIco;
    return Ok;
}

GpStatus GdipSaveImageToStream(GpImage* image, std::vector<uint8_t>* stream, const CLSID* encoder,
                               const EncoderParameters* params) {
    if (!image || !stream || !encoder || image->Frames.empty()) return InvalidParameter;
    int quality = 75;
    uint32_t transform = 0;
    if (params)
        for (uint32_t i = 0; i < params->Count; ++i) {
            const EncoderParameter& p = params->Parameter[i];
            if (!p.Value || p.NumberOfValues < 1) continue;
            if (p.Guid == EncoderQuality) quality = static_cast<int>(*static_cast<const uint32_t*>(p.Value));
            if (p.Guid == EncoderTransformation) transform = *static_cast<const uint32_t*>(p.Value);
        }
    GpImage* src = image;
    GpImage* turned = nullptr;
    if (transform && *encoder == EncoderClsidJPEG) {
        int type = transform == EncoderValueTransformRotate90         ? 1
                   : transform == EncoderValueTransformRotate180      ? 2
                   : transform == EncoderValueTransformRotate270      ? 3
                   : transform == EncoderValueTransformFlipHorizontal ? 4
                   : transform == EncoderValueTransformFlipVertical   ? 6
                                                                      : 0;
        if (!type) return InvalidParameter;
        GdipCloneImage(image, &turned);
        GdipImageRotateFlip(turned, type);
        src = turned;
    }
    std::vector<uint8_t> out;
    bool ok;
    if (*encoder == EncoderClsidPNG)
        ok = EncodePng(src, out);
    else if (*encoder == EncoderClsidJPEG)
        ok = EncodeJpeg(src, quality, out);
    else if (*encoder == EncoderClsidGIF)
        ok = EncodeGif(src, out);
    else if (*encoder == EncoderClsidTIFF)
        ok = EncodeTiff(src, out);
    else if (*encoder == EncoderClsidBMP)
        ok = EncodeBmp(src, out);
    else if (*encoder == EncoderClsidICO)
        ok = EncodeIco(src, out);
    else {
        delete turned;
        return FileNotFound; // no such encoder
    }
    delete turned;
    if (!ok) return GenericError;
    stream->insert(stream->end(), out.begin(), out.end());
    return Ok;
}

GpStatus GdipSaveImageToFile(GpImage* image, const char* fileName, const CLSID* encoder,
                             const EncoderParameters* params) {
    if (!fileName) return InvalidParameter;
    std::vector<uint8_t> bytes;
    GpStatus s = GdipSaveImageToStream(image, &bytes, encoder, params);
    if (s != Ok) return s;
    // Written to a temporary of ours and renamed only once flushed and closed without error:
    // a full disk leaves the old file as it was.
    TOwnTempFile temp(fileName);
    if (!temp.Valid()) return AccessDenied;
    if (!temp.Write(bytes.data(), bytes.size()) || !temp.Close()) return Win32Error;
    if (!temp.Commit()) return AccessDenied;
    return Ok;
}

// ---- Start-up -------------------------------------------------------------------------------

namespace {
std::mutex gHookLock;
std::vector<void (*)()>& Hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}
} // namespace

GpStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput*, void*) {
    if (token) *token = 1;
    return Ok;
}

void GdiplusShutdown(uintptr_t) {
    std::vector<void (*)()> hooks;
    {
        std::lock_guard g(gHookLock);
        hooks.swap(Hooks());
    }
    for (auto h : hooks)
        h();
}

void GdiplusAddShutdownHook(void (*hook)()) {
    std::lock_guard g(gHookLock);
    Hooks().push_back(hook);
}
