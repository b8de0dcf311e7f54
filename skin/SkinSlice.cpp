#include "skin/SkinSlice.h"

#include "foundation/XmlDoc.h"
#include "skin/BitmapUtils.h"
#include "skin/SkinItem.h"

using namespace skinxml;

VC_PUBLISH(TSkinItemSlice) {}

void TSkinItemSlice::LoadFromXML(const xmlNode* Node) {
    FId = Attr(Node, "Id");
    int l = Int(Node, "Left", 0), t = Int(Node, "Top", 0);
    FRect = Bounds(l, t, Int(Node, "Width", 0), Int(Node, "Height", 0));
    TColor c;
    if (Color(Node, "TransparentColor", c)) FTransparentColor = c;
    if (FRect.IsEmpty() && HasAttr(Node, "rect")) {
        // Left, top, width, height; reading stops at the first missing or bad value.
        int v[4] = {FRect.Left, FRect.Top, FRect.Width(), FRect.Height()};
        std::string s = Attr(Node, "rect");
        size_t pos = 0;
        for (int i = 0; i < 4 && pos <= s.size(); ++i) {
            size_t comma = s.find(',', pos);
            std::string part =
                Trim(s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
            int32_t n = 0;
            if (part.empty() || !TryStrToInt(part, n) || n == -1) break;
            v[i] = std::clamp(n, -MaxLength, MaxLength);
            pos = comma == std::string::npos ? s.size() + 1 : comma + 1;
        }
        FRect = Bounds(v[0], v[1], v[2], v[3]);
    }
    for (xmlNode* m : Children(Node))
        if (IsNamed(m, "Margins")) LoadMargins(FMargins, m, false);
}

TBitmap* TSkinItemSlice::GetBitmap() {
    TSkinImageRef* ref = FItem ? FItem->ImageRef() : nullptr;
    TBitmap* b = ref ? ref->GetBitmap() : nullptr;
    if (b && FTransparentColor != clNone && FTransparentColor != clDefault && !FOpaqueFixed) {
        if (b->PixelFormat() == pf32bit) SetBitmapAlphaRect(b, FRect, 255);
        FOpaqueFixed = true;
    }
    return b;
}

void TSkinItemSlice::Draw(TCanvas* Canvas, const TRect& Rect) {
    if (FRect.Width() < 1 || FRect.Height() < 1) return;
    TBitmap* b = GetBitmap();
    if (!b) return;
    bool keyless = FTransparentColor == clNone || FTransparentColor == clDefault;
    uint8_t method = keyless ? (b->PixelFormat() == pf32bit ? 2 : 0) : 1;
    DrawBitmapNineGrid(Canvas->GetHandle(), Rect, b->Handle(), FRect, FMargins, FMargins, method,
                       keyless ? clNone : FTransparentColor, 0, nullptr);
}

bool TSkinItemSlice::Equals(TGraphic* Graphic) {
    auto* o = dynamic_cast<TSkinItemSlice*>(Graphic);
    return o && o->FId == FId && o->FItem == FItem && o->FRect == FRect;
}

void TSkinItemSlice::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSkinItemSlice*>(Source)) {
        FId = s->FId;
        FRect = s->FRect;
        FMargins = s->FMargins;
        FTransparentColor = s->FTransparentColor;
        return;
    }
    TGraphic::Assign(Source);
}

void TSkinItemSlice::AssignTo(TPersistent* Dest) {
    if (auto* s = dynamic_cast<TSkinItemSlice*>(Dest)) {
        s->Assign(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        TBitmap* src = GetBitmap();
        if (src) CopyBitmapArea(src, FRect, b);
        if (FTransparentColor != clNone && FTransparentColor != clDefault)
            b->SetTransparentColor(FTransparentColor);
        return;
    }
    TGraphic::AssignTo(Dest);
}

TSkinItemSlice* TSkinSliceList::FindById(const std::string& Id) const {
    for (const auto& s : FItems)
        if (SameText(s->FId, Id)) return s.get();
    return nullptr;
}
