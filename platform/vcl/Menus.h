#pragma once
// Menus: items with captions, checks, radio groups, images, separators ("-") and a default
// item; a main menu as data for the skinned menu bar; popup menus shown as windows of their
// own with a loop that takes the keyboard and the mouse until an item is chosen or the menu
// is cancelled.
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"

VC_DECLARE_EXCEPTION(EMenuError, Exception)

class TMenu;
class TCustomImageList;
class TBasicAction;
class TBasicActionLink;
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

class TMenuItem : public TComponent {
    VC_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    bool IsLine() const { return FCaption == "-"; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool v) { FRadioItem = v; }
    uint8_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(uint8_t v) { FGroupIndex = v; }
    bool AutoCheck = false;
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    TShortCut ShortCut = 0;
    std::string Hint;

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    void Delete(int Index);
    void Clear();
    int IndexOf(const TMenuItem* Item) const;
    TMenuItem* Parent() const { return FParent; }
    TMenu* GetParentMenu() const;

    virtual void Click();
    TNotifyEvent OnClick;
    // The action whose caption, state and execution this item takes over.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* v);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // An item read from a form stream joins the menu or item it is written under.
    void ReadState(TReader* Reader) override;

private:
    std::string FCaption;
    bool FChecked = false, FRadioItem = false, FDefault = false, FEnabled = true, FVisible = true;
    uint8_t FGroupIndex = 0;
    int FImageIndex = -1;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item
    std::unique_ptr<TBasicActionLink> FActionLink;
    friend class TMenu;
};

class TMenu : public TComponent {
    VC_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* v);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // The item whose shortcut is ShortCut (searching sub-menus), nullptr for none.
    TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
    // Runs the item of a shortcut; true when one ran.
    bool IsShortCut(Word Key, TShiftState Shift);

private:
    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
    VC_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
    VC_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Shows the menu at a screen point and runs it until an item is chosen or it is cancelled;
    // the chosen item's Click runs after the menu has closed.
    virtual void Popup(int X, int Y);
    TComponent* PopupComponent = nullptr;
    TPopupAlignment Alignment = paLeft;
    bool AutoPopup = true;
    TNotifyEvent OnPopup, OnClose;
    // The item chosen by the last Popup, nullptr when cancelled.
    TMenuItem* LastChosen() const { return FLastChosen; }

private:
    TMenuItem* FLastChosen = nullptr;
};

// How a menu was opened and where it sits: a menu opened from the keyboard starts on its first
// item, as desktop menus do; one of a menu bar hands Left and Right on to its neighbours.
enum class TMenuOpenedBy { Mouse, Keyboard };
enum class TMenuPlace { Popup, MenuBar };
// Which way the user left a menu bar's menu with the arrows: 0 for not, -1 left, 1 right.
struct TMenuTrackResult {
    TMenuItem* Chosen = nullptr;
    int MoveBy = 0;
};

// Shows Parent's items as a popup menu at a screen point until one is chosen (returned, not
// clicked) or the menu is cancelled (nullptr). The tool bar's menu buttons open menus this way.
TMenuTrackResult TrackMenuItems(TMenuItem* Parent, int X, int Y, TMenuOpenedBy OpenedBy,
                                TMenuPlace Place = TMenuPlace::Popup);
// Whether the input being handled came from the keyboard (a key pressed after the last mouse
// button): a menu it opens starts on its first item.
TMenuOpenedBy InputOpenedBy();

// Builds a shortcut from a key and shift state, and its text ("Ctrl+S").
TShortCut ShortCut(Word Key, TShiftState Shift);
std::string ShortCutToText(TShortCut ShortCut);
// The text without the "&" of an accelerator ("&&" stays one "&").
std::string StripHotkey(const std::string& Text);
