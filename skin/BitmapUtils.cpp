#include "BitmapUtils.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "rtl/MathUtils.h"
#include "skin/ARGBBlend.h"
#include "skin/GPGraphic.h"

namespace {
int Nearest(double v) {
    return static_cast<int>(Round(v));
}

// The colour of a 24- or 32-bit pixel as a colour reference.
COLORREF PixelRef(const uint8_t* p) {
    return p[2] | (p[1] << 8) | (p[0] << 16);
}

bool Is24or32(TBitmap* b) {
    return b && !b->Empty() && (b->PixelFormat() == pf24bit || b->PixelFormat() == pf32bit);
}

// The margins rule for one axis: a destination narrower than its margins shrinks the margins
// of both images in proportion and takes the shortfall out of the middle.
void ShrinkMargins(int& sLo, int& sHi, int& sMid, int& dLo, int& dHi, int& dMid, int destSize) {
    if (dMid >= 0 || dLo + dHi <= 0) return;
    int d = -dMid;
    double ratio = static_cast<double>(d) / (dLo + dHi);
    sLo -= Nearest(sLo * ratio);
    sHi -= Nearest(sHi * ratio);
    sMid += d;
    dLo -= Nearest(dLo * ratio);
    dHi -= Nearest(dHi * ratio);
    dMid = 0;
    if (destSize - sLo - sHi > 0) {
        ++sLo;
        ++dLo;
    }
}

struct TRestoreOrigins {
    HDC Src, Dest;
    POINT SrcOrg{}, DestOrg{};
    ~TRestoreOrigins() {
        SetWindowOrgEx(Src, SrcOrg.X, SrcOrg.Y, nullptr);
        SetWindowOrgEx(Dest, DestOrg.X, DestOrg.Y, nullptr);
    }
};

// A 32-bit DIB target without clipping region, viewport offset or world transform: blending
// into its pixels directly gives what drawing through the device context gives.
bool BlendsInPlace(HDC dc) {
    HGDIOBJ bmp = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds;
    if (!bmp || GetObject(bmp, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32)
        return false;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    bool clipped = GetClipRgn(dc, rgn) != 0;
    DeleteObject(rgn);
    POINT vp{};
    GetViewportOrgEx(dc, &vp);
    XFORM xf;
    GetWorldTransform(dc, &xf);
    return !clipped && vp.X == 0 && vp.Y == 0 && xf.eM11 == 1 && xf.eM22 == 1 && xf.eM12 == 0 &&
           xf.eM21 == 0 && xf.eDx == 0 && xf.eDy == 0;
}

uint32_t SrcOverAlpha() {
    return BlendFunctionValue(AC_SRC_OVER, 0, 255, AC_SRC_ALPHA);
}

// Temporary bitmaps of the alpha method are 32-bit sections, so the blend writes straight
// into them.
HBITMAP NewSection(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
}
} // namespace

// ---- Regions --------------------------------------------------------------------------------

HRGN CreateRegionFromBitmap(TBitmap* bmp, const TRect& r, TColor transparent) {
    if (!Is24or32(bmp)) return nullptr;
    bool alpha = bmp->PixelFormat() == pf32bit && transparent == clNone;
    COLORREF key = ColorToRGB(transparent);
    int bpp = bmp->PixelFormat() == pf32bit ? 4 : 3;
    int W = r.Width(), H = r.Height();
    HRGN rgn = CreateRectRgn(0, 0, W + 1, H + 1);
    if (!rgn) return nullptr;
    std::vector<pixman_box32_t> runs;
    for (int y = 0; y < H; ++y) {
        int row = r.Top + y;
        if (row < 0 || row >= bmp->Height()) continue;
        const uint8_t* line = bmp->ScanLine(row);
        int start = -1;
        for (int x = 0; x <= W; ++x) {
            bool clear = false;
            int col = r.Left + x;
            if (x < W && col >= 0 && col < bmp->Width()) {
                const uint8_t* p = line + static_cast<ptrdiff_t>(col) * bpp;
                clear = alpha ? p[3] == 0 : PixelRef(p) == key;
            }
            if (clear && start < 0) start = x;
            if (!clear && start >= 0) {
                runs.push_back({start, y, x, y + 1});
                start = -1;
            }
        }
    }
    if (!runs.empty()) {
        pixman_region32_t cut;
        pixman_region32_init_rects(&cut, runs.data(), static_cast<int>(runs.size()));
        pixman_region32_subtract(&rgn->FRgn, &rgn->FRgn, &cut);
        pixman_region32_fini(&cut);
    }
    return rgn;
}

RGNDATA* GetBitmapRegionData(TBitmap* bmp, const TRect& r, TColor transparent) {
    HRGN rgn = CreateRegionFromBitmap(bmp, r, transparent);
    if (!rgn) return nullptr;
    uint32_t n = GetRegionData(rgn, 0, nullptr);
    RGNDATA* data = n ? static_cast<RGNDATA*>(std::malloc(n)) : nullptr;
    if (data && GetRegionData(rgn, n, data) != n) {
        std::free(data);
        data = nullptr;
    }
    DeleteObject(rgn);
    return data;
}

uint32_t RegionDataSize(const RGNDATA* d) {
    if (!d) return 0;
    RGNDATAHEADER h;
    std::memcpy(&h, static_cast<const void*>(d), sizeof h);
    return h.iType == RDH_RECTANGLES ? h.dwSize + 16 * h.nCount : 0;
}

bool ScaleRegionData(RGNDATA* data, const TRect& src, const TBorderMargins& sm, const TBorderMargins& dm,
                     int dw, int dh) {
    if (!data) return true;
    struct TAxis {
        double r[3];
        int a[3], b[3];
        int Map(int v) const {
            if (v < a[0]) return Nearest(v * r[0]);
            if (v < a[0] + a[1]) return b[0] + Nearest((v - a[0]) * r[1]);
            return b[0] + b[1] + b[2] - Nearest((a[0] + a[1] + a[2] - v) * r[2]);
        }
    };
    auto axis = [](int srcSize, int sLo, int sHi, int destSize, int dLo, int dHi) {
        int sMid = std::max(0, srcSize - sLo - sHi), dMid = destSize - dLo - dHi;
        ShrinkMargins(sLo, sHi, sMid, dLo, dHi, dMid, destSize);
        if (dMid < 0) dMid = 0;
        TAxis t{{1, 1, 1}, {sLo, sMid, sHi}, {dLo, dMid, dHi}};
        for (int i = 0; i < 3; ++i)
            t.r[i] = t.a[i] ? static_cast<double>(t.b[i]) / t.a[i] : 1.0;
        return t;
    };
    TAxis h = axis(src.Width(), sm.Left, sm.Right, dw, dm.Left, dm.Right);
    TAxis v = axis(src.Height(), sm.Top, sm.Bottom, dh, dm.Top, dm.Bottom);
    RGNDATAHEADER hdr;
    std::memcpy(&hdr, static_cast<const void*>(data), sizeof hdr);
    auto* rects = reinterpret_cast<uint8_t*>(data) + sizeof hdr;
    for (uint32_t i = 0; i < hdr.nCount; ++i) {
        RECT rc;
        std::memcpy(&rc, rects + 16 * i, 16);
        rc = {h.Map(rc.Left), v.Map(rc.Top), h.Map(rc.Right), v.Map(rc.Bottom)};
        std::memcpy(rects + 16 * i, &rc, 16);
    }
    return true;
}

// ---- Transparent stretch --------------------------------------------------------------------

bool StretchBltTransparent(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                           COLORREF key) {
    if (w == 0 || h == 0 || sw < 1 || sh < 1) return false;
    int aw = std::abs(w), ah = std::abs(h);
    HBITMAP colour = CreateBitmap(sw, sh, 1, 32, nullptr), mask = CreateBitmap(sw, sh, 1, 1, nullptr);
    HBITMAP bigMask = CreateBitmap(aw, ah, 1, 32, nullptr), bigColour = CreateBitmap(aw, ah, 1, 32, nullptr);
    HDC cdc = CreateCompatibleDC(nullptr), mdc = CreateCompatibleDC(nullptr);
    HDC bmdc = CreateCompatibleDC(nullptr), bcdc = CreateCompatibleDC(nullptr);
    bool ok = false;
    if (colour && mask && bigMask && bigColour) {
        HGDIOBJ o1 = SelectObject(cdc, colour), o2 = SelectObject(mdc, mask);
        HGDIOBJ o3 = SelectObject(bmdc, bigMask), o4 = SelectObject(bcdc, bigColour);
        BitBlt(cdc, 0, 0, sw, sh, src, sx, sy, SRCCOPY);
        // Mask: 1 exactly where the copy has the transparent colour.
        PatBlt(mdc, 0, 0, sw, sh, BLACKNESS);
        SetBkColor(cdc, key);
        BitBlt(mdc, 0, 0, sw, sh, cdc, 0, 0, SRCINVERT);
        // Transparent pixels of the copy become black.
        SetBkColor(cdc, RGB(0, 0, 0));
        SetTextColor(cdc, RGB(255, 255, 255));
        BitBlt(cdc, 0, 0, sw, sh, mdc, 0, 0, SRCAND);
        SetStretchBltMode(bmdc, COLORONCOLOR);
        SetStretchBltMode(bcdc, COLORONCOLOR);
        StretchBlt(bmdc, 0, 0, aw, ah, mdc, 0, 0, sw, sh, SRCCOPY);
        StretchBlt(bcdc, 0, 0, aw, ah, cdc, 0, 0, sw, sh, SRCCOPY);
        // Mirrored destinations keep their sense through the last two calls.
        int bx = w < 0 ? aw - 1 : 0, bw = w < 0 ? -aw : aw, by = h < 0 ? ah - 1 : 0, bh = h < 0 ? -ah : ah;
        StretchBlt(dst, x, y, w, h, bmdc, bx, by, bw, bh, SRCAND);
        ok = StretchBlt(dst, x, y, w, h, bcdc, bx, by, bw, bh, SRCPAINT);
        SelectObject(cdc, o1);
        SelectObject(mdc, o2);
        SelectObject(bmdc, o3);
        SelectObject(bcdc, o4);
    }
    for (HDC d : {cdc, mdc, bmdc, bcdc})
        DeleteDC(d);
    for (HBITMAP b : {colour, mask, bigMask, bigColour})
        if (b) DeleteObject(b);
    return ok;
}

// ---- Nine-grid ------------------------------------------------------------------------------

bool DrawNineGrid(HDC dst, const TRect& dr, HDC src, const TRect& sr, const TBorderMargins& smIn,
                  const TBorderMargins& dmIn, uint8_t method, TColor transparent, uint8_t cells,
                  const TRect* clip) {
    SetStretchBltMode(dst, COLORONCOLOR);
    int W = dr.Width(), H = dr.Height();
    if (W <= 0 || H <= 0) return false;
    COLORREF key = ColorToRGB(transparent);
    int sl = smIn.Left, sr_ = smIn.Right, st = smIn.Top, sb = smIn.Bottom;
    int dl = dmIn.Left, dr_ = dmIn.Right, dt = dmIn.Top, db = dmIn.Bottom;
    int sw = std::max(0, sr.Width() - sl - sr_), sh = std::max(0, sr.Height() - st - sb);
    int dmw = W - dl - dr_, dmh = H - dt - db;
    if (cells == 0 || cells == 1 || cells == 6 || cells == 7 || cells == 8)
        ShrinkMargins(sl, sr_, sw, dl, dr_, dmw, W);
    if (cells == 0 || cells == 1 || cells == 3 || cells == 4 || cells == 5)
        ShrinkMargins(st, sb, sh, dt, db, dmh, H);

    if (cells == 0 && smIn.Left == 0 && smIn.Right == 0 && smIn.Top == 0 && smIn.Bottom == 0) {
        switch (method) {
        case 0:
            return StretchBlt(dst, dr.Left, dr.Top, W, H, src, sr.Left, sr.Top, sr.Width(), sr.Height(),
                              SRCCOPY);
        case 1:
            return StretchBltTransparent(dst, dr.Left, dr.Top, W, H, src, sr.Left, sr.Top, sr.Width(),
                                         sr.Height(), key);
        case 2: {
            int w = sr.Width(), h = sr.Height();
            if (w <= 0 || h <= 0) return false;
            HBITMAP tmp = NewSection(w, h);
            HDC tdc = CreateCompatibleDC(src);
            HGDIOBJ old = SelectObject(tdc, tmp);
            SetStretchBltMode(tdc, GetStretchBltMode(dst));
            bool ok = StretchBlt(tdc, 0, 0, w, h, dst, dr.Left, dr.Top, W, H, SRCCOPY) &&
                      AlphaBlendDC(tdc, 0, 0, w, h, src, sr.Left, sr.Top, w, h, SrcOverAlpha()) &&
                      StretchBlt(dst, dr.Left, dr.Top, W, H, tdc, 0, 0, w, h, SRCCOPY);
            SelectObject(tdc, old);
            DeleteDC(tdc);
            DeleteObject(tmp);
            return ok;
        }
        default:
            return false;
        }
    }
    if (method > 2) return false;
    if (clip) IntersectClipRect(dst, clip->Left, clip->Top, clip->Right, clip->Bottom);
    TRestoreOrigins restore{src, dst};
    GetWindowOrgEx(src, &restore.SrcOrg);
    GetWindowOrgEx(dst, &restore.DestOrg);
    SetWindowOrgEx(src, restore.SrcOrg.X - sr.Left, restore.SrcOrg.Y - sr.Top, nullptr);
    OffsetWindowOrgEx(dst, -dr.Left, -dr.Top, nullptr);

    TRect area{0, 0, W, H};
    switch (cells) {
    case 3:
        area = {0, 0, dl, H};
        break;
    case 5:
        area = {W - dr_, 0, W, H};
        break;
    case 6:
        area = {0, 0, W, dt};
        break;
    case 8:
        area = {0, H - db, W, H};
        break;
    default:
        break;
    }
    bool tl = cells == 0 || cells == 1 || cells == 3 || cells == 6,
         tr = cells == 0 || cells == 1 || cells == 5 || cells == 6;
    bool bl = cells == 0 || cells == 1 || cells == 3 || cells == 8,
         br = cells == 0 || cells == 1 || cells == 5 || cells == 8;
    bool centre = cells == 0 || cells == 2 || cells == 4 || cells == 7;
    bool top = cells == 0 || cells == 1 || cells == 4 || cells == 6,
         bottom = cells == 0 || cells == 1 || cells == 4 || cells == 8;
    bool left = cells == 0 || cells == 1 || cells == 3 || cells == 7,
         right = cells == 0 || cells == 1 || cells == 5 || cells == 7;
    int L = (tl || bl || cells == 7) ? dl : 0, R = (tr || br || cells == 7) ? dr_ : 0;
    int T = (tl || tr || cells == 4) ? dt : 0, B = (bl || br || cells == 4) ? db : 0;
    int mw = std::max(0, W - L - R), mh = std::max(0, H - T - B);
    int l = area.Left, t = area.Top, r = area.Right, b = area.Bottom;
    struct TCell {
        bool On;
        TRect D, S; // x, y, width, height
    };
    enum { kTL, kTR, kBL, kBR, kC, kT, kL, kR, kB };
    TCell c[9] = {
        {tl, {l, t, dl, dt}, {0, 0, sl, st}},
        {tr, {r - dr_, t, dr_, dt}, {sl + sw, 0, sr_, st}},
        {bl, {l, b - db, dl, db}, {0, st + sh, sl, sb}},
        {br, {r - dr_, b - db, dr_, db}, {sl + sw, st + sh, sr_, sb}},
        {centre, {l + L, t + T, mw, mh}, {sl, st, sw, sh}},
        {top, {l + L, t, mw, dt}, {sl, 0, sw, st}},
        {left, {l, t + T, dl, mh}, {0, st, sl, sh}},
        {right, {r - dr_, t + T, dr_, mh}, {sl + sw, st, sr_, sh}},
        {bottom, {l + L, b - db, mw, db}, {sl, st + sh, sw, sb}},
    };
    static const int kOrder[3][9] = {{kTL, kTR, kBL, kBR, kC, kT, kL, kR, kB},
                                     {kTL, kTR, kBL, kBR, kT, kL, kC, kR, kB},
                                     {kTL, kTR, kBL, kBR, kT, kB, kL, kR, kC}};
    bool result = false;
    if (method == 2 && !clip && BlendsInPlace(dst)) {
        // Nothing clips the target: the cells blend straight into its pixels.
        for (int k : kOrder[2]) {
            const TCell& e = c[k];
            if (e.On)
                AlphaBlendDC(dst, e.D.Left, e.D.Top, e.D.Right, e.D.Bottom, src, e.S.Left, e.S.Top, e.S.Right,
                             e.S.Bottom, SrcOverAlpha());
        }
        return true;
    }
    if (method == 2) {
        HBITMAP tmp = NewSection(W, H);
        if (!tmp) return false;
        HDC tdc = CreateCompatibleDC(src);
        HGDIOBJ old = SelectObject(tdc, tmp);
        SetStretchBltMode(tdc, GetStretchBltMode(dst));
        BitBlt(tdc, 0, 0, W, H, dst, 0, 0, SRCCOPY);
        for (int k : kOrder[2]) {
            const TCell& e = c[k];
            if (!e.On) continue;
            AlphaBlendDC(tdc, e.D.Left, e.D.Top, e.D.Right, e.D.Bottom, src, e.S.Left, e.S.Top, e.S.Right,
                         e.S.Bottom, SrcOverAlpha());
        }
        result = BitBlt(dst, 0, 0, W, H, tdc, 0, 0, SRCCOPY);
        SelectObject(tdc, old);
        DeleteDC(tdc);
        DeleteObject(tmp);
        return result;
    }
    for (int k : kOrder[method]) {
        const TCell& e = c[k];
        // A cell without size has nothing to draw and leaves the result to the others.
        if (!e.On || e.D.Right <= 0 || e.D.Bottom <= 0 || e.S.Right <= 0 || e.S.Bottom <= 0) continue;
        if (method == 0)
            result = StretchBlt(dst, e.D.Left, e.D.Top, e.D.Right, e.D.Bottom, src, e.S.Left, e.S.Top,
                                e.S.Right, e.S.Bottom, SRCCOPY);
        else
            result = StretchBltTransparent(dst, e.D.Left, e.D.Top, e.D.Right, e.D.Bottom, src, e.S.Left,
                                           e.S.Top, e.S.Right, e.S.Bottom, key);
    }
    return result;
}

bool DrawBitmapNineGrid(HDC dst, const TRect& dr, HBITMAP bmp, const TRect& sr, const TBorderMargins& sm,
                        const TBorderMargins& dm, uint8_t method, TColor transparent, uint8_t cells,
                        const TRect* clip) {
    HDC mdc = CreateCompatibleDC(dst);
    if (!mdc) return false;
    HGDIOBJ old = SelectObject(mdc, bmp);
    bool ok = false;
    try {
        ok = old && DrawNineGrid(dst, dr, mdc, sr, sm, dm, method, transparent, cells, clip);
    } catch (...) {
        SelectObject(mdc, old);
        DeleteDC(mdc);
        throw;
    }
    if (old) SelectObject(mdc, old);
    DeleteDC(mdc);
    return ok;
}

// ---- Plain copies ---------------------------------------------------------------------------

namespace {
template <typename F> bool WithBitmapDC(HBITMAP bmp, HDC like, F fn) {
    HDC mdc = CreateCompatibleDC(like);
    HGDIOBJ old = SelectObject(mdc, bmp);
    bool ok = old && fn(mdc);
    if (old) SelectObject(mdc, old);
    DeleteDC(mdc);
    return ok;
}
} // namespace

bool AlphaBlendBitmap(HBITMAP bmp, HDC dst, const TRect& r, int sw, int sh) {
    return WithBitmapDC(bmp, dst, [&](HDC m) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return AlphaBlend(dst, r.Left, r.Top, r.Width(), r.Height(), m, 0, 0, sw, sh, bf) != 0;
    });
}

