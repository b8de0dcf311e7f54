#include "Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Paint.h"

namespace {
// Source pixels of the requested rectangle, already in the destination's colour sense.
struct TSrcBuf {
    int W = 0, H = 0;
    std::vector<uint32_t> Px;
    std::vector<uint8_t> Valid;
};

// A source buffer kept by the thread between blits: a fresh one for every blit faulted its
// pages in again, which cost more than the copy. Blits may nest (a leased buffer is not
// shared), and a buffer grown past a big picture is let go.
class TSrcLease {
public:
    TSrcLease() {
        if (PoolGone() || Pool().empty()) {
            FBuf = std::make_unique<TSrcBuf>();
        } else {
            FBuf = std::move(Pool().back());
            Pool().pop_back();
        }
    }
    ~TSrcLease() {
        constexpr size_t KeepPixels = size_t(4) << 20;
        if (PoolGone()) return;
        if (FBuf->Px.capacity() <= KeepPixels && Pool().size() < 4) Pool().push_back(std::move(FBuf));
    }
    TSrcLease(const TSrcLease&) = delete;
    TSrcLease& operator=(const TSrcLease&) = delete;
    TSrcBuf& operator*() { return *FBuf; }

private:
    // Windows still paint while the thread ends (its queue destroys them after this pool may
    // be gone); such blits get a buffer of their own.
    struct TPool {
        std::vector<std::unique_ptr<TSrcBuf>> Bufs;
        ~TPool() { PoolGone() = true; }
    };
    static bool& PoolGone() {
        thread_local bool gone = false;
        return gone;
    }
    static std::vector<std::unique_ptr<TSrcBuf>>& Pool() {
        thread_local TPool pool;
        return pool.Bufs;
    }
    std::unique_ptr<TSrcBuf> FBuf;
};

uint32_t Luma(uint32_t p) {
    return (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
}

// Reads rows of a source through a row reader; converts between monochrome and colour.
template <typename Reader>
void FillSrc(TSrcBuf& b, int sx, int sy, int sw, int sh, int srcW, int srcH, bool srcMono, COLORREF srcBk,
             bool dstMono, HDC dst, Reader read) {
    b.W = sw;
    b.H = sh;
    b.Px.assign(static_cast<size_t>(sw) * sh, 0);
    b.Valid.assign(static_cast<size_t>(sw) * sh, 0);
    uint32_t text = ColorToPixel(dst->FState.TextColor), bk = ColorToPixel(dst->FState.BkColor);
    uint32_t srcKey = ColorToPixel(srcBk);
    for (int j = 0; j < sh; ++j) {
        int y = sy + j;
        if (y < 0 || y >= srcH) continue;
        const uint32_t* row = read(y);
        for (int i = 0; i < sw; ++i) {
            int x = sx + i;
            if (x < 0 || x >= srcW) continue;
            uint32_t p = row[x];
            if (srcMono && !dstMono)
                p = (p & 0xFFFFFF) ? bk : text;
            else if (!srcMono && dstMono)
                p = (p & 0xFFFFFF) == srcKey ? 0xFFFFFF : 0;
            b.Px[static_cast<size_t>(j) * sw + i] = p;
            b.Valid[static_cast<size_t>(j) * sw + i] = 1;
        }
    }
}

// Whether the destination holds one bit per pixel: copies between depths convert through the
// text and background colours.
enum class TDstDepth { Colour, Mono };
TDstDepth DepthOf(const TDrawTarget& t) {
    return t.IsMono() ? TDstDepth::Mono : TDstDepth::Colour;
}

bool SrcFromDC(HDC src, HDC dst, int sx, int sy, int sw, int sh, TDstDepth depth, TSrcBuf& b) {
    TDrawTarget t(src, TTargetAccess::Read);
    if (!t.Valid()) return false;
    double tx, ty;
    DCMap(src, sx, sy, tx, ty);
    FillSrc(b, static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty)), sw, sh, t.Width(),
            t.Height(), t.IsMono(), src->FState.BkColor, depth == TDstDepth::Mono, dst,
            [&](int y) { return t.Row(y); });
    // The source's own clip does not limit reading, as on the platform.
    return true;
}

