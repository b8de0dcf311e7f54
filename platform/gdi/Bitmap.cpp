#include "Bitmap.h"

#include <bit>
#include <cstring>
#include <limits>

#include "DC.h"

namespace {
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 30;

int StrideFor(int width, int bpp) {
    return static_cast<int>(((static_cast<int64_t>(width) * bpp + 31) / 32) * 4);
}

void DefaultColors(TGdiBitmap* b) {
    if (b->FBpp > 8) return;
    int n = 1 << b->FBpp;
    b->FColors.assign(n, RGBQUAD{});
    if (b->FBpp == 1) {
        b->FColors[1] = {255, 255, 255, 0};
        return;
    }
    for (int i = 0; i < n; ++i) { // a grey ramp stands in for the system palette
        uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
        b->FColors[i] = {v, v, v, 0};
    }
}

uint32_t QuadToRgb(const RGBQUAD& q) {
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

uint32_t Extract(uint32_t v, uint32_t mask) {
    int bits = std::popcount(mask);
    if (!bits) return 0;
    uint32_t x = (v & mask) >> std::countr_zero(mask);
    return bits >= 8 ? x >> (bits - 8) : (x << (8 - bits)) | (x >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
}
uint32_t Insert(uint32_t c, uint32_t mask) {
    int bits = std::popcount(mask);
    if (!bits) return 0;
    uint32_t x = bits >= 8 ? c << (bits - 8) : c >> (8 - bits);
    return (x << std::countr_zero(mask)) & mask;
}
} // namespace

uint32_t NearestColorIndex(const std::vector<RGBQUAD>& colors, uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    uint32_t best = 0;
    int bestD = std::numeric_limits<int>::max();
    for (size_t i = 0; i < colors.size(); ++i) {
        int dr = r - colors[i].rgbRed, dg = g - colors[i].rgbGreen, db = b - colors[i].rgbBlue;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = static_cast<uint32_t>(i);
            if (!d) break;
        }
    }
    return best;
}

TGdiBitmap* NewGdiBitmap(int width, int height, int bpp, TRowOrder rows, TBitmapKind kind) {
    const bool bottomUp = rows == TRowOrder::BottomUp, isDib = kind == TBitmapKind::Dib;
    if (width <= 0 || height <= 0) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    int64_t stride = (static_cast<int64_t>(width) * bpp + 31) / 32 * 4;
    if (stride * height > kMaxBitmapBytes) return nullptr;
    auto* b = new TGdiBitmap;
    b->FWidth = width;
    b->FHeight = height;
    b->FBpp = bpp;
    b->FBottomUp = bottomUp;
    b->FIsDib = isDib;
    b->FStride = static_cast<int>(stride);
    try {
        b->FStorage.assign(static_cast<size_t>(stride * height), 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    b->FBits = b->FStorage.data();
    if (bpp == 16) {
        b->FMasks[0] = 0x7C00;
        b->FMasks[1] = 0x03E0;
        b->FMasks[2] = 0x001F;
    }
    DefaultColors(b);
    return b;
}

TGdiBitmap* NewGdiBitmapLike(const TGdiBitmap& b) {
    return NewGdiBitmap(b.FWidth, b.FHeight, b.FBpp, b.FBottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown,
                        b.FIsDib ? TBitmapKind::Dib : TBitmapKind::Device);
}

void BitmapReadRow(const TGdiBitmap* b, int y, uint32_t* out) {
    const uint8_t* p = b->Row(y);
    int w = b->FWidth;
    switch (b->FBpp) {
    case 32:
        if (b->FCompression == BI_BITFIELDS && b->FMasks[0] != 0xFF0000) {
            for (int x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, p + 4 * x, 4);
                out[x] = (Extract(v, b->FMasks[0]) << 16) | (Extract(v, b->FMasks[1]) << 8) |
                         Extract(v, b->FMasks[2]);
            }
        } else {
            std::memcpy(out, p, static_cast<size_t>(w) * 4);
        }
        break;
    case 24:
        for (int x = 0; x < w; ++x)
            out[x] = p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16);
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
            out[x] =
                (Extract(v, b->FMasks[0]) << 16) | (Extract(v, b->FMasks[1]) << 8) | Extract(v, b->FMasks[2]);
        }
        break;
    default: {
        int bpp = b->FBpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
        for (int x = 0; x < w; ++x) {
            int shift = 8 - bpp * (x % perByte + 1);
            uint32_t idx = (p[x / perByte] >> shift) & mask;
            out[x] = idx < b->FColors.size() ? QuadToRgb(b->FColors[idx]) : 0;
        }
    }
    }
}