bool StretchBitmap(HBITMAP bmp, HDC dst, const TRect& r, int sw, int sh) {
    return WithBitmapDC(bmp, dst, [&](HDC m) {
        return StretchBlt(dst, r.Left, r.Top, r.Width(), r.Height(), m, 0, 0, sw, sh, SRCCOPY) != 0;
    });
}

void DrawGraphicOnDC(TGraphic* g, HDC dc, const TRect& r) {
    TCanvas c;
    c.SetHandle(dc);
    try {
        c.StretchDraw(r, g);
    } catch (...) {
        c.SetHandle(nullptr);
        throw;
    }
    c.SetHandle(nullptr);
}

void SetBitmapAlphaRect(TBitmap* b, const TRect& r, uint8_t alpha) {
    if (!b || b->Empty() || b->PixelFormat() != pf32bit) return;
    for (int y = std::max(0, r.Top); y < std::min(b->Height(), r.Bottom); ++y) {
        uint8_t* row = b->ScanLine(y);
        for (int x = std::max(0, r.Left); x < std::min(b->Width(), r.Right); ++x)
            row[4 * x + 3] = alpha;
    }
}

void SetBitmapAlpha(TBitmap* b, uint8_t alpha) {
    if (b) SetBitmapAlphaRect(b, TRect{0, 0, b->Width(), b->Height()}, alpha);
}

