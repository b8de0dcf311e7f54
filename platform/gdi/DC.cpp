#include "DC.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "Bitmap.h"
#include "rtl/MathUtils.h"

namespace {
constexpr int kHuge = 1 << 28;

void AddRefs(TDCState& s) {
    GdiSelectRef(s.Pen);
    GdiSelectRef(s.Brush);
    GdiSelectRef(s.Font);
    GdiSelectRef(s.Bitmap);
}
void ReleaseRefs(TDCState& s) {
    GdiSelectRelease(s.Pen);
    GdiSelectRelease(s.Brush);
    GdiSelectRelease(s.Font);
    GdiSelectRelease(s.Bitmap);
}

void InitState(TDCState& s) {
    s.Pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    s.Brush = BrushOf(GetStockObject(WHITE_BRUSH));
    s.Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

XFORM Multiply(const XFORM& a, const XFORM& b) { // a first, then b
    TAffine<float> r = AffineProduct(TAffine<float>{a.eM11, a.eM12, a.eM21, a.eM22, a.eDx, a.eDy},
                                     TAffine<float>{b.eM11, b.eM12, b.eM21, b.eM22, b.eDx, b.eDy});
    return XFORM{r.M11, r.M12, r.M21, r.M22, r.Dx, r.Dy};
}

// Logical rectangle to a device rectangle (bounding box under rotation).
RECT LogicalToDevice(HDC dc, int l, int t, int r, int b) {
    double xs[4], ys[4];
    DCMap(dc, l, t, xs[0], ys[0]);
    DCMap(dc, r, t, xs[1], ys[1]);
    DCMap(dc, r, b, xs[2], ys[2]);
    DCMap(dc, l, b, xs[3], ys[3]);
    double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, xs[i]);
        x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]);
        y1 = std::max(y1, ys[i]);
    }
    int ox = dc->FKind == TDCKind::Surface ? dc->FOrigin.X : 0,
        oy = dc->FKind == TDCKind::Surface ? dc->FOrigin.Y : 0;
    return {static_cast<int>(std::lround(x0)) - ox, static_cast<int>(std::lround(y0)) - oy,
            static_cast<int>(std::lround(x1)) - ox, static_cast<int>(std::lround(y1)) - oy};
}

TRegion Whole() {
    return TRegion(RECT{-kHuge, -kHuge, kHuge, kHuge});
}

int ClipResult(HDC dc) {
    RECT box;
    return GetClipBox(dc, &box);
}
} // namespace

