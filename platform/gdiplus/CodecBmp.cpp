// Own reader and writer of BMP files and icons.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "Codecs.h"

namespace {
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

uint32_t Channel(uint32_t v, uint32_t mask) {
    int bits = std::popcount(mask);
    if (!bits) return 0;
    uint32_t x = (v & mask) >> std::countr_zero(mask);
    if (bits >= 8) return x >> (bits - 8);
    return (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}
} // namespace

GpImage* DecodeDib(const uint8_t* data, size_t size, size_t pixelOffset, bool iconMask) {
    if (size < 12) return nullptr;
    uint32_t hdr = U32(data);
    int64_t w, h;
    int bpp;
    uint32_t compression = 0, clrUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    double dpiX = 0, dpiY = 0;
    size_t paletteEntry = 4;
    if (hdr == 12) {
        w = U16(data + 4);
        h = static_cast<int16_t>(U16(data + 6));
        bpp = U16(data + 10);
        paletteEntry = 3;
    } else if (hdr >= 40 && hdr <= 124 && size >= hdr) {
        w = I32(data + 4);
        h = I32(data + 8);
        bpp = U16(data + 14);
        compression = U32(data + 16);
        int32_t ppmX = I32(data + 24), ppmY = I32(data + 28);
        clrUsed = U32(data + 32);
        if (ppmX > 0 && ppmY > 0) dpiX = ppmX * 0.0254, dpiY = ppmY * 0.0254;
        if (hdr >= 52) masks[0] = U32(data + 40), masks[1] = U32(data + 44), masks[2] = U32(data + 48);
        if (hdr >= 56) masks[3] = U32(data + 52);
    } else {
        return nullptr;
    }
    if (h == std::numeric_limits<int32_t>::min() || w <= 0 || h == 0) return nullptr;
    bool bottomUp = h > 0;
    int64_t rows = h < 0 ? -h : h;
    if (iconMask) rows /= 2;
    if (!SizeOk(w, rows)) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    size_t pos = hdr;
    if (compression == 3 || compression == 6) { // bit fields
        if (hdr == 40) {
            int n = compression == 6 ? 4 : 3;
            if (size < pos + 4 * n) return nullptr;
            for (int i = 0; i < n; ++i)
                masks[i] = U32(data + pos + 4 * i);
            pos += 4 * n;
        }
        if (bpp != 16 && bpp != 32) return nullptr;
    } else if (compression != 0) {
        return nullptr; // run-length and embedded formats are not read
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        if (hdr < 56 || iconMask) masks[3] = iconMask ? 0xFF000000 : 0;
    }
    std::vector<ARGB> palette;
    if (bpp <= 8) {
        uint32_t n = clrUsed && clrUsed <= (1u << bpp) ? clrUsed : (1u << bpp);
        if (size < pos + n * paletteEntry) return nullptr;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = data + pos + i * paletteEntry;
            palette.push_back(MakeARGB(255, p[2], p[1], p[0]));
        }
        pos += n * paletteEntry;
    }
    if (pixelOffset == 0) pixelOffset = pos;
    int64_t stride = ((w * bpp + 31) / 32) * 4;
    if (pixelOffset > size || static_cast<int64_t>(size - pixelOffset) < stride * rows) return nullptr;
    PixelFormat fmt = bpp == 1    ? PixelFormat1bppIndexed
                      : bpp == 4  ? PixelFormat4bppIndexed
                      : bpp == 8  ? PixelFormat8bppIndexed
                      : bpp == 16 ? (masks[1] == 0x07E0 ? PixelFormat16bppRGB565 : PixelFormat16bppRGB555)
                      : bpp == 24 ? PixelFormat24bppRGB
                                  : (masks[3] ? PixelFormat32bppARGB : PixelFormat32bppRGB);
    GpImage* img = NewGpImage(static_cast<int>(w), static_cast<int>(rows), fmt);
    if (!img) return nullptr;
    TGpFrame& f = img->Frames[0];
    if (bpp <= 8) {
        img->Palette = palette;
        f.Index.assign(static_cast<size_t>(f.W) * f.H, 0);
    }
    bool anyAlpha = false;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* row = data + pixelOffset + (bottomUp ? rows - 1 - y : y) * stride;
        ARGB* dst = &f.Argb[static_cast<size_t>(y) * f.W];
        for (int64_t x = 0; x < w; ++x) {
            ARGB c;
            if (bpp <= 8) {
                int perByte = 8 / bpp;
                int idx = (row[x / perByte] >> (8 - bpp * (x % perByte + 1))) & ((1 << bpp) - 1);
                f.Index[static_cast<size_t>(y) * f.W + x] = static_cast<uint8_t>(idx);
                c = idx < static_cast<int>(palette.size()) ? palette[idx] : 0xFF000000;
            } else if (bpp == 24) {
                const uint8_t* p = row + 3 * x;
                c = MakeARGB(255, p[2], p[1], p[0]);
            } else {
                uint32_t v = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                uint32_t a = masks[3] ? Channel(v, masks[3]) : 255;
                anyAlpha |= masks[3] && a != 0;
                c = MakeARGB(static_cast<uint8_t>(a), static_cast<uint8_t>(Channel(v, masks[0])),
                             static_cast<uint8_t>(Channel(v, masks[1])),
                             static_cast<uint8_t>(Channel(v, masks[2])));
            }
            dst[x] = c;
        }
    }
    if (iconMask) {
        // Without alpha in the colours the AND mask below them decides transparency.
        int64_t mstride = ((w + 31) / 32) * 4;
        size_t maskOffset = pixelOffset + stride * rows;
        bool haveMask = size >= maskOffset && static_cast<int64_t>(size - maskOffset) >= mstride * rows;
        for (int64_t y = 0; y < rows; ++y)
            for (int64_t x = 0; x < w; ++x) {
                ARGB& c = f.Argb[static_cast<size_t>(y) * f.W + x];
                if (bpp == 32 && anyAlpha) continue;
                bool clear =
                    haveMask &&
                    ((data[maskOffset + (bottomUp ? rows - 1 - y : y) * mstride + x / 8] >> (7 - x % 8)) & 1);
                c = clear ? 0 : (c | 0xFF000000);
            }
        img->Format = PixelFormat32bppARGB;
        img->Flags |= ImageFlagsHasAlpha;
        f.Index.clear();
    } else if (fmt == PixelFormat32bppARGB) {
        if (!anyAlpha) img->Format = PixelFormat32bppRGB; // an all-zero alpha channel means none
        if (!anyAlpha)
            for (auto& c : f.Argb)
                c |= 0xFF000000;
        else
            img->Flags |= ImageFlagsHasAlpha;
    }
    if (dpiX > 0) {
        img->DpiX = dpiX;
        img->DpiY = dpiY;
        img->Flags |= ImageFlagsHasRealDPI;
    }
    img->Flags |= ImageFlagsHasRealPixelSize | ImageFlagsReadOnly;
    return img;
}

