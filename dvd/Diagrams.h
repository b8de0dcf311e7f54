#pragma once
// The diagram canvas: window-less items that can be selected, moved, resized with eight handles
// and rotated about their centre with a ninth, and the scrollable, zoomable page that hosts
// them. Geometry is kept in floating point so zooming loses nothing; items draw with GDI+.
#include <memory>
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "vcl/ControlMessages.h"
#include "vcl/Controls.h"
#include "vcl/Panels.h"

namespace dvd {

// Messages between the items and their panel.
constexpr UINT CM_DG_GETSCALE = 0xB0C9;         // result: scale x 65536
constexpr UINT CM_DG_GETPAGERECT = 0xB0CA;      // LParam: TRect* (scroll positions, scroll ranges)
constexpr UINT CM_DG_ISEDITING = 0xB0CB;        // result: non-zero while editing
constexpr UINT CM_DG_SCALECHANGED = 0xB0CC;     // the zoom changed
constexpr UINT CM_DG_SELECTIONCHANGED = 0xB0CD; // WParam: the item; LParam: selected count
constexpr UINT CM_DG_GETOPTION = 0xB0CE;        // WParam: panel option bit
constexpr UINT CM_DG_BEGINDRAG = 0xB0CF;        // WParam: TPoint* start; LParam: handle code
constexpr UINT CM_DG_DRAGQUERY = 0xB0D0;        // WParam: dx | dy << 16; LParam: code; non-zero vetoes
constexpr UINT CM_DG_DRAGAPPLY = 0xB0D1;        // as CM_DG_DRAGQUERY
constexpr UINT CM_DG_ENDDRAG = 0xB0D2;          // WParam: x | y << 16; LParam: code
constexpr UINT CM_DG_ANGLECHANGED = 0xB0D3;

struct TRectF {
    float X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TRectF&) const = default;
};
struct TPointF {
    double X = 0, Y = 0;
};

// Item states and options (bit numbers).
enum TDiagramItemState { disSelected, disHot, disPressed, disMoving, disResizing, disRotating };
enum TDiagramItemOption { dioHandCursor, dioMovable, dioResizable, dioRotatable, dioFrame, dioTabStop };
// Panel options (bit numbers).
enum TDiagramPanelOption {
    dpoRubberBand,
    dpoFitPage,
    dpoCenter,
    dpoEditing,
    dpoOverlap,
    dpoCenterInPage,
    dpoKeySelect
};

// Handle codes.
enum TDiagramHandle {
    dhNone,
    dhBody,
    dhTopLeft,
    dhTop,
    dhTopRight,
    dhLeft,
    dhRight,
    dhBottomLeft,
    dhBottom,
    dhBottomRight,
    dhRotate
};

// Unit functions.
bool PointInRect(const TPoint& P, const TRect& R);
TPoint CenterPointRounded(const TRect& R);
TPointF RotatePoint(TPointF P, TPointF Center, double Angle);
void RotatePoints(TPointF* Points, int Count, TPointF Center, double Angle);
void RectFCorners(const TRectF& R, TPointF Corners[4]);
TRectF BoundsOfPoints(const TPointF* Points, int Count);
// Sends the message to each window-less child of the panel in index order, stopping at the
// first non-zero result; returns that result.
LRESULT BroadcastToGraphicChildren(TWinControl* Panel, TMessage& Message);
// The first free slot of the screen's cursor list (-3 down, then 1 up).
int FindFreeCursorIndex();
int RegisterCursor(HCURSOR Handle);
// The "Rotate" and "Rotating" cursors, registered at start and removed at the end.
extern TCursor crDiagramRotate, crDiagramRotating;
void InitDiagramCursors();
void DoneDiagramCursors();

// Owns a GDI+ bitmap.
struct TGpImageDeleter {
    void operator()(GpImage* I) const { GdipDisposeImage(I); }
};
using TGPBitmapPtr = std::unique_ptr<GpImage, TGpImageDeleter>;
// Encodes an image as PNG; empty when it cannot.
std::vector<uint8_t> EncodePng(GpImage* Image);

class TDiagramPanel;

class TDiagramItem : public TControl {
    VC_CLASS(TDiagramItem, TControl)
public:
    explicit TDiagramItem(TComponent* AOwner);

    virtual int HitTest(int X, int Y);
    virtual TCursor GetHandleCursor(int Code);
    virtual void DragBy(int Code, int DX, int DY);
    virtual void PaintDecorations(GpGraphics* G);
    virtual void PaintItem(GpGraphics*) {}
    virtual bool InvalidateItem();
    virtual void Paint(GpGraphics* G) { PaintItem(G); }

    void Invalidate() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;

    void SetBoundsF(float X, float Y, float W, float H);
    const TRectF& BoundsF() const { return FBoundsF; }
    TRectF GetItemRectF();
    void SetItemRectF(const TRectF& R);
    void SetItemRect(const TRect& R);
    TRect GetItemRect();
    TRect GetRotatedBounds();
    TRectF GetPaintRect() const;
    double Angle() const { return FAngle; }
    void SetAngle(double Value);
    float DesignFontSize() const { return FDesignFontSize; }
    void SetDesignFontSize(float Size);
    void RestoreStartBounds();
    bool IsEditing() const;
    double GetScale() const;

    void SetState(int Bit, bool Value);
    bool HasState(int Bit) const { return (FStates >> Bit) & 1; }
    void SetOption(int Bit, bool Value);
    bool HasOption(int Bit) const { return (FOptions >> Bit) & 1; }
    uint8_t Options() const { return FOptions; }
    int DragCode() const { return FDragCode; }