TRegion::TRegion(const RECT& r) {
    if (r.Right > r.Left && r.Bottom > r.Top)
        pixman_region32_init_rect(&FR, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    else
        pixman_region32_init(&FR);
}

void TRegion::IntersectRect(const RECT& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        pixman_region32_clear(&FR);
        return;
    }
    pixman_region32_intersect_rect(&FR, &FR, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

RECT TRegion::Extents() const {
    if (Empty()) return {};
    const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(&FR));
    return {e->x1, e->y1, e->x2, e->y2};
}

bool GdiIsValidDC(HDC dc) {
    return GdiIsLiveDC(dc);
}

// ---- Creation -------------------------------------------------------------------------------

HDC CreateSurfaceDC(TSurfacePtr surface, POINT origin, HRGN visible) {
    if (!surface) return nullptr;
    auto* dc = new TGdiDC;
    dc->FKind = TDCKind::Surface;
    dc->FSurface = std::move(surface);
    dc->FOrigin = origin;
    InitState(dc->FState);
    AddRefs(dc->FState);
    GdiRegisterDC(dc);
    SetSurfaceDCVisible(dc, visible);
    return dc;
}

void SetSurfaceDCVisible(HDC dc, HRGN visible) {
    if (!GdiIsValidDC(dc)) return;
    auto* r = GdiCast<TGdiRegion>(visible, OBJ_REGION);
    if (!r) {
        dc->FVisible.reset();
        return;
    }
    dc->FVisible.emplace();
    pixman_region32_copy(dc->FVisible->Get(), &r->FRgn);
}

HDC CreateSurfaceDC(TSurface* surface, POINT origin, HRGN visible) {
    return CreateSurfaceDC(TSurfacePtr(surface, [](TSurface*) {}), origin, visible);
}

TSurface* GetSurfaceOfDC(HDC dc) {
    return GdiIsValidDC(dc) ? dc->FSurface.get() : nullptr;
}

HDC CreateCompatibleDC(HDC) {
    auto* dc = new TGdiDC;
    dc->FKind = TDCKind::Memory;
    dc->FDefaultBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    InitState(dc->FState);
    dc->FState.Bitmap = dc->FDefaultBitmap;
    AddRefs(dc->FState);
    GdiRegisterDC(dc);
    return dc;
}

BOOL DeleteDC(HDC dc) {
    if (!GdiIsValidDC(dc)) return FALSE;
    GdiUnregisterDC(dc);
    ReleaseRefs(dc->FState);
    for (auto& s : dc->FSaved)
        ReleaseRefs(s);
    if (dc->FDefaultBitmap) DeleteObject(dc->FDefaultBitmap);
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ h) {
    if (!GdiIsValidDC(dc) || !GdiIsLive(h)) return nullptr;
    TGdiObject* obj = GdiObjectOf(h);
    auto& s = dc->FState;
    auto swap = [&](auto*& slot) -> HGDIOBJ {
        using T = std::remove_reference_t<decltype(*slot)>;
        TGdiObject* old = slot;
        if (old == obj) return old;
        GdiSelectRef(obj);
        slot = static_cast<T*>(obj);
        // An old object deleted while selected is freed here; its handle is no longer valid.
        bool gone = old && old->FDeletePending && old->FSelectCount <= 1;
        GdiSelectRelease(old);
        return gone ? nullptr : old;
    };
    switch (obj->FType) {
    case OBJ_PEN:
        return swap(s.Pen);
    case OBJ_BRUSH:
        return swap(s.Brush);
    case OBJ_FONT:
        return swap(s.Font);
    case OBJ_BITMAP:
        if (dc->FKind != TDCKind::Memory) return nullptr;
        return swap(s.Bitmap);
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(obj))));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, uint32_t type) {
    if (!GdiIsValidDC(dc)) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->FState.Pen;
    case OBJ_BRUSH:
        return dc->FState.Brush;
    case OBJ_FONT:
        return dc->FState.Font;
    case OBJ_BITMAP:
        return dc->FState.Bitmap;
    default:
        return nullptr;
    }
}

int SaveDC(HDC dc) {
    if (!GdiIsValidDC(dc)) return 0;
    dc->FSaved.push_back(dc->FState);
    AddRefs(dc->FSaved.back());
    return static_cast<int>(dc->FSaved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    if (!GdiIsValidDC(dc)) return FALSE;
    int n = static_cast<int>(dc->FSaved.size());
    int index = saved < 0 ? n + saved : saved - 1; // -1 is the last saved state
    if (index < 0 || index >= n) return FALSE;
    ReleaseRefs(dc->FState);
    dc->FState = dc->FSaved[index];
    AddRefs(dc->FState);
    for (int i = n - 1; i >= index; --i)
        ReleaseRefs(dc->FSaved[i]);
    dc->FSaved.resize(index);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    bool valid = GdiIsValidDC(dc);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case PLANES:
        return 1;
    case BITSPIXEL:
        return valid && dc->FKind == TDCKind::Memory && dc->FState.Bitmap && dc->FState.Bitmap->FBpp == 1
                   ? 1
                   : 32;
    case NUMCOLORS:
        return -1;
    case HORZRES:
    case VERTRES: {
        if (!valid) return 0;
        TDrawTarget t(dc, TTargetAccess::Read);
        return index == HORZRES ? t.Width() : t.Height();
    }
    case RASTERCAPS:
        return 0x7E99;
    default:
        return 0;
    }
}

// ---- Attributes -----------------------------------------------------------------------------

#define DC_ATTR(SetName, GetName, Type, Field, Bad)                                                          \
    Type SetName(HDC dc, Type v) {                                                                           \
        if (!GdiIsValidDC(dc)) return Bad;                                                                   \
        Type old = dc->FState.Field;                                                                         \
        dc->FState.Field = v;                                                                                \
        return old;                                                                                          \
    }                                                                                                        \
    Type GetName(HDC dc) {                                                                                   \
        return GdiIsValidDC(dc) ? dc->FState.Field : Bad;                                                    \
    }

