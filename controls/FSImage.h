#pragma once
// A windowed picture viewer with zoom (percent), rotation (degrees about the view's centre) and
// panning by dragging with the mouse.
#include <memory>

#include "vcl/CustomControl.h"
#include "vcl/Picture.h"

// The two hands over a picture that can be dragged, from the program's resources: open
// ("ImageHandleUp") and closed while dragging ("ImageHandleDown"). Loaded once the program's
// resources are registered, destroyed at its end.
void InitImageCursors();
void DoneImageCursors();
enum class TImageHand { Open, Closed };
// Null until loaded.
HCURSOR ImageHandCursor(TImageHand Hand);

class TFSImage : public TCustomControl {
    VC_CLASS(TFSImage, TCustomControl)
public:
    explicit TFSImage(TComponent* AOwner);
    ~TFSImage() override;

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    // Handed to the picture's graphic, which then leaves its transparent colour out.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool IncrementalDisplay = false;
    double Zoom() const { return FZoom; }
    void SetZoom(double Value);
    double Rotation() const { return FRotation; }
    void SetRotation(double Value);
    TPoint ScrollPos() const { return FScroll; }
    TPoint MaxScroll() const { return FMaxScroll; }
    TSize ZoomedSize() const { return FZoomed; }
    bool Dragging() const { return FDragging; }
    bool CanScroll() const { return FMaxScroll.X > 0 || FMaxScroll.Y > 0; }
    // The rotation about the view's centre, as the six values of an XFORM.
    const XFORM& Transform() const { return FTransform; }
    // Scrolls by (Dx, Dy), kept within the scroll range.
    void ScrollBy(int Dx, int Dy);

    TNotifyEvent OnScroll;
    TNotifyEvent OnZoomChange;
    // The picture's progress while it loads; with IncrementalDisplay the view redraws first.
    TProgressEvent OnProgress;
    // The picture's palette, or none.
    HPALETTE GetPalette();

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    virtual void DoScroll();
    virtual void DoZoomChange();
    virtual void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                          const TRect& R, const std::string& Msg);

private:
    void PictureChanged(TObject* Sender);
    void UpdateZoomedSize();
    void UpdateTransform();
    void RefreshCursor();
    // True when the picture's palette is not the one last seen; the new one is noted.
    bool PaletteChanged();

    std::unique_ptr<TPicture> FPicture;
    bool FCenter = false, FStretch = false, FProportional = false, FTransparent = false;
    double FZoom = 100;
    double FRotation = 0;
    bool FDragging = false;
    TPoint FDragScroll, FDragMouse;
    TPoint FRotationCentre;
    XFORM FTransform{1, 0, 0, 1, 0, 0};
    TPoint FScroll, FMaxScroll;
    TSize FZoomed;
    bool FPainting = false;
    HPALETTE FPalette = nullptr;
};