GpImage* DecodeBmp(const uint8_t* data, size_t size) {
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
    uint32_t off = U32(data + 10);
    if (off < 14 || off > size) return nullptr;
    GpImage* img = DecodeDib(data + 14, size - 14, off - 14, false);
    if (img) img->RawFormat = ImageFormatBMP;
    return img;
}

GpImage* DecodeIco(const uint8_t* data, size_t size) {
    if (size < 6 || U16(data) != 0 || (U16(data + 2) != 1 && U16(data + 2) != 2)) return nullptr;
    int count = U16(data + 4);
    if (count == 0 || size < 6 + 16u * count) return nullptr;
    int best = -1;
    int64_t bestScore = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 16 * i;
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bpp = U16(e + 6);
        uint32_t len = U32(e + 8), off = U32(e + 12);
        if (off > size || len > size - off) continue;
        int64_t score = static_cast<int64_t>(w) * h * 64 + bpp;
        if (score > bestScore) bestScore = score, best = i;
    }
    if (best < 0) return nullptr;
    const uint8_t* e = data + 6 + 16 * best;
    const uint8_t* p = data + U32(e + 12);
    size_t len = U32(e + 8);
    GpImage* img = nullptr;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (len >= 8 && std::memcmp(p, kPng, 8) == 0)
        img = DecodePng(p, len);
    else
        img = DecodeDib(p, len, 0, true);
    if (img) {
        img->RawFormat = ImageFormatIcon;
        img->Format = PixelFormat32bppARGB;
        img->Flags |= ImageFlagsHasAlpha;
    }
    return img;
}