void BitmapWriteRow(TGdiBitmap* b, int y, const uint32_t* in) {
    uint8_t* p = b->Row(y);
    int w = b->FWidth;
    switch (b->FBpp) {
    case 32:
        if (b->FCompression == BI_BITFIELDS && b->FMasks[0] != 0xFF0000) {
            for (int x = 0; x < w; ++x) {
                uint32_t c = in[x];
                uint32_t v = Insert((c >> 16) & 0xFF, b->FMasks[0]) | Insert((c >> 8) & 0xFF, b->FMasks[1]) |
                             Insert(c & 0xFF, b->FMasks[2]);
                std::memcpy(p + 4 * x, &v, 4);
            }
        } else {
            std::memcpy(p, in, static_cast<size_t>(w) * 4);
        }
        break;
    case 24:
        for (int x = 0; x < w; ++x) {
            p[3 * x] = in[x] & 0xFF;
            p[3 * x + 1] = (in[x] >> 8) & 0xFF;
            p[3 * x + 2] = (in[x] >> 16) & 0xFF;
        }
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            uint32_t c = in[x];
            uint32_t v = Insert((c >> 16) & 0xFF, b->FMasks[0]) | Insert((c >> 8) & 0xFF, b->FMasks[1]) |
                         Insert(c & 0xFF, b->FMasks[2]);
            p[2 * x] = v & 0xFF;
            p[2 * x + 1] = (v >> 8) & 0xFF;
        }
        break;
    default: {
        int bpp = b->FBpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
        uint32_t lastRgb = 0xFFFFFFFF, lastIdx = 0;
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = in[x] & 0xFFFFFF;
            if (rgb != lastRgb) {
                lastIdx = NearestColorIndex(b->FColors, rgb);
                lastRgb = rgb;
            }
            int shift = 8 - bpp * (x % perByte + 1);
            uint8_t& byte = p[x / perByte];
            byte = static_cast<uint8_t>((byte & ~(mask << shift)) | ((lastIdx & mask) << shift));
        }
    }
    }
}

namespace {
bool ReadInfo(const BITMAPINFO* info, int& w, int& h, bool& bottomUp, int& bpp) {
    if (!info) return false;
    const auto& hd = info->bmiHeader;
    if (hd.biSize < 40 || hd.biWidth <= 0 || hd.biHeight == 0 ||
        hd.biHeight == std::numeric_limits<int32_t>::min())
        return false;
    if (hd.biCompression != BI_RGB &&
        !(hd.biCompression == BI_BITFIELDS && (hd.biBitCount == 16 || hd.biBitCount == 32)))
        return false;
    w = hd.biWidth;
    h = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    bottomUp = hd.biHeight > 0;
    bpp = hd.biBitCount;
    return true;
}

void ApplyInfo(TGdiBitmap* b, const BITMAPINFO* info) {
    const auto& hd = info->bmiHeader;
    b->FCompression = hd.biCompression;
    if (hd.biCompression == BI_BITFIELDS) {
        std::memcpy(b->FMasks, info->bmiColors, sizeof b->FMasks);
    } else if (b->FBpp == 32) {
        b->FMasks[0] = 0xFF0000;
        b->FMasks[1] = 0xFF00;
        b->FMasks[2] = 0xFF;
    }
    if (b->FBpp <= 8) {
        uint32_t n = hd.biClrUsed && hd.biClrUsed <= (1u << b->FBpp) ? hd.biClrUsed : (1u << b->FBpp);
        b->FColors.assign(info->bmiColors, info->bmiColors + n);
    }
}
} // namespace

