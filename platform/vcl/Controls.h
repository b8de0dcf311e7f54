#pragma once
// Controls: the windowless base (TControl) and controls painted on their parent
// (TGraphicControl); windowed controls with a handle from the window core (TWinControl,
// WinControl.h) and windowed controls with a canvas (TCustomControl, CustomControl.h) are
// included at the end. Every message a control gets goes through WindowProc, which
// may be replaced; an exception a handler raises is caught where the message arrived and handed
// to the application, never unwound through the window core.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "vcl/ControlMessages.h"
#include "vcl/Graphics.h"
#include "win/WinApi.h"

class TWinControl;
class TCustomForm;
class TBasicAction;
class TBasicActionLink;
class TControlCanvas;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
VC_DECLARE_ENUM(TAlign)
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
VC_DECLARE_ENUM(TAnchorKind)
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
VC_DECLARE_ENUM(TMouseButton)
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
VC_DECLARE_ENUM(TShiftStateFlag)
using TShiftState = TSet<TShiftStateFlag>;
enum TDragMode { dmManual, dmAutomatic };
VC_DECLARE_ENUM(TDragMode)
enum TDragKind { dkDrag, dkDock };
VC_DECLARE_ENUM(TDragKind)
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
VC_DECLARE_ENUM(TAlignment)
enum TLeftRight { lrLeftJustify = taLeftJustify, lrRightJustify = taRightJustify };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
VC_DECLARE_ENUM(TVerticalAlignment)
enum TTextLayout { tlTop, tlCenter, tlBottom };
VC_DECLARE_ENUM(TTextLayout)
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
VC_DECLARE_ENUM(TBiDiMode)
// Border styles of forms; controls use the first two.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
VC_DECLARE_ENUM(TFormBorderStyle)
using TBorderStyle = TFormBorderStyle;
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag>;
enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateFlag>;

using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// Named integer types for streaming, with their identifier maps registered (clBtnFace, crArrow).
const TTypeInfo* ColorTypeInfo();
const TTypeInfo* CursorTypeInfo();
// A colour name ("clRed") or a number ("$00BBGGRR" or decimal); false for any other text.
bool TryStringToColor(std::string_view Text, TColor& Color);

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TObject*& DragObject)>;

