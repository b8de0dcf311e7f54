#pragma once
// Containers: the panel (bevels and a caption), the group box (a captioned frame whose
// children sit inside it) and the scroll box (children larger than the box scroll through
// the window's scroll bars).
#include "vcl/CustomControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
VC_DECLARE_ENUM(TBevelCut)
using TBevelWidth = int;

class TCustomPanel : public TCustomControl {
    VC_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* AOwner);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment v);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    void AdjustClientRect(TRect& Rect) override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;

private:
    int BevelSize() const;
    TBevelCut FBevelInner = bvNone, FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    bool FShowCaption = true;
    TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
    VC_CLASS(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
};

class TCustomGroupBox : public TCustomControl {
    VC_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    void AdjustClientRect(TRect& Rect) override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;

private:
    int CaptionHeight();
};

class TGroupBox : public TCustomGroupBox {
    VC_CLASS(TGroupBox, TCustomGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

class TScrollBox;

// One scroll bar of a scroll box: its range (the content's extent; 0 = no scrolling) and
// position. With AutoScroll the range follows the children.
class TControlScrollBar : public TPersistent {
    VC_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollBox* Owner = nullptr, int Bar = SB_HORZ) : FOwner(Owner), FBar(Bar) {}
    int Range() const { return FRange; }
    void SetRange(int v);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Increment() const { return FIncrement; }
    void SetIncrement(int v) { FIncrement = v > 0 ? v : 8; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // Whether the bar is shown now (visible and the range exceeds the box).
    bool IsScrollBarVisible() const;
    int Kind() const { return FBar; }

private:
    friend class TScrollBox;
    TScrollBox* FOwner;
    int FBar;
    int FRange = 0, FPosition = 0, FIncrement = 8;
    bool FVisible = true;
};

class TScrollBox : public TWinControl {
    VC_CLASS(TScrollBox, TWinControl)
public:
    explicit TScrollBox(TComponent* AOwner);
    TControlScrollBar* HorzScrollBar() { return &FHorz; }
    TControlScrollBar* VertScrollBar() { return &FVert; }
    TControlScrollBar* GetHorzScrollBar() const { return const_cast<TControlScrollBar*>(&FHorz); }
    TControlScrollBar* GetVertScrollBar() const { return const_cast<TControlScrollBar*>(&FVert); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    // Moves the children by (DeltaX, DeltaY) and scrolls the window's pixels with them.
    void ScrollBy(int DeltaX, int DeltaY);
    // Scrolls so that the child is in view.
    void ScrollInView(TControl* AControl);
    void WndProc(TMessage& Message) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    friend class TControlScrollBar;
    void UpdateScrollBars();
    void CalcAutoRange();
    void Scroll(TControlScrollBar& Bar, int Code);
    TControlScrollBar FHorz{this, SB_HORZ}, FVert{this, SB_VERT};
    bool FAutoScroll = true;
    bool FUpdating = false;
    TBorderStyle FBorderStyle = bsSingle;
};