bool WrapDIB(const BITMAPINFO* info, const void* bits, TGdiBitmap& out) {
    int w, h, bpp;
    bool bottomUp;
    if (!bits || !ReadInfo(info, w, h, bottomUp, bpp)) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    out.FWidth = w;
    out.FHeight = h;
    out.FBottomUp = bottomUp;
    out.FBpp = bpp;
    out.FStride = StrideFor(w, bpp);
    out.FIsDib = true;
    if (bpp == 16) {
        out.FMasks[0] = 0x7C00;
        out.FMasks[1] = 0x03E0;
        out.FMasks[2] = 0x001F;
    }
    ApplyInfo(&out, info);
    out.FBits = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits));
    return true;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, uint32_t, void** bits, void*, uint32_t) {
    if (bits) *bits = nullptr;
    int w, h, bpp;
    bool bottomUp;
    if (!ReadInfo(info, w, h, bottomUp, bpp)) return nullptr;
    TGdiBitmap* b = NewGdiBitmap(w, h, bpp, bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown, TBitmapKind::Dib);
    if (!b) return nullptr;
    ApplyInfo(b, info);
    if (bits) *bits = b->FBits;
    return GdiRegister(b);
}

HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bpp, const void* bits) {
    if (planes != 1) return nullptr;
    if (bpp == 15) bpp = 16;
    TGdiBitmap* b = NewGdiBitmap(width, height, static_cast<int>(bpp), TRowOrder::TopDown, TBitmapKind::Device);
    if (!b) return nullptr;
    if (bits) { // rows of the input are aligned to 16 bits
        int inStride = ((width * static_cast<int>(bpp) + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * inStride,
                        std::min(inStride, b->FStride));
    }
    return GdiRegister(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!GdiIsValidDC(dc)) return nullptr;
    if (width <= 0 || height <= 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    bool mono = dc->FKind == TDCKind::Memory && dc->FState.Bitmap && dc->FState.Bitmap->FBpp == 1;
    TGdiBitmap* b = NewGdiBitmap(width, height, mono ? 1 : 32, TRowOrder::TopDown, TBitmapKind::Device);
    if (!b) return nullptr;
    if (!mono) {
        b->FMasks[0] = 0xFF0000;
        b->FMasks[1] = 0xFF00;
        b->FMasks[2] = 0xFF;
    }
    return GdiRegister(b);
}

int GetDIBits(HDC, HBITMAP h, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info, uint32_t) {
    auto* b = GdiCast<TGdiBitmap>(h, OBJ_BITMAP);
    if (!b || !info) return 0;
    auto& hd = info->bmiHeader;
    if (!bits && hd.biBitCount == 0) {
        hd.biWidth = b->FWidth;
        hd.biHeight = b->FBottomUp ? b->FHeight : -b->FHeight;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<uint16_t>(b->FBpp);
        hd.biCompression = BI_RGB;
        hd.biSizeImage = static_cast<uint32_t>(b->FStride) * b->FHeight;
        return 1;
    }
    int outBpp = hd.biBitCount;
    if (outBpp != 1 && outBpp != 4 && outBpp != 8 && outBpp != 16 && outBpp != 24 && outBpp != 32) return 0;
    if (hd.biWidth != b->FWidth) hd.biWidth = b->FWidth;
    if (outBpp <= 8) { // the colour table of the bitmap when depths match, else a default one
        TGdiBitmap tmp;
        tmp.FBpp = outBpp;
        if (b->FBpp == outBpp)
            tmp.FColors = b->FColors;
        else
            DefaultColors(&tmp);
        std::memcpy(info->bmiColors, tmp.FColors.data(), tmp.FColors.size() * sizeof(RGBQUAD));
    }
    if (!bits) {
        hd.biSizeImage = static_cast<uint32_t>(StrideFor(b->FWidth, outBpp)) * b->FHeight;
        return static_cast<int>(b->FHeight);
    }
    TGdiBitmap out;
    if (!WrapDIB(info, bits, out)) return 0;
    if (out.FHeight != b->FHeight) return 0;
    std::vector<uint32_t> row(b->FWidth);
    int done = 0;
    // Scan lines count from the bottom of the picture, as for bottom-up DIBs.
    for (uint32_t i = start; i < start + lines && i < static_cast<uint32_t>(b->FHeight); ++i) {
        int y = b->FHeight - 1 - static_cast<int>(i);
        BitmapReadRow(b, y, row.data());
        BitmapWriteRow(&out, y, row.data());
        ++done;
    }
    return done;
}

int SetDIBits(HDC, HBITMAP h, uint32_t start, uint32_t lines, const void* bits, const BITMAPINFO* info,
              uint32_t) {
    auto* b = GdiCast<TGdiBitmap>(h, OBJ_BITMAP);
    TGdiBitmap in;
    if (!b || !WrapDIB(info, bits, in)) return 0;
    std::vector<uint32_t> row(std::max(in.FWidth, b->FWidth));
    int done = 0;
    for (uint32_t i = start; i < start + lines && i < static_cast<uint32_t>(std::min(in.FHeight, b->FHeight));
         ++i) {
        int yIn = in.FHeight - 1 - static_cast<int>(i), yOut = b->FHeight - 1 - static_cast<int>(i);
        BitmapReadRow(&in, yIn, row.data());
        for (int x = in.FWidth; x < b->FWidth; ++x)
            row[x] = 0;
        BitmapWriteRow(b, yOut, row.data());
        ++done;
    }
    return done;
}

uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors) {
    if (!GdiIsValidDC(dc) || !dc->FState.Bitmap || !colors) return 0;
    auto& c = dc->FState.Bitmap->FColors;
    uint32_t n = 0;
    for (uint32_t i = start; i < c.size() && n < count; ++i)
        colors[n++] = c[i];
    return n;
}

uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors) {
    if (!GdiIsValidDC(dc) || !dc->FState.Bitmap || !colors) return 0;
    auto& c = dc->FState.Bitmap->FColors;
    uint32_t n = 0;
    for (uint32_t i = start; i < c.size() && n < count; ++i)
        c[i] = colors[n++];
    return n;
}