// The shift state of a mouse message's key flags, and of the keyboard now.
TShiftState KeysToShiftState(Word Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState GetShiftState();
// Whether Key is the character after the first single "&" of Caption ("&&" is a plain "&").
bool IsAccel(Word Key, const std::string& Caption);

class TControl;
// What CM_DRAG carries: the drag in progress, the point on screen and the target found.
struct TDragRec {
    TPoint Pos;
    TObject* Source = nullptr; // the control being dragged
    TControl* Target = nullptr;
    bool Docking = false;
};

class TSizeConstraints : public TPersistent {
    VC_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* Control = nullptr) : FControl(Control) {}
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MinHeight() const { return FMinHeight; }
    int MinWidth() const { return FMinWidth; }
    void SetMaxHeight(int v);
    void SetMaxWidth(int v);
    void SetMinHeight(int v);
    void SetMinWidth(int v);
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;

private:
    void Change();
    TControl* FControl;
    int FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

class TPadding : public TPersistent {
    VC_CLASS(TPadding, TPersistent)
public:
    explicit TPadding(TWinControl* Control = nullptr) : FControl(Control) {}
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int v) { Set(FLeft, v); }
    void SetTop(int v) { Set(FTop, v); }
    void SetRight(int v) { Set(FRight, v); }
    void SetBottom(int v) { Set(FBottom, v); }
    void Assign(TPersistent* Source) override;
    // Told after any side changed.
    TNotifyEvent OnChange;

private:
    void Set(int& Field, int Value);
    void Changed();
    TWinControl* FControl;
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

class TControl : public TComponent {
    VC_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Messages: WindowProc starts as WndProc and may be replaced (subclassing a control).
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

    // Place.
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
    virtual TRect ClientRect();
    int ClientWidth() { return ClientRect().Right; }
    int ClientHeight() { return ClientRect().Bottom; }
    virtual void SetClientSize(int W, int H);
    void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
    void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(const TPoint& P);
    TPoint ScreenToClient(const TPoint& P);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors v);
    TSizeConstraints* Constraints() { return &FConstraints; }
    TSizeConstraints* GetConstraints() const { return const_cast<TSizeConstraints*>(&FConstraints); }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool v);
    void BringToFront();
    void SendToBack();

    // State.
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a form that is showing.
    bool Showing() const;
    virtual bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    bool ParentColor() const { return FParentColor; }
    // What a form stores of a control that does not take its parent's colour or hint flag.
    bool ColorStored() const { return !FParentColor; }
    bool ShowHintStored() const { return !FParentShowHint; }
    bool FontStored() const { return !FParentFont; }
    void SetParentColor(bool v);
    TFont* Font() { return &FFont; }
    TFont* GetFont() const { return const_cast<TFont*>(&FFont); }
    void SetFont(TFont* v) { FFont.Assign(v); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& v) { SetText(v); }
    virtual std::string GetText() const { return FText; }
    virtual void SetText(const std::string& v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v) { FHint = v; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool v);
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* v);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    TControlStyle ControlStyle;
    TControlState ControlState;
    TDragMode DragMode = dmManual;
    TDragKind DragKind = dkDrag;
    TCursor DragCursor = crDrag;
    // Kept for forms that set it; text runs left to right.
    TBiDiMode BiDiMode = bdLeftToRight;
    bool ParentBiDiMode = true;
    bool MouseCapture() const;
    void SetMouseCapture(bool v);
    TCustomForm* GetParentForm() const;
    // The action whose caption, state and execution this control takes over.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* v);

    // Painting.
    virtual void Invalidate();
    virtual void Repaint();
    virtual void Update();
    void Refresh() { Repaint(); }

    // The framework's drag and drop: a control dragged with the mouse; targets answer DragOver.
    void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    // A drag of this control starts: fires OnStartDrag.
    virtual void DoStartDrag(TObject*& DragObject);

    // Streaming: the parent is set from the reading owner.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    // Scales bounds and font by M/D (a form read at another pixel density).
    virtual void ChangeScale(int M, int D);

    virtual void Click();
    virtual void DblClick();
    // A windowless control that Tab stops at (its form holds the keyboard for it), and whether
    // it holds the keyboard now: it then draws its focus and Enter or Space click it.
    virtual bool TakesTabFocus() const { return false; }
    bool KeyboardFocused() const;

    TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TContextPopupEvent OnContextPopup;
    TStartDragEvent OnStartDrag;

    // Internal to the framework: the anchors' distances kept from the parent's edges.
    void UpdateAnchorRules();
    void AnchorTo(int ParentWidth, int ParentHeight);

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Resize();
    virtual void VisibleChanging() {}
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    void ConstrainSize(int& W, int& H);
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    void AdjustSize();
    void RequestAlign();
    void Changed();
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    void SendCancelMode(TControl* Sender);
    virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
    TControlCanvas* ControlCanvas();
    // The linked action changed (CheckDefaults: only properties still at their defaults).
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TWinControl* FParent = nullptr;
    std::string FText;
    TColor FColor = clWindow;

private:
    void FontChanged(TObject* Sender);
    void HandleMouseDown(TMessage& M, TMouseButton Button, TShiftState Extra);
    void HandleMouseUp(TMessage& M, TMouseButton Button);

    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TRect FAnchorRules; // left, top, distance to the right edge, distance to the bottom edge
    bool FAnchorRulesSet = false;
    TSizeConstraints FConstraints{this};
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TComponent* FPopupMenu = nullptr;
    TCursor FCursor = crDefault;
    bool FMouseInControl = false;
    std::unique_ptr<TBasicActionLink> FActionLink;
    void DoActionChange(TObject* Sender);
    friend class TWinControl;
};

// A canvas on a control's client area, usable while the control paints.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* Control) : FControl(Control) {}
    TControl* Control() const { return FControl; }

private:
    TControl* FControl;
};

class TGraphicControl : public TControl {
    VC_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    TCanvas* Canvas() { return &FCanvas; }
    void WndProc(TMessage& Message) override;

protected:
    virtual void Paint() {}

private:
    TControlCanvas FCanvas{this};
};

// The control under a screen point (windowless children included), nullptr when none.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TWinControl* FindControl(HWND Handle);
// The control under the mouse, kept for enter and leave notifications.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control being dragged, nullptr when no drag is in progress.
TControl* DragControl();
// Whether the mouse has moved past the drag's threshold: before that a release is a click.
bool DragStarted();
// Moves or ends the drag in progress (the application routes mouse and Escape here).
void DragTo(const TPoint& Pos);
void DragDone(bool Drop);
// Ends a drag in progress without a drop.
inline void CancelDrag() {
    DragDone(false);
}
// Calls the application's exception handler; the window procedure uses it on every message.
void HandleControlException(TObject* Sender);

// The windowed classes (WinControl.h brings CustomControl.h), declared over TControl.
#include "vcl/WinControl.h"
