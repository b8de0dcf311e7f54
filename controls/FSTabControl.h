#pragma once
// Tab and page controls whose frame and tabs come from one skin item while the native tab
// control keeps layout, hit testing, keyboard selection and scrolling. Part 0 draws the tabs
// (normal, hot, selected) and part 1 the page frame when part 0 has more than two states and
// part 1 is named "Frame" or has fewer than three; otherwise the other way round.
#include <memory>
#include <string>
#include <vector>

#include "skin/ControlSkin.h"
#include "vcl/TabControl.h"

class TSkinItem;
class TSkinItemPart;
class TFSPageControl;

class TFSCustomTabControl : public TCustomTabControl {
    VC_CLASS(TFSCustomTabControl, TCustomTabControl)
public:
    static constexpr const char* DefaultSkinItem = "TabControl";

    explicit TFSCustomTabControl(TComponent* AOwner);

    TSkinName SkinName() const { return FItemName; }
    void SetSkinName(const TSkinName& Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TSkinItem* SkinItem() const { return FSkinItem; }
    // Whether the tab of that index may be shown as usable.
    virtual bool CanShowTab(int TabIndex) const;
    bool TabsFirst() const { return FTabsFirst; }
    int HotTab() const { return FHotTab; }
    // The state a tab is drawn with: 2 selected, 1 under the mouse, else 0.
    int TabState(int Index) const;

    void Loaded() override;
    void WndProc(TMessage& Message) override;

protected:
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;
    virtual void Paint();
    // Whether child pages cover the display area, so painting leaves it to them.
    virtual bool PagesFillDisplay() const { return false; }
    void DrawTab(int TabIndex, const TRect& Rect, bool Active) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    TCanvas* Canvas() { return &FCanvas; }
    bool SkinNameStored() const { return FItemName != DefaultSkinItem; }

private:
    void ResolveSkin();
    TSkinItemPart* TabPart() const;
    TSkinItemPart* FramePart() const;
    void SetHotTab(int Index);
    void InvalidateTabStrip(bool Erase);
    void EraseBackground(TMessage& M);

    bool FTabsFirst = false;
    TSkinItem* FSkinItem = nullptr; // the engine's
    std::string FItemName = DefaultSkinItem;
    int FPartId = 0;
    int FHotTab = -1;
    bool FTransparent = false;
    TCanvas FCanvas;
};

class TFSTabControl : public TFSCustomTabControl {
    VC_CLASS(TFSTabControl, TFSCustomTabControl)
public:
    using TFSCustomTabControl::TFSCustomTabControl;
};

class TFSTabSheet : public TWinControl {
    VC_CLASS(TFSTabSheet, TWinControl)
public:
    explicit TFSTabSheet(TComponent* AOwner);
    ~TFSTabSheet() override;

    TFSPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TFSPageControl* Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    // The index of this page's tab, -1 without one.
    int TabIndex() const;
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool TabShowing() const { return FPageControl && FTabVisible; }
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value);
    TNotifyEvent OnHide, OnShow;

    void WndProc(TMessage& Message) override;
    // A sheet read from a form joins the page control it is read into.
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

protected:
    void PaintWindow(HDC) override {}
    // The sheet draws into its page control's context: a band of BorderWidth shows the parent.
    void CreateParams(TCreateParams& Params) override;

private:
    friend class TFSPageControl;
    TFSPageControl* FPageControl = nullptr;
    int FImageIndex = 0;
    bool FTabVisible = true;
    bool FHighlighted = false;
};

class TFSPageControl : public TFSCustomTabControl {
    VC_CLASS(TFSPageControl, TFSCustomTabControl)
public:
    explicit TFSPageControl(TComponent* AOwner);
    ~TFSPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TFSTabSheet* Pages(int Index) const { return FPages[static_cast<size_t>(Index)]; }
    // A tab is usable while its page is enabled.
    bool CanShowTab(int TabIndex) const override;
    TFSTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TFSTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Index);
    // Writing the tab index shows the page of that tab.
    int CurrentTabIndex() const { return TabIndex(); }
    void SetCurrentTabIndex(int Index);
    // Selects a tab as the user would; the page of that tab becomes active.
    void SelectTab(int Index);
    // The next page with a shown tab after (or before) Current, wrapping.
    TFSTabSheet* FindNextPage(TFSTabSheet* Current, bool GoForward, bool CheckTabVisible) const;
    void SelectNextPage(bool GoForward);
    int GetImageIndex(int TabIndex) override;

    // Docking: a docked control gets a sheet of its own, captioned by it (up to its first line
    // break) and shown while the control is; the control follows the sheet in and out.
    TFSTabSheet* DockControl(TControl* Control);
    // Takes a docked page's control out into a window of its own (the control itself when it is
    // a form) at a screen point; the sheet goes. A floating window dropped back on the page
    // control docks again.
    TCustomForm* FloatPage(TFSTabSheet* Page, TPoint ScreenPos);
    TControl* DockedControl(TFSTabSheet* Page) const;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void Loaded() override;
    void WndProc(TMessage& Message) override;
    // Pages are written in page order, whatever their stacking.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void Change() override;
    bool CanChange() override;
    bool PagesFillDisplay() const override { return true; }

private:
    friend class TFSTabSheet;
    void InsertPage(TFSTabSheet* Page);
    void RemovePage(TFSTabSheet* Page);
    void MovePage(TFSTabSheet* Page, int NewIndex);
    void UpdateTab(TFSTabSheet* Page);
    void ChangeActivePage(TFSTabSheet* Page);
    TFSTabSheet* PageForTab(int TabIndex) const;

    std::vector<TFSTabSheet*> FPages; // not owned
    TFSTabSheet* FActivePage = nullptr;
    bool FChanging = false;
    // A docked or floating control, with the window procedure it had before the page control
    // listened to it.
    struct TDockLink;
    std::vector<std::shared_ptr<TDockLink>> FDocked; // shared: the type is the docking file's own
    TDockLink* LinkOf(TControl* Control) const;
    void LinkMessage(TDockLink& Link, TMessage& M);
    // Gives the docked and floating controls their own window procedures back.
    void ReleaseDocked();
    // Tab presses, drags and the drop of a floating window; true when used.
    bool DockMessage(TMessage& M);
    int FDragTab = -1; // a press on a docked page's tab, -1 when none
    TPoint FDragStart; // where that press was, on the screen
};
