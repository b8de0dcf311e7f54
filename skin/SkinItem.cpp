#include "skin/SkinItem.h"

#include <cstring>

#include "foundation/XmlDoc.h"
#include "skin/BitmapUtils.h"
#include "skin/SkinEngine.h"

using namespace skinxml;

namespace {
int FillModeOf(const std::string& W) {
    if (SameText(W, "none") || SameText(W, "False")) return fmNone;
    if (SameText(W, "stretch") || SameText(W, "True")) return fmStretch;
    if (SameText(W, "center")) return fmCenter;
    if (SameText(W, "tile")) return fmTile;
    if (SameText(W, "HCenterTile")) return fmHCenterTile;
    if (SameText(W, "VCenterTile")) return fmVCenterTile;
    return fmDefault;
}

int StateTypeOf(const std::string& W) {
    static const char* const Words[] = {"image",          "box",         "rectangle", "roundrect", "ellipse",
                                        "horizontalline", "verticalline"};
    static const int Types[] = {stImage, stBox, stBox, stRoundRect, stEllipse, stHorzLine, stVertLine};
    for (int i = 0; i < 7; ++i)
        if (SameText(W, Words[i])) return Types[i];
    return stImage;
}

void LogUnknown(const xmlNode* Node, const char* Where) {
    SkinLog(Format("Skin: unknown element \"%s\" in %s ignored", {XmlName(Node), std::string(Where)}));
}
} // namespace

// ---- State -----------------------------------------------------------------------------------

TSkinItemState::TSkinItemState(TSkinItem* Item, TSkinItemPart* Part) : FItem(Item), FPart(Part) {}

void TSkinItemState::LoadFromXML(const xmlNode* Node, const TSkinItemState* Prev) {
    FType = static_cast<uint8_t>(StateTypeOf(Trim(Attr(Node, "type"))));
    int l = Int(Node, "Left", Prev ? Prev->FRect.Right : 0);
    int t = Int(Node, "Top", Prev ? Prev->FRect.Bottom : 0);
    int r = Int(Node, "Right", 0);
    if (r == 0) r = l + Int(Node, "Width", 0);
    int b = Int(Node, "Bottom", 0);
    if (b == 0) b = t + Int(Node, "Height", 0);
    FRect = Rect(l, t, r, b);
    if (FPart) FPart->LoadTransparency(Node);
    int margins = 0;
    for (xmlNode* c : Children(Node)) {
        if (IsNamed(c, "Color")) {
            std::string s = Trim(XmlText(c));
            if (!s.empty()) FColor = SkinStringToColor(s);
        } else if (IsNamed(c, "Margins")) {
            if (margins == 0)
                LoadMargins(FSrcMargins, c, false);
            else if (margins == 1)
                LoadMargins(FDestMargins, c, true);
            ++margins;
        } else if (IsNamed(c, "Spaces")) {
            LoadMargins(FSpaces, c, true);
        } else if (IsNamed(c, "Alignment")) {
            FAlignment = static_cast<uint8_t>(StrToIntDef(Trim(XmlText(c)), 0));
        } else if (IsNamed(c, "Font")) {
            FFont.LoadFromXML(c);
        } else if (IsNamed(c, "Pen")) {
            FPen.LoadFromXML(c);
        } else if (IsNamed(c, "Brush")) {
            FBrush.LoadFromXML(c);
        } else if (IsNamed(c, "Shadow")) {
            FShadow.LoadFromXML(c);
        } else if (IsNamed(c, "Frame")) {
            FFrames.LoadFromXML(c);
        } else if (IsNamed(c, "Animation")) {
            FAnimation.LoadFromXML(c);
        } else {
            LogUnknown(c, "a state");
        }
    }
    if (margins == 1) FDestMargins = FSrcMargins;
}

void TSkinItemState::Assign(const TSkinItemState& S) {
    FRect = S.FRect;
    FSrcMargins = S.FSrcMargins;
    FDestMargins = S.FDestMargins;
    FSpaces = S.FSpaces;
    FFont = S.FFont;
    FPen = S.FPen;
    FBrush = S.FBrush;
    FFrames = S.FFrames;
    FShadow = S.FShadow;
    FType = S.FType;
    FGenDisabled = S.FGenDisabled;
    FAlignment = S.FAlignment;
    FColor = S.FColor;
    FOpaqueFixed = false;
    FRectValidated = false;
    FRegionData.reset();
}

