#include "vcl/Bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gdiplus/Codecs.h"
#include "rtl/MathUtils.h"

VC_PUBLISH(TBitmap) {}

int PixelFormatBits(TPixelFormat f) {
    switch (f) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

TPixelFormat PixelFormatFromBits(int bpp) {
    switch (bpp) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return pf16bit;
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfCustom;
    }
}
TBitmapCanvas::~TBitmapCanvas() {
    FreeContext();
}

void TBitmapCanvas::CreateHandle() {
    HDC dc = CreateCompatibleDC(nullptr);
    if (FOwner->FHandle) FOldBitmap = SelectObject(dc, FOwner->FHandle);
    FHandle = dc;
}

void TBitmapCanvas::FreeContext() {
    if (!FHandle) return;
    HDC dc = FHandle;
    DeselectHandles();
    if (FOldBitmap) SelectObject(dc, FOldBitmap);
    FOldBitmap = nullptr;
    FHandle = nullptr;
    DeleteDC(dc);
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    FCanvas.reset();
    FreeMask();
    if (FHandle) DeleteObject(FHandle);
}

void TBitmap::FreeMask() {
    if (FMask) DeleteObject(FMask);
    FMask = nullptr;
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

namespace {
void FillPalette(BITMAPINFO& bi, int bpp) {
    if (bpp == 1) {
        bi.bmiColors[1] = {255, 255, 255, 0};
    } else if (bpp == 4) {
        static const uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        for (int i = 0; i < 16; ++i)
            bi.bmiColors[i] = {uint8_t(kVga[i] & 0xFF), uint8_t((kVga[i] >> 8) & 0xFF),
                               uint8_t(kVga[i] >> 16), 0};
    } else if (bpp == 8) { // a colour cube and a grey ramp
        int i = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    bi.bmiColors[i++] = {uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0};
        for (; i < 256; ++i) {
            uint8_t v = static_cast<uint8_t>((i - 216) * 255 / 39);
            bi.bmiColors[i] = {v, v, v, 0};
        }
    }
}
} // namespace

void TBitmap::Rebuild(int w, int h, TPixelFormat f, bool keep) {
    HBITMAP old = FHandle;
    if (FCanvas) FCanvas->FreeContext();
    FreeMask();
    FHandle = nullptr;
    if (w > 0 && h > 0) {
        int bpp = PixelFormatBits(f);
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = static_cast<uint16_t>(bpp);
        if (f == pf16bit) {
            bi.bmiHeader.biCompression = BI_BITFIELDS;
            uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
            std::memcpy(bi.bmiColors, masks, sizeof masks);
        }
        FillPalette(bi, bpp);
        if (keep && old && bpp <= 8 && old->FBpp == bpp) // same depth keeps its palette
            std::copy(old->FColors.begin(), old->FColors.end(), bi.bmiColors);
        FHandle = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        if (!FHandle) {
            FHandle = old;
            throw EOutOfResources("Out of system resources");
        }
        if (keep && old) {
            std::vector<uint32_t> row(std::max(w, old->FWidth), 0);
            for (int y = 0; y < std::min(h, old->FHeight); ++y) {
                std::fill(row.begin(), row.end(), 0);
                BitmapReadRow(old, y, row.data());
                BitmapWriteRow(FHandle, y, row.data());
            }
        }
    }
    if (old && old != FHandle) DeleteObject(old);
    FWidth = FHandle ? w : 0;
    FHeight = FHandle ? h : 0;
    FPixelFormat = f;
}

void TBitmap::SetSize(int w, int h) {
    if (w == FWidth && h == FHeight) return;
    Rebuild(w, h, FPixelFormat, true);
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    if (f == FPixelFormat) return;
    Rebuild(FWidth, FHeight, f, true);
    Changed(this);
}

void TBitmap::SetHandle(HBITMAP h) {
    if (FCanvas) FCanvas->FreeContext();
    FreeMask();
    if (FHandle && FHandle != h) DeleteObject(FHandle);
    FHandle = h;
    FWidth = h ? h->FWidth : 0;
    FHeight = h ? h->FHeight : 0;
    FPixelFormat = h ? (h->FIsDib ? PixelFormatFromBits(h->FBpp) : pfDevice) : pf32bit;
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    if (FCanvas) FCanvas->FreeContext();
    FreeMask();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    return h;
}

uint8_t* TBitmap::ScanLine(int y) {
    if (!FHandle || y < 0 || y >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
    return FHandle->Row(y);
}

TColor TBitmap::TransparentColor() {
    if (TransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (!FHandle) return clDefault;
    uint32_t px;
    std::vector<uint32_t> row(FWidth);
    BitmapReadRow(FHandle, FHeight - 1, row.data());
    px = row[0];
    return static_cast<TColor>(PixelToColor(px & 0xFFFFFF));
}

void TBitmap::SetTransparentColor(TColor c) {
    FTransparentColor = c;
    TransparentMode = c == clDefault ? tmAuto : tmFixed;
    FreeMask();
    Changed(this);
}

HBITMAP TBitmap::MaskHandle() {
    if (FMask || !FHandle) return FMask;
    FMask = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HGDIOBJ o1 = SelectObject(src, FHandle), o2 = SelectObject(dst, FMask);
    SetBkColor(src, ColorToRGB(TransparentColor()));
    BitBlt(dst, 0, 0, FWidth, FHeight, src, 0, 0, SRCCOPY);
    SelectObject(src, o1);
    SelectObject(dst, o2);
    DeleteDC(src);
    DeleteDC(dst);
    return FMask;
}

void TBitmap::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        FTransparent = b->FTransparent;
        TransparentMode = b->TransparentMode;
        FTransparentColor = b->FTransparentColor;
        if (!b->FHandle) {
            Rebuild(0, 0, b->FPixelFormat, false);
        } else {
            Rebuild(b->FWidth, b->FHeight, b->FPixelFormat, false);
            FHandle->FColors = b->FHandle->FColors;
            for (int y = 0; y < FHeight; ++y)
                std::memcpy(FHandle->Row(y), b->FHandle->Row(y), FHandle->FStride);
        }
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (!FHandle) return;
    HDC dst = canvas->GetHandle();
    HDC src = Canvas()->GetHandle();
    if (FTransparent)
        TransparentBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, FWidth, FHeight,
                       ColorToRGB(TransparentColor()));
    else
        StretchBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, FWidth, FHeight, canvas->CopyMode);
}

