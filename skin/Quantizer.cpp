#include "Quantizer.h"

#include <algorithm>

#include "rtl/SysUtils.h"

namespace {
const int kMask[8] = {128, 64, 32, 16, 8, 4, 2, 1};
int ChildIndex(ARGB p, int level) {
    int shift = 7 - level;
    return (((p >> 16) & 0xFF) & kMask[level]) >> shift << 2 |
           (((p >> 8) & 0xFF) & kMask[level]) >> shift << 1 | ((p & 0xFF) & kMask[level]) >> shift;
}
} // namespace

class TOctreeNode : public TObject {
public:
    TOctreeNode(int level, int colorBits, TOctree* tree) {
        FLeaf = level == colorBits;
        if (FLeaf) {
            ++tree->FLeafCount;
        } else if (level < 8) {
            FNextReducible = tree->FReducibleNodes[level];
            tree->FReducibleNodes[level] = this;
        }
    }
    ~TOctreeNode() override {
        for (auto*& c : FChildren)
            delete c;
    }
    void AddColor(ARGB p, int colorBits, int level, TOctree* tree) {
        if (FLeaf) {
            Increment(p);
            tree->FPreviousNode = this;
            return;
        }
        int i = ChildIndex(p, level);
        if (!FChildren[i]) FChildren[i] = new TOctreeNode(level + 1, colorBits, tree);
        FChildren[i]->AddColor(p, colorBits, level + 1, tree);
    }
    void Increment(ARGB p) {
        ++FPixelCount;
        FRed += (p >> 16) & 0xFF;
        FGreen += (p >> 8) & 0xFF;
        FBlue += p & 0xFF;
    }
    int Reduce() {
        int children = 0;
        FRed = FGreen = FBlue = 0;
        FPixelCount = 0;
        for (auto*& c : FChildren)
            if (c) {
                FRed += c->FRed, FGreen += c->FGreen, FBlue += c->FBlue, FPixelCount += c->FPixelCount;
                ++children;
                delete c;
                c = nullptr;
            }
        FLeaf = true;
        return children;
    }
    void ConstructPalette(std::vector<ARGB>& pal) {
        if (FLeaf) {
            FPaletteIndex = static_cast<int>(pal.size());
            pal.push_back(Color());
            return;
        }
        for (auto* c : FChildren)
            if (c) c->ConstructPalette(pal);
    }
    ARGB Color() const {
        if (!FPixelCount) return 0xFF000000;
        return MakeARGB(255, static_cast<uint8_t>(FRed / FPixelCount),
                        static_cast<uint8_t>(FGreen / FPixelCount),
                        static_cast<uint8_t>(FBlue / FPixelCount));
    }
    int GetPaletteIndex(ARGB p, int level, ARGB& color) {
        if (FLeaf) {
            color = Color();
            return FPaletteIndex;
        }
        int i = ChildIndex(p, level);
        if (!FChildren[i]) // the occupied slot with the highest number stands in
            for (int k = 7; k >= 0; --k)
                if (FChildren[k]) {
                    i = k;
                    break;
                }
        if (!FChildren[i]) {
            color = 0xFF000000;
            return FPaletteIndex;
        }
        return FChildren[i]->GetPaletteIndex(p, level + 1, color);
    }
    TOctreeNode* FChildren[8] = {};
    int64_t FRed = 0, FGreen = 0, FBlue = 0;
    bool FLeaf = false;
    TOctreeNode* FNextReducible = nullptr;
    int FPaletteIndex = 0;
    int64_t FPixelCount = 0;
};

TOctree::TOctree(int maxColorBits) : FMaxColorBits(maxColorBits) {
    FRoot = new TOctreeNode(0, maxColorBits, this);
}
TOctree::~TOctree() {
    delete FRoot;
}

void TOctree::AddColor(ARGB p) {
    if (FPreviousColor == p && FPreviousNode) {
        FPreviousNode->Increment(p);
        return;
    }
    FPreviousColor = p;
    FRoot->AddColor(p, FMaxColorBits, 0, this);
}