namespace {
void DibHeader(std::vector<uint8_t>& v, int w, int h, int bpp, uint32_t imageSize, double dpiX, double dpiY,
               int colors) {
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    Put32(v, static_cast<uint32_t>(h));
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(bpp));
    Put32(v, 0);
    Put32(v, imageSize);
    Put32(v, static_cast<uint32_t>(dpiX / 0.0254 + 0.5));
    Put32(v, static_cast<uint32_t>(dpiY / 0.0254 + 0.5));
    Put32(v, static_cast<uint32_t>(colors));
    Put32(v, 0);
}
} // namespace

bool EncodeBmp(const GpImage* img, std::vector<uint8_t>& out) {
    const TGpFrame& f = img->Cur();
    bool indexed = img->Format == PixelFormat8bppIndexed && f.Index.size() == f.Argb.size() &&
                   !img->Palette.empty() && img->Palette.size() <= 256;
    int bpp = indexed ? 8 : (img->Format & PixelFormatAlpha) ? 32 : 24;
    int colors = indexed ? static_cast<int>(img->Palette.size()) : 0;
    uint32_t stride = ((static_cast<uint32_t>(f.W) * bpp + 31) / 32) * 4;
    uint32_t imageSize = stride * static_cast<uint32_t>(f.H);
    uint32_t off = 14 + 40 + 4 * colors;
    out.clear();
    out.push_back('B');
    out.push_back('M');
    Put32(out, off + imageSize);
    Put32(out, 0);
    Put32(out, off);
    DibHeader(out, f.W, f.H, bpp, imageSize, img->DpiX, img->DpiY, colors);
    for (int i = 0; i < colors; ++i)
        Put32(out, img->Palette[i] & 0xFFFFFF);
    for (int y = f.H - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < f.W; ++x) {
            size_t k = static_cast<size_t>(y) * f.W + x;
            ARGB c = f.Argb[k];
            if (bpp == 8) {
                out.push_back(f.Index[k]);
            } else {
                out.push_back(c & 0xFF);
                out.push_back((c >> 8) & 0xFF);
                out.push_back((c >> 16) & 0xFF);
                if (bpp == 32) out.push_back(c >> 24);
            }
        }
        while (out.size() - start < stride)
            out.push_back(0);
    }
    return true;
}

bool EncodeIco(const GpImage* img, std::vector<uint8_t>& out) {
    const TGpFrame& f = img->Cur();
    std::vector<uint8_t> body;
    if (f.W > 256 || f.H > 256) {
        if (!EncodePng(img, body)) return false;
    } else {
        uint32_t stride = static_cast<uint32_t>(f.W) * 4,
                 mstride = ((static_cast<uint32_t>(f.W) + 31) / 32) * 4;
        DibHeader(body, f.W, f.H * 2, 32, (stride + mstride) * f.H, 96, 96, 0);
        for (int y = f.H - 1; y >= 0; --y)
            for (int x = 0; x < f.W; ++x)
                Put32(body, f.Argb[static_cast<size_t>(y) * f.W + x]);
        for (int y = f.H - 1; y >= 0; --y) {
            std::vector<uint8_t> row(mstride, 0);
            for (int x = 0; x < f.W; ++x)
                if ((f.Argb[static_cast<size_t>(y) * f.W + x] >> 24) == 0) row[x / 8] |= 0x80 >> (x % 8);
            body.insert(body.end(), row.begin(), row.end());
        }
    }
    out.clear();
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(f.W >= 256 ? 0 : static_cast<uint8_t>(f.W));
    out.push_back(f.H >= 256 ? 0 : static_cast<uint8_t>(f.H));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(body.size()));
    Put32(out, 22);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}