void TBitmap::LoadFromStream(TStream& stream) {
    int64_t n = stream.Size() - stream.Position();
    std::vector<uint8_t> bytes(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(n));
    GpImage* img = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'
                       ? DecodeBmp(bytes.data(), bytes.size())
                       : nullptr;
    if (!img) throw EInvalidGraphic("Bitmap image is not valid");
    std::unique_ptr<GpImage> guard(img);
    TGpFrame& f = img->Frames[0];
    int bpp = GetPixelFormatSize(img->Format);
    TPixelFormat pf = PixelFormatFromBits(bpp == 16 ? 16 : bpp);
    Rebuild(f.W, f.H, pf, false);
    if (bpp <= 8 && f.Index.size() == f.Argb.size()) {
        FHandle->FColors.clear();
        for (ARGB c : img->Palette)
            FHandle->FColors.push_back(
                {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 0});
        FHandle->FColors.resize(static_cast<size_t>(1) << bpp);
        int perByte = 8 / bpp;
        for (int y = 0; y < f.H; ++y) {
            uint8_t* row = FHandle->Row(y);
            std::memset(row, 0, FHandle->FStride);
            for (int x = 0; x < f.W; ++x)
                row[x / perByte] |= static_cast<uint8_t>(f.Index[static_cast<size_t>(y) * f.W + x]
                                                         << (8 - bpp * (x % perByte + 1)));
        }
    } else {
        for (int y = 0; y < f.H; ++y)
            BitmapWriteRow(FHandle, y, &f.Argb[static_cast<size_t>(y) * f.W]);
    }
    Changed(this);
}

void TBitmap::SaveToStream(TStream& stream) {
    if (!FHandle) return;
    TGdiBitmap* b = FHandle;
    uint32_t colors = b->FBpp <= 8 ? static_cast<uint32_t>(b->FColors.size()) : 0;
    bool fields = b->FBpp == 16;
    uint32_t off = 14 + 40 + (fields ? 12 : 0) + 4 * colors;
    uint32_t image = static_cast<uint32_t>(b->FStride) * b->FHeight;
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back((v >> (8 * i)) & 0xFF);
    };
    out.push_back('B');
    out.push_back('M');
    put(off + image, 4);
    put(0, 4);
    put(off, 4);
    put(40, 4);
    put(static_cast<uint32_t>(b->FWidth), 4);
    put(static_cast<uint32_t>(b->FHeight), 4);
    put(1, 2);
    put(static_cast<uint32_t>(b->FBpp), 2);
    put(fields ? BI_BITFIELDS : BI_RGB, 4);
    put(image, 4);
    put(3780, 4);
    put(3780, 4);
    put(colors, 4);
    put(0, 4);
    if (fields)
        for (uint32_t m : b->FMasks)
            put(m, 4);
    for (uint32_t i = 0; i < colors; ++i) {
        const RGBQUAD& q = b->FColors[i];
        put(q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16), 4);
    }
    for (int y = b->FHeight - 1; y >= 0; --y)
        out.insert(out.end(), b->Row(y), b->Row(y) + b->FStride);
    stream.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}