bool TSkinItemState::IsEmpty() const {
    if (FType == stImage) return FRect.IsEmpty();
    return !FPen.IsSet() && !FBrush.IsSet();
}

TBitmap* TSkinItemState::GetImage() {
    TSkinImageRef* ref = FPart ? FPart->ImageRef() : (FItem ? FItem->ImageRef() : nullptr);
    TBitmap* b = ref ? ref->GetBitmap() : nullptr;
    if (!b) return nullptr;
    if (!FRectValidated) {
        FRectValidated = true;
        if (b->Width() < FRect.Right || b->Height() < FRect.Bottom || FRect.Left < 0 || FRect.Top < 0) {
            if (!FRect.IsEmpty())
                SkinLog(Format("Skin: a state of \"%s\" lies outside its image \"%s\"",
                               {FItem ? FItem->FName : std::string(), ref->FName}));
            FRect = TRect();
        }
    }
    if (!FOpaqueFixed && !(FPart && FPart->FTransparentMode == tmAlpha)) {
        if (b->PixelFormat() == pf32bit && !FRect.IsEmpty()) SetBitmapAlphaRect(b, FRect, 255);
        FOpaqueFixed = true;
    }
    return b;
}

TRect TSkinItemState::GetRect() {
    if (!FRectValidated && FRect.Right == 0) GetImage();
    return FRect;
}

HRGN TSkinItemState::CreateRegion(int Width, int Height) {
    if (GetRect().IsEmpty()) return nullptr;
    if (!FRegionData) {
        TBitmap* b = GetImage();
        if (!b || FRect.IsEmpty()) return nullptr;
        TColor key = FPart && FPart->FTransparentMode == tmAlpha ? clNone
                     : FPart                                     ? FPart->FTransparentColor
                                                                 : clNone;
        FRegionData.reset(GetBitmapRegionData(b, FRect, key));
        if (!FRegionData) return nullptr;
    }
    uint32_t size = RegionDataSize(FRegionData.get());
    if (Width == FRect.Width() && Height == FRect.Height())
        return ExtCreateRegion(nullptr, size, FRegionData.get());
    std::unique_ptr<RGNDATA, TFreeDeleter> copy(static_cast<RGNDATA*>(std::malloc(size)));
    if (!copy) return nullptr;
    std::memcpy(copy.get(), FRegionData.get(), size);
    if (!ScaleRegionData(copy.get(), FRect, FSrcMargins, FDestMargins, Width, Height)) return nullptr;
    return ExtCreateRegion(nullptr, RegionDataSize(copy.get()), copy.get());
}

// ---- Part ------------------------------------------------------------------------------------

TSkinItemPart::TSkinItemPart(TSkinItem* Item)
    : FItem(Item), FImage(Item ? Item->FEngine : nullptr, Item ? Item->FFolder : std::string()) {}

TSkinItemPart::~TSkinItemPart() = default;

TSkinItemState* TSkinItemPart::AddState() {
    FStates.push_back(std::make_unique<TSkinItemState>(FItem, this));
    FEmpty = false;
    return FStates.back().get();
}

void TSkinItemPart::LoadTransparency(const xmlNode* Node) {
    TColor c;
    if (Color(Node, "TransparentColor", c)) {
        FTransparentColor = c;
        FTransparentMode = tmColorKey;
    }
    if (HasAttr(Node, "TransparentMode")) {
        std::string m = Trim(Attr(Node, "TransparentMode"));
        FTransparentMode = SameText(m, "Mask") ? tmColorKey : SameText(m, "Alpha") ? tmAlpha : tmNone;
    }
}