void CopyBitmapRect32(TBitmap* s, TBitmap* d, const TRect& r, int dx, int dy) {
    if (!s || !d || s->PixelFormat() != pf32bit || d->PixelFormat() != pf32bit || s->Empty() || d->Empty())
        return;
    for (int y = r.Top; y < r.Bottom; ++y) {
        int ty = dy + y - r.Top;
        if (y < 0 || y >= s->Height() || ty < 0 || ty >= d->Height()) continue;
        int x0 = std::max({r.Left, 0, r.Left - dx}),
            x1 = std::min({r.Right, s->Width(), r.Left + d->Width() - dx});
        if (x1 > x0)
            std::memcpy(d->ScanLine(ty) + 4 * (dx + x0 - r.Left), s->ScanLine(y) + 4 * x0, 4 * (x1 - x0));
    }
}

void CopyBitmapPixels(TBitmap* d, TBitmap* s) {
    if (!Is24or32(s) || !Is24or32(d) || s->Width() != d->Width() || s->Height() != d->Height() ||
        s->PixelFormat() != d->PixelFormat())
        return;
    size_t n = static_cast<size_t>(s->Width()) * (s->PixelFormat() == pf32bit ? 4 : 3);
    for (int y = 0; y < s->Height(); ++y)
        std::memcpy(d->ScanLine(y), s->ScanLine(y), n);
}