void TOctree::Reduce() {
    int level = FMaxColorBits - 1;
    while (level > 0 && !FReducibleNodes[level])
        --level;
    TOctreeNode* node = FReducibleNodes[level];
    if (!node) return;
    FReducibleNodes[level] = node->FNextReducible;
    FLeafCount -= node->Reduce() - 1;
    FPreviousNode = nullptr;
}

std::vector<ARGB> TOctree::Palletize(int colorCount) {
    while (FLeafCount > colorCount) {
        int before = FLeafCount;
        Reduce();
        if (FLeafCount == before && !FReducibleNodes[0]) break;
    }
    std::vector<ARGB> pal;
    FRoot->ConstructPalette(pal);
    return pal;
}

int TOctree::GetPaletteIndex(ARGB p, ARGB& color) {
    return FRoot->GetPaletteIndex(p, 0, color);
}

// ---- Quantizer ------------------------------------------------------------------------------

void TQuantizer::FirstPass(const uint8_t* data, int stride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const ARGB*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            InitialQuantizePixel(row[x]);
    }
}

GpBitmap* TQuantizer::Quantize(GpImage* image) {
    uint32_t w = 0, h = 0;
    GdipCheck(GdipGetImageWidth(image, &w));
    GdipCheck(GdipGetImageHeight(image, &h));
    GpBitmap* copy = nullptr;
    GdipCheck(GdipCreateBitmapFromScan0(static_cast<int>(w), static_cast<int>(h), 0, PixelFormat32bppARGB,
                                        nullptr, &copy));
    std::unique_ptr<GpBitmap, GpStatus (*)(GpImage*)> copyGuard(copy, &GdipDisposeImage);
    GpGraphics* g = nullptr;
    GdipCheck(GdipGetImageGraphicsContext(copy, &g));
    GdipSetPageUnit(g, UnitPixel);
    GdipSetCompositingMode(g, CompositingModeSourceCopy);
    GdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
    GpStatus s = GdipDrawImageRectI(g, image, 0, 0, static_cast<int>(w), static_cast<int>(h));
    GdipDeleteGraphics(g);
    GdipCheck(s);
    GpBitmap* out = nullptr;
    GdipCheck(GdipCreateBitmapFromScan0(static_cast<int>(w), static_cast<int>(h), 0, PixelFormat8bppIndexed,
                                        nullptr, &out));
    std::unique_ptr<GpBitmap, GpStatus (*)(GpImage*)> outGuard(out, &GdipDisposeImage);
    BitmapData data;
    GpRect r{0, 0, static_cast<int>(w), static_cast<int>(h)};
    GdipCheck(GdipBitmapLockBits(copy, &r, ImageLockModeRead, PixelFormat32bppARGB, &data));
    const auto* bits = static_cast<const uint8_t*>(data.Scan0);
    if (!FSinglePass) FirstPass(bits, data.Stride, static_cast<int>(w), static_cast<int>(h));
    int size = 0;
    GdipCheck(GdipGetImagePaletteSize(out, &size));
    std::vector<uint8_t> palBuf(static_cast<size_t>(size));
    auto* pal = reinterpret_cast<ColorPalette*>(palBuf.data());
    GdipCheck(GdipGetImagePalette(out, pal, size));
    GetPalette(pal);
    GdipCheck(GdipSetImagePalette(out, pal));
    SecondPass(bits, data.Stride, out, static_cast<int>(w), static_cast<int>(h));
    GdipBitmapUnlockBits(copy, &data);
    return outGuard.release();
}

TOctreeQuantizer::TOctreeQuantizer(int maxColors, int maxColorBits)
    : TQuantizer(false), FMaxColors(maxColors) {
    if (maxColors >= 256) throw Exception("The number of colors should be less than 256");
    if (maxColorBits < 1 || maxColorBits > 8) throw Exception("This should be between 1 and 8");
    FOctree = std::make_unique<TOctree>(maxColorBits);
}

int TOctreeQuantizer::QuantizePixel(ARGB pixel, ARGB& color) {
    if ((pixel >> 24) == 0) {
        color = 0;
        return FMaxColors;
    }
    return FOctree->GetPaletteIndex(pixel, color);
}

