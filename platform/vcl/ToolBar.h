#pragma once
// The framework's tool bar over the system tool bar: tool buttons (push, check, grouped,
// drop-down with a menu, separators) and, given a main menu, one button per top-level menu
// item that opens its submenu, so that the bar serves as the window's menu bar.
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/CustomDraw.h"
#include "vcl/WinControl.h"

class TCustomImageList;
class TMenuItem;
class TMainMenu;
class TPopupMenu;
class TToolBar;
class TToolButton;
struct NMCUSTOMDRAW;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
VC_DECLARE_ENUM(TToolButtonStyle)

// Draws one button on the bar's canvas; clearing DefaultDraw leaves nothing else drawn for it.
using TTBCustomDrawBtnEvent =
    TEvent<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)>;

class TToolButton : public TComponent {
    VC_CLASS(TToolButton, TComponent)
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;
    TToolBar* ToolBar() const { return FToolBar; }
    void SetToolBar(TToolBar* v);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle v);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool v);
    bool Down() const;
    void SetDown(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* v);
    TMenuItem* MenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem* v);
    std::string Hint;
    int Index() const;
    // The command the system tool bar reports for this button.
    int Command() const { return FCommand; }
    TRect BoundsRect() const;
    virtual void Click();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TNotifyEvent OnClick;

private:
    friend class TToolBar;
    void Update();
    TToolBar* FToolBar = nullptr;
    std::string FCaption;
    int FImageIndex = -1;
    TToolButtonStyle FStyle = tbsButton;
    bool FGrouped = false, FDown = false, FEnabled = true, FVisible = true;
    TPopupMenu* FDropdownMenu = nullptr;
    TMenuItem* FMenuItem = nullptr;
    int FCommand;
};

class TToolBar : public TWinControl {
    VC_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TToolButton* Buttons(int Index) const { return FButtons.at(static_cast<size_t>(Index)); }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int v);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    bool List() const { return FList; }
    void SetList(bool v);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool Wrapable() const { return FWrapable; }
    void SetWrapable(bool v);
    // The menu shown as this bar's buttons (nullptr: none).
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* v);
    // Opens the drop-down of a button (its menu item's submenu or its drop-down menu).
    bool TrackMenu(TToolButton* Button);
    // Opens the menu whose letter is Key (0: the first menu), as Alt+letter and F10 do.
    bool OpenMenuByKey(Word Key);
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The canvas an OnCustomDrawButton handler draws on (valid only during the event).
    TCanvas* Canvas() { return &FCanvas; }
    TTBCustomDrawBtnEvent OnCustomDrawButton;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    friend class TToolButton;
    LRESULT CustomDraw(NMCUSTOMDRAW& CD);
    void InsertButton(TToolButton* Button);
    void RemoveButton(TToolButton* Button);
    void RebuildButtons();
    TToolButton* ButtonOfCommand(int Command) const;
    TToolButton* NeighbourMenu(TToolButton* Button, int Dir) const;
    std::vector<TToolButton*> FButtons;
    std::vector<TToolButton*> FMenuButtons; // made for the menu, owned
    int FButtonWidth = 23, FButtonHeight = 22;
    TCustomImageList* FImages = nullptr;
    bool FFlat = true, FList = false, FShowCaptions = false, FTransparent = false, FWrapable = true;
    TMainMenu* FMenu = nullptr;
    TCanvas FCanvas;
};
