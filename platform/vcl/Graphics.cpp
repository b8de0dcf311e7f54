#include "Graphics.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gdiplus/Codecs.h"
#include "rtl/MathUtils.h"

COLORREF ColorToRGB(TColor color) {
    if (color < 0) return GdiSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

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

// ---- Graphics objects -----------------------------------------------------------------------

VC_PUBLISH(TGraphicsObject) {}
VC_PUBLISH(TFont) {}
VC_PUBLISH(TPen) {}
VC_PUBLISH(TBrush) {}
VC_PUBLISH(TCanvas) {}
VC_PUBLISH(TGraphic) {}
VC_PUBLISH(TBitmap) {}
VC_PUBLISH(TIcon) {}
VC_PUBLISH(TPicture) {}

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

TFont::~TFont() {
    Reset();
}
void TFont::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        FName = f->FName, FHeight = f->FHeight, FStyle = f->FStyle, FColor = f->FColor,
        FOrientation = f->FOrientation;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HFONT TFont::GetHandle() {
    if (!FHandle)
        FHandle =
            CreateFont(FHeight, 0, FOrientation, FOrientation, FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                       FStyle.Contains(fsItalic), FStyle.Contains(fsUnderline), FStyle.Contains(fsStrikeOut),
                       DEFAULT_CHARSET, 0, 0, 0, 0, FName.c_str());
    return FHandle;
}
#define FONT_SET(Name, Type, Field)                                                                          \
    void TFont::Name(Type v) {                                                                               \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        Reset();                                                                                             \
        Changed();                                                                                           \
    }
FONT_SET(SetName, const std::string&, FName)
FONT_SET(SetHeight, int, FHeight)
FONT_SET(SetStyle, TFontStyles, FStyle)
FONT_SET(SetOrientation, int, FOrientation)
#undef FONT_SET
void TFont::SetColor(TColor v) {
    if (FColor == v) return;
    FColor = v;
    Changed();
}

TPen::~TPen() {
    Reset();
}
void TPen::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        FColor = p->FColor, FWidth = p->FWidth, FStyle = p->FStyle;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HPEN TPen::GetHandle() {
    static const int kStyles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                  PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    if (!FHandle) FHandle = CreatePen(kStyles[FStyle], FWidth, ColorToRGB(FColor));
    return FHandle;
}
void TPen::SetColor(TColor v) {
    if (FColor == v) return;
    FColor = v;
    Reset();
    Changed();
}
void TPen::SetWidth(int v) {
    if (FWidth == v) return;
    FWidth = v;
    Reset();
    Changed();
}
void TPen::SetStyle(TPenStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    Reset();
    Changed();
}

TBrush::~TBrush() {
    Reset();
}
void TBrush::Reset() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}
void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        FColor = b->FColor, FStyle = b->FStyle;
        Reset();
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}
HBRUSH TBrush::GetHandle() {
    if (!FHandle) {
        if (FStyle == bsClear)
            FHandle = CreateBrushIndirect(std::array<LOGBRUSH, 1>{LOGBRUSH{BS_NULL, 0, 0}}.data());
        else if (FStyle == bsSolid)
            FHandle = CreateSolidBrush(ColorToRGB(FColor));
        else
            FHandle = CreateHatchBrush(FStyle - bsHorizontal, ColorToRGB(FColor));
    }
    return FHandle;
}
void TBrush::SetColor(TColor v) {
    if (FColor == v && FStyle != bsClear) return;
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Reset();
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    Reset();
    Changed();
}

// ---- Canvas ---------------------------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() {
    DeselectHandles();
}

HDC TCanvas::GetHandle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
    if (FHandle == dc) return;
    DeselectHandles();
    FHandle = dc;
}

void TCanvas::DeselectHandles() {
    if (FHandle && GdiIsValidDC(FHandle)) {
        if (FOldFont) SelectObject(FHandle, FOldFont);
        if (FOldPen) SelectObject(FHandle, FOldPen);
        if (FOldBrush) SelectObject(FHandle, FOldBrush);
    }
    FOldFont = FOldPen = FOldBrush = nullptr;
}

