// The framework's tool bar and its buttons.
#include "vcl/ToolBar.h"

#include <algorithm>

#include "vcl/CommCtrl.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

VC_DEFINE_ENUM(TToolButtonStyle, "tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider")

namespace {
int GNextCommand = 1;
}

// ---- Buttons ------------------------------------------------------------------------------------

VC_PUBLISH(TToolButton) {
    P.Prop("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
    P.Prop("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    P.Prop("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    P.Prop("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(0);
    P.Prop("Down", &TToolButton::Down, &TToolButton::SetDown).Default(0);
    P.Prop("Enabled", &TToolButton::Enabled, &TToolButton::SetEnabled).Default(1);
    P.Prop("Visible", &TToolButton::Visible, &TToolButton::SetVisible).Default(1);
    P.Prop("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    P.Prop("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
    P.Prop("OnClick", &TToolButton::OnClick, &TToolButton::OnClick);
}

TToolButton::TToolButton(TComponent* AOwner) : TComponent(AOwner), FCommand(GNextCommand++) {
    if (GNextCommand > 0x7FFF) GNextCommand = 1; // commands travel in a word
}

TToolButton::~TToolButton() {
    SetToolBar(nullptr);
}

void TToolButton::SetToolBar(TToolBar* v) {
    if (FToolBar == v) return;
    if (FToolBar) FToolBar->RemoveButton(this);
    FToolBar = v;
    if (v) v->InsertButton(this);
}

void TToolButton::Update() {
    if (FToolBar) FToolBar->RebuildButtons();
}

void TToolButton::SetCaption(const std::string& v) {
    FCaption = v;
    Update();
}
void TToolButton::SetImageIndex(int v) {
    FImageIndex = v;
    Update();
}
void TToolButton::SetStyle(TToolButtonStyle v) {
    FStyle = v;
    Update();
}
void TToolButton::SetGrouped(bool v) {
    FGrouped = v;
    Update();
}
void TToolButton::SetEnabled(bool v) {
    FEnabled = v;
    if (FToolBar && FToolBar->HandleAllocated())
        SendMessage(FToolBar->Handle(), TB_ENABLEBUTTON, static_cast<WPARAM>(FCommand), v);
}
void TToolButton::SetVisible(bool v) {
    FVisible = v;
    if (FToolBar && FToolBar->HandleAllocated())
        SendMessage(FToolBar->Handle(), TB_HIDEBUTTON, static_cast<WPARAM>(FCommand), !v);
}

bool TToolButton::Down() const {
    if (FToolBar && FToolBar->HandleAllocated())
        return SendMessage(FToolBar->Handle(), TB_ISBUTTONCHECKED, static_cast<WPARAM>(FCommand), 0) != 0;
    return FDown;
}

void TToolButton::SetDown(bool v) {
    FDown = v;
    if (FToolBar && FToolBar->HandleAllocated())
        SendMessage(FToolBar->Handle(), TB_CHECKBUTTON, static_cast<WPARAM>(FCommand), v);
}

void TToolButton::SetDropdownMenu(TPopupMenu* v) {
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = v;
    if (v) v->FreeNotification(this);
}

void TToolButton::SetMenuItem(TMenuItem* v) {
    if (FMenuItem) FMenuItem->RemoveFreeNotification(this);
    FMenuItem = v;
    if (v) {
        v->FreeNotification(this);
        if (FCaption.empty()) FCaption = v->Caption();
    }
    Update();
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
    if (AComponent == FMenuItem) FMenuItem = nullptr;
}

int TToolButton::Index() const {
    if (!FToolBar) return -1;
    auto& b = FToolBar->FButtons;
    auto p = std::find(b.begin(), b.end(), this);
    return p == b.end() ? -1 : static_cast<int>(p - b.begin());
}

TRect TToolButton::BoundsRect() const {
    TRect r;
    if (FToolBar && FToolBar->HandleAllocated())
        SendMessage(FToolBar->Handle(), TB_GETRECT, static_cast<WPARAM>(FCommand),
                    reinterpret_cast<LPARAM>(&r));
    return r;
}

void TToolButton::Click() {
    if (FStyle == tbsCheck) FDown = Down();
    if (OnClick)
        OnClick(this);
    else if (FMenuItem && FMenuItem->Count() == 0)
        FMenuItem->Click();
}

// ---- Tool bar -----------------------------------------------------------------------------------

VC_PUBLISH(TToolBar) {
    P.Prop("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    P.Prop("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    P.Prop("Images", &TToolBar::Images, &TToolBar::SetImages);
    P.Prop("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(1);
    P.Prop("List", &TToolBar::List, &TToolBar::SetList).Default(0);
    P.Prop("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(0);
    P.Prop("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).Default(0);
    P.Prop("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(1);
    P.Prop("Menu", &TToolBar::Menu, &TToolBar::SetMenu);
    P.Prop("OnCustomDrawButton", &TToolBar::OnCustomDrawButton, &TToolBar::OnCustomDrawButton);
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    // The system bar captures the mouse itself while a button is held.
    ControlStyle = {csAcceptsControls, csClickEvents, csDoubleClicks, csMenuEvents, csSetCaption};
    FWidth = 150;
    FHeight = 29;
    SetAlign(alTop);
    InitCommonControls();
}

TToolBar::~TToolBar() {
    for (TToolButton* b : FButtons)
        b->FToolBar = nullptr;
    FButtons.clear();
    for (TToolButton* b : FMenuButtons)
        delete b;
    FMenuButtons.clear();
}

void TToolBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, TOOLBARCLASSNAME);
    Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (FFlat) Params.Style |= TBSTYLE_FLAT;
    if (FList) Params.Style |= TBSTYLE_LIST;
    if (FTransparent) Params.Style |= TBSTYLE_TRANSPARENT;
    if (FWrapable) Params.Style |= TBSTYLE_WRAPABLE;
}

void TToolBar::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), 0);
    RebuildButtons();
}

void TToolBar::RebuildButtons() {
    if (!HandleAllocated()) return;
    HWND h = FHandle;
    SendMessage(h, TB_SETEXTENDEDSTYLE, 0, FMenu ? 0 : TBSTYLE_EX_DRAWDDARROWS);
    SendMessage(h, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
    SendMessage(h, TB_SETBUTTONSIZE, 0, MAKELPARAM(FButtonWidth, FButtonHeight));
    while (SendMessage(h, TB_BUTTONCOUNT, 0, 0) > 0)
        SendMessage(h, TB_DELETEBUTTON, 0, 0);
    for (TToolButton* b : FButtons) {
        TBBUTTON t;
        t.idCommand = b->FCommand;
        t.iBitmap = b->FStyle == tbsSeparator || b->FStyle == tbsDivider ? 0 : b->FImageIndex;
        t.fsState = (b->FEnabled ? TBSTATE_ENABLED : 0) | (b->FVisible ? 0 : TBSTATE_HIDDEN) |
                    (b->FDown ? TBSTATE_CHECKED : 0);
        switch (b->FStyle) {
        case tbsCheck:
            t.fsStyle = b->FGrouped ? BTNS_CHECKGROUP : BTNS_CHECK;
            break;
        case tbsDropDown:
            t.fsStyle = BTNS_DROPDOWN;
            break;
        case tbsSeparator:
        case tbsDivider:
            t.fsStyle = BTNS_SEP;
            break;
        default:
            t.fsStyle = b->FMenuItem && b->FMenuItem->Count() > 0 ? BTNS_DROPDOWN : BTNS_BUTTON;
            break;
        }
        bool caption = FShowCaptions || b->FMenuItem;
        t.iString = caption ? b->FCaption.c_str() : nullptr;
        SendMessage(h, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&t));
    }
    Invalidate();
}

void TToolBar::InsertButton(TToolButton* Button) {
    FButtons.push_back(Button);
    RebuildButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
    RebuildButtons();
}

TToolButton* TToolBar::ButtonOfCommand(int Command) const {
    for (TToolButton* b : FButtons)
        if (b->FCommand == Command) return b;
    return nullptr;
}

#define VC_TOOLBAR_SETTER(Name, Field, Recreate)                                                             \
    void TToolBar::Set##Name(decltype(Field) v) {                                                            \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        if (Recreate)                                                                                        \
            RecreateWnd();                                                                                   \
        else                                                                                                 \
            RebuildButtons();                                                                                \
    }
VC_TOOLBAR_SETTER(ButtonWidth, FButtonWidth, false)
VC_TOOLBAR_SETTER(ButtonHeight, FButtonHeight, false)
VC_TOOLBAR_SETTER(ShowCaptions, FShowCaptions, false)
VC_TOOLBAR_SETTER(Flat, FFlat, true)
VC_TOOLBAR_SETTER(List, FList, true)
VC_TOOLBAR_SETTER(Wrapable, FWrapable, true)
#undef VC_TOOLBAR_SETTER

void TToolBar::SetTransparent(bool v) {
    if (FTransparent == v) return;
    FTransparent = v;
    if (v)
        ControlStyle.Include(csParentBackground);
    else
        ControlStyle.Exclude(csParentBackground);
    RecreateWnd();
}

void TToolBar::SetImages(TCustomImageList* v) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v) v->FreeNotification(this);
    RebuildButtons();
}

void TToolBar::SetMenu(TMainMenu* v) {
    if (FMenu) FMenu->RemoveFreeNotification(this);
    for (TToolButton* b : FMenuButtons) {
        FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), b), FButtons.end());
        b->FToolBar = nullptr;
        delete b;
    }
    FMenuButtons.clear();
    FMenu = v;
    if (v) {
        v->FreeNotification(this);
        TMenuItem* items = v->Items();
        for (int i = 0; i < items->Count(); ++i) {
            TMenuItem* item = items->Items(i);
            if (!item->Visible()) continue;
            auto* b = new TToolButton(nullptr);
            b->FCaption = item->Caption();
            b->FEnabled = item->Enabled();
            b->FMenuItem = item;
            FMenuButtons.push_back(b);
            b->FToolBar = this;
            FButtons.push_back(b);
        }
    }
    RebuildButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) SetImages(nullptr);
    if (AComponent == FMenu) SetMenu(nullptr);
}