bool CopyBitmapArea(TBitmap* s, const TRect& r, TBitmap* d) {
    if (!s || !d) return false;
    TPixelFormat f = s->PixelFormat();
    if (f == pfDevice || f == pfCustom) return false;
    int bpp = PixelFormatBits(f);
    d->SetPixelFormat(f);
    d->SetSize(r.Width(), r.Height());
    if (d->Empty() || s->Empty()) return true;
    if (bpp <= 8) d->Handle()->FColors = s->Handle()->FColors;
    for (int y = 0; y < r.Height(); ++y) {
        int sy = r.Top + y;
        if (sy < 0 || sy >= s->Height()) continue;
        const uint8_t* in = s->ScanLine(sy);
        uint8_t* out = d->ScanLine(y);
        if (bpp >= 8) {
            int bytes = bpp / 8;
            int x0 = std::max(0, r.Left), x1 = std::min(s->Width(), r.Right);
            if (x1 > x0)
                std::memcpy(out + (x0 - r.Left) * bytes, in + x0 * bytes,
                            static_cast<size_t>(x1 - x0) * bytes);
        } else {
            // Sub-byte pixels are moved one by one, so a rectangle starting inside a byte works.
            int perByte = 8 / bpp, mask = (1 << bpp) - 1;
            for (int x = 0; x < r.Width(); ++x) {
                int sx = r.Left + x;
                if (sx < 0 || sx >= s->Width()) continue;
                int v = (in[sx / perByte] >> (8 - bpp * (sx % perByte + 1))) & mask;
                int shift = 8 - bpp * (x % perByte + 1);
                out[x / perByte] = static_cast<uint8_t>((out[x / perByte] & ~(mask << shift)) | (v << shift));
            }
        }
    }
    return true;
}