void TSkinItemPart::LoadFromXML(const xmlNode* Node) {
    if (!XmlAttrs(Node).empty() || !Children(Node).empty()) FEmpty = false;
    FName = Attr(Node, "Name");
    FVisible = Bool(Node, "Visible", true);
    FEnabled = Bool(Node, "Enabled", true);
    FLangID = Int(Node, "LangID", 0);
    FKeepingSize = SameText(Trim(Attr(Node, "KeepingSize")), "Window") ? kstWindow : kstClient;
    std::string fill = Trim(Attr(Node, "FillMode"));
    if (fill.empty()) fill = Trim(Attr(Node, "Stretch"));
    FFillMode = FillModeOf(fill);
    FPos.LoadFromXML(Node);
    for (xmlNode* c : Children(Node))
        if (IsNamed(c, "Font")) {
            FFont.LoadFromXML(c);
            break;
        }
    for (xmlNode* c : Children(Node)) {
        if (IsNamed(c, "State")) {
            const TSkinItemState* prev = FStates.empty() ? nullptr : FStates.back().get();
            auto s = std::make_unique<TSkinItemState>(FItem, this);
            if (prev) {
                s->FSrcMargins = prev->FSrcMargins;
                s->FFont = prev->FFont;
            }
            s->LoadFromXML(c, prev);
            if (!s->FFont.Loaded) s->FFont = FFont;
            FStates.push_back(std::move(s));
            FEmpty = false;
        } else if (IsNamed(c, "Position")) {
            FPos = TSkinItemPos();
            FPos.LoadFromXML(c);
        } else if (IsNamed(c, "Margins")) {
            LoadMargins(FMargins, c, true);
        } else if (IsNamed(c, "Padding")) {
            LoadMargins(FPadding, c, true);
        } else if (IsNamed(c, "Graphic")) {
            FImage.LoadFromXML(c);
        } else if (IsNamed(c, "Shape")) {
            FShape.LoadFromXML(c);
        } else if (!IsNamed(c, "Font")) {
            LogUnknown(c, "a part");
        }
    }
    LoadTransparency(Node);
}

void TSkinItemPart::Assign(const TSkinItemPart& S) {
    FId = S.FId;
    FName = S.FName;
    FPos = S.FPos;
    FFont = S.FFont;
    FMargins = S.FMargins;
    FPadding = S.FPadding;
    FImage.Assign(S.FImage);
    FShape = S.FShape;
    FEnabled = S.FEnabled;
    FVisible = S.FVisible;
    FFillMode = S.FFillMode;
    FTransparentMode = S.FTransparentMode;
    FTransparentColor = S.FTransparentColor;
    FLangID = S.FLangID;
    FEmpty = S.FEmpty;
    FStates.clear();
    FDisabledState.reset();
    for (const auto& st : S.FStates) {
        auto s = std::make_unique<TSkinItemState>(FItem, this);
        s->Assign(*st);
        FStates.push_back(std::move(s));
    }
}

TSkinItemState* TSkinItemPart::GetState(int Index) const {
    return Index >= 0 && Index < GetStateCount() ? FStates[static_cast<size_t>(Index)].get() : nullptr;
}

TSize TSkinItemPart::GetSize() const {
    if (FStates.empty()) return {};
    TRect r = FStates[0]->GetRect();
    return {r.Width(), r.Height()};
}

TSkinItemState* TSkinItemPart::GetDisabledState() {
    if (!FDisabledState && !FStates.empty()) {
        FDisabledState = std::make_unique<TSkinItemState>(FItem, this);
        FDisabledState->Assign(*FStates[0]);
        FDisabledState->FGenDisabled = 1;
    }
    return FDisabledState.get();
}

TSkinItemState* TSkinItemPart::GetStateForEx(bool Enabled, bool Hot, bool Down, bool Focused) {
    int i = !Enabled ? siDisabled : Down ? siDown : Hot ? siHot : Focused ? siFocused : siNormal;
    if (TSkinItemState* s = GetState(i); s && !s->IsEmpty()) return s;
    if (!Enabled)
        if (TSkinItemState* d = GetDisabledState()) return d;
    return GetState(0);
}

void TSkinItemPart::ApplyToControl(TControl* C) const {
    if (!C) return;
    FPos.ApplyToControl(C);
    if (GetColor() != clNone) C->SetColor(GetColor());
    if (!FEnabled) C->SetEnabled(false);
    if (!FVisible) C->SetVisible(false);
    FFont.AssignToFont(C->Font());
}

TSkinImageRef* TSkinItemPart::ImageRef() {
    if (FImage.NamesFile()) return &FImage;
    return FItem ? FItem->ImageRef() : nullptr;
}

// ---- Item ------------------------------------------------------------------------------------

