#pragma once
// Octree colour reduction of a true-colour image to an 8-bit palette image, with Stucki error
// diffusion in serpentine order.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "rtl/Object.h"

class TQuantizer : public TObject {
public:
    explicit TQuantizer(bool singlePass) : FSinglePass(singlePass) {}
    // A new 8bpp indexed bitmap of the image's size; the caller frees it.
    GpBitmap* Quantize(GpImage* Image);

protected:
    virtual void InitialQuantizePixel(ARGB) {}
    virtual void FirstPass(const uint8_t* Data, int Stride, int Width, int Height);
    virtual void SecondPass(const uint8_t* Source, int SourceStride, GpBitmap* Output, int Width,
                            int Height) = 0;
    virtual int QuantizePixel(ARGB Pixel, ARGB& PaletteColor) = 0;
    virtual void GetPalette(ColorPalette* Palette) = 0;
    bool FSinglePass;
};

class TOctreeNode;

class TOctree : public TObject {
public:
    explicit TOctree(int MaxColorBits);
    ~TOctree() override;
    void AddColor(ARGB Pixel);
    void Reduce();
    // Leaf colours in depth-first order.
    std::vector<ARGB> Palletize(int ColorCount);
    int GetPaletteIndex(ARGB Pixel, ARGB& Color);
    int LeafCount() const { return FLeafCount; }

private:
    friend class TOctreeNode;
    int FLeafCount = 0;
    int FMaxColorBits;
    ARGB FPreviousColor = 0;
    TOctreeNode* FReducibleNodes[8] = {};
    TOctreeNode* FPreviousNode = nullptr;
    TOctreeNode* FRoot = nullptr;
};

class TOctreeQuantizer : public TQuantizer {
public:
    // Raises Exception for 256 or more colours or colour bits outside 1 to 8.
    TOctreeQuantizer(int MaxColors, int MaxColorBits);
    // The palette index of a colour through the tree (opaque colours only).
    int Lookup(uint8_t R, uint8_t G, uint8_t B, uint8_t& OR, uint8_t& OG, uint8_t& OB);

protected:
    void InitialQuantizePixel(ARGB Pixel) override { FOctree->AddColor(Pixel); }
    void SecondPass(const uint8_t* Source, int SourceStride, GpBitmap* Output, int Width,
                    int Height) override;
    int QuantizePixel(ARGB Pixel, ARGB& PaletteColor) override;
    void GetPalette(ColorPalette* Palette) override;

private:
    std::unique_ptr<TOctree> FOctree;
    int FMaxColors;
};

class TColorLookup : public TObject {
public:
    virtual int Lookup(uint8_t R, uint8_t G, uint8_t B, uint8_t& OR, uint8_t& OG, uint8_t& OB) = 0;
};

class TOctreeColorLookup : public TColorLookup {
public:
    explicit TOctreeColorLookup(TOctreeQuantizer* Q) : FQuantizer(Q) {}
    int Lookup(uint8_t R, uint8_t G, uint8_t B, uint8_t& OR, uint8_t& OG, uint8_t& OB) override {
        return FQuantizer->Lookup(R, G, B, OR, OG, OB);
    }

private:
    TOctreeQuantizer* FQuantizer;
};

class TDitherEngine : public TObject {
public:
    TDitherEngine(TColorLookup* Lookup, int Width) : FLookup(Lookup), FWidth(Width) {}
    virtual int Dither(uint8_t R, uint8_t G, uint8_t& OR, uint8_t& OG, uint8_t& OB, uint8_t B) = 0;
    virtual void NextLine();
    int Direction() const { return FDirection; }

protected:
    int FDirection = 1;
    int FColumn = 0;
    TColorLookup* FLookup;
    int FWidth;
};

// Error diffusion over a 5 x 3 neighbourhood: rows of width + 4 entries (two guards per side).
class T5by3Ditherer : public TDitherEngine {
public:
    T5by3Ditherer(TColorLookup* Lookup, int Width);
    int Dither(uint8_t R, uint8_t G, uint8_t& OR, uint8_t& OG, uint8_t& OB, uint8_t B) override;
    void NextLine() override;

protected:
    virtual void Distribute(int* Current, int* Next, int* After, int Error);
    // [channel][row]: current, next, row after.
    std::vector<int> FRows[3][3];
    int FDivisor = 1;
};

class TStuckiDitherer : public T5by3Ditherer {
public:
    TStuckiDitherer(TColorLookup* Lookup, int Width) : T5by3Ditherer(Lookup, Width) { FDivisor = 42; }
};
