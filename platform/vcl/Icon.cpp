#include "vcl/Icon.h"

#include <algorithm>
#include <cstring>

#include "gdiplus/Codecs.h"
#include "vcl/Canvas.h"

VC_PUBLISH(TIcon) {}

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