TBitmap* CreateAlphaMask(TBitmap* b) {
    if (!b || b->Empty() || b->PixelFormat() != pf32bit) return nullptr;
    auto* m = new TBitmap;
    m->SetPixelFormat(pf1bit);
    m->SetSize(b->Width(), b->Height());
    for (int y = 0; y < b->Height(); ++y) {
        const uint8_t* row = b->ScanLine(y);
        for (int x = 0; x < b->Width(); ++x)
            m->Canvas()->SetPixel(x, y, row[4 * x + 3] ? clBlack : clWhite);
    }
    return m;
}

TIcon* GraphicToIcon(TBitmap* b) {
    if (!b || b->Empty()) return nullptr;
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(b->Width(), b->Height());
    copy.Canvas()->Brush()->SetColor(clBlack);
    copy.Canvas()->FillRect(TRect{0, 0, b->Width(), b->Height()});
    copy.Canvas()->Draw(0, 0, b);
    std::unique_ptr<TBitmap> mask(CreateAlphaMask(&copy));
    if (!mask) return nullptr;
    ICONINFO ii;
    ii.fIcon = TRUE;
    ii.hbmMask = mask->Handle();
    ii.hbmColor = b->Handle();
    HICON h = CreateIconIndirect(&ii);
    if (!h) return nullptr;
    auto* icon = new TIcon;
    icon->SetHandle(h);
    return icon;
}