bool SrcFromBitmap(const TGdiBitmap& bmp, HDC dst, int sx, int sy, int sw, int sh, TDstDepth depth,
                   TSrcBuf& b) {
    std::vector<uint32_t> row(bmp.FWidth);
    int last = -1;
    FillSrc(b, sx, sy, sw, sh, bmp.FWidth, bmp.FHeight, bmp.FBpp == 1, 0xFFFFFF, depth == TDstDepth::Mono,
            dst, [&](int y) {
                if (y != last) BitmapReadRow(&bmp, y, row.data());
                last = y;
                return row.data();
            });
    return true;
}

uint32_t BrushPixel(TGdiBrush* b, HDC dc, int x, int y, POINT origin, bool mono) {
    if (!b) return 0;
    uint32_t c = 0;
    switch (b->FLog.lbStyle) {
    case BS_SOLID:
        c = ColorToPixel(b->FLog.lbColor);
        break;
    case BS_HATCHED: {
        int hx = (x - origin.X - dc->FState.BrushOrg.X) & 7, hy = (y - origin.Y - dc->FState.BrushOrg.Y) & 7;
        bool on = false;
        switch (b->FLog.lbHatch) {
        case HS_HORIZONTAL:
            on = hy == 4;
            break;
        case HS_VERTICAL:
            on = hx == 4;
            break;
        case HS_FDIAGONAL:
            on = hx == hy;
            break;
        case HS_BDIAGONAL:
            on = hx == 7 - hy;
            break;
        case HS_CROSS:
            on = hx == 4 || hy == 4;
            break;
        default:
            on = hx == hy || hx == 7 - hy;
            break;
        }
        c = ColorToPixel(on ? b->FLog.lbColor : dc->FState.BkColor);
        break;
    }
    case BS_PATTERN: {
        TGdiBitmap* p = b->FPattern;
        std::vector<uint32_t> row(p->FWidth);
        int py = ((y - origin.Y - dc->FState.BrushOrg.Y) % p->FHeight + p->FHeight) % p->FHeight;
        int px = ((x - origin.X - dc->FState.BrushOrg.X) % p->FWidth + p->FWidth) % p->FWidth;
        BitmapReadRow(p, py, row.data());
        c = row[px] & 0xFFFFFF;
        if (p->FBpp == 1 && !mono)
            c = c ? ColorToPixel(dc->FState.BkColor) : ColorToPixel(dc->FState.TextColor);
        break;
    }
    default:
        return 0;
    }
    if (mono) c = Luma(c) >= 128 ? 0xFFFFFF : 0;
    return c;
}

bool RopUsesSource(uint32_t index) {
    return ((index >> 2) & 0x33) != (index & 0x33);
}
bool RopUsesPattern(uint32_t index) {
    return ((index >> 4) & 0x0F) != (index & 0x0F);
}

