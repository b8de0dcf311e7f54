#pragma once
// A named rectangle of a skin item's image, usable wherever a picture is.
#include <memory>
#include <string>
#include <vector>

#include "skin/BorderMargins.h"
#include "vcl/Graphics.h"

typedef struct _xmlNode xmlNode;
class TSkinItem;

class TSkinItemSlice : public TGraphic {
    VC_CLASS(TSkinItemSlice, TGraphic)
public:
    explicit TSkinItemSlice(TSkinItem* Item = nullptr) : FItem(Item) {}
    void LoadFromXML(const xmlNode* Node);
    void Draw(TCanvas* Canvas, const TRect& Rect) override;
    bool Equals(TGraphic* Graphic) override;
    bool GetEmpty() override { return FRect.IsEmpty(); }
    int GetWidth() override { return FRect.Width(); }
    int GetHeight() override { return FRect.Height(); }
    void SetWidth(int Value) override { FRect.Right = FRect.Left + Value; }
    void SetHeight(int Value) override { FRect.Bottom = FRect.Top + Value; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    void Assign(TPersistent* Source) override;
    // The item's shared bitmap, made opaque over the slice when it has a transparent colour.
    TBitmap* GetBitmap();

    TSkinItem* FItem;
    std::string FId;
    TBorderMargins FMargins;
    TRect FRect;
    TColor FTransparentColor = clDefault;
    bool FOpaqueFixed = false;

protected:
    void AssignTo(TPersistent* Dest) override;
};

class TSkinSliceList {
public:
    void Add(std::unique_ptr<TSkinItemSlice> Slice) { FItems.push_back(std::move(Slice)); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TSkinItemSlice* Items(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
    }
    TSkinItemSlice* FindById(const std::string& Id) const;
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TSkinItemSlice>> FItems;
};
