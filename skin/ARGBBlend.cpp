#include "ARGBBlend.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "vcl/Graphics.h"

namespace {
// ---- Portable set: each product rounded on its own, background weighted by 255 - w. ----
// Four channels in 16-bit lanes of one 64-bit word; no lane overflows with these formulas.
constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kBias = 0x0080008000800080ull;
inline uint64_t Expand(uint32_t p) {
    uint64_t v = p;
    return ((v & 0xFF00FF00ull) << 24 | (v & 0x00FF00FFull)) & kLanes;
}
inline uint32_t Pack(uint64_t v) {
    return static_cast<uint32_t>((v & 0x00FF00FFull) | ((v >> 24) & 0xFF00FF00ull));
}
// Each product rounded on its own: (c * w + 128) >> 8, then the two summed per channel.
inline TColor32 Mix4(TColor32 x, TColor32 y, uint32_t w) {
    uint64_t a = ((Expand(x) * w + kBias) >> 8) & kLanes, b = ((Expand(y) * (255 - w) + kBias) >> 8) & kLanes;
    return Pack((a + b) & kLanes);
}
inline TColor32 Mix3(TColor32 x, TColor32 y, uint32_t w) {
    return Mix4(x, y, w) & 0x00FFFFFF;
}

TColor32 PMixPixels(TColor32 X, TColor32 Y, int W) {
    if ((W & 0xFFFF) == 0) return Y;
    if (W == 255) return X;
    return Mix4(X, Y, static_cast<uint32_t>(W));
}
void PMixPixelInto(TColor32 X, TColor32& Y, int W) {
    if ((W & 0xFFFF) == 0) return;
    if (W == 255) {
        Y = X;
        return;
    }
    Y = Mix3(X, Y, static_cast<uint32_t>(W));
}
TColor32 PBlendPixel(TColor32 F, TColor32 B) {
    uint32_t a = F >> 24;
    if (a == 255) return F;
    if (a == 0) return B;
    return Mix4(F, B, a);
}
void PBlendPixelInto(TColor32 F, TColor32& B) {
    uint32_t a = F >> 24;
    if (a == 0) return;
    B = a == 255 ? F : Mix4(F, B, a);
}
TColor32 PBlendPixelMaster(TColor32 F, TColor32 B, int M) {
    uint32_t a = F >> 24, w = ((static_cast<uint32_t>(M) + 1) * a) >> 8;
    if (a == 0 || w == 0) return B;
    return Mix3(F, B, w);
}
void PBlendPixelMasterInto(TColor32 F, TColor32& B, int M) {
    uint32_t a = F >> 24, w = ((static_cast<uint32_t>(M) + 1) * a) >> 8;
    if (a == 0 || w == 0) return;
    B = Mix3(F, B, w);
}
void PBlendRow(const TColor32* S, TColor32* D, int n) {
    for (int i = 0; i < n; ++i)
        PBlendPixelInto(S[i], D[i]);
}
void PBlendRowMaster(const TColor32* S, TColor32* D, int n, int M) {
    for (int i = 0; i < n; ++i)
        PBlendPixelMasterInto(S[i], D[i], M);
}

// ---- Packed set: the 16-bit lane formula (b * 256 + (f - b) * w + 128) >> 8, exactly. ----
// b * 256 + (f - b) * w + 128 equals b * (256 - w) + f * w + 128, which fits a 16-bit lane.
inline TColor32 Lane4(TColor32 f, TColor32 b, uint32_t w) {
    return Pack(((Expand(b) * (256 - w) + Expand(f) * w + kBias) >> 8) & kLanes);
}
TColor32 MMixPixels(TColor32 X, TColor32 Y, int W) {
    return Lane4(X, Y, static_cast<uint32_t>(W));
}
void MMixPixelInto(TColor32 X, TColor32& Y, int W) {
    if (W == 0) return;
    Y = W == 255 ? X : Lane4(X, Y, static_cast<uint32_t>(W));
}
TColor32 MBlendPixel(TColor32 F, TColor32 B) {
    return Lane4(F, B, F >> 24);
}
void MBlendPixelInto(TColor32 F, TColor32& B) {
    uint32_t a = F >> 24;
    if (a == 0) return;
    B = a == 255 ? F : Lane4(F, B, a);
}
TColor32 MBlendPixelMaster(TColor32 F, TColor32 B, int M) {
    uint32_t w = ((static_cast<uint32_t>(M) + 1) * (F >> 24)) >> 8;
    return w == 0 ? B : Lane4(F, B, w);
}
void MBlendPixelMasterInto(TColor32 F, TColor32& B, int M) {
    uint32_t a = F >> 24, w = ((static_cast<uint32_t>(M) + 1) * a) >> 8;
    if (a == 0 || w == 0) return;
    B = Lane4(F, B, w);
}
void MBlendRow(const TColor32* S, TColor32* D, int n) {
    for (int i = 0; i < n; ++i)
        MBlendPixelInto(S[i], D[i]);
}
void MBlendRowMaster(const TColor32* S, TColor32* D, int n, int M) {
    for (int i = 0; i < n; ++i) {
        uint32_t a = S[i] >> 24,
                 w = ((a + 1) * static_cast<uint32_t>(M)) >> 8; // the packed row weighs the other way
        if (a == 0 || w == 0) continue;
        D[i] = Lane4(S[i], D[i], w);
    }
}

const TBlendFunctions kPortable = {PMixPixels,        PMixPixelInto,         PBlendPixel, PBlendPixelInto,
                                   PBlendPixelMaster, PBlendPixelMasterInto, PBlendRow,   PBlendRowMaster};
const TBlendFunctions kPacked = {MMixPixels,        MMixPixelInto,         MBlendPixel, MBlendPixelInto,
                                 MBlendPixelMaster, MBlendPixelMasterInto, MBlendRow,   MBlendRowMaster};

std::atomic<const TBlendFunctions*> gSet{nullptr};

const TBlendFunctions& Set() {
    const TBlendFunctions* s = gSet.load(std::memory_order_acquire);
    if (!s) {
        InitBlendFunctions();
        s = gSet.load(std::memory_order_acquire);
    }
    return *s;
}

bool ProcessorHasPackedInstructions() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}
} // namespace

