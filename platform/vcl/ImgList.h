#pragma once
// Image lists: equal-sized 32-bit images with alpha (from a mask, a mask colour or their own
// alpha), drawn enabled or greyed, with up to four overlay images, change links for the
// controls that show them, and a drag image that follows the mouse in a window of its own.
#include <memory>
#include <vector>

#include "rtl/Classes.h"
#include "vcl/Graphics.h"
#include "win/WinApi.h"

class TCustomImageList;

// A control's subscription to an image list's changes.
class TChangeLink : public TObject {
public:
    ~TChangeLink() override;
    TCustomImageList* Sender = nullptr;
    TNotifyEvent OnChange;
    void Change();
};

class TDragImageWindow;

// How a list's images are drawn by default, and which of image and mask.
enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
VC_DECLARE_ENUM(TDrawingStyle)
enum TImageType { itImage, itMask };
VC_DECLARE_ENUM(TImageType)

class TCustomImageList : public TComponent {
    VC_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Width() const { return FWidth; }
    void SetWidth(int v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Count() const { return static_cast<int>(FImages.size()); }
    bool Masked = true;
    TColor BkColor = clNone;
    // Kept for form files; drawing here always uses the images' own alpha.
    TColor BlendColor = clNone;
    int AllocBy = 4;
    TDrawingStyle DrawingStyle = dsNormal;
    TImageType ImageType = itImage;
    bool ShareImages = false;

    // Adds an image (cut into several when Image is wider); Mask's white pixels are transparent.
    // Returns the index of the first image added.
    int Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor are transparent.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void Delete(int Index);
    void Clear();
    void Move(int CurIndex, int NewIndex);
    // A copy of one image as a 32-bit bitmap with its alpha.
    void GetBitmap(int Index, TBitmap* Image);
    // The pixel of an image as 0xAARRGGBB (straight alpha).
    uint32_t Pixel(int Index, int X, int Y) const;

    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    // Makes image ImageIndex overlay number Overlay (0..3).
    bool Overlay(int ImageIndex, int Overlay);
    void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled = true);

    // Drag image: the image shown while dragging, and its hot spot.
    bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
    // Shows the drag image at a screen point (the hot spot there) until EndDrag.
    bool BeginDrag(HWND LockWnd, int X, int Y);
    bool DragMove(int X, int Y);
    bool EndDrag();
    bool Dragging() const { return FDragWindow != nullptr; }
    TPoint DragHotspot() const { return FDragHotspot; }
    HWND DragWindow() const;

    void RegisterChanges(TChangeLink* Link);
    void UnRegisterChanges(TChangeLink* Link);
    TNotifyEvent OnChange;

protected:
    void Change();

private:
    struct TImage {
        std::vector<uint32_t> Pixels; // premultiplied 0xAARRGGBB, row by row
    };
    TImage FromBitmap(TBitmap* Image, int Left, TBitmap* Mask, bool UseColor, TColor MaskColor) const;
    int AddImages(TBitmap* Image, TBitmap* Mask, bool UseColor, TColor MaskColor);
    void DrawImage(HDC DC, int X, int Y, const TImage& Img, bool Enabled);
    void CheckIndex(int Index) const;

    int FWidth = 16, FHeight = 16;
    std::vector<TImage> FImages;
    int FOverlays[4] = {-1, -1, -1, -1};
    std::vector<TChangeLink*> FLinks;
    int FDragIndex = -1;
    TPoint FDragHotspot;
    std::unique_ptr<TDragImageWindow> FDragWindow;
};

class TImageList : public TCustomImageList {
    VC_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};