// The next menu of the bar from Button in direction Dir (wrapping), nullptr when none.
TToolButton* TToolBar::NeighbourMenu(TToolButton* Button, int Dir) const {
    auto at = std::find(FMenuButtons.begin(), FMenuButtons.end(), Button);
    if (at == FMenuButtons.end()) return nullptr;
    const int n = static_cast<int>(FMenuButtons.size());
    int i = static_cast<int>(at - FMenuButtons.begin());
    for (int k = 1; k < n; ++k) {
        TToolButton* b = FMenuButtons[static_cast<size_t>(((i + Dir * k) % n + n) % n)];
        if (b->FEnabled && b->FVisible && b->FMenuItem && b->FMenuItem->Count() > 0) return b;
    }
    return nullptr;
}

bool TToolBar::TrackMenu(TToolButton* Button) {
    if (!Button || !HandleAllocated()) return false;
    if (Button->FMenuItem && Button->FMenuItem->Count() > 0) {
        TMenuOpenedBy by = InputOpenedBy();
        // Left and Right go across the bar, as they do on a desktop's menu bar.
        for (TToolButton* b = Button; b && HandleAllocated();) {
            TRect r = b->BoundsRect();
            POINT p{r.Left, r.Bottom};
            ::ClientToScreen(FHandle, &p);
            // As the system's menu bar does, the item hears of its submenu opening first, so that
            // its owner can set the items' states.
            if (b->FMenuItem->Enabled() && b->FMenuItem->OnClick) b->FMenuItem->OnClick(b->FMenuItem);
            if (!HandleAllocated() || !b->FMenuItem) return false;
            SendMessage(FHandle, TB_PRESSBUTTON, static_cast<WPARAM>(b->FCommand), TRUE);
            TMenuTrackResult result = TrackMenuItems(b->FMenuItem, p.X, p.Y, by, TMenuPlace::MenuBar);
            if (HandleAllocated())
                SendMessage(FHandle, TB_PRESSBUTTON, static_cast<WPARAM>(b->FCommand), FALSE);
            if (result.Chosen) {
                result.Chosen->Click();
                break;
            }
            b = result.MoveBy ? NeighbourMenu(b, result.MoveBy) : nullptr;
            by = TMenuOpenedBy::Keyboard;
        }
        return true;
    }
    TRect r = Button->BoundsRect();
    POINT p{r.Left, r.Bottom};
    ::ClientToScreen(FHandle, &p);
    if (Button->FDropdownMenu) {
        Button->FDropdownMenu->PopupComponent = Button;
        Button->FDropdownMenu->Popup(p.X, p.Y);
        return true;
    }
    return false;
}