void TCanvas::RequiredState() {
    HDC dc = GetHandle();
    if (!dc) throw EInvalidOperation("Canvas does not allow drawing");
    HGDIOBJ f = SelectObject(dc, FFont.GetHandle());
    HGDIOBJ p = SelectObject(dc, FPen.GetHandle());
    HGDIOBJ b = SelectObject(dc, FBrush.GetHandle());
    if (!FOldFont) FOldFont = f;
    if (!FOldPen) FOldPen = p;
    if (!FOldBrush) FOldBrush = b;
    SetTextColor(dc, ColorToRGB(FFont.Color()));
    SetBkColor(dc, ColorToRGB(FBrush.Color()));
    SetBkMode(dc, FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::FillRect(const TRect& r) {
    RequiredState();
    ::FillRect(FHandle, &r, FBrush.GetHandle());
}
void TCanvas::FrameRect(const TRect& r) {
    RequiredState();
    ::FrameRect(FHandle, &r, FBrush.GetHandle());
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
    RequiredState();
    ::Rectangle(FHandle, l, t, r, b);
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
    RequiredState();
    ::Ellipse(FHandle, l, t, r, b);
}
void TCanvas::MoveTo(int x, int y) {
    RequiredState();
    MoveToEx(FHandle, x, y, nullptr);
}
void TCanvas::LineTo(int x, int y) {
    RequiredState();
    ::LineTo(FHandle, x, y);
}
void TCanvas::TextOut(int x, int y, const std::string& text) {
    RequiredState();
    ::TextOut(FHandle, x, y, text.data(), static_cast<int>(text.size()));
}
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    RequiredState();
    ExtTextOut(FHandle, x, y, ETO_CLIPPED | (FBrush.Style() != bsClear ? ETO_OPAQUE : 0u), &r, text.data(),
               static_cast<int>(text.size()), nullptr);
}
TSize TCanvas::TextExtent(const std::string& text) {
    RequiredState();
    SIZE s{};
    GetTextExtentPoint32(FHandle, text.data(), static_cast<int>(text.size()), &s);
    return s;
}
void TCanvas::Draw(int x, int y, TGraphic* g) {
    if (!g || g->Empty()) return;
    StretchDraw(Bounds(x, y, g->Width(), g->Height()), g);
}
void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
    if (!g) return;
    RequiredState();
    g->Draw(this, r);
}
void TCanvas::CopyRect(const TRect& d, TCanvas* src, const TRect& s) {
    RequiredState();
    src->RequiredState();
    StretchBlt(FHandle, d.Left, d.Top, d.Width(), d.Height(), src->FHandle, s.Left, s.Top, s.Width(),
               s.Height(), CopyMode);
}
TColor TCanvas::GetPixel(int x, int y) {
    RequiredState();
    return static_cast<TColor>(::GetPixel(FHandle, x, y));
}
void TCanvas::SetPixel(int x, int y, TColor c) {
    RequiredState();
    ::SetPixel(FHandle, x, y, ColorToRGB(c));
}
TRect TCanvas::ClipRect() {
    RequiredState();
    RECT r{};
    GetClipBox(FHandle, &r);
    return r;
}

// ---- Graphic --------------------------------------------------------------------------------

bool TGraphic::Equals(TGraphic* g) {
    if (!g || g->ClassInfo() != ClassInfo()) return false;
    if (GetEmpty() || g->GetEmpty()) return GetEmpty() && g->GetEmpty();
    TMemoryStream a, b;
    SaveToStream(a);
    g->SaveToStream(b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())) == 0;
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream s(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    TFileStream s(fileName, fmCreate);
    SaveToStream(s);
}

void TGraphic::ReadData(TStream& stream) {
    int32_t n = 0;
    stream.ReadBuffer(&n, 4);
    if (n <= 0) return;
    TMemoryStream m;
    m.CopyFrom(stream, n);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TGraphic::WriteData(TStream& stream) {
    TMemoryStream m;
    SaveToStream(m);
    int32_t n = static_cast<int32_t>(m.Size());
    stream.WriteBuffer(&n, 4);
    if (n) stream.WriteBuffer(m.Memory(), n);
}

void TGraphic::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Changed(this);
}

void TGraphic::Changed(TObject*) {
    Modified = true;
    if (OnChange) OnChange(this);
}

// ---- Bitmap ---------------------------------------------------------------------------------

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

// ---- Icon -----------------------------------------------------------------------------------

TIcon::~TIcon() {
    if (FHandle) DestroyIcon(FHandle);
}

void TIcon::SetHandle(HICON h) {
    if (FHandle && FHandle != h) DestroyIcon(FHandle);
    FHandle = h;
    Changed(this);
}

HICON TIcon::ReleaseHandle() {
    HICON h = FHandle;
    FHandle = nullptr;
    return h;
}

int TIcon::GetWidth() {
    TGdiIcon* i = IconOf(FHandle);
    return i ? (i->FColor ? i->FColor->FWidth : i->FMask->FWidth) : 0;
}
int TIcon::GetHeight() {
    TGdiIcon* i = IconOf(FHandle);
    return i ? (i->FColor ? i->FColor->FHeight : i->FMask->FHeight / 2) : 0;
}