const TBlendFunctions& PortableBlendFunctions() {
    return kPortable;
}
const TBlendFunctions& PackedBlendFunctions() {
    return kPacked;
}

void InitBlendFunctions() {
    const TBlendFunctions* expected = nullptr;
    gSet.compare_exchange_strong(expected, ProcessorHasPackedInstructions() ? &kPacked : &kPortable);
}

bool UsesPackedBlend() {
    return &Set() == &kPacked;
}

TColor32 MixPixels(TColor32 X, TColor32 Y, int W) {
    return Set().MixPixels(X, Y, W);
}
void MixPixelInto(TColor32 X, TColor32& Y, int W) {
    Set().MixPixelInto(X, Y, W);
}
TColor32 BlendPixel(TColor32 F, TColor32 B) {
    return Set().BlendPixel(F, B);
}
void BlendPixelInto(TColor32 F, TColor32& B) {
    Set().BlendPixelInto(F, B);
}
TColor32 BlendPixelMaster(TColor32 F, TColor32 B, int M) {
    return Set().BlendPixelMaster(F, B, M);
}
void BlendPixelMasterInto(TColor32 F, TColor32& B, int M) {
    Set().BlendPixelMasterInto(F, B, M);
}
void BlendRow(const TColor32* S, TColor32* D, int n) {
    if (n > 0) Set().BlendRow(S, D, n);
}
void BlendRowMaster(const TColor32* S, TColor32* D, int n, int M) {
    if (n > 0) Set().BlendRowMaster(S, D, n, M);
}
void EndBlend() {}

// ---- Device contexts ------------------------------------------------------------------------