// A menu's letter: the one marked with '&', else the one in a trailing "(F)" as menus in
// several languages show it, else the first, as the system's menus take it.
constexpr LPARAM AltDown = 1 << 29; // the key data says Alt is held

static Word MenuLetter(const std::string& Caption) {
    auto up = [](unsigned char c) { return static_cast<Word>((c >= 'a' && c <= 'z') ? c - 32 : c); };
    for (size_t i = 0; i + 1 < Caption.size(); ++i)
        if (Caption[i] == '&') {
            if (Caption[i + 1] != '&') return up(static_cast<unsigned char>(Caption[i + 1]));
            ++i;
        }
    if (Caption.size() >= 3 && Caption.back() == ')' && Caption[Caption.size() - 3] == '(')
        return up(static_cast<unsigned char>(Caption[Caption.size() - 2]));
    return Caption.empty() ? 0 : up(static_cast<unsigned char>(Caption[0]));
}

bool TToolBar::OpenMenuByKey(Word Key) {
    for (TToolButton* b : FMenuButtons)
        if (b->FEnabled &&
            (Key == 0 || MenuLetter(b->FCaption) == MenuLetter(std::string(1, static_cast<char>(Key)))))
            return TrackMenu(b);
    return false;
}

LRESULT TToolBar::CustomDraw(NMCUSTOMDRAW& CD) {
    if (!OnCustomDrawButton) return CDRF_DODEFAULT;
    if (CD.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (CD.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    TToolButton* button = ButtonOfCommand(static_cast<int>(CD.dwItemSpec));
    if (!button) return CDRF_DODEFAULT;
    TCustomDrawState state;
    if (CD.uItemState & CDIS_SELECTED) state.Include(cdsSelected);
    if (CD.uItemState & CDIS_CHECKED) state.Include(cdsChecked);
    if (CD.uItemState & CDIS_DISABLED) state.Include(cdsDisabled);
    if (CD.uItemState & CDIS_HOT) state.Include(cdsHot);
    bool def = true;
    TCanvasOnDC on(FCanvas, CD.hdc);
    FCanvas.Font()->Assign(Font());
    FCanvas.Brush()->SetColor(Color());
    OnCustomDrawButton(this, button, state, def);
    return def ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
}

void TToolBar::WndProc(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        if (TToolButton* b = ButtonOfCommand(LOWORD(M.WParam))) b->Click();
        return;
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        if (nm->code == NM_CUSTOMDRAW) {
            M.Result = CustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(nm));
            return;
        }
        if (nm->code == TBN_DROPDOWN) {
            TToolButton* b = ButtonOfCommand(reinterpret_cast<NMTOOLBAR*>(nm)->iItem);
            M.Result = TBDDRET_DEFAULT;
            if (b && !TrackMenu(b)) M.Result = TBDDRET_TREATPRESSED;
            return;
        }
        break;
    }
    case CM_DIALOGCHAR:
        // A menu bar opens the menu whose caption has the letter pressed with Alt.
        if (FMenu && (M.LParam & AltDown) && OpenMenuByKey(static_cast<Word>(M.WParam))) {
            M.Result = 1;
            return;
        }
        break;
    case WM_SYSCOMMAND:
        // The menu key (F10) opens the first menu; Alt with a letter, the menu of that letter.
        if ((M.WParam & 0xFFF0) == SC_KEYMENU && FMenu && M.LParam != ' ') {
            M.Result = OpenMenuByKey(static_cast<Word>(M.LParam)) ? 1 : 0;
            return;
        }
        break;
    case CM_FONTCHANGED:
        TWinControl::WndProc(M);
        if (HandleAllocated())
            SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->GetHandle()), TRUE);
        return;
    case WM_ERASEBKGND:
        if (FTransparent) {
            // The system bar lets its parent draw the background.
            M.Result = CallWindowProc(FDefWndProc, FHandle, M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(M);
}
