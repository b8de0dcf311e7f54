#pragma once
// Windowed controls: a window from the window core made when first needed, children in z-order,
// alignment, painting of windowless children, focus, tab order and key routing.
#include "vcl/Controls.h"

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT WindowClassStyle = CS_DBLCLKS;
    std::string WinClassName;
    // The procedure that gets what the control leaves (CreateSubClass sets a system class's).
    WNDPROC DefWndProc = nullptr;
};

enum TSelectDirection { sdForward, sdBackward };

class TWinControl : public TControl {
    VC_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Destroys the window and makes a new one with the same state (after a style change).
    void RecreateWnd();
    // The window of a control without a parent control (a form hosted elsewhere).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND v) { FParentWindow = v; }

    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Loaded() override;

    // Children: windowless controls first, then windowed ones, each list in z-order.
    int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
    TControl* Controls(int Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control) const;
    // The visible, enabled windowless child at a client point (AllowDisabled: enabled or not).
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
    // Sends the message to every child; stops at the first that sets a Result.
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);

    // Alignment.
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    void Realign();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect);
    TRect ClientRect() override;
    TPoint ClientOrigin() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    TPadding* Padding() { return &FPadding; }
    TPadding* GetPadding() const { return const_cast<TPadding*>(&FPadding); }
    bool DoubleBuffered = false;
    TBrush* Brush() { return &FBrush; }

    // Focus and tab order.
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v);
    int TabOrder() const;
    void SetTabOrder(int v);
    void GetTabOrderList(std::vector<TWinControl*>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, TSelectDirection Direction, bool CheckTabStop,
                                 bool CheckParent);
    void SelectNext(TWinControl* CurControl, TSelectDirection Direction, bool CheckTabStop);

    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    void SetParent(TWinControl* AParent) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void ChangeScale(int M, int D) override;
    // Paints the windowless children on a device context of this control's client area.
    void PaintControls(HDC DC, TControl* First);
    // A window made elsewhere becomes this control's: its messages reach WindowProc first, and
    // what the control leaves goes to the window's own procedure.
    void AdoptWindowHandle(HWND Wnd);
    // Gives an adopted window its own procedure back and forgets it, without destroying it.
    HWND ReleaseWindowHandle();
    // The window's own procedure (null: the system's default).
    WNDPROC DefWndProc() const { return FDefWndProc; }

    TNotifyEvent OnEnter, OnExit;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Key handling as the application routes it; true when handled.
    bool DoKeyDown(Word& Key, LPARAM KeyData);
    bool DoKeyUp(Word& Key, LPARAM KeyData);
    bool DoKeyPress(char32_t& Key);
    // Keyboard cues: UISF_HIDEFOCUS and UISF_HIDEACCEL while the keyboard has not been used.
    DWORD UIState() const { return FUIState; }

protected:
    virtual void CreateParams(TCreateParams& Params);
    // Makes the window one of the registered class ClassName under the control's own class
    // name: the class's procedure handles every message the control passes on.
    void CreateSubClass(TCreateParams& Params, const char* ClassName);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void CreateHandle();
    void DestroyHandle();
    void UpdateBounds();
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TMessage& Message);
    // WM_PRINT: the window, its frame and its children drawn into the given DC.
    void PrintHandler(TMessage& Message);
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    // Key is a character, not a byte; the OnKeyPress event sees the ASCII ones (the marks and
    // control characters its handlers refuse), the others pass it by.
    virtual void KeyPress(char32_t& Key);
    virtual void DoEnter();
    virtual void DoExit();
    void ShowControl(TControl* AControl);
    void UpdateShowing();
    virtual void SetZOrder(TControl* Child, bool TopMost);
    // With AutoSize: the size that holds every visible child placed by position.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;

    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = nullptr;
    TBrush FBrush;

private:
    void AlignControl(TControl* AControl);
    void Insert(TControl* AControl);
    void Remove(TControl* AControl);
    void MouseToChild(TMessage& Message);
    void UpdateTabOrder(int Value);
    void FixupTabList();

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    HWND FParentWindow = nullptr;
    int FAlignLevel = 0;
    int FBorderWidth = 0;
    TPadding FPadding{this};
    bool FTabStop = false;
    int FPendingTabOrder = -1;
    int FReadTabOrder = -1; // the order the form gave, -1 where it gave none
    bool FShowing = false;
    DWORD FUIState = 0;
    void UpdateUIState(Word CharCode);
    TWinControl* NotifyingChild(const TMessage& M) const;
    std::string FSavedText;
    friend class TControl;
    friend LRESULT ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
};

// The font, colour, hint and Tab stop as a windowed control publishes them where it keeps them
// apart from its parent's: each is stored only once it is its own.
template <class C> void PublishWindowedLook(TPublisher<C>& P) {
    P.Prop("Font", &TControl::GetFont).Stored(&TControl::FontStored);
    P.Prop("Color", &TControl::Color, &TControl::SetColor)
        .Type(ColorTypeInfo())
        .Stored(&TControl::ColorStored);
    P.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
    P.Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::ShowHintStored);
    P.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}

// Kept with the windowed base so that including any one of the control headers brings them all.
#include "vcl/CustomControl.h"