int TOctreeQuantizer::Lookup(uint8_t r, uint8_t g, uint8_t b, uint8_t& orr, uint8_t& og, uint8_t& ob) {
    ARGB c = 0;
    int i = QuantizePixel(MakeARGB(255, r, g, b), c);
    orr = (c >> 16) & 0xFF, og = (c >> 8) & 0xFF, ob = c & 0xFF;
    return i;
}

void TOctreeQuantizer::GetPalette(ColorPalette* palette) {
    std::vector<ARGB> colors = FOctree->Palletize(FMaxColors - 1);
    for (size_t i = 0; i < colors.size() && i < palette->Count; ++i)
        palette->Entries[i] = colors[i];
    if (static_cast<uint32_t>(FMaxColors) < palette->Count) palette->Entries[FMaxColors] = 0xFF000000;
}

void TOctreeQuantizer::SecondPass(const uint8_t* src, int srcStride, GpBitmap* output, int w, int h) {
    BitmapData data;
    GpRect r{0, 0, w, h};
    GdipCheck(GdipBitmapLockBits(output, &r, ImageLockModeWrite, PixelFormat8bppIndexed, &data));
    auto* dst = static_cast<uint8_t*>(data.Scan0);
    TOctreeColorLookup lookup(this);
    TStuckiDitherer dither(&lookup, w);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const ARGB*>(src + static_cast<ptrdiff_t>(y) * srcStride);
        uint8_t* out = dst + static_cast<ptrdiff_t>(y) * data.Stride;
        bool forward = dither.Direction() > 0;
        for (int k = 0; k < w; ++k) {
            int x = forward ? k : w - 1 - k;
            ARGB p = row[x];
            uint8_t orr, og, ob;
            out[x] =
                static_cast<uint8_t>(dither.Dither((p >> 16) & 0xFF, (p >> 8) & 0xFF, orr, og, ob, p & 0xFF));
        }
        dither.NextLine();
    }
    GdipBitmapUnlockBits(output, &data);
}

// ---- Dithering ------------------------------------------------------------------------------

void TDitherEngine::NextLine() {
    FDirection = -FDirection;
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

T5by3Ditherer::T5by3Ditherer(TColorLookup* lookup, int width) : TDitherEngine(lookup, width) {
    for (auto& ch : FRows)
        for (auto& row : ch)
            row.assign(static_cast<size_t>(width) + 4, 0);
}

void T5by3Ditherer::Distribute(int* cur, int* next, int* after, int e) {
    if (e == 0) return;
    int d = FDirection;
    cur[d] += 8 * e;
    cur[2 * d] += 4 * e;
    next[-2 * d] += 2 * e, next[-d] += 4 * e, next[0] += 8 * e, next[d] += 4 * e, next[2 * d] += 2 * e;
    after[-2 * d] += e, after[-d] += 2 * e, after[0] += 4 * e, after[d] += 2 * e, after[2 * d] += e;
}

int T5by3Ditherer::Dither(uint8_t r, uint8_t g, uint8_t& orr, uint8_t& og, uint8_t& ob, uint8_t b) {
    int entry = FColumn + 2;
    const uint8_t values[3] = {r, g, b};
    int t[3];
    for (int c = 0; c < 3; ++c) {
        int e = FRows[c][0][entry];
        t[c] = std::clamp((e + FDivisor / 2) / FDivisor + values[c], 0, 255);
    }
    int index = FLookup->Lookup(static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]),
                                static_cast<uint8_t>(t[2]), orr, og, ob);
    const int p[3] = {orr, og, ob};
    for (int c = 0; c < 3; ++c)
        Distribute(&FRows[c][0][entry], &FRows[c][1][entry], &FRows[c][2][entry], t[c] - p[c]);
    FColumn += FDirection;
    return index;
}

void T5by3Ditherer::NextLine() {
    for (auto& ch : FRows) {
        std::fill(ch[0].begin(), ch[0].end(), 0);
        std::swap(ch[0], ch[1]); // next becomes current
        std::swap(ch[1], ch[2]); // the row after becomes next, the cleared row the row after
    }
    TDitherEngine::NextLine();
}
