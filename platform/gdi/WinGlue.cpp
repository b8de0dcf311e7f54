#include "WinGlue.h"

#include <cstdio>

#include "Gdi.h"
#include "win/WinApi.h"
#include "win/WinSystem.h"

namespace {
HRGN ToRegion(const TWinRegion& w) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    std::vector<pixman_box32_t> boxes;
    for (const TRect& rc : w.Rects())
        if (!rc.IsEmpty()) boxes.push_back({rc.Left, rc.Top, rc.Right, rc.Bottom});
    if (!boxes.empty()) {
        pixman_region32_fini(&r->FRgn);
        pixman_region32_init_rects(&r->FRgn, boxes.data(), static_cast<int>(boxes.size()));
    }
    return r;
}

HDC CreatePaintDC(HWND, const TWinPaintTarget& target) {
    // The window layer's clip is in buffer coordinates; the context's in device coordinates.
    TWinRegion clip = target.Clip;
    clip.Offset(-target.Origin.X, -target.Origin.Y);
    HRGN vis = ToRegion(clip);
    HDC dc = CreateSurfaceDC(target.Surface, target.Origin, vis);
    DeleteObject(vis);
    return dc;
}

void ReleasePaintDC(HWND, HDC dc) {
    DeleteDC(dc);
}

bool RegionToRects(HRGN rgn, TWinRegion& out) {
    auto* r = GdiCast<TGdiRegion>(rgn, OBJ_REGION);
    if (!r) return false;
    out.Clear();
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&r->FRgn, &n);
    for (int i = 0; i < n; ++i)
        out.Add(TRect{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return true;
}

bool SetRegionRects(HRGN rgn, const TWinRegion& rects) {
    if (!GdiCast<TGdiRegion>(rgn, OBJ_REGION)) return false;
    HRGN tmp = ToRegion(rects);
    CombineRgn(rgn, tmp, nullptr, RGN_COPY);
    DeleteObject(tmp);
    return true;
}

void FillDCRect(HDC dc, const TRect& rect, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &rect, b);
    DeleteObject(b);
}
} // namespace

// The default caption's title: bold sans text, cut with an ellipsis, on the caption colour.
void DrawCaptionText(HWND wnd, HDC dc, const TRect& rect, const char* text, COLORREF color) {
    HDC own = dc ? nullptr : GetWindowDC(wnd);
    HDC target = dc ? dc : own;
    if (!target) return;
    int saved = SaveDC(target);
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = 700;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(target, font);
    SetBkMode(target, TRANSPARENT);
    SetTextColor(target, color);
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawText(target, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
    RestoreDC(target, saved);
    DeleteObject(font);
    if (own) ReleaseDC(wnd, own);
}

// A default caption button through the frame-control drawing the skinned controls use too.
static void DrawCaptionButton(HWND wnd, HDC dc, const TRect& rect, UINT state) {
    HDC own = dc ? nullptr : GetWindowDC(wnd);
    HDC target = dc ? dc : own;
    if (!target) return;
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawFrameControl(target, &r, DFC_CAPTION, state);
    if (own) ReleaseDC(wnd, own);
}

// An icon's colour bitmap as straight ARGB; an icon without alpha takes it from its mask.
bool IconPixels(HICON icon, int& width, int& height, std::vector<uint32_t>& argb) {
    TGdiIcon* i = IconOf(icon);
    BITMAP bm{};
    if (!i || !i->FColor || GetObject(i->FColor, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0 || bm.bmWidth > 1024 || bm.bmHeight > 1024)
        return false;
    auto read = [&](HBITMAP b, std::vector<uint32_t>& out) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = -bm.bmHeight; // top down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        out.assign(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight), 0);
        return GetDIBits(nullptr, b, 0, static_cast<uint32_t>(bm.bmHeight), out.data(), &bi, DIB_RGB_COLORS) ==
               bm.bmHeight;
    };
    if (!read(i->FColor, argb)) return false;
    bool alpha = false;
    for (uint32_t p : argb)
        alpha = alpha || (p >> 24) != 0;
    std::vector<uint32_t> mask;
    if (!alpha && i->FMask && read(i->FMask, mask))
        for (size_t k = 0; k < argb.size(); ++k)
            argb[k] = (mask[k] & 0xFFFFFF) ? 0 : (argb[k] | 0xFF000000u); // white mask pixels are holes
    width = bm.bmWidth;
    height = bm.bmHeight;
    return true;
}

void InstallGdiWindowHooks() {
    TWinDCHooks& h = WinDCHooks();
    h.CreatePaintDC = &CreatePaintDC;
    h.ReleasePaintDC = &ReleasePaintDC;
    h.RegionToRects = &RegionToRects;
    h.RegionFromRects = &ToRegion;
    h.DeleteRegion = [](HRGN r) { DeleteObject(r); };
    h.SetRegionRects = &SetRegionRects;
    h.FillDCRect = &FillDCRect;
    h.DrawCaptionText = &DrawCaptionText;
    h.DrawCaptionButton = &DrawCaptionButton;
    h.IconPixels = &IconPixels;
    SetGdiSysColorProvider(&GetSysColor);
}