TIcon* BitmapToIcon(TBitmap* b) {
    if (!b || b->Empty()) return nullptr;
    ICONINFO ii;
    ii.hbmColor = b->Handle();
    ii.hbmMask = b->MaskHandle();
    HICON h = CreateIconIndirect(&ii);
    if (!h) return nullptr;
    auto* icon = new TIcon;
    icon->SetHandle(h);
    return icon;
}

// ---- Grey -----------------------------------------------------------------------------------

void GrayscaleBitmap(TBitmap* b, TColor transparent) {
    if (!b || b->Empty()) return;
    if (b->PixelFormat() != pf24bit && b->PixelFormat() != pf32bit) b->SetPixelFormat(pf24bit);
    bool all = transparent == clNone;
    COLORREF key = ColorToRGB(transparent);
    int bpp = b->PixelFormat() == pf32bit ? 4 : 3;
    for (int y = 0; y < b->Height(); ++y) {
        uint8_t* row = b->ScanLine(y);
        for (int x = 0; x < b->Width(); ++x) {
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * bpp;
            if (!all && PixelRef(p) == key) continue;
            uint8_t g = static_cast<uint8_t>((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8);
            p[0] = p[1] = p[2] = g;
        }
    }
}

TBitmap* CreateGrayBitmap(TBitmap* b, const TRect& r, uint8_t method) {
    if (!b) return nullptr;
    auto* g = new TBitmap;
    if (method == 2) {
        g->SetPixelFormat(pf32bit);
        g->SetSize(r.Width(), r.Height());
        CopyBitmapRect32(b, g, r, 0, 0);
        GrayscaleBitmap(g, clNone);
    } else {
        g->SetPixelFormat(pf24bit);
        g->SetSize(r.Width(), r.Height());
        g->Canvas()->CopyRect(TRect{0, 0, r.Width(), r.Height()}, b->Canvas(), r);
        GrayscaleBitmap(g, g->TransparentColor());
    }
    return g;
}

void DrawGrayGraphic(TCanvas* canvas, TGraphic* graphic, const TRect& r) {
    if (!canvas || !graphic) return;
    if (auto* gp = dynamic_cast<TGPGraphic*>(graphic)) {
        GpImage* img = gp->GetImage();
        if (!img) return;
        GpImageAttributes* attr = nullptr;
        GdipCreateImageAttributes(&attr);
        ColorMatrix m;
        for (int j = 0; j < 3; ++j) {
            m.m[0][j] = 0.299f;
            m.m[1][j] = 0.587f;
            m.m[2][j] = 0.114f;
        }
        m.m[3][3] = 1;
        m.m[4][4] = 1;
        GdipSetImageAttributesColorMatrix(attr, ColorAdjustTypeBitmap, TRUE, &m, nullptr,
                                          ColorMatrixFlagsDefault);
        auto draw = [&](GpGraphics* g) {
            GdipDrawImageRectRectI(g, img, r.Left, r.Top, r.Width(), r.Height(), 0, 0, gp->Width(),
                                   gp->Height(), UnitPixel, attr, nullptr, nullptr);
        };
        if (auto* gc = dynamic_cast<TGPCanvas*>(canvas)) {
            gc->ReleaseGraphicsDC();
            draw(gc->Graphics());
        } else {
            GpGraphics* g = nullptr;
            if (GdipCreateFromHDC(canvas->GetHandle(), &g) == Ok) {
                draw(g);
                GdipDeleteGraphics(g);
            }
        }
        GdipDisposeImageAttributes(attr);
        return;
    }
    TBitmap tmp;
    tmp.Assign(graphic);
    tmp.SetPixelFormat(pf24bit);
    canvas->StretchDraw(r, &tmp);
}

// ---- Loaders --------------------------------------------------------------------------------

TGPGraphic* LoadGraphicFile(const std::string& name) {
    auto* g = new TGPGraphic;
    try {
        g->SetResizable(true);
        TFileStream s(name, fmOpenRead | fmShareDenyWrite);
        g->LoadFromStream(s);
        return g;
    } catch (...) {
        delete g;
        return nullptr;
    }
}

namespace {
// The picture's pixels in a bitmap of its size: 32-bit ARGB words (not premultiplied), or
// 24-bit when the picture has no alpha.
void CopyImagePixels(GpImage* Image, TBitmap* B, bool Alpha) {
    uint32_t w = 0, h = 0;
    GdipCheck(GdipGetImageWidth(Image, &w));
    GdipCheck(GdipGetImageHeight(Image, &h));
    B->SetPixelFormat(Alpha ? pf32bit : pf24bit);
    B->SetSize(static_cast<int>(w), static_cast<int>(h));
    GpRect r{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    BitmapData data;
    GdipCheck(GdipBitmapLockBits(Image, &r, ImageLockModeRead, Alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB,
                                 &data));
    const size_t row = w * (Alpha ? 4 : 3);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(B->ScanLine(static_cast<int>(y)), static_cast<uint8_t*>(data.Scan0) + y * data.Stride, row);
    GdipBitmapUnlockBits(Image, &data);
}
} // namespace

TGraphic* LoadImageAsBitmap(const std::string& name) {
    auto* g = new TPNGImage;
    try {
        g->LoadFromFile(name);
        uint32_t dims = 0, flags = 0;
        GdipImageGetFrameDimensionsCount(g->GetImage(), &dims);
        if (dims >= 2) return g;
        GdipGetImageFlags(g->GetImage(), &flags);
        auto* b = new TBitmap;
        try {
            // Straight from the decoded pixels: a detour through BMP drops the alpha, and at
            // start-up took a tenth of the time to the main window.
            CopyImagePixels(g->GetImage(), b, flags & ImageFlagsHasAlpha);
        } catch (...) {
            delete b;
            throw;
        }
        delete g;
        return b;
    } catch (...) {
        delete g;
        return nullptr;
    }
}

TBitmap* LoadBitmapFile(const std::string& name) {
    auto* b = new TBitmap;
    try {
        TFileStream s(name, fmOpenRead | fmShareDenyWrite);
        b->LoadFromStream(s);
        b->SetPixelFormat(pf24bit);
    } catch (...) {
        delete b;
        throw;
    }
    return b;
}