    // The handle's rectangle in the item's own unrotated pixels; empty when not shown.
    TRect HandleRect(int Code) const;
    // A point of the panel's client area in the item's own unrotated pixels.
    TPoint PanelToItem(const TPoint& P) const;

    // The rotated item on a transparent background at the given scale of page units.
    TGPBitmapPtr RenderToBitmap(ARGB BackColor, float Scale);
    // As PNG, empty when no bitmap could be made.
    std::vector<uint8_t> SaveToStream();

    void* Data = nullptr;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;

    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    // A left click's activation: selection with and without Ctrl.
    void MouseActivate(TShiftState Shift);
    // Before and after the panel scrolls.
    void SavePosition() {
        FSavedPos = TPoint(Left(), Top());
        FSavedBounds = FBoundsF;
    }
    void FollowScroll();

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    TDiagramPanel* Panel() const;
    TPoint PointerPos() const;

private:
    void BeginDrag(const TPoint& Start, int Code);
    void LimitStep(int Code, int& DX, int& DY);
    void ApplyStep(int Code, int DX, int DY);
    void ClampResizeRect(int Code, int& DX, int& DY);
    TRect PageRect() const;
    void SetIntBounds(int L, int T, int W, int H) { TControl::SetBounds(L, T, W, H); }

    TRectF FBoundsF;
    float FDesignFontSize = 0;
    TRectF FStartBounds;
    TPoint FStartCursor;
    double FStartAngle = 0;
    int FDragCode = 0;
    TPointF FStartCorners[4];
    double FAngle = 0;
    TPoint FSavedPos;
    TRectF FSavedBounds;
    uint8_t FStates = 0;
    uint8_t FOptions = 62;
};

using TDiagramItemEvent = TEvent<void(TObject* Sender, TDiagramItem* Item)>;
using TDiagramControlEvent = TEvent<void(TObject* Sender, TControl* Control)>;
using TDiagramDragQueryEvent = TEvent<void(TObject* Sender, int Kind, bool& Allow)>;
using TDiagramDragEndEvent = TEvent<void(TObject* Sender, int Kind)>;

class TDiagramPanel : public TScrollBox {
    VC_CLASS(TDiagramPanel, TScrollBox)
public:
    explicit TDiagramPanel(TComponent* AOwner);
    ~TDiagramPanel() override;

    virtual void PaintBackground(GpGraphics* G);
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    void SetPageWidth(int W);
    void SetPageHeight(int H);
    double Scale() const { return FScale; }
    void SetScale(double S);
    void SetOption(int Bit, bool Value);
    bool HasOption(int Bit) const { return (FOptions >> Bit) & 1; }
    void FitPage();

    TControl* ItemAt(const TPoint& P, bool AllowDisabled, bool AllowWinControls = false);
    TDiagramItem* HandleItemAt(int X, int Y);
    TDiagramItem* FocusedItem() const { return FFocusedItem; }
    TDiagramItem* FirstSelectedItem() const;
    int SelectedCount() const;
    void DeselectAll();
    void FocusItem(TDiagramItem* Item);
    bool SelectNext(TDiagramItem* From, bool Forward, bool TabStopsOnly, bool Wrap);
    void RestoreAll();
    void ScaleItems(double XFactor, double YFactor);
    TRect BandRect() const { return FBandRect; }

    TGPBitmapPtr RenderPage(bool ItemsOnly, int Width, int Height);
    std::vector<uint8_t> RenderPageToStream(bool ItemsOnly, int Width, int Height);
    std::vector<uint8_t> RenderPageToStream(bool ItemsOnly) {
        return RenderPageToStream(ItemsOnly, FPageWidth, FPageHeight);
    }
    // Paints the page and its items (with decorations) onto a graphics object.
    void PaintTo(GpGraphics* G, bool WithDecorations);

    // The last mouse point the panel routed, in client pixels.
    TPoint LastMousePos() const { return FLastMouse; }

    TDiagramControlEvent OnItemAdded, OnItemRemoved;
    TDiagramItemEvent OnSelectItem, OnItemClick;
    TDiagramDragQueryEvent OnDragQuery;
    TDiagramDragEndEvent OnDragEnd;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Resize() override;
    bool ExportItemsOnly() const { return FExportItemsOnly; }
    TRect PageRect() const;

private:
    bool RouteMouse(TMessage& M);
    // The centred page's margins: border sizes and the spare width and height around the page.
    TPoint BorderSize() const;
    TPoint SpareSize() const;
    void RecalcFrame();
    void CalcCenteredClient(RECT& R);
    void PaintCenteredMargins();
    void TrackMouseControl(TControl* T, TControl* Capture);
    void PaintMessage(TMessage& M);
    bool ControlsOverlap();
    void SelectByBand();
    bool KeySelect(Word Key, TShiftState Shift);
    void UpdateRanges();
    bool IsQualifying(TControl* C, bool TabStopsOnly) const;

    TPoint FBandStart, FBandCurrent;
    double FScale = 1.0;
    int FPageWidth = 0, FPageHeight = 0;
    TRect FBandRect;
    TDiagramItem* FFocusedItem = nullptr;
    uint8_t FOptions = 80;
    TControl* FMouseControl = nullptr;
    bool FLeaveTracking = false;
    bool FBandActive = false;
    bool FExportItemsOnly = false;
    TPoint FLastMouse;
};

} // namespace dvd
