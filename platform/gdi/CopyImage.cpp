// Copies of bitmaps, icons and cursors.
#include "CopyImage.h"

#include "Blit.h"
#include "DC.h"

namespace {
// A copy of a bitmap at the given size (its own size for 0), through a stretch.
HBITMAP CopyBitmap(HBITMAP src, int cx, int cy, uint32_t flags) {
    auto* b = GdiCast<TGdiBitmap>(src, OBJ_BITMAP);
    if (!b) return nullptr;
    int w = cx > 0 ? cx : b->FWidth, h = cy > 0 ? cy : b->FHeight;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > (int64_t(1) << 26)) return nullptr;
    bool mono = (flags & LR_MONOCHROME) || b->FBpp == 1;
    HBITMAP dst;
    if (mono) {
        dst = CreateBitmap(w, h, 1, 1, nullptr);
    } else {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dst = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (!dst) return nullptr;
    HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
    HGDIOBJ os = SelectObject(s, src), od = SelectObject(d, dst);
    SetStretchBltMode(d, COLORONCOLOR);
    StretchBlt(d, 0, 0, w, h, s, 0, 0, b->FWidth, b->FHeight, SRCCOPY);
    SelectObject(s, os);
    SelectObject(d, od);
    DeleteDC(s);
    DeleteDC(d);
    return dst;
}

HICON CopyIconScaled(HICON src, int cx, int cy) {
    ICONINFO ii{};
    if (!GetIconInfo(src, &ii)) return nullptr;
    auto* color = GdiCast<TGdiBitmap>(ii.hbmColor, OBJ_BITMAP);
    auto* mask = GdiCast<TGdiBitmap>(ii.hbmMask, OBJ_BITMAP);
    int w0 = color ? color->FWidth : (mask ? mask->FWidth : 0);
    int h0 = color ? color->FHeight : (mask ? mask->FHeight / 2 : 0);
    ICONINFO out = ii;
    if (ii.hbmColor) out.hbmColor = CopyBitmap(ii.hbmColor, cx, cy, 0);
    if (ii.hbmMask)
        out.hbmMask = CopyBitmap(ii.hbmMask, cx, color ? cy : (cy > 0 ? cy * 2 : 0), LR_MONOCHROME);
    if (w0 > 0 && h0 > 0) {
        out.xHotspot = static_cast<uint32_t>(static_cast<int64_t>(ii.xHotspot) * (cx > 0 ? cx : w0) / w0);
        out.yHotspot = static_cast<uint32_t>(static_cast<int64_t>(ii.yHotspot) * (cy > 0 ? cy : h0) / h0);
    }
    HICON r = (out.hbmColor || out.hbmMask) ? CreateIconIndirect(&out) : nullptr;
    for (HBITMAP b : {ii.hbmColor, ii.hbmMask, out.hbmColor, out.hbmMask})
        if (b) DeleteObject(b);
    return r;
}
} // namespace

void* CopyImage(void* image, uint32_t type, int cx, int cy, uint32_t flags) {
    if (cx < 0 || cy < 0) return nullptr;
    void* copy = nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        auto* b = GdiCast<TGdiBitmap>(image, OBJ_BITMAP);
        if (!b) return nullptr;
        bool same = (cx == 0 || cx == b->FWidth) && (cy == 0 || cy == b->FHeight);
        if (same && (flags & LR_COPYRETURNORG)) return image;
        copy = CopyBitmap(static_cast<HBITMAP>(image), cx, cy, flags);
        break;
    }
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        if (!IconOf(image)) return nullptr;
        if (cx == 0 && cy == 0 && (flags & LR_COPYRETURNORG)) return image;
        copy = (cx == 0 && cy == 0) ? CopyIcon(image) : CopyIconScaled(image, cx, cy);
        break;
    }
    default:
        return nullptr;
    }
    if (copy && (flags & LR_COPYDELETEORG)) {
        if (type == IMAGE_BITMAP)
            DeleteObject(image);
        else
            DestroyIcon(image);
    }
    return copy;
}