// ---- Icons ----------------------------------------------------------------------------------

namespace {
HBITMAP CopyBitmap(HBITMAP h) {
    auto* b = GdiCast<TGdiBitmap>(h, OBJ_BITMAP);
    if (!b) return nullptr;
    TGdiBitmap* c = NewGdiBitmapLike(*b);
    if (!c) return nullptr;
    c->FColors = b->FColors;
    std::memcpy(c->FMasks, b->FMasks, sizeof c->FMasks);
    c->FCompression = b->FCompression;
    for (int y = 0; y < b->FHeight; ++y)
        std::memcpy(c->Row(y), b->Row(y), b->FStride);
    return GdiRegister(c);
}
} // namespace

TGdiIcon::~TGdiIcon() {
    if (FMask) DeleteObject(FMask);
    if (FColor) DeleteObject(FColor);
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info || !GdiCast<TGdiBitmap>(info->hbmMask, OBJ_BITMAP)) return nullptr;
    auto* icon = new TGdiIcon;
    icon->FIcon = info->fIcon != 0;
    icon->FHotX = info->xHotspot;
    icon->FHotY = info->yHotspot;
    icon->FMask = CopyBitmap(info->hbmMask);
    icon->FColor = info->hbmColor ? CopyBitmap(info->hbmColor) : nullptr;
    if (!icon->FMask || (info->hbmColor && !icon->FColor)) {
        delete icon;
        return nullptr;
    }
    return static_cast<TGdiObject*>(GdiRegister(icon));
}

BOOL GetIconInfo(HICON h, ICONINFO* info) {
    TGdiIcon* icon = IconOf(h);
    if (!icon || !info) return FALSE;
    info->fIcon = icon->FIcon;
    info->xHotspot = icon->FHotX;
    info->yHotspot = icon->FHotY;
    info->hbmMask = CopyBitmap(icon->FMask);
    info->hbmColor = icon->FColor ? CopyBitmap(icon->FColor) : nullptr;
    return TRUE;
}

BOOL DestroyIcon(HICON h) {
    return IconOf(h) ? DeleteObject(h) : FALSE;
}

HICON CopyIcon(HICON icon) {
    if (!IconOf(icon)) return nullptr;
    ICONINFO ii;
    GetIconInfo(icon, &ii);
    HICON c = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmMask);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    return c;
}