namespace {
struct TDib {
    uint8_t* Bits = nullptr;
    int Width = 0, Height = 0; // Height as the header holds it: positive for bottom-up
};

bool DibOf(HDC dc, TDib& d) {
    HGDIOBJ bmp = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds;
    if (!bmp || GetObject(bmp, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32)
        return false;
    d.Bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    d.Width = ds.dsBmih.biWidth;
    d.Height = ds.dsBmih.biHeight;
    return true;
}

bool StretchedBlend(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH,
                    uint32_t bf) {
    if (W <= 0 || H <= 0) return false;
    TBitmap back, front;
    back.SetPixelFormat(pf32bit);
    front.SetPixelFormat(pf32bit);
    back.SetSize(W, H);
    front.SetSize(W, H);
    TCanvas* bc = back.Canvas();
    TCanvas* fc = front.Canvas();
    bc->Lock();
    fc->Lock();
    bool ok = BitBlt(bc->GetHandle(), 0, 0, W, H, Dest, X, Y, SRCCOPY) &&
              StretchBlt(fc->GetHandle(), 0, 0, W, H, Src, SX, SY, SW, SH, SRCCOPY) &&
              AlphaBlendDC(bc->GetHandle(), 0, 0, W, H, fc->GetHandle(), 0, 0, W, H, bf) &&
              BitBlt(Dest, X, Y, W, H, bc->GetHandle(), 0, 0, SRCCOPY);
    bc->Unlock();
    fc->Unlock();
    return ok;
}

uint32_t* PixelAt(const TDib& d, int row, int col) {
    int h = d.Height < 0 ? -d.Height : d.Height;
    if (d.Height > 0) row = h - row - 1;
    return reinterpret_cast<uint32_t*>(d.Bits + (static_cast<ptrdiff_t>(row) * d.Width + col) * 4);
}
} // namespace

bool AlphaBlendDC(HDC Dest, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH,
                  uint32_t bf) {
    if (SW < 1 || SH < 1) return false;
    if (W <= 0 || H <= 0) return SW == W && SH == H;
    POINT dOrg{}, sOrg{};
    GetWindowOrgEx(Dest, &dOrg);
    GetWindowOrgEx(Src, &sOrg);
    TDib dd, sd;
    if (!DibOf(Dest, dd) || !DibOf(Src, sd)) {
        StretchedBlend(Dest, X, Y, W, H, Src, SX, SY, SW, SH, bf);
        return true;
    }
    uint32_t ca = (bf >> 16) & 0xFF, format = (bf >> 24) & 0xFF;
    if (format > 1) return true;
    int dh = dd.Height < 0 ? -dd.Height : dd.Height, sh = sd.Height < 0 ? -sd.Height : sd.Height;
    int dCol = X - dOrg.X, sCol = SX - sOrg.X;
    auto blendRun = [&](const uint32_t* s, uint32_t* d, int count) {
        if (format == 0) {
            for (int k = 0; k < count; ++k) {
                uint32_t out = 0;
                for (int b = 0; b < 32; b += 8)
                    out |= ((((d[k] >> b) & 0xFF) * (256 - ca) + ((s[k] >> b) & 0xFF) * ca) >> 8 & 0xFF) << b;
                d[k] = out;
            }
        } else if (ca < 255) {
            BlendRowMaster(s, d, count, static_cast<int>(ca));
        } else {
            BlendRow(s, d, count);
        }
    };
    if (SW == W && SH == H) {
        // Areas reaching outside either bitmap are cut to it, so nothing is written out of bounds.
        int skip = std::max({0, -dCol, -sCol});
        int count = std::min({SW - skip, dd.Width - (dCol + skip), sd.Width - (sCol + skip)});
        if (count <= 0) return true;
        for (int i = 0; i < H; ++i) {
            int sRow = SY + i - sOrg.Y, dRow = Y + i - dOrg.Y;
            if (sRow < 0 || sRow >= sh || dRow < 0 || dRow >= dh) continue;
            blendRun(PixelAt(sd, sRow, sCol + skip), PixelAt(dd, dRow, dCol + skip), count);
            EndBlend();
        }
        return true;
    }
    // Stretched: each target pixel takes the source pixel under its centre (the colour-on-colour
    // stretch), gathered into one row and blended as a run. Pixels outside either bitmap are left.
    std::vector<int> cols;
    int first = -1;
    for (int k = 0; k < W; ++k) {
        int dx = dCol + k;
        int i = sCol + std::min(SW - 1, static_cast<int>((k + 0.5) / W * SW));
        if (dx < 0 || dx >= dd.Width || i < 0 || i >= sd.Width) {
            if (first >= 0) break; // only the leading and trailing runs can fall outside
            continue;
        }
        if (first < 0) first = k;
        cols.push_back(i);
    }
    if (cols.empty()) return true;
    std::vector<uint32_t> row(cols.size());
    int lastRow = -1;
    for (int j = 0; j < H; ++j) {
        int dRow = Y + j - dOrg.Y;
        int sRow = SY - sOrg.Y + std::min(SH - 1, static_cast<int>((j + 0.5) / H * SH));
        if (dRow < 0 || dRow >= dh || sRow < 0 || sRow >= sh) continue;
        if (sRow != lastRow) {
            const uint32_t* s = PixelAt(sd, sRow, 0);
            for (size_t k = 0; k < cols.size(); ++k)
                row[k] = s[cols[k]];
            lastRow = sRow;
        }
        blendRun(row.data(), PixelAt(dd, dRow, dCol + first), static_cast<int>(cols.size()));
        EndBlend();
    }
    return true;
}

bool BlendBitmap32(TBitmap* Dest, TBitmap* Src, int DX, int DY, int SX, int SY, int W, int H, int M) {
    if (!Dest || !Src || Dest->PixelFormat() != pf32bit || Src->PixelFormat() != pf32bit) return false;
    for (int i = 0; i < H; ++i) {
        int sy = SY + i, dy = DY + i;
        if (sy < 0 || sy >= Src->Height() || dy < 0 || dy >= Dest->Height()) continue;
        int skip = std::max({0, -SX, -DX});
        int n = std::min({W - skip, Src->Width() - (SX + skip), Dest->Width() - (DX + skip)});
        if (n <= 0) continue;
        BlendRowMaster(reinterpret_cast<const uint32_t*>(Src->ScanLine(sy)) + SX + skip,
                       reinterpret_cast<uint32_t*>(Dest->ScanLine(dy)) + DX + skip, n, M);
        EndBlend();
    }
    return true;
}
