#pragma once
// Device contexts: a memory context drawing into its selected bitmap, or a context on a
// window's surface with an origin and a visible region. Coordinates go logical -> (world
// transform) -> window/viewport origins -> device -> plus the origin on the surface.
#include <memory>
#include <optional>
#include <vector>

#include "Region.h"
#include "wintypes/Surface.h"

// A region value with copy semantics.
class TRegion {
public:
    TRegion() { pixman_region32_init(&FR); }
    explicit TRegion(const RECT& r);
    TRegion(const TRegion& o) {
        pixman_region32_init(&FR);
        pixman_region32_copy(&FR, const_cast<pixman_region32_t*>(&o.FR));
    }
    TRegion& operator=(const TRegion& o) {
        if (this != &o) pixman_region32_copy(&FR, const_cast<pixman_region32_t*>(&o.FR));
        return *this;
    }
    ~TRegion() { pixman_region32_fini(&FR); }
    pixman_region32_t* Get() { return &FR; }
    const pixman_region32_t* Get() const { return &FR; }
    bool Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&FR)); }
    void Intersect(const TRegion& o) {
        pixman_region32_intersect(&FR, &FR, const_cast<pixman_region32_t*>(&o.FR));
    }
    void IntersectRect(const RECT& r);
    void Translate(int dx, int dy) { pixman_region32_translate(&FR, dx, dy); }
    RECT Extents() const;

private:
    pixman_region32_t FR;
};

struct TDCState {
    HPEN Pen = nullptr;
    TGdiBrush* Brush = nullptr;
    HFONT Font = nullptr;
    HBITMAP Bitmap = nullptr;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int GraphicsMode = GM_COMPATIBLE;
    int PolyFillMode = ALTERNATE;
    uint32_t TextAlign = 0;
    POINT WindowOrg, ViewportOrg, BrushOrg, CurPos;
    XFORM Xform;
    std::optional<TRegion> Clip; // device coordinates
};

enum class TDCKind { Memory, Surface };

struct HDC__ {
    TDCKind FKind = TDCKind::Memory;
    TDCState FState;
    std::vector<TDCState> FSaved;
    HBITMAP FDefaultBitmap = nullptr; // 1 x 1 monochrome of a fresh memory context
    TSurfacePtr FSurface;
    POINT FOrigin;                   // device (0, 0) on the surface
    std::optional<TRegion> FVisible; // device coordinates
};

// A context drawing into a window's surface (not owned: the window core keeps it alive while
// the context lives): device (0, 0) sits at origin on the surface, and
// drawing is limited to the visible region (device coordinates; null for the whole surface).
// Freed with DeleteDC. This is what the window core hands out from GetDC and BeginPaint.
HDC CreateSurfaceDC(TSurfacePtr surface, POINT origin, HRGN visible);
HDC CreateSurfaceDC(TSurface* surface, POINT origin, HRGN visible);
// Changes the visible region (device coordinates; null lifts the limit).
void SetSurfaceDCVisible(HDC dc, HRGN visible);
TSurface* GetSurfaceOfDC(HDC dc);

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, uint32_t type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* p);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* p);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const XFORM* xf);
BOOL GetWorldTransform(HDC dc, XFORM* xf);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xf, uint32_t mode);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
BOOL DPtoLP(HDC dc, POINT* pts, int count);

int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// 1 with a copy of the clip in rgn, 0 when there is none, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
int GetClipBox(HDC dc, RECT* rect);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Inside the layer -----------------------------------------------------------------------

bool GdiIsValidDC(HDC dc);
// Pixels a context draws into, as 32-bit rows. For bitmaps of other depths the rows are a
// converted copy written back by Commit.
enum class TTargetAccess { Read, Write };
class TDrawTarget {
public:
    explicit TDrawTarget(HDC dc, TTargetAccess access = TTargetAccess::Write);
    ~TDrawTarget();
    bool Valid() const { return FRow0 != nullptr; }
    uint32_t* Row(int y) const {
        if (FLazy && static_cast<unsigned>(y) < static_cast<unsigned>(FH) && !FRowRead[y]) ReadRow(y);
        return reinterpret_cast<uint32_t*>(FRow0 + static_cast<ptrdiff_t>(y) * FStride);
    }
    int Width() const { return FW; }
    int Height() const { return FH; }
    bool IsMono() const { return FMono; }
    // Effective clip in target coordinates: visible region, clip region and the target bounds.
    const TRegion& Clip() const { return FClip; }
    POINT Origin() const { return FOrigin; }

private:
    HDC FDC;
    bool FWrite;
    uint8_t* FRow0 = nullptr;
    ptrdiff_t FStride = 0;
    int FW = 0, FH = 0;
    bool FMono = false;
    POINT FOrigin;
    TRegion FClip;
    TGdiBitmap* FConverted = nullptr;
    std::unique_ptr<uint32_t[]> FScratch; // not cleared: every row is read before use
    // A converted bitmap only read converts the rows asked for: blits read a part of a picture.
    bool FLazy = false;
    mutable std::vector<uint8_t> FRowRead;
    void ReadRow(int y) const;
};

// Logical point to target coordinates (floating, before rounding).
void DCMap(HDC dc, double x, double y, double& tx, double& ty);
bool DCAxisAligned(HDC dc);
inline uint32_t ColorToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF PixelToColor(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