// The core of every block transfer. Source and mask buffers cover exactly the source rectangle.
// perPixel(x, y, i, j, d) may decide the raster operation per pixel (for masks); -1 keeps rop.
BOOL Transfer(HDC dst, double x, double y, double w, double h, const TSrcBuf* src, const TSrcBuf* mask,
              uint32_t ropIndex, uint32_t backIndex) {
    TPainter p(dst);
    if (!p.Valid()) return TRUE;
    if (w == 0 || h == 0) return TRUE;
    // A negative extent covers the pixels from x back to x + w + 1.
    if (w < 0) x += 1;
    if (h < 0) y += 1;
    TDrawTarget& t = p.Target();
    bool mono = t.IsMono();
    TGdiBrush* brush = ResolveBrush(dst->FState.Brush);
    // Affine map from logical to target, inverted to walk target pixels.
    double ox, oy, ax, ay, bx, by;
    DCMap(dst, 0, 0, ox, oy);
    DCMap(dst, 1, 0, ax, ay);
    DCMap(dst, 0, 1, bx, by);
    ax -= ox, ay -= oy, bx -= ox, by -= oy;
    double det = ax * by - bx * ay;
    if (det == 0) return FALSE;
    double cx[4], cy[4];
    const double lx[4] = {x, x + w, x + w, x}, ly[4] = {y, y, y + h, y + h};
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (int i = 0; i < 4; ++i) {
        DCMap(dst, lx[i], ly[i], cx[i], cy[i]);
        minX = std::min(minX, cx[i]), maxX = std::max(maxX, cx[i]);
        minY = std::min(minY, cy[i]), maxY = std::max(maxY, cy[i]);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(minX))),
        x1 = std::min(t.Width(), static_cast<int>(std::ceil(maxX)));
    int y0 = std::max(0, static_cast<int>(std::floor(minY))),
        y1 = std::min(t.Height(), static_cast<int>(std::ceil(maxY)));
    int sw = src ? src->W : (mask ? mask->W : 1), sh = src ? src->H : (mask ? mask->H : 1);
    bool halftone = dst->FState.StretchMode == HALFTONE && src && DCAxisAligned(dst) &&
                    (sw > std::abs(w) || sh > std::abs(h));
    bool plainCopy = ropIndex == 0xCC && !mask && src;
    if (DCAxisAligned(dst) && !halftone && ax != 0 && by != 0) {
        // Without rotation every column and row maps to one source column and row.
        std::vector<int> col(std::max(0, x1 - x0)), row(std::max(0, y1 - y0));
        for (int px = x0; px < x1; ++px) {
            double u = ((px + 0.5 - ox) / ax - x) / w;
            col[px - x0] = (u < 0 || u >= 1) ? -1 : std::min(sw - 1, static_cast<int>(u * sw));
        }
        for (int py = y0; py < y1; ++py) {
            double v = ((py + 0.5 - oy) / by - y) / h;
            row[py - y0] = (v < 0 || v >= 1) ? -1 : std::min(sh - 1, static_cast<int>(v * sh));
        }
        bool unscaled = src && w > 0 && static_cast<int>(w) == sw && ax == 1;
        for (int py = y0; py < y1; ++py) {
            int j = row[py - y0];
            if (j < 0) continue;
            const uint32_t* srow = src ? &src->Px[static_cast<size_t>(j) * sw] : nullptr;
            const uint8_t* vrow = src ? &src->Valid[static_cast<size_t>(j) * sw] : nullptr;
            p.ForClipped(py, x0, x1, [&](int a, int e) {
                uint32_t* out = t.Row(py);
                if (unscaled && plainCopy) { // a straight copy: whole runs of valid source pixels
                    int i0 = col[a - x0], n = e - a;
                    if (i0 >= 0 && col[e - 1 - x0] == i0 + n - 1 && !std::memchr(vrow + i0, 0, n)) {
                        std::memcpy(out + a, srow + i0, static_cast<size_t>(n) * 4);
                        return;
                    }
                }
                for (int px = a; px < e; ++px) {
                    int i = col[px - x0];
                    if (i < 0 || (src && !vrow[i])) continue;
                    uint32_t sv = src ? srow[i] : 0;
                    if (plainCopy) {
                        out[px] = sv;
                        continue;
                    }
                    uint32_t rop = ropIndex;
                    if (mask) {
                        size_t mk = static_cast<size_t>(std::min(j, mask->H - 1)) * mask->W +
                                    std::min(i, mask->W - 1);
                        if (!(mask->Valid[mk] && (mask->Px[mk] & 0xFFFFFF))) rop = backIndex;
                    }
                    uint32_t pat = RopUsesPattern(rop) ? BrushPixel(brush, dst, px, py, t.Origin(), mono) : 0;
                    out[px] = ApplyRop3(rop, pat, sv, out[px]);
                }
            });
        }
        return TRUE;
    }
    for (int py = y0; py < y1; ++py) {
        p.ForClipped(py, x0, x1, [&](int a, int e) {
            uint32_t* row = t.Row(py);
            for (int px = a; px < e; ++px) {
                double dx = px + 0.5 - ox, dy = py + 0.5 - oy;
                double lxp = (dx * by - dy * bx) / det, lyp = (dy * ax - dx * ay) / det;
                double u = (lxp - x) / w, v = (lyp - y) / h;
                if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
                int i = std::min(sw - 1, static_cast<int>(u * sw)),
                    j = std::min(sh - 1, static_cast<int>(v * sh));
                uint32_t s = 0;
                size_t k = static_cast<size_t>(j) * sw + i;
                if (src) {
                    if (!src->Valid[k]) continue;
                    if (halftone) {
                        double du = 1.0 / std::abs(w), dv = 1.0 / std::abs(h);
                        int i0 = static_cast<int>((u - du / 2) * sw + 0.5),
                            i1 = static_cast<int>((u + du / 2) * sw + 0.5);
                        int j0 = static_cast<int>((v - dv / 2) * sh + 0.5),
                            j1 = static_cast<int>((v + dv / 2) * sh + 0.5);
                        i0 = std::clamp(std::min(i0, i1), 0, sw - 1),
                        i1 = std::clamp(std::max(i1, i0 + 1), 1, sw);
                        j0 = std::clamp(std::min(j0, j1), 0, sh - 1),
                        j1 = std::clamp(std::max(j1, j0 + 1), 1, sh);
                        uint32_t acc[4] = {0, 0, 0, 0}, n = 0;
                        for (int jj = j0; jj < j1; ++jj)
                            for (int ii = i0; ii < i1; ++ii) {
                                size_t kk = static_cast<size_t>(jj) * sw + ii;
                                if (!src->Valid[kk]) continue;
                                uint32_t q = src->Px[kk];
                                for (int c = 0; c < 4; ++c)
                                    acc[c] += (q >> (8 * c)) & 0xFF;
                                ++n;
                            }
                        if (n)
                            for (int c = 0; c < 4; ++c)
                                s |= ((acc[c] + n / 2) / n) << (8 * c);
                    } else {
                        s = src->Px[k];
                    }
                }
                if (plainCopy) {
                    row[px] = s;
                    continue;
                }
                uint32_t rop = ropIndex;
                if (mask) {
                    size_t mk =
                        static_cast<size_t>(std::min(j, mask->H - 1)) * mask->W + std::min(i, mask->W - 1);
                    if (!(mask->Valid[mk] && (mask->Px[mk] & 0xFFFFFF))) rop = backIndex;
                }
                uint32_t pat = RopUsesPattern(rop) ? BrushPixel(brush, dst, px, py, t.Origin(), mono) : 0;
                row[px] = ApplyRop3(rop, pat, s, row[px]);
            }
        });
    }
    return TRUE;
}
} // namespace

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, uint32_t rop) {
    if (!GdiIsValidDC(dst)) return FALSE;
    uint32_t index = (rop >> 16) & 0xFF;
    if (!RopUsesSource(index)) return Transfer(dst, x, y, w, h, nullptr, nullptr, index, index);
    if (!GdiIsValidDC(src) || sw == 0 || sh == 0) return FALSE;
    // A mirrored source turns into a mirrored destination.
    // Negative extents mirror, counting the start pixel in, as the platform does.
    if (sw < 0) {
        sx += sw + 1;
        sw = -sw;
        x += w - (w > 0 ? 1 : -1);
        w = -w;
    }
    if (sh < 0) {
        sy += sh + 1;
        sh = -sh;
        y += h - (h > 0 ? 1 : -1);
        h = -h;
    }
    TDrawTarget probe(dst, TTargetAccess::Read);
    TSrcLease lease;
    TSrcBuf& buf = *lease;
    if (!SrcFromDC(src, dst, sx, sy, sw, sh, DepthOf(probe), buf)) return FALSE;
    return Transfer(dst, x, y, w, h, &buf, nullptr, index, index);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop) {
    uint32_t index = (rop >> 16) & 0xFF;
    if (!GdiIsValidDC(dc) || RopUsesSource(index)) return FALSE;
    return Transfer(dc, x, y, w, h, nullptr, nullptr, index, index);
}

BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             uint32_t rop4) {
    if (!GdiIsValidDC(dst) || w <= 0 || h <= 0) return FALSE;
    uint32_t fore = (rop4 >> 16) & 0xFF, back = (rop4 >> 24) & 0xFF;
    auto* m = GdiCast<TGdiBitmap>(mask, OBJ_BITMAP);
    if (mask && (!m || m->FBpp != 1)) return FALSE;
    TDrawTarget probe(dst, TTargetAccess::Read);
    TSrcLease sLease, mLease;
    TSrcBuf &sbuf = *sLease, &mbuf = *mLease;
    bool needSrc = RopUsesSource(fore) || RopUsesSource(back);
    if (needSrc && (!GdiIsValidDC(src) || !SrcFromDC(src, dst, sx, sy, w, h, DepthOf(probe), sbuf)))
        return FALSE;
    if (m) {
        mbuf.W = w;
        mbuf.H = h;
        mbuf.Px.assign(static_cast<size_t>(w) * h, 0);
        mbuf.Valid.assign(static_cast<size_t>(w) * h, 0);
        std::vector<uint32_t> row(m->FWidth);
        for (int j = 0; j < h; ++j) {
            int yy = my + j;
            if (yy < 0 || yy >= m->FHeight) continue;
            BitmapReadRow(m, yy, row.data());
            for (int i = 0; i < w; ++i) {
                int xx = mx + i;
                if (xx < 0 || xx >= m->FWidth) continue;
                mbuf.Px[static_cast<size_t>(j) * w + i] = row[xx];
                mbuf.Valid[static_cast<size_t>(j) * w + i] = 1;
            }
        }
    }
    if (!needSrc) { // pattern-only operations still walk the rectangle
        sbuf.W = w;
        sbuf.H = h;
        sbuf.Px.assign(static_cast<size_t>(w) * h, 0);
        sbuf.Valid.assign(static_cast<size_t>(w) * h, 1);
    }
    return Transfer(dst, x, y, w, h, &sbuf, m ? &mbuf : nullptr, fore, m ? back : fore);
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION bf) {
    if (!GdiIsValidDC(dst) || !GdiIsValidDC(src) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    if (bf.BlendOp != AC_SRC_OVER) return FALSE;
    TDrawTarget st(src, TTargetAccess::Read);
    if (!st.Valid()) return FALSE;
    double tx, ty;
    DCMap(src, sx, sy, tx, ty);
    int ix = static_cast<int>(std::lround(tx)), iy = static_cast<int>(std::lround(ty));
    if (ix < 0 || iy < 0 || ix + sw > st.Width() || iy + sh > st.Height()) return FALSE;
    std::vector<uint32_t> s(static_cast<size_t>(sw) * sh);
    for (int j = 0; j < sh; ++j)
        std::memcpy(&s[static_cast<size_t>(j) * sw], st.Row(iy + j) + ix, sw * 4);
    TPainter p(dst);
    if (!p.Valid()) return TRUE;
    double ox, oy;
    DCMap(dst, x, y, ox, oy);
    int dx0 = static_cast<int>(std::lround(ox)), dy0 = static_cast<int>(std::lround(oy));
    uint32_t ca = bf.SourceConstantAlpha;
    bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
    for (int j = 0; j < h; ++j) {
        int py = dy0 + j;
        int sj = static_cast<int>(static_cast<int64_t>(j) * sh / h);
        p.ForClipped(py, dx0, dx0 + w, [&](int a, int e) {
            uint32_t* row = p.Target().Row(py);
            for (int px = a; px < e; ++px) {
                int si = static_cast<int>(static_cast<int64_t>(px - dx0) * sw / w);
                uint32_t sp = s[static_cast<size_t>(sj) * sw + si], dp = row[px], out = 0;
                if (perPixel) {
                    uint32_t sa = ((sp >> 24) * ca + 127) / 255;
                    for (int c = 0; c < 32; c += 8) {
                        uint32_t sc = (((sp >> c) & 0xFF) * ca + 127) / 255, dc = (dp >> c) & 0xFF;
                        uint32_t v = sc + (dc * (255 - sa) + 127) / 255;
                        out |= std::min<uint32_t>(v, 255) << c;
                    }
                } else {
                    for (int c = 0; c < 32; c += 8) {
                        uint32_t sc = (sp >> c) & 0xFF, dc = (dp >> c) & 0xFF;
                        out |= ((sc * ca + dc * (255 - ca) + 127) / 255) << c;
                    }
                }
                row[px] = out;
            }
        });
    }
    return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    uint32_t key) {
    if (!GdiIsValidDC(dst) || !GdiIsValidDC(src) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    TSrcLease lease;
    TSrcBuf& buf = *lease;
    if (!SrcFromDC(src, dst, sx, sy, sw, sh, TDstDepth::Colour, buf)) return FALSE;
    uint32_t k = ColorToPixel(key);
    for (size_t i = 0; i < buf.Px.size(); ++i)
        if ((buf.Px[i] & 0xFFFFFF) == k) buf.Valid[i] = 0;
    return Transfer(dst, x, y, w, h, &buf, nullptr, 0xCC, 0xCC);
}

BOOL GradientFill(HDC dc, const TRIVERTEX* v, uint32_t nv, const void* mesh, uint32_t nm, uint32_t mode) {
    if (!GdiIsValidDC(dc) || !v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    TPainter p(dc);
    for (uint32_t r = 0; r < nm; ++r) {
        if (rects[r].UpperLeft >= nv || rects[r].LowerRight >= nv) return FALSE;
        TRIVERTEX a = v[rects[r].UpperLeft], b = v[rects[r].LowerRight];
        double ax, ay, bx, by;
        DCMap(dc, a.x, a.y, ax, ay);
        DCMap(dc, b.x, b.y, bx, by);
        int l = static_cast<int>(std::lround(std::min(ax, bx))),
            rr = static_cast<int>(std::lround(std::max(ax, bx)));
        int t = static_cast<int>(std::lround(std::min(ay, by))),
            bb = static_cast<int>(std::lround(std::max(ay, by)));
        if (ax > bx && mode == GRADIENT_FILL_RECT_H) std::swap(a, b);
        if (ay > by && mode == GRADIENT_FILL_RECT_V) std::swap(a, b);
        int len = mode == GRADIENT_FILL_RECT_H ? rr - l : bb - t;
        auto at = [&](int i) {
            auto mix = [&](uint16_t c0, uint16_t c1) {
                int64_t c = len > 1 ? c0 + (static_cast<int64_t>(c1) - c0) * i / len : c0;
                return static_cast<uint32_t>(c >> 8) & 0xFF;
            };
            return (mix(a.Alpha, b.Alpha) << 24) | (mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) |
                   mix(a.Blue, b.Blue);
        };
        for (int y = t; y < bb; ++y) {
            if (mode == GRADIENT_FILL_RECT_V) {
                p.Span(y, l, rr, at(y - t), TUseRop::No);
            } else {
                p.ForClipped(y, l, rr, [&](int x0, int x1) {
                    uint32_t* row = p.Target().Row(y);
                    for (int x = x0; x < x1; ++x)
                        row[x] = at(x - l);
                });
            }
        }
    }
    return TRUE;
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, uint32_t, uint32_t rop) {
    TGdiBitmap bmp;
    if (!GdiIsValidDC(dc) || !WrapDIB(info, bits, bmp)) return 0;
    if (sw <= 0 || sh <= 0) return 0;
    // For bottom-up pictures the source origin counts from the bottom row.
    int top = bmp.FBottomUp ? bmp.FHeight - sy - sh : sy;
    TDrawTarget probe(dc, TTargetAccess::Read);
    TSrcLease lease;
    TSrcBuf& buf = *lease;
    SrcFromBitmap(bmp, dc, sx, top, sw, sh, DepthOf(probe), buf);
    Transfer(dc, x, y, w, h, &buf, nullptr, (rop >> 16) & 0xFF, (rop >> 16) & 0xFF);
    bmp.FBits = nullptr;
    return sh;
}

int SetDIBitsToDevice(HDC dc, int x, int y, uint32_t w, uint32_t h, int sx, int sy, uint32_t, uint32_t lines,
                      const void* bits, const BITMAPINFO* info, uint32_t usage) {
    int n = StretchDIBits(dc, x, y, static_cast<int>(w), static_cast<int>(h), sx, sy, static_cast<int>(w),
                          static_cast<int>(h), bits, info, usage, SRCCOPY);
    return n ? static_cast<int>(lines) : 0;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON h_, int w, int h, uint32_t, HBRUSH, uint32_t flags) {
    TGdiIcon* icon = IconOf(h_);
    if (!GdiIsValidDC(dc) || !icon || !icon->FMask) return FALSE;
    TGdiBitmap* mask = icon->FMask;
    TGdiBitmap* color = icon->FColor;
    int iw = mask->FWidth, ih = color ? color->FHeight : mask->FHeight / 2;
    if (w == 0) w = iw;
    if (h == 0) h = ih;
    TSrcBuf m, c;
    SrcFromBitmap(*mask, dc, 0, 0, iw, ih, TDstDepth::Colour, m);
    // Masks read as black and white: 1 (white) keeps the screen.
    for (auto& px : m.Px)
        px = (px & 0xFFFFFF) ? 0xFFFFFF : 0;
    bool alpha = false;
    if (color) {
        SrcFromBitmap(*color, dc, 0, 0, iw, ih, TDstDepth::Colour, c);
        if (color->FBpp == 32)
            for (auto px : c.Px)
                alpha |= (px >> 24) != 0;
    } else {
        SrcFromBitmap(*mask, dc, 0, ih, iw, ih, TDstDepth::Colour, c);
        for (auto& px : c.Px)
            px = (px & 0xFFFFFF) ? 0xFFFFFF : 0;
    }
    if (alpha && (flags & DI_IMAGE)) {
        // Straight alpha: premultiply into a temporary and use the blend.
        TSrcBuf pm = c;
        for (auto& px : pm.Px) {
            uint32_t a = px >> 24, out = a << 24;
            for (int s = 0; s < 24; s += 8)
                out |= ((((px >> s) & 0xFF) * a + 127) / 255) << s;
            px = out;
        }
        TPainter p(dc);
        if (!p.Valid()) return TRUE;
        double ox, oy;
        DCMap(dc, x, y, ox, oy);
        int dx0 = static_cast<int>(std::lround(ox)), dy0 = static_cast<int>(std::lround(oy));
        for (int j = 0; j < h; ++j) {
            int sj = j * ih / h;
            p.ForClipped(dy0 + j, dx0, dx0 + w, [&](int a, int e) {
                uint32_t* row = p.Target().Row(dy0 + j);
                for (int px = a; px < e; ++px) {
                    uint32_t sp = pm.Px[static_cast<size_t>(sj) * iw + (px - dx0) * iw / w], dp = row[px],
                             out = 0;
                    uint32_t sa = sp >> 24;
                    for (int s = 0; s < 32; s += 8)
                        out |= std::min<uint32_t>(
                                   ((sp >> s) & 0xFF) + (((dp >> s) & 0xFF) * (255 - sa) + 127) / 255, 255)
                               << s;
                    row[px] = out;
                }
            });
        }
        return TRUE;
    }
    if (flags & DI_MASK) Transfer(dc, x, y, w, h, &m, nullptr, 0x88, 0x88);
    if (flags & DI_IMAGE) Transfer(dc, x, y, w, h, &c, nullptr, (flags & DI_MASK) ? 0x66 : 0xCC, 0);
    return TRUE;
}
