#pragma once
// The skin item model: an item holds numbered parts, a part holds its states (normal, hot,
// down, disabled, focused) with its geometry, fill mode and transparency, and a state is either
// a rectangle of the item's image or a shape drawn with a pen and a brush.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "skin/SkinImage.h"
#include "skin/SkinSlice.h"
#include "skin/SkinTypes.h"

class TFSSkinEngine;
class TSkinFile;
class TSkinItem;
class TSkinItemPart;

// State indexes and their conditions.
enum TSkinStateIndex { siNormal = 0, siHot = 1, siDown = 2, siDisabled = 3, siFocused = 4 };
enum TSkinStateType { stImage, stBox, stRoundRect, stEllipse, stHorzLine, stVertLine };
enum TSkinFillMode { fmDefault, fmNone, fmStretch, fmCenter, fmTile, fmHCenterTile, fmVCenterTile };
enum TSkinTransparency { tmNone = 0, tmColorKey = 1, tmAlpha = 2 };
enum TKeepingSizeType { kstUndefine, kstClient, kstWindow };

// How one state draw is done; the defaults draw the still state, whole and fitted by fill mode.
struct TStateDrawParams {
    int Frame = 0;
    uint8_t Cells = 0;
    const TRect* Clip = nullptr;
    bool Centre = false;
    bool SkipWhenSmall = false;
};

struct TFreeDeleter {
    void operator()(void* P) const { std::free(P); }
};

class TSkinItemState : public TObject {
public:
    TSkinItemState(TSkinItem* Item, TSkinItemPart* Part);
    void LoadFromXML(const xmlNode* Node, const TSkinItemState* Previous);
    void Assign(const TSkinItemState& Source);

    bool Draw(TCanvas* Canvas, const TRect& Rect, const TStateDrawParams& P = {});
    bool DrawDC(HDC DC, const TRect& Rect, const TStateDrawParams& P = {});
    bool DrawAt(TCanvas* Canvas, int X, int Y, int Frame = 0, uint8_t Cells = 0, const TRect* Clip = nullptr);
    TRect GetRect();
    int GetWidth() { return GetRect().Width(); }
    int GetHeight() { return GetRect().Height(); }
    TBitmap* GetImage();
    // A region of the state's image outline scaled to (Width, Height); the caller deletes it.
    HRGN CreateRegion(int Width, int Height);
    // Draws nothing: an image state without a rectangle, a shape without pen and brush.
    bool IsEmpty() const;
    bool IsShape() const { return FType >= stBox && FType <= stVertLine; }

    TSkinItem* FItem;
    TSkinItemPart* FPart;
    TBorderMargins FSrcMargins;
    TBorderMargins FDestMargins = ScaledMargins();
    TBorderMargins FSpaces = ScaledMargins();
    TSkinFont FFont;
    TSkinPen FPen;
    TSkinBrush FBrush;
    TSkinFrames FFrames;
    TSkinShadow FShadow;
    TSkinAnimation FAnimation;
    TRect FRect;
    TColor FColor = clNone;
    uint8_t FAlignment = 0;
    uint8_t FType = stImage;
    uint8_t FGenDisabled = 0;
    bool FOpaqueFixed = false;
    bool FRectValidated = false;

private:
    bool DrawShape(HDC DC, TRect R, bool Shadow, TColor ShadowColor, bool ExtendX, bool ExtendY);
    bool DrawImage(HDC DC, const TRect& Rect, const TStateDrawParams& P, uint8_t Method);
    std::unique_ptr<RGNDATA, TFreeDeleter> FRegionData;
};

class TSkinItemPart : public TObject {
public:
    explicit TSkinItemPart(TSkinItem* Item);
    ~TSkinItemPart() override;
    void LoadFromXML(const xmlNode* Node);
    void LoadTransparency(const xmlNode* Node);
    void Assign(const TSkinItemPart& Source);
    TSkinItemState* AddState();

    int GetStateCount() const { return static_cast<int>(FStates.size()); }
    TSkinItemState* GetState(int Index) const;
    TSize GetSize() const;
    int GetHeight() const { return GetSize().cy; }
    bool IsTransparent() const { return FTransparentMode == tmColorKey || FTransparentMode == tmAlpha; }
    TColor GetColor() const { return FStates.empty() ? clNone : FStates[0]->FColor; }
    TSkinItemState* GetStateFor(bool Enabled, bool Hot, bool Down) {
        return GetStateForEx(Enabled, Hot, Down, false);
    }
    TSkinItemState* GetStateForEx(bool Enabled, bool Hot, bool Down, bool Focused);
    TSkinItemState* GetDisabledState();
    void ApplyToControl(TControl* Control) const;
    // The part's own image, else the item's, else the file's.
    TSkinImageRef* ImageRef();

    TSkinItem* FItem;
    std::vector<std::unique_ptr<TSkinItemState>> FStates;
    TBorderMargins FMargins = ScaledMargins();
    TBorderMargins FPadding = ScaledMargins();
    std::unique_ptr<TSkinItemState> FDisabledState;
    TSkinItemPos FPos;
    TSkinFont FFont;
    int FId = 0;
    std::string FName;
    bool FEnabled = true;
    bool FVisible = true;
    int FFillMode = fmDefault;
    int FTransparentMode = tmNone;
    TColor FTransparentColor = 0xFF00FF;
    int FLangID = 0;
    bool FEmpty = true;
    TSkinImageRef FImage;
    TSkinControlShape FShape;
    TKeepingSizeType FKeepingSize = kstUndefine;
    bool FIgnoreTransparency = false;
};

class TSkinItem : public TObject {
public:
    TSkinItem(TFSSkinEngine* Engine, TSkinFile* File, const std::string& Folder);
    ~TSkinItem() override;
    void LoadFromXML(const xmlNode* Node);
    TSkinItemPart* AddPart();
    void AssignBase(TSkinItem* Base);

    int GetPartCount() const { return static_cast<int>(FParts.size()); }
    TSkinItemPart* GetPart(int Index) const;
    TSkinItemPart* FindPartById(int Id) const;
    TSkinItemPart* FindPartByName(const std::string& Name) const;
    TSkinItemState* GetState(int Id, int Index) const;
    TSkinItemState* GetPartState(const std::string& Name, int Index) const;
    TSkinItemState* GetPartStateFor(int Id, bool Enabled, bool Hot, bool Down) const;
    TSkinItemState* GetPartStateForEx(int Id, bool Enabled, bool Hot, bool Down, bool Focused) const;
    TSize GetSize() const;
    bool HasStates() const;
    TSkinItemSlice* GetSlice(int Index) const;
    TSkinItemSlice* FindSlice(const std::string& Id) const { return FSlices.FindById(Id); }
    TSkinImageRef* ImageRef();

    TFSSkinEngine* FEngine;
    TSkinFile* FFile;
    std::string FName;
    std::vector<std::unique_ptr<TSkinItemPart>> FParts;
    TSkinSliceList FSlices;
    std::unique_ptr<TSkinMapList> FMapList;
    int FPartIdStart = 0;
    std::string FInheritFrom;
    TSkinImageRef FImage;
    std::string FFolder;
};