void TIcon::Assign(TPersistent* Source) {
    if (auto* i = dynamic_cast<TIcon*>(Source)) {
        SetHandle(i->FHandle ? CopyIcon(i->FHandle) : nullptr);
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::Draw(TCanvas* canvas, const TRect& r) {
    if (FHandle)
        DrawIconEx(canvas->GetHandle(), r.Left, r.Top, FHandle, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
}

void TIcon::LoadFromStream(TStream& stream) {
    int64_t n = stream.Size() - stream.Position();
    std::vector<uint8_t> bytes(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(n));
    std::unique_ptr<GpImage> img(DecodeIco(bytes.data(), bytes.size()));
    if (!img) throw EInvalidGraphic("Icon image is not valid");
    TGpFrame& f = img->Frames[0];
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = f.W;
    bi.bmiHeader.biHeight = -f.H;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateBitmap(f.W, f.H, 1, 1, nullptr);
    if (!color || !mask) {
        if (color) DeleteObject(color);
        if (mask) DeleteObject(mask);
        throw EOutOfResources("Out of system resources");
    }
    std::memcpy(bits, f.Argb.data(), f.Argb.size() * 4);
    std::vector<uint32_t> row(f.W);
    for (int y = 0; y < f.H; ++y) {
        for (int x = 0; x < f.W; ++x)
            row[x] = (f.Argb[static_cast<size_t>(y) * f.W + x] >> 24) == 0 ? 0xFFFFFF : 0;
        BitmapWriteRow(mask, y, row.data());
    }
    ICONINFO ii;
    ii.hbmColor = color;
    ii.hbmMask = mask;
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color);
    DeleteObject(mask);
    if (!icon) throw EOutOfResources("Out of system resources");
    SetHandle(icon);
}

void TIcon::SaveToStream(TStream& stream) {
    TGdiIcon* icon = IconOf(FHandle);
    if (!icon) return;
    int w = GetWidth(), h = GetHeight();
    std::unique_ptr<GpImage> img(NewGpImage(w, h, PixelFormat32bppARGB));
    if (!img) return;
    std::vector<uint32_t> c(w), m(w);
    bool anyAlpha = false;
    if (icon->FColor && icon->FColor->FBpp == 32)
        for (int y = 0; y < h && !anyAlpha; ++y) {
            BitmapReadRow(icon->FColor, y, c.data());
            for (uint32_t p : c)
                anyAlpha |= (p >> 24) != 0;
        }
    for (int y = 0; y < h; ++y) {
        if (icon->FColor) BitmapReadRow(icon->FColor, y, c.data());
        BitmapReadRow(icon->FMask, y, m.data());
        for (int x = 0; x < w; ++x) {
            uint32_t p = icon->FColor ? c[x] : 0;
            if (!anyAlpha) p = (m[x] & 0xFFFFFF) ? 0 : (p | 0xFF000000);
            img->Frames[0].Argb[static_cast<size_t>(y) * w + x] = p;
        }
    }
    std::vector<uint8_t> out;
    if (EncodeIco(img.get(), out)) stream.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}

// ---- Picture --------------------------------------------------------------------------------

namespace {
struct TFileFormat {
    std::string Ext, Description;
    TGraphicCreator Creator;
};
std::vector<TFileFormat>& Formats() {
    static std::vector<TFileFormat> f = {{"bmp", "Bitmaps", &CreateGraphicOf<TBitmap>},
                                         {"ico", "Icons", &CreateGraphicOf<TIcon>}};
    return f;
}
std::string ExtOf(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}
} // namespace

void TPicture::RegisterFileFormat(const std::string& ext, const std::string& description,
                                  TGraphicCreator creator) {
    auto& f = Formats();
    f.insert(f.begin(), {ext, description, creator}); // a later registration wins
}

void TPicture::UnregisterGraphicClass(TGraphicCreator creator) {
    auto& f = Formats();
    f.erase(std::remove_if(f.begin(), f.end(), [&](const TFileFormat& x) { return x.Creator == creator; }),
            f.end());
}

TGraphicCreator TPicture::FileFormatFor(const std::string& ext) {
    for (const auto& f : Formats())
        if (SameText(f.Ext, ext)) return f.Creator;
    return nullptr;
}

TPicture::~TPicture() {
    delete FGraphic;
}

void TPicture::NewGraphic(TGraphic* g) {
    delete FGraphic;
    FGraphic = g;
    if (g) g->OnChange = MakeEvent<&TPicture::Changed>(this);
}

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TGraphic* g) {
    if (!g) {
        NewGraphic(nullptr);
        Changed(this);
        return;
    }
    auto* copy = static_cast<TGraphic*>(g->ClassInfo()->Create ? g->ClassInfo()->Create(nullptr) : nullptr);
    if (!copy) throw EInvalidGraphic("Invalid graphic format");
    try {
        copy->Assign(g);
    } catch (...) {
        delete copy;
        throw;
    }
    NewGraphic(copy);
    Changed(this);
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->FGraphic);
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = ExtOf(fileName);
    TGraphicCreator c = FileFormatFor(ext);
    if (!c) throw EInvalidGraphic(Format("Unknown picture file extension (.%s)", {ext}));
    TGraphic* g = c();
    try {
        g->OnChange = MakeEvent<&TPicture::Changed>(this);
        g->LoadFromFile(fileName);
    } catch (...) {
        delete g;
        throw;
    }
    NewGraphic(g);
    Changed(this);
}

void TPicture::SaveToFile(const std::string& fileName) {
    if (FGraphic) FGraphic->SaveToFile(fileName);
}
