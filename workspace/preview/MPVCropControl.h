#pragma once
// The crop frame over a player view: four dotted lines and eight square handles, children of
// the view, and the rectangle they stand for in view pixels and in picture pixels.
#include "vcl/Controls.h"

#include <array>

namespace workspace {

class TMediaPlayerView;
class TMPVCropControl;

enum TFrameLineKind : int32_t { flLeft, flTop, flRight, flBottom };
enum THandleKind : int32_t {
    hkTopLeft,
    hkTop,
    hkTopRight,
    hkLeft,
    hkRight,
    hkBottomLeft,
    hkBottom,
    hkBottomRight
};
// What ClampRect may do to a candidate: shift it into the picture, cut it to the picture, or both.
enum TClampFlags : int32_t { cfMove = 1, cfResize = 2, cfBoth = 3 };

class TMPVFrameLine : public TCustomControl {
    VC_CLASS(TMPVFrameLine, TCustomControl)
public:
    explicit TMPVFrameLine(TComponent* AOwner, int32_t Kind = flLeft);
    int32_t Kind() const { return FKind; }
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;

private:
    int32_t FKind;
};

class TMPVResizeHandler : public TCustomControl {
    VC_CLASS(TMPVResizeHandler, TCustomControl)
public:
    explicit TMPVResizeHandler(TComponent* AOwner, int32_t Kind = hkTopLeft, TMPVCropControl* Crop = nullptr);
    int32_t Kind() const { return FKind; }
    bool Dragging() const { return FDragging; }
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int32_t FKind;
    TMPVCropControl* FCropControl;
    bool FDragging = false;
};

class TMPVCropControl : public TObject {
public:
    explicit TMPVCropControl(TMediaPlayerView* View);
    ~TMPVCropControl() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Show);
    bool HandlesVisible() const { return FHandlesEnabled; }
    void SetHandlesVisible(bool Enable);
    double Aspect() const { return FAspect; }
    void SetAspect(double Aspect) { FAspect = Aspect; }

    // Picture pixels; ignored while the user moves or resizes the frame.
    void SetPictureRect(const TRect& Rect);
    const TRect& PictureRect() const { return FPictureRect; }
    void PlaceFromPicture();
    // View pixels, right and bottom inclusive; fires the change.
    void SetViewRect(const TRect& Rect);
    const TRect& ViewRect() const { return FViewRect; }
    void UpdateCropArea();
    bool HitTest(int X, int Y) const;
    int GetLeft() const { return FViewRect.Left; }
    int GetTop() const { return FViewRect.Top; }
    int GetWidth() const { return FViewRect.Width(); }
    int GetHeight() const { return FViewRect.Height(); }

    TRect PictureToView(const TRect& R);
    TRect ViewToPicture(const TRect& R);
    // The result becomes the view rectangle.
    void ClampRect(const TRect& Candidate, int32_t Flags);

    // The view's mouse and keys.
    void MouseDown(TShiftState Shift, int X, int Y);
    void MouseMove(int X, int Y);
    void MouseUp();
    void MoveBy(int DX, int DY, bool Allowed);
    void ResizeBy(int DX, int DY);
    // A handle drag step to a point in view pixels.
    void ResizeByHandle(int32_t Kind, int X, int Y);
    // A handle's press and release.
    void BeginHandleDrag(const TPoint& ViewPoint);
    void EndHandleDrag();
    void SetLastPoint(const TPoint& P) { FLastPoint = P; }

    TMediaPlayerView* View() const { return FView; }
    TMPVResizeHandler* Handle(int Kind) const { return FHandles[Kind]; }
    TMPVFrameLine* FrameLine(int Kind) const { return FFrameLines[Kind]; }
    bool Pressed() const { return FPressed; }
    bool Moving() const { return FMoving; }
    bool Resizing() const { return FResizing; }

private:
    void LayoutParts();
    void Normalize();

    std::array<TMPVResizeHandler*, 8> FHandles{};
    std::array<TMPVFrameLine*, 4> FFrameLines{};
    TMediaPlayerView* FView;
    double FAspect = 0;
    bool FVisible = false;
    TRect FViewRect{0, 0, 16, 16};
    bool FPressed = false;
    TPoint FPressPoint;
    TRect FPressRect;
    bool FMoving = false;
    bool FResizing = false;
    TPoint FLastPoint;
    TRect FPictureRect{0, 0, 16, 16};
    int FMinHeight = 16, FMinWidth = 16;
    bool FHandlesEnabled = true;
};

} // namespace workspace