TSkinItem::TSkinItem(TFSSkinEngine* Engine, TSkinFile* File, const std::string& Folder)
    : FEngine(Engine), FFile(File), FImage(Engine, Folder), FFolder(Folder) {}

TSkinItem::~TSkinItem() = default;

void TSkinItem::LoadFromXML(const xmlNode* Node) {
    FInheritFrom = Attr(Node, "InheritFrom");
    FPartIdStart = Int(Node, "PartIdStart", 0);
    int running = FPartIdStart;
    for (xmlNode* c : Children(Node)) {
        if (IsNamed(c, "Part")) {
            auto p = std::make_unique<TSkinItemPart>(this);
            p->FId = Int(c, "id", running);
            p->LoadFromXML(c);
            running = p->FId + 1;
            FParts.push_back(std::move(p));
        } else if (IsNamed(c, "Slice")) {
            auto s = std::make_unique<TSkinItemSlice>(this);
            s->LoadFromXML(c);
            FSlices.Add(std::move(s));
        } else if (IsNamed(c, "Graphic")) {
            FImage.LoadFromXML(c);
        } else if (IsNamed(c, "MapList")) {
            FMapList = std::make_unique<TSkinMapList>();
            FMapList->LoadFromXML(c);
        } else {
            LogUnknown(c, "an item");
        }
    }
}

TSkinItemPart* TSkinItem::AddPart() {
    auto p = std::make_unique<TSkinItemPart>(this);
    p->FId = GetPartCount();
    FParts.push_back(std::move(p));
    return FParts.back().get();
}

void TSkinItem::AssignBase(TSkinItem* Base) {
    if (!Base) return;
    FImage.Assign(Base->FImage);
    for (const auto& bp : Base->FParts) {
        TSkinItemPart* p = FindPartById(bp->FId);
        if (!p) p = AddPart();
        if (p->FEmpty) p->Assign(*bp);
    }
}

TSkinItemPart* TSkinItem::GetPart(int Index) const {
    return Index >= 0 && Index < GetPartCount() ? FParts[static_cast<size_t>(Index)].get() : nullptr;
}

TSkinItemPart* TSkinItem::FindPartById(int Id) const {
    int mapped = FMapList ? FMapList->MapId(Id, FEngine ? FEngine->LangId : 0) : Id;
    for (const auto& p : FParts)
        if (p->FId == mapped) return p.get();
    if (mapped != Id)
        for (const auto& p : FParts)
            if (p->FId == Id) return p.get();
    return nullptr;
}

TSkinItemPart* TSkinItem::FindPartByName(const std::string& Name) const {
    for (const auto& p : FParts)
        if (SameText(p->FName, Name)) return p.get();
    return nullptr;
}

TSkinItemState* TSkinItem::GetState(int Id, int Index) const {
    if (Id >= GetPartCount()) return nullptr;
    TSkinItemPart* p = FindPartById(Id);
    return p ? p->GetState(Index) : nullptr;
}

TSkinItemState* TSkinItem::GetPartState(const std::string& Name, int Index) const {
    TSkinItemPart* p = FindPartByName(Name);
    return p ? p->GetState(Index) : nullptr;
}

TSkinItemState* TSkinItem::GetPartStateFor(int Id, bool Enabled, bool Hot, bool Down) const {
    return GetPartStateForEx(Id, Enabled, Hot, Down, false);
}

TSkinItemState* TSkinItem::GetPartStateForEx(int Id, bool Enabled, bool Hot, bool Down, bool Focused) const {
    TSkinItemPart* p = FindPartById(Id);
    return p ? p->GetStateForEx(Enabled, Hot, Down, Focused) : nullptr;
}

TSize TSkinItem::GetSize() const {
    TSkinItemPart* p = GetPart(0);
    return p ? p->GetSize() : TSize{};
}

bool TSkinItem::HasStates() const {
    TSkinItemPart* p = GetPart(0);
    return p && p->GetStateCount() > 0;
}

TSkinItemSlice* TSkinItem::GetSlice(int Index) const {
    return FSlices.Items(Index);
}

TSkinImageRef* TSkinItem::ImageRef() {
    if (FImage.NamesFile()) return &FImage;
    if (FFile && FFile->ImageRef().NamesFile()) return &FFile->ImageRef();
    return nullptr;
}