DC_ATTR(SetTextColor, GetTextColor, COLORREF, TextColor, CLR_INVALID)
DC_ATTR(SetBkColor, GetBkColor, COLORREF, BkColor, CLR_INVALID)
DC_ATTR(SetROP2, GetROP2, int, Rop2, 0)
DC_ATTR(SetTextAlign, GetTextAlign, uint32_t, TextAlign, 0xFFFFFFFF)
#undef DC_ATTR

int SetBkMode(HDC dc, int mode) {
    if (!GdiIsValidDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->FState.BkMode;
    dc->FState.BkMode = mode;
    return old;
}
int GetBkMode(HDC dc) {
    return GdiIsValidDC(dc) ? dc->FState.BkMode : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (!GdiIsValidDC(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->FState.StretchMode;
    dc->FState.StretchMode = mode;
    return old;
}
int GetStretchBltMode(HDC dc) {
    return GdiIsValidDC(dc) ? dc->FState.StretchMode : 0;
}

int SetPolyFillMode(HDC dc, int mode) {
    if (!GdiIsValidDC(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = dc->FState.PolyFillMode;
    dc->FState.PolyFillMode = mode;
    return old;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
    if (!GdiIsValidDC(dc)) return FALSE;
    if (old) *old = dc->FState.BrushOrg;
    dc->FState.BrushOrg = {x, y};
    return TRUE;
}

// ---- Coordinates ----------------------------------------------------------------------------

#define DC_POINT(SetName, GetName, OffsetName, Field)                                                        \
    BOOL SetName(HDC dc, int x, int y, POINT* old) {                                                         \
        if (!GdiIsValidDC(dc)) return FALSE;                                                                 \
        if (old) *old = dc->FState.Field;                                                                    \
        dc->FState.Field = {x, y};                                                                           \
        return TRUE;                                                                                         \
    }                                                                                                        \
    BOOL GetName(HDC dc, POINT* p) {                                                                         \
        if (!GdiIsValidDC(dc) || !p) return FALSE;                                                           \
        *p = dc->FState.Field;                                                                               \
        return TRUE;                                                                                         \
    }                                                                                                        \
    BOOL OffsetName(HDC dc, int dx, int dy, POINT* old) {                                                    \
        if (!GdiIsValidDC(dc)) return FALSE;                                                                 \
        if (old) *old = dc->FState.Field;                                                                    \
        dc->FState.Field.X += dx;                                                                            \
        dc->FState.Field.Y += dy;                                                                            \
        return TRUE;                                                                                         \
    }
DC_POINT(SetWindowOrgEx, GetWindowOrgEx, OffsetWindowOrgEx, WindowOrg)
DC_POINT(SetViewportOrgEx, GetViewportOrgEx, OffsetViewportOrgEx, ViewportOrg)
#undef DC_POINT

int SetGraphicsMode(HDC dc, int mode) {
    if (!GdiIsValidDC(dc) || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    int old = dc->FState.GraphicsMode;
    if (mode == GM_COMPATIBLE) {
        const XFORM& x = dc->FState.Xform; // the platform refuses to leave a non-identity transform
        if (x.eM11 != 1 || x.eM12 != 0 || x.eM21 != 0 || x.eM22 != 1 || x.eDx != 0 || x.eDy != 0) return 0;
    }
    dc->FState.GraphicsMode = mode;
    return old;
}
int GetGraphicsMode(HDC dc) {
    return GdiIsValidDC(dc) ? dc->FState.GraphicsMode : 0;
}

BOOL SetWorldTransform(HDC dc, const XFORM* xf) {
    if (!GdiIsValidDC(dc) || !xf || dc->FState.GraphicsMode != GM_ADVANCED) return FALSE;
    if (xf->eM11 * xf->eM22 - xf->eM12 * xf->eM21 == 0) return FALSE;
    dc->FState.Xform = *xf;
    return TRUE;
}

BOOL GetWorldTransform(HDC dc, XFORM* xf) {
    if (!GdiIsValidDC(dc) || !xf) return FALSE;
    *xf = dc->FState.Xform;
    return TRUE;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* xf, uint32_t mode) {
    if (!GdiIsValidDC(dc) || dc->FState.GraphicsMode != GM_ADVANCED) return FALSE;
    switch (mode) {
    case MWT_IDENTITY:
        dc->FState.Xform = XFORM{};
        return TRUE;
    case MWT_LEFTMULTIPLY:
        if (!xf) return FALSE;
        dc->FState.Xform = Multiply(*xf, dc->FState.Xform);
        return TRUE;
    case MWT_RIGHTMULTIPLY:
        if (!xf) return FALSE;
        dc->FState.Xform = Multiply(dc->FState.Xform, *xf);
        return TRUE;
    default:
        return FALSE;
    }
}

void DCMap(HDC dc, double x, double y, double& tx, double& ty) {
    const auto& s = dc->FState;
    if (s.GraphicsMode == GM_ADVANCED) {
        const XFORM& m = s.Xform;
        double px = x * m.eM11 + y * m.eM21 + m.eDx, py = x * m.eM12 + y * m.eM22 + m.eDy;
        x = px;
        y = py;
    }
    tx = x - s.WindowOrg.X + s.ViewportOrg.X;
    ty = y - s.WindowOrg.Y + s.ViewportOrg.Y;
    if (dc->FKind == TDCKind::Surface) {
        tx += dc->FOrigin.X;
        ty += dc->FOrigin.Y;
    }
}

bool DCAxisAligned(HDC dc) {
    const auto& s = dc->FState;
    return s.GraphicsMode != GM_ADVANCED || (s.Xform.eM12 == 0 && s.Xform.eM21 == 0);
}

BOOL LPtoDP(HDC dc, POINT* pts, int count) {
    if (!GdiIsValidDC(dc) || !pts) return FALSE;
    for (int i = 0; i < count; ++i) {
        double x, y;
        DCMap(dc, pts[i].X, pts[i].Y, x, y);
        if (dc->FKind == TDCKind::Surface) {
            x -= dc->FOrigin.X;
            y -= dc->FOrigin.Y;
        }
        pts[i] = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* pts, int count) {
    if (!GdiIsValidDC(dc) || !pts) return FALSE;
    const auto& s = dc->FState;
    for (int i = 0; i < count; ++i) {
        double x = pts[i].X + s.WindowOrg.X - s.ViewportOrg.X, y = pts[i].Y + s.WindowOrg.Y - s.ViewportOrg.Y;
        if (s.GraphicsMode == GM_ADVANCED) {
            const XFORM& m = s.Xform;
            double det = m.eM11 * m.eM22 - m.eM12 * m.eM21;
            double ux = x - m.eDx, uy = y - m.eDy;
            x = (ux * m.eM22 - uy * m.eM21) / det;
            y = (uy * m.eM11 - ux * m.eM12) / det;
        }
        pts[i] = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    return TRUE;
}

// ---- Clipping -------------------------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN rgn) {
    return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
    if (!GdiIsValidDC(dc)) return ERROR;
    auto& clip = dc->FState.Clip;
    auto* r = GdiCast<TGdiRegion>(rgn, OBJ_REGION);
    if (!r) {
        if (mode != RGN_COPY) return ERROR;
        clip.reset();
        return ClipResult(dc);
    }
    TRegion in;
    pixman_region32_copy(in.Get(), &r->FRgn);
    TRegion cur = clip ? *clip : Whole();
    switch (mode) {
    case RGN_COPY:
        cur = in;
        break;
    case RGN_AND:
        cur.Intersect(in);
        break;
    case RGN_OR:
        pixman_region32_union(cur.Get(), cur.Get(), in.Get());
        break;
    case RGN_DIFF:
        pixman_region32_subtract(cur.Get(), cur.Get(), in.Get());
        break;
    case RGN_XOR: {
        TRegion a = cur, b = in;
        pixman_region32_subtract(a.Get(), a.Get(), in.Get());
        pixman_region32_subtract(b.Get(), b.Get(), cur.Get());
        pixman_region32_union(cur.Get(), a.Get(), b.Get());
        break;
    }
    default:
        return ERROR;
    }
    clip = cur;
    return ClipResult(dc);
}

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
    if (!GdiIsValidDC(dc)) return ERROR;
    RECT d = LogicalToDevice(dc, l, t, r, b);
    auto& clip = dc->FState.Clip;
    if (!clip) clip = Whole();
    clip->IntersectRect(d);
    return ClipResult(dc);
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
    if (!GdiIsValidDC(dc)) return ERROR;
    RECT d = LogicalToDevice(dc, l, t, r, b);
    auto& clip = dc->FState.Clip;
    if (!clip) clip = Whole();
    TRegion ex(d);
    pixman_region32_subtract(clip->Get(), clip->Get(), ex.Get());
    return ClipResult(dc);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    if (!GdiIsValidDC(dc)) return ERROR;
    if (dc->FState.Clip) dc->FState.Clip->Translate(dx, dy);
    return ClipResult(dc);
}

int GetClipRgn(HDC dc, HRGN rgn) {
    auto* r = GdiCast<TGdiRegion>(rgn, OBJ_REGION);
    if (!GdiIsValidDC(dc) || !r) return -1;
    if (!dc->FState.Clip) return 0;
    pixman_region32_copy(&r->FRgn, dc->FState.Clip->Get());
    return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
    if (!GdiIsValidDC(dc) || !rect) return ERROR;
    TDrawTarget t(dc, TTargetAccess::Read);
    const TRegion& c = t.Clip();
    RECT e = c.Extents();
    int type = RegionType(c.Get());
    if (type == NULLREGION) {
        *rect = {};
        return NULLREGION;
    }
    POINT pts[2] = {{e.Left - t.Origin().X, e.Top - t.Origin().Y},
                    {e.Right - t.Origin().X, e.Bottom - t.Origin().Y}};
    DPtoLP(dc, pts, 2);
    *rect = {std::min(pts[0].X, pts[1].X), std::min(pts[0].Y, pts[1].Y), std::max(pts[0].X, pts[1].X),
             std::max(pts[0].Y, pts[1].Y)};
    return type;
}

BOOL PtVisible(HDC dc, int x, int y) {
    if (!GdiIsValidDC(dc)) return FALSE;
    double tx, ty;
    DCMap(dc, x, y, tx, ty);
    TDrawTarget t(dc, TTargetAccess::Read);
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(t.Clip().Get()),
                                          static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty)),
                                          nullptr)
               ? TRUE
               : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* r) {
    if (!GdiIsValidDC(dc) || !r) return FALSE;
    RECT d = LogicalToDevice(dc, r->Left, r->Top, r->Right, r->Bottom);
    TDrawTarget t(dc, TTargetAccess::Read);
    pixman_box32_t box{d.Left + t.Origin().X, d.Top + t.Origin().Y, d.Right + t.Origin().X,
                       d.Bottom + t.Origin().Y};
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(t.Clip().Get()), &box) !=
           PIXMAN_REGION_OUT;
}

// ---- Draw target ----------------------------------------------------------------------------

TDrawTarget::TDrawTarget(HDC dc, TTargetAccess access) : FDC(dc), FWrite(access == TTargetAccess::Write) {
    if (!GdiIsValidDC(dc)) return;
    if (dc->FKind == TDCKind::Surface) {
        TSurface* s = dc->FSurface.get();
        FW = s->Width();
        FH = s->Height();
        FRow0 = s->Bits();
        FStride = s->Stride();
        FOrigin = dc->FOrigin;
    } else {
        TGdiBitmap* b = dc->FState.Bitmap;
        if (!b) return;
        FW = b->FWidth;
        FH = b->FHeight;
        FMono = b->FBpp == 1;
        if (b->FBpp == 32 && (b->FCompression != BI_BITFIELDS || b->FMasks[0] == 0xFF0000)) {
            FRow0 = b->Row(0);
            FStride = b->FBottomUp ? -b->FStride : b->FStride;
        } else {
            FConverted = b;
            FScratch.reset(new uint32_t[static_cast<size_t>(FW) * FH]);
            if (FWrite) {
                for (int y = 0; y < FH; ++y)
                    BitmapReadRow(b, y, FScratch.get() + static_cast<size_t>(y) * FW);
            } else {
                FLazy = true;
                FRowRead.assign(static_cast<size_t>(std::max(FH, 0)), 0);
            }
            FRow0 = reinterpret_cast<uint8_t*>(FScratch.get());
            FStride = static_cast<ptrdiff_t>(FW) * 4;
        }
    }
    if (!FRow0 || FW <= 0 || FH <= 0) {
        FRow0 = nullptr;
        return;
    }
    FClip = TRegion(RECT{0, 0, FW, FH});
    if (dc->FVisible) {
        TRegion v = *dc->FVisible;
        v.Translate(FOrigin.X, FOrigin.Y);
        FClip.Intersect(v);
    }
    if (dc->FState.Clip) {
        TRegion c = *dc->FState.Clip;
        c.Translate(FOrigin.X, FOrigin.Y);
        FClip.Intersect(c);
    }
}

void TDrawTarget::ReadRow(int y) const {
    BitmapReadRow(FConverted, y, FScratch.get() + static_cast<size_t>(y) * FW);
    FRowRead[y] = 1;
}

TDrawTarget::~TDrawTarget() {
    if (FConverted && FWrite)
        for (int y = 0; y < FH; ++y)
            BitmapWriteRow(FConverted, y, FScratch.get() + static_cast<size_t>(y) * FW);
}

// ---- Objects --------------------------------------------------------------------------------

TGdiBrush::~TGdiBrush() {
    if (FPattern) DeleteObject(FPattern);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN lp;
    lp.lopnStyle = static_cast<uint32_t>(style);
    lp.lopnWidth = {width < 0 ? 0 : width, 0};
    lp.lopnColor = color;
    return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* log) {
    if (!log || (log->lopnStyle & PS_STYLE_MASK) > PS_ALTERNATE) return nullptr;
    auto* p = new TGdiPen;
    p->FLog = *log;
    return GdiRegister(p);
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t, const uint32_t*) {
    if (!brush) return nullptr;
    return CreatePen(static_cast<int>(style & PS_STYLE_MASK), static_cast<int>(width), brush->lbColor);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* log) {
    if (!log || log->lbStyle > BS_HATCHED) return nullptr;
    auto* b = new TGdiBrush;
    b->FLog = *log;
    return static_cast<TGdiObject*>(GdiRegister(b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < 0 || hatch > static_cast<int>(HS_DIAGCROSS)) return nullptr;
    LOGBRUSH lb{BS_HATCHED, color, static_cast<uintptr_t>(hatch)};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* src = GdiCast<TGdiBitmap>(bitmap, OBJ_BITMAP);
    if (!src) return nullptr;
    TGdiBitmap* copy = NewGdiBitmapLike(*src);
    if (!copy) return nullptr;
    copy->FColors = src->FColors;
    std::memcpy(copy->FMasks, src->FMasks, sizeof copy->FMasks);
    copy->FCompression = src->FCompression;
    for (int y = 0; y < src->FHeight; ++y)
        std::memcpy(copy->Row(y), src->Row(y), src->FStride);
    auto* b = new TGdiBrush;
    b->FLog.lbStyle = BS_PATTERN;
    b->FPattern = GdiRegister(copy);
    return static_cast<TGdiObject*>(GdiRegister(b));
}

HFONT CreateFontIndirect(const LOGFONT* log) {
    if (!log) return nullptr;
    auto* f = new TGdiFont;
    f->FLog = *log;
    f->FLog.lfFaceName[sizeof f->FLog.lfFaceName - 1] = 0;
    return GdiRegister(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                 uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                 uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<uint8_t>(italic);
    lf.lfUnderline = static_cast<uint8_t>(underline);
    lf.lfStrikeOut = static_cast<uint8_t>(strikeOut);
    lf.lfCharSet = static_cast<uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

int GetObject(HGDIOBJ h, int size, void* out) {
    if (!GdiIsLive(h)) return 0;
    TGdiObject* obj = GdiObjectOf(h);
    auto put = [&](const void* data, int n) {
        if (!out) return n;
        if (size < n) return 0;
        std::memcpy(out, data, n);
        return n;
    };
    switch (obj->FType) {
    case OBJ_PEN:
        return put(&static_cast<TGdiPen*>(obj)->FLog, sizeof(LOGPEN));
    case OBJ_BRUSH:
        return put(&static_cast<TGdiBrush*>(obj)->FLog, sizeof(LOGBRUSH));
    case OBJ_FONT:
        return put(&static_cast<TGdiFont*>(obj)->FLog, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        auto* b = static_cast<TGdiBitmap*>(obj);
        DIBSECTION ds;
        ds.dsBm.bmWidth = b->FWidth;
        ds.dsBm.bmHeight = b->FHeight;
        ds.dsBm.bmWidthBytes = b->FStride;
        ds.dsBm.bmBitsPixel = static_cast<uint16_t>(b->FBpp);
        ds.dsBm.bmBits = b->FIsDib ? b->FBits : nullptr;
        if (b->FIsDib && (!out || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            ds.dsBmih.biWidth = b->FWidth;
            ds.dsBmih.biHeight = b->FBottomUp ? b->FHeight : -b->FHeight;
            ds.dsBmih.biBitCount = static_cast<uint16_t>(b->FBpp);
            ds.dsBmih.biCompression = b->FCompression;
            ds.dsBmih.biSizeImage = static_cast<uint32_t>(b->FStride) * b->FHeight;
            ds.dsBmih.biClrUsed = static_cast<uint32_t>(b->FColors.size());
            std::memcpy(ds.dsBitfields, b->FMasks, sizeof ds.dsBitfields);
            return put(&ds, sizeof ds);
        }
        return put(&ds.dsBm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}

// ---- Stock objects and system colours -------------------------------------------------------

namespace {
const COLORREF kSysColors[31] = {0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
                                 0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933,
                                 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                                 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9,
                                 0xF2E4D7, 0xFF9933, 0xF0F0F0};
TSysColorProvider gSysColorProvider = nullptr;
} // namespace

COLORREF GdiSysColor(int index) {
    if (gSysColorProvider) return gSysColorProvider(index);
    return index >= 0 && index < 31 ? kSysColors[index] : 0;
}

void SetGdiSysColorProvider(TSysColorProvider provider) {
    gSysColorProvider = provider;
}

HBRUSH GdiSysColorBrush(int index) {
    static std::mutex lock;
    static TGdiBrush* brushes[31] = {};
    static COLORREF colors[31] = {};
    if (index < 0 || index >= 31) return nullptr;
    std::lock_guard g(lock);
    COLORREF c = GdiSysColor(index);
    if (!brushes[index] || colors[index] != c) {
        // Old brushes stay alive: callers may still hold them, as with the platform's.
        brushes[index] = BrushOf(CreateSolidBrush(c));
        brushes[index]->FStock = true;
        colors[index] = c;
    }
    return brushes[index];
}

HGDIOBJ GetStockObject(int index) {
    static HGDIOBJ objects[20] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        auto stock = [](HGDIOBJ o) {
            GdiObjectOf(o)->FStock = true;
            return o;
        };
        objects[WHITE_BRUSH] = stock(CreateSolidBrush(0xFFFFFF));
        objects[LTGRAY_BRUSH] = stock(CreateSolidBrush(0xC0C0C0));
        objects[GRAY_BRUSH] = stock(CreateSolidBrush(0x808080));
        objects[DKGRAY_BRUSH] = stock(CreateSolidBrush(0x404040));
        objects[BLACK_BRUSH] = stock(CreateSolidBrush(0));
        LOGBRUSH nb{BS_NULL, 0, 0};
        objects[NULL_BRUSH] = stock(CreateBrushIndirect(&nb));
        objects[WHITE_PEN] = stock(CreatePen(PS_SOLID, 0, 0xFFFFFF));
        objects[BLACK_PEN] = stock(CreatePen(PS_SOLID, 0, 0));
        objects[NULL_PEN] = stock(CreatePen(PS_NULL, 0, 0));
        objects[DC_BRUSH] = stock(CreateSolidBrush(0xFFFFFF));
        objects[DC_PEN] = stock(CreatePen(PS_SOLID, 0, 0));
        // The user-interface font: 8 points at 96 pixels per inch.
        HFONT gui = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
        HFONT mono = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Monospace");
        objects[DEFAULT_GUI_FONT] = stock(gui);
        objects[SYSTEM_FONT] =
            stock(CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans"));
        objects[ANSI_VAR_FONT] = objects[SYSTEM_FONT];
        objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
        objects[OEM_FIXED_FONT] = stock(mono);
        objects[ANSI_FIXED_FONT] = objects[OEM_FIXED_FONT];
        objects[SYSTEM_FIXED_FONT] = objects[OEM_FIXED_FONT];
    });
    return index >= 0 && index < 20 ? objects[index] : nullptr;
}
